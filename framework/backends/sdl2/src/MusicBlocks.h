// Music played from decoded blocks: a helper thread decodes the piece a block at a time (a few hundred
// milliseconds each) into the device's own format, a few blocks ahead of the sound thread, which only
// copies them into its buffers. Only those few blocks are ever held, however long the piece.
//
//   PcmSource      samples of one format, read in order, from the start again on rewind()
//   Mp3Source      an MP3 file's samples (libmpg123, 16-bit, the file's own rate and channels)
//   MusicReader    a source in the device's format: looped before the conversion (the seam is one
//                  continuous stream to the resampler), converted only where the formats differ
//   MusicBlocks    the blocks, filled on a helper thread, taken by the sound thread
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpg123_handle_struct;

namespace fw::sdl2 {

// Samples of one format (SDL's names for rate, sample format and channels).
struct PcmFormat {
    int rate = 0;
    SDL_AudioFormat format = 0;
    int channels = 0;
    int frameBytes() const { return SDL_AUDIO_BITSIZE(format) / 8 * channels; }
    bool operator==(const PcmFormat& o) const { return rate == o.rate && format == o.format && channels == o.channels; }
};

class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual PcmFormat format() const = 0;
    // Up to `bytes` (whole frames) into `out`: how many were written, 0 at the end of the piece (or on a
    // fault, with error() saying what).
    virtual size_t read(uint8_t* out, size_t bytes) = 0;
    // Back to the first sample; false (with error()) where it cannot.
    virtual bool rewind() = 0;
    virtual std::string error() const { return {}; }
};

// An MP3 file held compressed (a few hundred kilobytes), decoded as it is read.
class Mp3Source : public PcmSource {
public:
    // Whether the bytes begin like an MP3 file (an ID3 tag or an MPEG audio frame).
    static bool looksLikeMp3(const std::vector<uint8_t>& bytes);
    // Null with the reason in `error` when the file cannot be decoded.
    static std::unique_ptr<Mp3Source> open(std::vector<uint8_t> bytes, std::string& error);
    ~Mp3Source() override;
    PcmFormat format() const override { return m_format; }
    size_t read(uint8_t* out, size_t bytes) override;
    bool rewind() override;
    std::string error() const override { return m_error; }

private:
    Mp3Source() = default;
    bool start(std::string& error);
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;  // the decoder's read position in m_bytes
    mpg123_handle_struct* m_handle = nullptr;
    PcmFormat m_format;
    std::string m_error;
    friend struct Mp3Reader;
};

// A source read in `to`'s format, played once or looped.
class MusicReader {
public:
    // Null with the reason in `error` where SDL cannot convert between the two formats.
    static std::unique_ptr<MusicReader> open(std::unique_ptr<PcmSource> source, const PcmFormat& to, bool loop,
                                             std::string& error);
    ~MusicReader();
    // Fills `out` with up to `bytes` (whole frames of `to`); fewer only at the end of a piece played
    // once (0: nothing more) or on a fault (error()).
    size_t read(uint8_t* out, size_t bytes);
    std::string error() const { return m_error; }

private:
    MusicReader() = default;
    size_t readSource(uint8_t* out, size_t bytes);  // the source's own samples, looped
    std::unique_ptr<PcmSource> m_source;
    PcmFormat m_to;
    bool m_loop = false;
    bool m_ended = false;
    SDL_AudioStream* m_stream = nullptr;  // null: the source is already in `to`'s format
    std::vector<uint8_t> m_scratch;
    std::string m_error;
};

// The blocks between the helper thread that decodes and the sound thread that plays. The sound thread's
// side (mixInto, playing) neither waits nor allocates; the helper sleeps while every block is full.
class MusicBlocks {
public:
    // About a third of a second at 44.1 kHz: the helper wakes about three times a second, a few blocks
    // ahead of the sound thread.
    static constexpr int kBlockFrames = 16384;
    static constexpr int kBlocks = 3;

    // Starts the helper: `open` runs on it first (reading and opening the file), then it fills blocks.
    using Opener = std::unique_ptr<MusicReader> (*)(const std::string& path, const PcmFormat& to, bool loop,
                                                    std::string& error);
    MusicBlocks(std::string path, const PcmFormat& to, bool loop, Opener open);
    // Stops the helper (waits for the block it is decoding).
    ~MusicBlocks();

    // Sound thread: mixes the next `bytes` of music into `stream` at the volume set, where blocks are
    // ready; paused, nothing is taken. A block not ready in time leaves silence (counted in underruns()).
    void mixInto(uint8_t* stream, int bytes);
    // The same as the mixer's music hook (`self` is the MusicBlocks).
    static void mix(void* self, Uint8* stream, int bytes);
    void setPaused(bool paused) { m_paused.store(paused, std::memory_order_relaxed); }
    // 0 to SDL_MIX_MAXVOLUME (128).
    void setVolume(int volume) { m_volume.store(volume, std::memory_order_relaxed); }

    // Whether the first block is ready (the music has begun or begins with the next buffer).
    bool started() const { return m_filled.load(std::memory_order_acquire) > 0; }
    // Whether a piece played once was played to its end.
    bool finished() const;
    // The opening or decoding failed: the reason (empty while all is well); read once failed() is true.
    bool failed() const { return m_failed.load(std::memory_order_acquire); }
    const std::string& error() const { return m_error; }
    bool opened() const { return m_opened.load(std::memory_order_acquire); }
    uint64_t underruns() const { return m_underruns.load(std::memory_order_relaxed); }
    // Whether the helper is done (the piece's last block filled, or a fault): no block comes after the
    // ones ahead (tests).
    bool allFilled() const { return m_ended.load(std::memory_order_acquire) || failed(); }
    // Blocks filled and not played yet (tests).
    int blocksAhead() const {
        return int(m_filled.load(std::memory_order_acquire) - m_consumed.load(std::memory_order_acquire));
    }

    // Fills blocks from `reader` on the calling thread, as the helper does (tests): the block sizes in
    // order and their bytes joined, up to `most` blocks or the end.
    static std::vector<uint8_t> fillAll(MusicReader& reader, size_t blockBytes, int most, std::vector<size_t>& sizes);

private:
    struct Block {
        std::vector<uint8_t> bytes;
        size_t size = 0;  // filled; less than a whole block only at the end of the piece
    };
    void run(std::string path, PcmFormat to, bool loop, Opener open);

    Block m_blocks[kBlocks];
    size_t m_blockBytes = 0;
    SDL_AudioFormat m_format = 0;
    std::atomic<int> m_volume{SDL_MIX_MAXVOLUME};
    std::atomic<uint64_t> m_filled{0};    // blocks filled so far (the helper's)
    std::atomic<uint64_t> m_consumed{0};  // blocks played so far (the sound thread's)
    size_t m_offset = 0;                  // into the block being played (the sound thread's)
    std::atomic<bool> m_ended{false};     // no block comes after m_filled
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_underruns{0};
    std::string m_error;  // written by the helper before m_failed
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_helper;
};

}  // namespace fw::sdl2
