// The phone library's platform: what the renderer's natives set up on the first surface.
//
// For now the phone runs on the virtual clock (one frame interval a frame), its sound is recorded rather
// than played, nothing is drawn, the store lives in the folder the host names (a fresh temporary one
// when it names none) and host calls go to the Java activity over the native interface. The design is
// stretched over the whole screen, as phones of this game have always shown it.
#pragma once

#include <memory>
#include <string>

#include "fw/DataFolder.h"
#include "fw/Platform.h"
#include "fw/Types.h"

namespace fw::jni {

struct PhoneOptions {
    std::string dataDir;  // empty: a fresh temporary folder
    Size surfaceSize{480.f, 800.f};
};

// The devices of the phone's platform, kept for the life of the process.
class PhoneDevices {
public:
    // Null with one log line when the data folder cannot be used.
    static std::unique_ptr<PhoneDevices> make(const PhoneOptions& options);
    // The platform of these devices, to install (fw::Session::start does).
    Platform platform() const { return m_platform; }

private:
    PhoneDevices() = default;
    std::unique_ptr<DataFolder> m_folder;
    Platform m_platform;
};

// The automation state of the running game as JSON, for the host's checks.
std::string dumpState();

}  // namespace fw::jni
