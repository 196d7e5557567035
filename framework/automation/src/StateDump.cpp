// The JSON state dump of the automation contract.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "fw/Director.h"
#include "fw/DumpSections.h"
#include "fw/Log.h"
#include "fw/Menu.h"
#include "fw/Node.h"
#include "fw/Store.h"
#include "fw/automation/Recording.h"
#include "fw/automation/StateDump.h"

namespace fw::automation {

namespace {

using Json = nlohmann::ordered_json;

// Floats as a person would write them: 0.3, not 0.30000001192092896.
Json number(float f) {
    // JSON has no way to write NaN or infinity, so such a value becomes null.
    if (!std::isfinite(f)) return nullptr;
    // A whole number below a billion goes out as an integer: 480.0f is written 480, not 480.0. The
    // bound also keeps the cast well inside the range of long long.
    if (f == std::floor(f) && std::fabs(f) < 1e9f) return (long long)f;
    char buf[32];
    // Seven significant digits drop the noise of the float's binary form: 1234.5678f is written
    // 1234.568. Reading the text back as a double lets the JSON writer print that short form.
    std::snprintf(buf, sizeof buf, "%.7g", double(f));
    return std::strtod(buf, nullptr);
}

// Recurses through the children in the order getChildren() gives, so the depth of the tree is the
// depth of the call stack. The node is dereferenced unchecked; callers handle null first. The
// ordered object writes its keys in the order they are assigned here.
Json nodeJson(const Node* node) {
    Json j;
    j["type"] = node->typeName();
    j["tag"] = node->getTag();
    j["z"] = node->getZOrder();
    j["x"] = number(node->getPositionX());
    j["y"] = number(node->getPositionY());
    j["scaleX"] = number(node->getScaleX());
    j["scaleY"] = number(node->getScaleY());
    j["rotation"] = number(node->getRotation());
    j["opacity"] = int(node->getOpacity());
    j["visible"] = node->isVisible();
    std::string image = node->imageName();
    if (!image.empty()) j["image"] = image;
    Json children = Json::array();
    for (const Node* child : node->getChildren()) children.push_back(nodeJson(child));
    j["children"] = std::move(children);
    return j;
}

// Parses with exceptions off, so a malformed block comes back as a discarded value. That is
// swapped for null, because a discarded value put into the dump would itself be written as invalid
// JSON.
Json parsedOr(const std::string& text, const char* what) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        warn("state dump: the %s block is not valid JSON", what);
        return nullptr;
    }
    return j;
}

// The store's keys, already sorted and unique, appended in order: the ordered object's own insertion
// looks for the key first, which over tens of thousands of keys would cost seconds.
Json storeJson() {
    Json store = Json::object();
    // The ordered object is a vector of pairs underneath. Going through its container type gives
    // the plain emplace_back, which appends without searching.
    auto& entries = static_cast<Json::object_t::Container&>(store.get_ref<Json::object_t&>());
    // The pairs have const keys, so a growing vector would copy each key string again; reserving
    // avoids that.
    entries.reserve(Store::instance().values().size());
    for (const auto& [key, value] : Store::instance().values()) {
        if (value.type == Store::Value::Type::Bool)
            entries.emplace_back(key, value.b);
        else
            entries.emplace_back(key, value.i);
    }
    return store;
}

// The focused item, or null while nothing holds the key focus.
Json focusJson(const KeyFocus& focus) {
    const MenuItem* item = focus.focused();
    if (!item) return nullptr;
    const Rect r = focus.focusRect();
    Json block = {{"ring", focus.ringShown()},
                  {"x", number(r.minX())},
                  {"y", number(r.minY())},
                  {"width", number(r.size.width)},
                  {"height", number(r.size.height)}};
    if (const Node* picture = item->getNormalImage(); picture && !picture->imageName().empty())
        block["image"] = picture->imageName();
    return block;
}

}  // namespace

std::string dumpNodeJson(const Node* node) {
    if (!node) return "null";
    return nodeJson(node).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dumpStateJson() {
    Director& director = Director::instance();
    Json state;
    state["frame"] = director.frameCount();
    state["time"] = director.gameTime();
    state["director"] = {{"paused", director.isPaused()},
                         {"animating", director.isAnimating()},
                         {"ended", director.isEnded()},
                         {"transitioning", director.isTransitioning()}};
    // Without a running scene the key stays in the dump with the value null.
    Node* scene = director.getRunningScene();
    state["scene"] = scene ? nodeJson(scene) : Json(nullptr);

    state["store"] = storeJson();

    RecordingAudio* audio = recordingAudio();
    // Without a recorder the block is an empty array, while a recorder whose text does not parse
    // gives null.
    state["audio"] = audio ? parsedOr(audio->toJson(), "audio") : Json::array();
    RecordingHostBridge* bridge = recordingHostBridge();
    state["bridge"] = bridge ? parsedOr(bridge->toJson(), "bridge") : Json::array();

    // Only once something was copied or put there: a session that never touches it dumps as before.
    RecordingClipboard* clipboard = recordingClipboard();
    if (clipboard && (clipboard->text() || !clipboard->copies().empty()))
        state["clipboard"] = parsedOr(clipboard->toJson(), "clipboard");

    Json lines = Json::array();
    for (const std::string& line : logLines()) lines.push_back(line);
    state["log"] = std::move(lines);

    if (Json focus = focusJson(director.keyFocus()); !focus.is_null()) state["focus"] = std::move(focus);

    // Registered sections come last, so the name check covers the blocks written above as well as
    // earlier sections: whichever came first keeps the name. A section with empty text is left out
    // entirely.
    forEachDumpSection([&](const std::string& name, const std::string& json) {
        if (json.empty()) return;
        if (state.contains(name)) {
            warn("state dump: a block named '%s' is already there; the registered one is left out", name.c_str());
            return;
        }
        state[name] = parsedOr(json, name.c_str());
    });
    // Invalid UTF-8 in a log line or a name must not throw out of the dump.
    return state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool writeStateDump(const std::string& path) {
    std::string text = dumpStateJson();
    text += '\n';
    if (path == "-") {
        std::cout << text;
        // Flushing before the stream is tested brings out a write error that buffering would still
        // hide.
        std::cout.flush();
        return bool(std::cout);
    }
    // Binary mode keeps the line ends as '\n' on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // Closing writes out what is still buffered and sets the fail state if that does not work, so
    // the test below also catches a late error such as a full disk.
    if (out) out.close();
    if (!out) {
        warn("cannot write the state dump to '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace fw::automation
