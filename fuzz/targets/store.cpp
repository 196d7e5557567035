// The store file reader: any text is either refused whole (nothing read) or read into values that write
// back to a text which reads again to the same values, and that written text is stable.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "fw/Store.h"

namespace {

bool same(const std::map<std::string, fw::Store::Value>& a, const std::map<std::string, fw::Store::Value>& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.type != ib->second.type) return false;
        if (ia->second.type == fw::Store::Value::Type::Int ? ia->second.i != ib->second.i
                                                           : ia->second.b != ib->second.b)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, fw::Store::Value> values;
    values["left over"] = fw::Store::Value();
    if (!fw::Store::parse(text, values)) {
        FUZZ_CHECK(values.empty());
        return 0;
    }
    for (const auto& entry : values) FUZZ_CHECK(!entry.first.empty());
    std::string written = fw::Store::serialize(values);
    std::map<std::string, fw::Store::Value> again;
    FUZZ_CHECK(fw::Store::parse(written, again));
    FUZZ_CHECK(same(values, again));
    FUZZ_CHECK(fw::Store::serialize(again) == written);
    return 0;
}
