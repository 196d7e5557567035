// Music from decoded blocks (see MusicBlocks.h).
//
//   [mp3]     libmpg123 over the file held in memory
//   [reader]  looping and converting to the device's format
//   [blocks]  the helper that fills them, the sound thread that plays them
#include "MusicBlocks.h"

#include <mpg123.h>
#if defined(__linux__)
#include <pthread.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>

namespace fw::sdl2 {

// ----- [mp3]

// The decoder reads the file from memory through these (the handle is the Mp3Source).
struct Mp3Reader {
    static mpg123_ssize_t read(void* handle, void* out, size_t bytes) {
        auto* s = static_cast<Mp3Source*>(handle);
        const size_t n = std::min(bytes, s->m_bytes.size() - s->m_position);
        std::memcpy(out, s->m_bytes.data() + s->m_position, n);
        s->m_position += n;
        return mpg123_ssize_t(n);
    }
    static off_t seek(void* handle, off_t offset, int whence) {
        auto* s = static_cast<Mp3Source*>(handle);
        const off_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? off_t(s->m_position)
                                                : off_t(s->m_bytes.size());
        const off_t to = base + offset;
        if (to < 0 || to > off_t(s->m_bytes.size())) return -1;
        s->m_position = size_t(to);
        return to;
    }
};

bool Mp3Source::looksLikeMp3(const std::vector<uint8_t>& b) {
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return true;
    return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;  // an MPEG audio frame's sync
}

std::unique_ptr<Mp3Source> Mp3Source::open(std::vector<uint8_t> bytes, std::string& error) {
    std::unique_ptr<Mp3Source> s(new Mp3Source());
    s->m_bytes = std::move(bytes);
    int code = MPG123_OK;
    s->m_handle = mpg123_new(nullptr, &code);
    if (!s->m_handle) {
        error = mpg123_plain_strerror(code);
        return nullptr;
    }
    // 16-bit samples at the file's own rate and channels, quiet (faults come back as errors), gapless
    // (the encoder's padding left out, so that a loop joins without a pause).
    mpg123_param(s->m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_format_none(s->m_handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(s->m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(s->m_handle, &Mp3Reader::read, &Mp3Reader::seek, nullptr) != MPG123_OK ||
        !s->start(error))
        return nullptr;
    return s;
}

Mp3Source::~Mp3Source() {
    if (!m_handle) return;
    mpg123_close(m_handle);
    mpg123_delete(m_handle);
}

// Opens the file from its first byte and reads its format.
bool Mp3Source::start(std::string& error) {
    mpg123_close(m_handle);
    m_position = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open_handle(m_handle, this) != MPG123_OK ||
        mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) {
        error = mpg123_strerror(m_handle);
        return false;
    }
    const PcmFormat format{int(rate), AUDIO_S16SYS, channels};
    if (m_format.rate != 0 && !(format == m_format)) {
        error = "the file changed its format";
        return false;
    }
    m_format = format;
    return true;
}

size_t Mp3Source::read(uint8_t* out, size_t bytes) {
    const size_t frame = size_t(m_format.frameBytes());
    bytes -= bytes % frame;
    size_t got = 0;
    while (got < bytes) {
        size_t done = 0;
        const int code = mpg123_read(m_handle, out + got, bytes - got, &done);
        got += done;
        if (code == MPG123_DONE) break;
        if (code == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (int(rate) != m_format.rate || channels != m_format.channels) {
                m_error = "the file changed its format";
                break;
            }
            continue;
        }
        if (code != MPG123_OK) {
            m_error = mpg123_strerror(m_handle);
            break;
        }
        if (done == 0) break;  // nothing more and no end said: taken as the end
    }
    return got - got % frame;
}

bool Mp3Source::rewind() {
    std::string error;
    if (start(error)) return true;
    m_error = error;
    return false;
}

// ----- [reader]

std::unique_ptr<MusicReader> MusicReader::open(std::unique_ptr<PcmSource> source, const PcmFormat& to, bool loop,
                                               std::string& error) {
    std::unique_ptr<MusicReader> r(new MusicReader());
    const PcmFormat from = source->format();
    r->m_source = std::move(source);
    r->m_to = to;
    r->m_loop = loop;
    if (!(from == to)) {
        r->m_stream =
            SDL_NewAudioStream(from.format, Uint8(from.channels), from.rate, to.format, Uint8(to.channels), to.rate);
        if (!r->m_stream) {
            error = SDL_GetError();
            return nullptr;
        }
        // SDL's resampler starts every piece it is given at a whole output frame: pieces of a whole number
        // of the rates' common steps (147 frames of 22.05 kHz make 320 of 48 kHz) keep the stream as one,
        // whatever the sizes of the source's reads. Thousands of frames of the source at a time.
        const int step = from.rate / std::gcd(from.rate, to.rate);
        const int frames = (4096 + step - 1) / step * step;
        r->m_scratch.resize(size_t(from.frameBytes()) * size_t(frames));
    }
    return r;
}

MusicReader::~MusicReader() {
    if (m_stream) SDL_FreeAudioStream(m_stream);
}

size_t MusicReader::readSource(uint8_t* out, size_t bytes) {
    size_t n = m_source->read(out, bytes);
    if (n == 0 && m_loop && m_source->error().empty()) {
        // The end of a looped piece: its first sample follows its last, in the same block.
        if (!m_source->rewind()) {
            m_error = m_source->error();
            return 0;
        }
        n = m_source->read(out, bytes);  // still nothing: an empty piece, played as silence
    }
    if (n == 0 && !m_source->error().empty()) m_error = m_source->error();
    return n;
}

size_t MusicReader::read(uint8_t* out, size_t bytes) {
    bytes -= bytes % size_t(m_to.frameBytes());
    size_t got = 0;
    if (!m_stream) {
        while (got < bytes && m_error.empty()) {
            const size_t n = readSource(out + got, bytes - got);
            if (n == 0) break;
            got += n;
        }
        return got;
    }
    while (got < bytes && m_error.empty()) {
        const int n = SDL_AudioStreamGet(m_stream, out + got, int(bytes - got));
        if (n < 0) {
            m_error = SDL_GetError();
            break;
        }
        got += size_t(n);
        if (got == bytes || (n == 0 && m_ended)) break;
        if (m_ended) continue;  // the flushed tail is drained
        size_t in = 0;
        while (in < m_scratch.size()) {
            const size_t part = readSource(m_scratch.data() + in, m_scratch.size() - in);
            if (part == 0) break;
            in += part;
        }
        if (in == 0) {
            if (!m_error.empty()) break;
            SDL_AudioStreamFlush(m_stream);  // the resampler's last samples
            m_ended = true;
            continue;
        }
        if (SDL_AudioStreamPut(m_stream, m_scratch.data(), int(in)) != 0) m_error = SDL_GetError();
        if (in < m_scratch.size() && m_error.empty()) {  // the piece's end
            SDL_AudioStreamFlush(m_stream);
            m_ended = true;
        }
    }
    return got;
}

// ----- [blocks]

MusicBlocks::MusicBlocks(std::string path, const PcmFormat& to, bool loop, Opener open) {
    m_blockBytes = size_t(kBlockFrames) * size_t(to.frameBytes());
    for (Block& b : m_blocks) b.bytes.resize(m_blockBytes);
    m_format = to.format;
    m_helper = std::thread([this, path = std::move(path), to, loop, open]() { run(path, to, loop, open); });
}

MusicBlocks::~MusicBlocks() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_one();
    if (m_helper.joinable()) m_helper.join();
}

void MusicBlocks::run(std::string path, PcmFormat to, bool loop, Opener open) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "qv-music");  // told apart from the game's thread in top and perf
#endif
    std::string error;
    std::unique_ptr<MusicReader> reader = open(path, to, loop, error);
    if (!reader) {
        m_error = error;
        m_failed.store(true, std::memory_order_release);
        return;
    }
    m_opened.store(true, std::memory_order_release);
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The wait's limit only guards against a wake-up missed; every block played wakes it.
            m_wake.wait_for(lock, std::chrono::seconds(1), [this]() {
                return m_stop.load() || m_filled.load() - m_consumed.load(std::memory_order_acquire) < kBlocks;
            });
        }
        if (m_stop.load()) return;
        const uint64_t filled = m_filled.load();
        if (filled - m_consumed.load(std::memory_order_acquire) >= kBlocks) continue;
        Block& b = m_blocks[filled % kBlocks];
        b.size = reader->read(b.bytes.data(), m_blockBytes);
        if (b.size > 0) m_filled.store(filled + 1, std::memory_order_release);
        if (b.size < m_blockBytes) {  // the end of a piece played once, or a fault
            if (!reader->error().empty()) {
                m_error = reader->error();
                m_failed.store(true, std::memory_order_release);
            }
            m_ended.store(true, std::memory_order_release);
            return;
        }
    }
}

