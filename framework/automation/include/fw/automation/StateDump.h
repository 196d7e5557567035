// The JSON state dump of scripted runs.
//
// State (dumpStateJson): {frame, time, director {paused, animating, ended, transitioning}, scene (node
// tree or null), store {key: number|boolean}, audio [...], bridge [...], log [...]}, focus while a menu
// item holds the key focus ({ring, x, y, width, height, image}: whether its ring shows, the item's area
// in design points, the picture it shows), plus every block registered through fw/Automation.h. The
// audio and bridge lists come from the recording devices of fw/automation/Recording.h when the platform
// has them installed (the desktop wraps its own devices in them), otherwise they are empty.
#pragma once

#include <string>

namespace fw {
class Node;
}

namespace fw::automation {

// One node and its subtree: {type, tag, z, x, y, scaleX, scaleY, rotation, opacity, visible, image?,
// children}.
std::string dumpNodeJson(const Node* node);
// The whole state (see the top of this file), pretty-printed.
std::string dumpStateJson();
// Writes dumpStateJson() to a file ("-": standard output). False with one log line when it cannot.
bool writeStateDump(const std::string& path);

}  // namespace fw::automation
