// The property-list reader: any text either parses or is refused with a reason; every value of a parsed
// list can be walked and converted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "fw/PropertyList.h"

namespace {

size_t walk(const fw::PlistValue& v, int depth) {
    FUZZ_CHECK(depth <= 66);
    size_t n = 1;
    (void)v.asString();
    (void)v.asDouble();
    (void)v.asInt();
    (void)v.asBool();
    for (const auto& entry : v.dict()) {
        FUZZ_CHECK(v[entry.first].type() == entry.second.type());
        n += walk(entry.second, depth + 1);
    }
    for (const fw::PlistValue& item : v.array()) n += walk(item, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fw::PlistValue root;
    std::string error;
    if (fw::parsePropertyList(text, root, error)) {
        walk(root, 0);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    // The sheet helpers read the strings of a list; give them the raw text too.
    float x, y, w, h;
    if (fw::parsePlistRect(text, x, y, w, h)) FUZZ_CHECK(x == x && y == y && w == w && h == h);
    if (fw::parsePlistPoint(text, x, y)) FUZZ_CHECK(x == x && y == y);
    return 0;
}