void MusicBlocks::mix(void* self, Uint8* stream, int bytes) { static_cast<MusicBlocks*>(self)->mixInto(stream, bytes); }

void MusicBlocks::mixInto(uint8_t* stream, int bytes) {
    if (m_paused.load(std::memory_order_relaxed)) return;
    const int volume = m_volume.load(std::memory_order_relaxed);
    size_t left = size_t(bytes);
    while (left > 0) {
        const bool ended = m_ended.load(std::memory_order_acquire);
        const uint64_t consumed = m_consumed.load(std::memory_order_relaxed);
        if (consumed == m_filled.load(std::memory_order_acquire)) {
            // Not ready in time (the piece's start is not late: it begins with the buffer it is ready for).
            if (!ended && consumed > 0) m_underruns.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const Block& b = m_blocks[consumed % kBlocks];
        const size_t n = std::min(left, b.size - m_offset);
        SDL_MixAudioFormat(stream, b.bytes.data() + m_offset, m_format, Uint32(n), volume);
        stream += n;
        left -= n;
        m_offset += n;
        if (m_offset == b.size) {
            m_offset = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);  // held by the helper only to look, never to decode
                m_consumed.store(consumed + 1, std::memory_order_release);
            }
            m_wake.notify_one();
        }
    }
}

bool MusicBlocks::finished() const {
    return m_ended.load(std::memory_order_acquire) &&
           m_consumed.load(std::memory_order_acquire) == m_filled.load(std::memory_order_acquire);
}

std::vector<uint8_t> MusicBlocks::fillAll(MusicReader& reader, size_t blockBytes, int most,
                                          std::vector<size_t>& sizes) {
    std::vector<uint8_t> joined;
    std::vector<uint8_t> block(blockBytes);
    for (int i = 0; i < most; ++i) {
        const size_t n = reader.read(block.data(), blockBytes);
        if (n > 0) {
            sizes.push_back(n);
            joined.insert(joined.end(), block.begin(), block.begin() + long(n));
        }
        if (n < blockBytes) break;
    }
    return joined;
}

}  // namespace fw::sdl2
