// The browser's small devices (see WebDevices.h).
#include "WebDevices.h"

#include <emscripten.h>

#include <vector>

#include "fw/Log.h"

namespace fw::web {

namespace {

// Byte length of the stored text; -1 when there is none, -2 when storage cannot be used.
EM_JS(int, qv_storageLength, (const char* key), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        return text === null ? -1 : lengthBytesUTF8(text);
    } catch (e) {
        return -2;
    }
});

// Copies the stored text (with its terminating zero) into `out` of `size` bytes; 0 when it cannot.
EM_JS(int, qv_storageRead, (const char* key, char* out, int size), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        if (text === null) return 0;
        stringToUTF8(text, out, size);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, qv_storageWrite, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Moves the text to key + ".corrupt"; 0 when storage cannot be used.
EM_JS(int, qv_storageSetAside, (const char* key), {
    try {
        var name = UTF8ToString(key);
        var text = window.localStorage.getItem(name);
        if (text !== null) window.localStorage.setItem(name + ".corrupt", text);
        window.localStorage.removeItem(name);
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::optional<std::string> LocalStorageMedium::load() {
    int length = qv_storageLength(m_key.c_str());
    if (length == -1) return std::nullopt;
    std::vector<char> buffer(length >= 0 ? size_t(length) + 1 : 1, '\0');
    if (length < 0 || !qv_storageRead(m_key.c_str(), buffer.data(), int(buffer.size()))) {
        fw::warn("store: %s cannot be read (the browser refuses storage); progress is kept only while the page is open",
                describe().c_str());
        return std::nullopt;
    }
    return std::string(buffer.data(), size_t(length));
}

bool LocalStorageMedium::save(const std::string& text) {
    if (qv_storageWrite(m_key.c_str(), text.c_str())) return true;
    fw::warn("store: %s cannot be written (storage refused or full)", describe().c_str());
    return false;
}

void LocalStorageMedium::setAside() {
    if (!qv_storageSetAside(m_key.c_str()))
        fw::warn("store: %s cannot be set aside (the browser refuses storage)", describe().c_str());
}

}  // namespace fw::web
