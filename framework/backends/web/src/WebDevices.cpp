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

// Moves the text to key + ".corrupt.N" (N one more than the highest copy kept, so a copy is never
// written over) and removes the oldest copies past `keep`; 0 when storage cannot be used.
EM_JS(int, qv_storageSetAside, (const char* key, int keep), {
    try {
        var storage = window.localStorage;
        var name = UTF8ToString(key);
        var text = storage.getItem(name);
        if (text === null) return 1;
        var prefix = name + ".corrupt.";
        var numbers = [];
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            var rest = k === null || k.indexOf(prefix) !== 0 ? "" : k.substring(prefix.length);
            // One to nine digits and nothing else (a dollar sign cannot be written inside this macro).
            if (rest.length >= 1 && rest.length <= 9 && !/[^0-9]/.test(rest)) numbers.push(parseInt(rest, 10));
        }
        numbers.sort(function(a, b) { return a - b; });
        var next = numbers.length ? numbers[numbers.length - 1] + 1 : 1;
        storage.setItem(prefix + next, text);
        storage.removeItem(name);
        numbers.push(next);
        for (var j = 0; j + keep < numbers.length; ++j) storage.removeItem(prefix + numbers[j]);
        return 1;
    } catch (e) {
        return 0;
    }
});

// Another tab wrote the key (the storage event fires only in the other tabs of the same origin).
EM_JS(void, qv_storageWatch, (const char* key), {
    var name = UTF8ToString(key);
    window.addEventListener("storage", function(event) {
        if (event.key === name || event.key === null) Module._qv_webStoreChanged();
    });
});

}  // namespace

StoreRead LocalStorageMedium::read() {
    StoreRead r;
    int length = qv_storageLength(m_key.c_str());
    if (length == -1) return r;
    std::vector<char> buffer(length >= 0 ? size_t(length) + 1 : 1, '\0');
    if (length < 0 || !qv_storageRead(m_key.c_str(), buffer.data(), int(buffer.size()))) {
        r.status = StoreRead::Status::Unreadable;
        r.error = "the browser refuses storage";
        return r;
    }
    r.status = StoreRead::Status::Loaded;
    r.text.assign(buffer.data(), size_t(length));
    return r;
}

bool LocalStorageMedium::update(const Merge& merge) {
    StoreWrite w = merge(read());
    if (!w.text) return false;
    // A damaged copy that cannot be set aside is not written over either.
    if (w.setAsideFirst && !qv_storageSetAside(m_key.c_str(), kKeptDamagedCopies)) {
        fw::warn("store: %s cannot be set aside (the browser refuses storage); nothing written", describe().c_str());
        return false;
    }
    if (qv_storageWrite(m_key.c_str(), w.text->c_str())) return true;
    fw::warn("store: %s cannot be written (storage refused or full)", describe().c_str());
    return false;
}

std::string LocalStorageMedium::setAside() {
    // The copy goes to the key's next free number: "<key>.corrupt.N".
    if (qv_storageSetAside(m_key.c_str(), kKeptDamagedCopies))
        return "localStorage[\"" + m_key + ".corrupt.N\"] (the highest N)";
    fw::warn("store: %s cannot be set aside (the browser refuses storage)", describe().c_str());
    return {};
}

void LocalStorageMedium::watchOtherTabs() { qv_storageWatch(m_key.c_str()); }

}  // namespace fw::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_webStoreChanged() { fw::Store::instance().refresh(); }
