// The headless platform: virtual clock, recording devices and the store file in a data folder.
#include "fw/headless/HeadlessPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fw/Log.h"
#include "fw/Session.h"

namespace fw::headless {

namespace fs = std::filesystem;

HeadlessSession::~HeadlessSession() {
    if (temporaryDataDir && !dataDir.empty()) {
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
}

Platform HeadlessSession::platform() const {
    Platform p;
    p.name = "headless";
    p.surfaceSize = surfaceSize;
    p.clock = clock;
    p.renderer = renderer;
    p.audio = audio;
    p.storeMedium = store;
    p.hostBridge = bridge;
    return p;
}

std::unique_ptr<HeadlessSession> makeHeadlessPlatform(const HeadlessOptions& options) {
    auto session = std::make_unique<HeadlessSession>();
    if (options.dataDir.empty()) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (appInfo().name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            warn("cannot make a temporary data folder in '%s': %s", base.string().c_str(), std::strerror(errno));
            return nullptr;
        }
        session->dataDir = pattern;
        session->temporaryDataDir = true;
    } else {
        std::error_code ec;
        fs::create_directories(options.dataDir, ec);
        if (ec || !fs::is_directory(options.dataDir)) {
            warn("cannot use '%s' as the data folder: %s", options.dataDir.c_str(),
                ec ? ec.message().c_str() : "not a folder");
            return nullptr;
        }
        session->dataDir = options.dataDir;
    }

    session->clock = std::make_shared<VirtualClock>(options.clockStart);
    session->audio = std::make_shared<automation::RecordingAudio>();
    session->bridge = std::make_shared<automation::RecordingHostBridge>();
    session->renderer = std::make_shared<automation::RecordingRenderer>();
    session->store = std::make_shared<FileStoreMedium>(session->dataDir);
    session->surfaceSize = options.surfaceSize;
    return session;
}

std::unique_ptr<HeadlessSession> setupHeadlessPlatform(const HeadlessOptions& options) {
    std::unique_ptr<HeadlessSession> session = makeHeadlessPlatform(options);
    if (!session) return nullptr;
    setPlatform(session->platform());
    Store::instance().load();
    return session;
}

}  // namespace fw::headless
