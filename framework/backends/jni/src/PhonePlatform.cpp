// The phone library's platform.
#include "fw/jni/PhonePlatform.h"

#include "fw/Store.h"
#include "fw/automation/Automation.h"
#include "fw/automation/Recording.h"
#include "fw/jni/JniSupport.h"

namespace fw::jni {

std::unique_ptr<PhoneDevices> PhoneDevices::make(const PhoneOptions& options) {
    std::unique_ptr<PhoneDevices> devices(new PhoneDevices());
    devices->m_folder = DataFolder::open(options.dataDir);
    if (!devices->m_folder) return nullptr;
    Platform& p = devices->m_platform;
    p.name = "android";
    p.surfaceSize = options.surfaceSize;
    p.stretch = true;
    p.clock = std::make_shared<VirtualClock>();
    p.renderer = nullptr;  // nothing is drawn in this build
    p.audio = std::make_shared<automation::RecordingAudio>();
    p.storeMedium = std::make_shared<FileStoreMedium>(devices->m_folder->path());
    p.hostBridge = std::make_shared<JniHostBridge>();
    return devices;
}

std::string dumpState() { return automation::dumpStateJson(); }

}  // namespace fw::jni
