// Resource file access.
//
// Resource paths are relative ("par/lineappear.plist", "exit/bgbg.png") and resolved against the
// resource root that the backend sets. A path that is absolute or climbs out of the root with ".." is
// refused, so a name read from a data file can never reach outside the resources.
//
// Content scale: the resources may hold a double-resolution set under "hd/" (the same names, every picture
// twice as wide and as tall, every sheet the same frames at twice the rectangles). A game drawn at 1.5
// times its design size or more shows that set: positions, sizes and touches stay in design points, and
// only the pixels a picture is made of differ. A picture or sheet without its twin loads from the ordinary
// set, as it always did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fw {

void setResourceRoot(const std::string& folder);
const std::string& resourceRoot();
// The full path of a resource, or empty when the name is refused.
std::string resourcePath(const std::string& relative);
// The bytes of a resource, or nullopt (without a log line: callers name what they wanted it for).
std::optional<std::vector<uint8_t>> readResource(const std::string& relative);
bool resourceExists(const std::string& relative);
// The folder part of a resource path ("par/x.plist" -> "par/"), for names relative to a sheet.
std::string resourceFolder(const std::string& relative);

// The folder of the double-resolution set and its pixels per design point.
inline constexpr const char* kHdFolder = "hd/";
inline constexpr float kHdScale = 2.f;
// From this many pixels per design point on, the double-resolution set is the one to show: measured along
// the bubbles' edges (tests/framework/sharp_set_raster_test.cpp), it is the sharper of the two sets, and
// the nearer to the ideal picture, at every scale from here up (1.2, 1.35 and 1.5 times the design), so
// a fullscreen window at 1080p (1.35) shows it. The page reads this value too (tools/web_release.py).
inline constexpr float kHdFromDrawnScale = 1.2f;

// The pixels per design point of the pictures to load: 1 (the ordinary set) or kHdScale. Set by the
// backend before the first picture is loaded; pictures already loaded keep the scale they were made at.
void setContentScale(float pixelsPerPoint);
float contentScale();
// The content scale for a design drawn at `drawnScale` pixels per point (the viewport's scale).
float contentScaleForDrawnScale(float drawnScale);
// The file to read for a picture or sheet named `relative`: its twin under kHdFolder when the content
// scale asks for it and the twin exists, else the name itself; `pixelsPerPoint` says which it is. A name
// under kHdFolder already is of the sharp set (an atlas named by a sharp sheet).
std::string scaledResourceName(const std::string& relative, float& pixelsPerPoint);

}  // namespace fw
