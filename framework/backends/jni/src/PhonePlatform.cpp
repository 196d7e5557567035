// The phone platform (see PhonePlatform.h).
#include "fw/jni/PhonePlatform.h"

#include <algorithm>

#include "fw/DataFolder.h"
#include "fw/Director.h"
#include "fw/Documents.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Store.h"
#include "fw/jni/JniAudio.h"
#include "fw/jni/JniSupport.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace fw::jni {

namespace {

// The store's medium in the host's data folder (off a phone, a fresh temporary one when it names none), or null
// (memory only, one log line) when the folder cannot be used: the game is still played.
std::shared_ptr<StoreMedium> storeIn(const std::string& folder, std::unique_ptr<DataFolder>& kept) {
#ifdef __ANDROID__
    // A phone has no shared temporary folder to fall back on: only the folder the app names is used.
    if (folder.empty()) {
        warn("phone: the app named no data folder; progress is kept only while the game runs");
        return nullptr;
    }
#endif
    kept = DataFolder::open(folder);
    if (!kept) {
        log("phone: progress is kept only while the game runs");
        return nullptr;
    }
    return std::make_shared<FileStoreMedium>(kept->path());
}

void sendLogToTheSystem() {
#ifdef __ANDROID__
    setLevelledLogSink([](LogLevel level, const std::string& line) {
        __android_log_write(level == LogLevel::Warning ? ANDROID_LOG_WARN : ANDROID_LOG_DEBUG, "quorvantile",
                            line.c_str());
    });
#endif
}

// The pictures are chosen for the screen's pixels: the sharp set where the design is drawn at
// kHdFromDrawnScale times its size or more (every phone), as the window and the page choose.
void choosePicturesFor(int width, int height, const Insets& insets) {
    const Size design = Director::instance().getWinSize();
    const Viewport fit = fitDesign(design, width, height, false, insets);
    setContentScale(contentScaleForDrawnScale(float(fit.rect.width) / design.width));
    log("phone: a %dx%d surface, the design at %dx%d, the %s pictures", width, height, fit.rect.width, fit.rect.height,
        contentScale() > 1.f ? "sharp (2x)" : "ordinary (1x)");
}

// A lifecycle event handled at once, without a frame.
void handleNow(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    eventQueue().push(e);
    Director::instance().handleQueuedEvents();
}

}  // namespace

std::unique_ptr<PhoneSession> PhoneSession::start(const PhoneOptions& options, int width, int height,
                                                  const Session::MakeApplication& makeApp) {
    sendLogToTheSystem();
    std::unique_ptr<PhoneSession> session(new PhoneSession());
    session->m_clock = std::make_shared<RealClock>();
    session->m_renderer = std::make_shared<gles2::GlesRenderer>();
    log("phone: %s", gles2::GlesRenderer::contextDescription().c_str());
    // The program, the buffers and the device's texture size limit, before the launch loads a picture.
    if (!session->m_renderer->restoreDeviceObjects(DrawList()))
        log("phone: no drawing state on the first surface; it is built again on the next");
    choosePicturesFor(width, height, options.insets);
    if (!session->m_session.start(session->platform(options, width, height), options.resourceDir, makeApp))
        Director::instance().end();
    session->fitSurface(width, height);  // the design size is the launch's
    session->m_pacer.restart(session->m_clock->monotonicSeconds());
    return session;
}

Platform PhoneSession::platform(const PhoneOptions& options, int width, int height) {
    Platform p;
    p.name = "android";
    p.surfaceSize = Size(float(width), float(height));
    p.stretch = false;  // the design keeps its shape, between bands
    p.insets = options.insets;
    p.clock = m_clock;
    p.renderer = m_renderer;
    p.audio = std::make_shared<JniAudio>(options.audioClass);
    p.storeMedium = storeIn(options.dataDir, m_folder);
    if (m_folder) p.documents = std::make_shared<FolderDocuments>(m_folder->path() + "/" + kDocumentsFolder);
    p.hostBridge = std::make_shared<JniHostBridge>();
    m_text = std::make_shared<JniText>(options.textClass);
    p.clipboard = m_text;
    p.typesText = true;  // the host's keyboard, through nativeTypeText
    return p;
}

void PhoneSession::fitSurface(int width, int height) {
    fw::platform().surfaceSize = Size(float(width), float(height));
    m_renderer->setFit(Director::instance().getViewport());
}

void PhoneSession::setInsets(const Insets& insets) {
    fw::platform().insets = insets;
    m_renderer->setFit(Director::instance().getViewport());
}

void PhoneSession::surfaceCreated(int width, int height) {
    fitSurface(width, height);
    if (!m_renderer->restoreDeviceObjects(Director::instance().lastDrawList()))
        log("phone: the drawing state could not be rebuilt on the new surface");
}

int PhoneSession::render() {
    Director& director = Director::instance();
    if (director.isEnded()) return 0;
    const uint64_t drawnBefore = m_renderer->framesDrawn();
    const int due = m_pacer.framesDue(m_clock->monotonicSeconds());
    const bool drawing = director.isDrawing();
    // Only the last frame of a call is drawn: the host shows one picture a call.
    for (int i = 0; i < due && !director.isEnded(); ++i) {
        director.setDrawing(drawing && i == due - 1);
        director.mainLoop();
    }
    director.setDrawing(drawing);
    if (m_renderer->framesDrawn() == drawnBefore) m_renderer->drawFrame(director.lastDrawList());
    tellKeyboard();
    return due;
}

void PhoneSession::tellKeyboard() {
    const bool open = Director::instance().touchDispatcher().textReceiver() != nullptr;
    if (open == m_keyboardShown) return;
    m_keyboardShown = open;
    m_text->showKeyboard(open);
}

void PhoneSession::pause() { handleNow(InputEvent::Type::Background); }

void PhoneSession::resume() {
    handleNow(InputEvent::Type::Foreground);
    m_pacer.skipTo(m_clock->monotonicSeconds());
}

}  // namespace fw::jni
