// Small utilities of the shell: unscrambling the configuration texts the host asks for.
#pragma once

#include <string>

class AFEUtility {
public:
    // Decodes the Base64 text and unmasks byte i with ((key + i) mod 255), the key read as an unsigned
    // byte (so the mask runs 255 values and never takes the value 255). Returns a new NUL-terminated text
    // that the caller releases with free(); null only when memory runs out. Writes nothing to the log: the
    // texts are configuration secrets.
    static char* simpleDecrypt(const char* base64Text, char key);
    // The same, as a string (cut at the first NUL of the plain text, as the C text would be).
    static std::string simpleDecryptString(const char* base64Text, char key);
};
