// The headless platform: virtual clock, recording devices and the store file in a data folder.
#include "fw/headless/HeadlessPlatform.h"

#include "fw/Log.h"

namespace fw::headless {

// The returned Platform shares the devices through copied shared pointers, while the surface size
// is a plain copy, so a later change to the session's size does not reach it.
Platform HeadlessSession::platform() const {
    Platform p;
    p.name = "headless";
    p.surfaceSize = surfaceSize;
    p.clock = clock;
    p.renderer = renderer;
    p.audio = audio;
    p.storeMedium = store;
    p.hostBridge = bridge;
    if (fullscreen) {
        // Both lambdas hold this pointer rather than the session, so they work on one flag that
        // lives as long as either of them.
        std::shared_ptr<bool> state = fullscreen;
        p.isFullscreen = [state] { return *state; };
        p.setFullscreen = [state](bool on) {
            *state = on;
            log("headless: fullscreen %s", on ? "on" : "off");
        };
    }
    p.clipboard = clipboard;
    p.documents = documents;
    p.typesText = true;  // the script's text command
    return p;
}

std::unique_ptr<HeadlessSession> makeHeadlessPlatform(const HeadlessOptions& options) {
    auto session = std::make_unique<HeadlessSession>();
    session->folder = DataFolder::open(options.dataDir);
    if (!session->folder) return nullptr;
    // Taken from the opened folder, not from the options, whose path is empty when a temporary
    // folder is wanted.
    session->dataDir = session->folder->path();
    session->temporaryDataDir = session->folder->temporary();
    session->clock = std::make_shared<VirtualClock>(options.clockStart);
    session->audio = std::make_shared<automation::RecordingAudio>();
    session->bridge = std::make_shared<automation::RecordingHostBridge>();
    // "desktop" gives {false, true} and "browser" {false, false}; "phone" keeps the bridge's own
    // defaults. An unknown host gets the desktop's offers but no fullscreen flag.
    if (options.host != "phone") session->bridge->setOffers(HostOffers{false, options.host != "browser"});
    if (options.host == "desktop") session->fullscreen = std::make_shared<bool>(false);
    session->renderer = std::make_shared<automation::RecordingRenderer>();
    session->store = std::make_shared<FileStoreMedium>(session->dataDir);
    session->clipboard = std::make_shared<automation::RecordingClipboard>();
    session->documents = std::make_shared<FolderDocuments>(session->dataDir + "/" + kDocumentsFolder);
    session->surfaceSize = options.surfaceSize;
    return session;
}

std::unique_ptr<HeadlessSession> setupHeadlessPlatform(const HeadlessOptions& options) {
    std::unique_ptr<HeadlessSession> session = makeHeadlessPlatform(options);
    if (!session) return nullptr;
    // Installed before the load, so that the store reads from this session's medium.
    setPlatform(session->platform());
    Store::instance().load();
    return session;
}

}  // namespace fw::headless
