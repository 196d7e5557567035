// Unscrambling the host's configuration texts: the first input byte is the key, the rest the Base64 text.
// The result is always a NUL-terminated text (released with free()) whose bytes are the decoded bytes
// unmasked with ((key + i) mod 255), and the string form agrees with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "bridge/AFEUtility.h"
#include "rules/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    char key = char(data[0]);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    char* plain = AFEUtility::simpleDecrypt(text.c_str(), key);
    FUZZ_CHECK(plain != nullptr);
    std::vector<char> decoded(size_t(Base64decode_len(text.c_str())));
    int n = Base64decode(decoded.data(), text.c_str());
    size_t length = std::strlen(plain);
    FUZZ_CHECK(length <= size_t(n));
    for (size_t i = 0; i < length; ++i) {
        unsigned mask = (unsigned((unsigned char)key) + unsigned(i)) % 255u;
        FUZZ_CHECK((unsigned char)plain[i] == ((unsigned char)decoded[i] ^ mask));
    }
    std::string asString = AFEUtility::simpleDecryptString(text.c_str(), key);
    FUZZ_CHECK(asString == std::string(plain));
    std::free(plain);
    return 0;
}
