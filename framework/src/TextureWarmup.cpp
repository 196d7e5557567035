// Decoding ahead (see TextureCache::warmUp in Texture.h): one picture at a time on a helper thread,
// taken over in a frame's idle slot.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw {

namespace {

// A browser build without threads cannot start one (and may not be able to catch the failure).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHaveThreads = false;
#else
constexpr bool kHaveThreads = true;
#endif

}  // namespace

struct TextureCache::Warming {
    // One decoding: the file's bytes in, the pixels out. The helper touches nothing else; `done` hands
    // its results back.
    struct Job {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        bool ok = false;
        std::string error;
        std::atomic<bool> done{false};
        void run() {
            ok = Texture::decodePixels(bytes, width, height, rgba, error);
            std::vector<uint8_t>().swap(bytes);
            done.store(true, std::memory_order_release);
        }
    };
    struct Ahead {
        RefPtr<Texture> texture;
        int idleFrames = 0;  // frames since it was decoded in which it was not drawn
    };

    std::vector<RefPtr<Texture>> wanted;
    std::vector<Ahead> ahead;             // decoded ahead, not drawn yet
    std::vector<RefPtr<Texture>> failed;  // not tried ahead again
    RefPtr<Texture> decoding;
    std::unique_ptr<Job> job;
    std::thread helper;

    static bool holds(const std::vector<RefPtr<Texture>>& list, const Texture* t) {
        return std::any_of(list.begin(), list.end(), [t](const RefPtr<Texture>& w) { return w.get() == t; });
    }
    bool isWanted(const Texture* t) const { return holds(wanted, t); }
};

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() { dropWarming(); }

void TextureCache::dropWarming() {
    finishWarming();
    m_warm.reset();
}

void TextureCache::warmUp(const std::vector<Texture*>& textures) {
    if (!m_warm) m_warm = std::make_unique<Warming>();
    m_warm->wanted.clear();
    for (Texture* t : textures)
        if (t && !m_warm->isWanted(t)) m_warm->wanted.emplace_back(t);
}

uint64_t TextureCache::pixelsDecoded() const {
    uint64_t pixels = 0;
    for (const auto& [path, t] : m_textures)
        if (t->hasPixels()) pixels += uint64_t(t->width()) * uint64_t(t->height());
    return pixels;
}

bool TextureCache::warmIdle() {
    if (!m_warm || !m_warm->decoding || m_warm->job->done.load(std::memory_order_acquire)) return false;
    if (m_warm->decoding->hasPixels()) {  // drawn meanwhile, and so decoded on the spot
        m_warm->job.reset();
        m_warm->decoding.reset();
        return false;
    }
    m_warm->job->run();
    return true;
}

bool TextureCache::warmingNow() const { return m_warm && m_warm->decoding; }

size_t TextureCache::warmedAhead() const { return m_warm ? m_warm->ahead.size() : 0; }

std::vector<const Texture*> TextureCache::warmedPictures() const {
    std::vector<const Texture*> out;
    if (m_warm)
        for (const Warming::Ahead& a : m_warm->ahead)
            if (a.texture->hasPixels()) out.push_back(a.texture.get());
    return out;
}

void TextureCache::finishWarming() {
    if (!m_warm || !m_warm->decoding) return;
    if (m_warm->helper.joinable()) m_warm->helper.join();
    Warming::Job& job = *m_warm->job;
    if (!job.done.load(std::memory_order_acquire)) job.run();  // still waiting for an idle slot
    Texture* t = m_warm->decoding.get();
    // Drawn meanwhile (and so decoded on the spot), or now of another size: this copy is not needed.
    if (job.ok && !t->hasPixels() && job.width == t->width() && job.height == t->height()) {
        t->m_pixels = std::move(job.rgba);
        m_warm->ahead.push_back(Warming::Ahead{m_warm->decoding, 0});
    }
    // A picture that failed is left to its first use, which names the file and the reason in the log.
    if (!job.ok) m_warm->failed.push_back(m_warm->decoding);
    m_warm->job.reset();
    m_warm->decoding.reset();
}

void TextureCache::warmStep(const DrawList& drawn) {
    if (!m_warm) return;
    Warming& w = *m_warm;
    if (w.decoding) {
        if (!w.job->done.load(std::memory_order_acquire)) return;
        finishWarming();
    }
    // The pictures decoded ahead are the renderer's once drawn; the others are kept while they are
    // wanted or were decoded only a little while ago.
    for (auto it = w.ahead.begin(); it != w.ahead.end();) {
        const Texture* t = it->texture.get();
        const bool isDrawn = std::any_of(drawn.commands().begin(), drawn.commands().end(),
                                         [t](const DrawCommand& c) { return c.texture == t; });
        if (isDrawn || !t->hasPixels()) {
            it = w.ahead.erase(it);
        } else if (++it->idleFrames > kWarmKeepFrames && !w.isWanted(t)) {
            t->releasePixels();
            it = w.ahead.erase(it);
        } else {
            ++it;
        }
    }
    // The next picture wanted that is not decoded yet, not drawn now (the renderer holds it) and fits.
    for (const RefPtr<Texture>& next : w.wanted) {
        Texture* t = next.get();
        if (t->hasPixels() || t->m_decodeFailed || t->source().empty() || Warming::holds(w.failed, t)) continue;
        if (std::any_of(drawn.commands().begin(), drawn.commands().end(),
                        [t](const DrawCommand& c) { return c.texture == t; }))
            continue;
        if (pixelsDecoded() + uint64_t(t->width()) * uint64_t(t->height()) > kMostPixelsHeld) return;
        auto bytes = readResource(t->source());
        if (!bytes) return;  // the first use names the missing file
        w.job = std::make_unique<Warming::Job>();
        w.job->bytes = std::move(*bytes);
        w.decoding = next;
        bool started = false;
        if (kHaveThreads) {
            try {
                w.helper = std::thread([job = w.job.get()]() { job->run(); });
                started = true;
            } catch (const std::system_error&) {}
        }
        // A thread that could not be started: decoded in this idle slot. A build without threads leaves
        // it to warmIdle, which its backend calls when the page has time.
        if (!started && kHaveThreads) w.job->run();
        return;
    }
}

}  // namespace fw
