// The headless platform: the virtual clock, the recording devices and the store file, installed as the
// framework's platform.
#pragma once

#include <memory>
#include <string>

#include "fw/DataFolder.h"
#include "fw/Documents.h"
#include "fw/Platform.h"
#include "fw/Store.h"
#include "fw/automation/Recording.h"

namespace fw::headless {

struct HeadlessOptions {
    std::string dataDir;               // folder of the store file (created when missing); empty: a fresh temporary one
    double clockStart = 1700000000.0;  // the wall clock's start, seconds since the epoch
    Size surfaceSize{480.f, 800.f};
    // The host the session plays under: "phone" (the recording bridge offers every page), "desktop" (no
    // phone pages; a fullscreen switch that only logs) or "browser" (no phone pages, no quitting).
    std::string host = "phone";
};

// Owns the devices of one headless session; the temporary data folder (when one was made) is removed when
// the session ends.
class HeadlessSession {
public:
    // The platform of these devices, to install (fw::Session::start does).
    Platform platform() const;

    HeadlessSession() = default;
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    std::shared_ptr<VirtualClock> clock;
    std::shared_ptr<automation::RecordingAudio> audio;
    std::shared_ptr<automation::RecordingHostBridge> bridge;
    std::shared_ptr<automation::RecordingRenderer> renderer;
    std::shared_ptr<FileStoreMedium> store;
    std::shared_ptr<automation::RecordingClipboard> clipboard;
    std::shared_ptr<FolderDocuments> documents;  // "levels" in the data folder
    std::unique_ptr<DataFolder> folder;
    std::string dataDir;            // the folder's path
    bool temporaryDataDir = false;  // made for this session, removed with it
    Size surfaceSize{480.f, 800.f};
    // Set when the session plays a desktop: the state of its (pretend) fullscreen switch.
    std::shared_ptr<bool> fullscreen;
};

// Builds the devices of a headless session without installing them. Null with one log line when the
// data folder cannot be made.
std::unique_ptr<HeadlessSession> makeHeadlessPlatform(const HeadlessOptions& options);

// Builds the devices, installs them with fw::setPlatform and loads the store from the data folder (for
// tests and tools that drive the director themselves). Null with one log line when the data folder
// cannot be made.
std::unique_ptr<HeadlessSession> setupHeadlessPlatform(const HeadlessOptions& options);

}  // namespace fw::headless
