// The browser's small devices (see WebDevices.h).
#include "WebDevices.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "fw/Log.h"

namespace fw::web {

namespace {

// Byte length of the stored text; -1 when there is none, -2 when storage cannot be used.
// clang-format off
EM_JS(int, qv_storageLength, (const char* key), {
    try {
        var text = window.localStorage.getItem(UTF8ToString(key));
        return text === null ? -1 : lengthBytesUTF8(text);
    } catch (e) {
        return -2;
    }
});
// clang-format on

// Copies the stored text (with its terminating zero) into `out` of `size` bytes; 0 when it cannot.
// clang-format off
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
// clang-format on

// clang-format off
EM_JS(int, qv_storageWrite, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Moves the text to key + ".corrupt.N" (N one more than the highest copy kept, so a copy is never
// written over) and removes the oldest copies past `keep`; 0 when storage cannot be used.
// clang-format off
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
// clang-format on

// Another tab wrote the key (the storage event fires only in the other tabs of the same origin).
// clang-format off
EM_JS(void, qv_storageWatch, (const char* key), {
    var name = UTF8ToString(key);
    window.addEventListener("storage", function(event) {
        if (event.key === name || event.key === null) Module._qv_webStoreChanged();
    });
});
// clang-format on

// clang-format off
EM_JS(int, qv_storageRemove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The keys that start with the prefix, the prefix cut off, one a line; "" when storage cannot be used.
// clang-format off
EM_JS(int, qv_storageKeysLength, (const char* prefix), {
    try {
        var p = UTF8ToString(prefix), storage = window.localStorage, names = [];
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            if (k !== null && k.indexOf(p) === 0) names.push(k.substring(p.length));
        }
        Module.qvKeys = names.join("\n");
    } catch (e) {
        Module.qvKeys = "";
    }
    return lengthBytesUTF8(Module.qvKeys);
});
// clang-format on

// clang-format off
EM_JS(void, qv_storageKeysRead, (char* out, int size), { stringToUTF8(Module.qvKeys || "", out, size); });
// clang-format on

// The page's clipboard: what the game copied last or what the player pasted into the page since (the
// browser lets a page read the clipboard only inside a paste); each paste is also counted, so that an
// open text field takes the pasted text. Writing also goes to the system's clipboard where the browser
// allows it.
// clang-format off
EM_JS(void, qv_clipboardWatch, (), {
    if (Module.qvClipboardWatched) return;
    Module.qvClipboardWatched = true;
    document.addEventListener("paste", function(event) {
        var data = event.clipboardData || window.clipboardData;
        var text = data ? data.getData("text") : "";
        if (!text) return;
        Module.qvClipboard = text;
        Module.qvPastes = (Module.qvPastes || 0) + 1;  // the input takes it as typed text (WebInput::pollPaste)
    });
});
// clang-format on

// clang-format off
EM_JS(int, qv_clipboardWrite, (const char* text), {
    Module.qvClipboard = UTF8ToString(text);
    try {
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(Module.qvClipboard).catch(function() {});
    } catch (e) {
    }
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int, qv_clipboardLength, (), {
    return typeof Module.qvClipboard === "string" ? lengthBytesUTF8(Module.qvClipboard) : -1;
});
// clang-format on

// clang-format off
EM_JS(void, qv_clipboardRead, (char* out, int size), { stringToUTF8(Module.qvClipboard || "", out, size); });
// clang-format on

std::string readSized(int length, void (*read)(char*, int)) {
    std::vector<char> buffer(size_t(length) + 1, '\0');
    read(buffer.data(), int(buffer.size()));
    return std::string(buffer.data(), size_t(length));
}

}  // namespace

// ----- the player's documents

std::vector<std::string> LocalStorageDocuments::list() {
    std::vector<std::string> names;
    const std::string all = readSized(qv_storageKeysLength(m_prefix.c_str()), qv_storageKeysRead);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string name = all.substr(start, end - start);
        if (validName(name)) names.push_back(name);
        start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> LocalStorageDocuments::read(const std::string& name, size_t limit) {
    if (!validName(name)) return std::nullopt;
    const std::string key = m_prefix + name;
    const int length = qv_storageLength(key.c_str());
    if (length < 0 || size_t(length) > limit) return std::nullopt;
    std::vector<char> buffer(size_t(length) + 1, '\0');
    if (!qv_storageRead(key.c_str(), buffer.data(), int(buffer.size()))) return std::nullopt;
    return std::string(buffer.data(), size_t(length));
}

bool LocalStorageDocuments::write(const std::string& name, const std::string& text) {
    if (!validName(name)) {
        fw::warn("documents: refused to write '%s': not a plain file name", name.c_str());
        return false;
    }
    if (qv_storageWrite((m_prefix + name).c_str(), text.c_str())) return true;
    fw::warn("documents: localStorage[\"%s%s\"] cannot be written (storage refused or full)", m_prefix.c_str(),
             name.c_str());
    return false;
}

bool LocalStorageDocuments::remove(const std::string& name) {
    if (validName(name) && qv_storageRemove((m_prefix + name).c_str())) return true;
    fw::warn("documents: localStorage[\"%s%s\"] cannot be removed", m_prefix.c_str(), name.c_str());
    return false;
}

// ----- the clipboard

WebClipboard::WebClipboard() { qv_clipboardWatch(); }

bool WebClipboard::setText(const std::string& text) { return qv_clipboardWrite(text.c_str()) != 0; }

std::optional<std::string> WebClipboard::text() {
    const int length = qv_clipboardLength();
    if (length < 0) return std::nullopt;
    return readSized(length, qv_clipboardRead);
}

// ----- the store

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
