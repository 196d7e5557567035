// Unscrambling of the configuration texts. Nothing here writes to the log.
#include "bridge/AFEUtility.h"

#include <cstdlib>

#include "fw/Log.h"
#include "rules/Base64.h"

char* AFEUtility::simpleDecrypt(const char* base64Text, char key) {
    FW_ASSERT(base64Text != nullptr, "simpleDecrypt needs a text");
    // Base64decode_len counts the terminating NUL as well, so even an empty text asks for at least
    // one byte.
    char* decoded = static_cast<char*>(std::malloc(size_t(Base64decode_len(base64Text))));
    if (!decoded) return nullptr;
    const int n = Base64decode(decoded, base64Text);
    char* plain = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (plain) {
        // Going through unsigned char keeps a key of 128 or more from turning negative where char
        // is signed. With key 250 the masks run 250 to 254, then wrap to 0 at i = 5.
        const int k = static_cast<unsigned char>(key);
        for (int i = 0; i < n; ++i)
            plain[i] =
                static_cast<char>(static_cast<unsigned char>(decoded[i]) ^ static_cast<unsigned char>((k + i) % 255));
        plain[n] = 0;
    }
    std::free(decoded);
    return plain;
}

std::string AFEUtility::simpleDecryptString(const char* base64Text, char key) {
    char* plain = simpleDecrypt(base64Text, key);
    // Running out of memory gives the same empty string as an empty plain text.
    if (!plain) return std::string();
    std::string text(plain);
    std::free(plain);
    return text;
}
