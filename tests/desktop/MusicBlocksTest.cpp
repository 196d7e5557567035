// Music from decoded blocks: the blocks of a looped piece joined are the piece again and again, at every
// block size; a piece played once ends with its last sample; the MP3 decoder starts a loop exactly where
// the piece began; a loop converted to the device's format is one continuous stream; and the sound
// thread's side takes the blocks in order, whatever its buffers' size, and nothing while paused.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MusicBlocks.h"

using fw::sdl2::Mp3Source;
using fw::sdl2::MusicBlocks;
using fw::sdl2::MusicReader;
using fw::sdl2::PcmFormat;
using fw::sdl2::PcmSource;

namespace {

const PcmFormat kStereo16{44100, AUDIO_S16SYS, 2};

// 16-bit stereo frames numbered from 1: frame i holds (i, -i).
std::vector<uint8_t> numberedFrames(int frames) {
    std::vector<int16_t> s;
    for (int i = 1; i <= frames; ++i) {
        s.push_back(int16_t(i));
        s.push_back(int16_t(-i));
    }
    std::vector<uint8_t> out(s.size() * 2);
    if (!out.empty()) std::memcpy(out.data(), s.data(), out.size());
    return out;
}

std::vector<uint8_t> repeated(const std::vector<uint8_t>& piece, size_t bytes) {
    std::vector<uint8_t> out;
    while (out.size() < bytes && !piece.empty())
        out.insert(out.end(), piece.begin(), piece.begin() + long(std::min(piece.size(), bytes - out.size())));
    return out;
}

// A piece held in memory, read in reads of at most `most` bytes (a decoder hands out what it has).
class PieceSource : public PcmSource {
public:
    PieceSource(std::vector<uint8_t> piece, PcmFormat format, size_t most = 1 << 20)
        : m_piece(std::move(piece)), m_format(format), m_most(most) {}
    PcmFormat format() const override { return m_format; }
    size_t read(uint8_t* out, size_t bytes) override {
        const size_t n = std::min({bytes, m_piece.size() - m_at, m_most});
        if (n > 0) std::memcpy(out, m_piece.data() + m_at, n);
        m_at += n;
        return n;
    }
    bool rewind() override {
        m_at = 0;
        return true;
    }

private:
    std::vector<uint8_t> m_piece;
    PcmFormat m_format;
    size_t m_most;
    size_t m_at = 0;
};

std::unique_ptr<MusicReader> reader(std::unique_ptr<PcmSource> source, const PcmFormat& to, bool loop) {
    std::string error;
    std::unique_ptr<MusicReader> r = MusicReader::open(std::move(source), to, loop, error);
    EXPECT_NE(r, nullptr) << error;
    return r;
}

std::vector<uint8_t> fileBytes(const std::string& name) {
    size_t size = 0;
    void* data = SDL_LoadFile((std::string(QV_RESOURCES) + "/" + name).c_str(), &size);
    EXPECT_NE(data, nullptr) << SDL_GetError();
    std::vector<uint8_t> out(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    SDL_free(data);
    return out;
}

std::unique_ptr<Mp3Source> mp3(const std::string& name) {
    std::string error;
    std::unique_ptr<Mp3Source> s = Mp3Source::open(fileBytes(name), error);
    EXPECT_NE(s, nullptr) << error;
    return s;
}

// Every sample of a source, to its end.
std::vector<uint8_t> whole(PcmSource& s) {
    std::vector<uint8_t> out, buffer(5000 * size_t(s.format().frameBytes()));
    while (size_t n = s.read(buffer.data(), buffer.size()))
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(n));
    return out;
}

}  // namespace

// Where the blocks end: full blocks until a piece played once runs out (its last block short, or none
// after a piece that fills its blocks exactly); a looped piece fills every block, its start following its
// end inside a block, and the blocks joined are the piece over and over.
TEST(MusicBlocksTest, BlocksJoinedAreThePieceAgainAndAgain) {
    struct Case {
        int pieceFrames, blockFrames;
        bool loop;
        int blocks;  // read at most
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {10, 4, false, 10, {4, 4, 2}},
        {8, 4, false, 10, {4, 4}},
        {3, 8, false, 10, {3}},
        {0, 4, false, 10, {}},
        {10, 4, true, 5, {4, 4, 4, 4, 4}},  // the loop's seam inside the third and fifth blocks
        {3, 8, true, 3, {8, 8, 8}},         // several seams in a block
        {4096, 1000, true, 9, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}},
        {0, 4, true, 10, {}},  // an empty piece looped: nothing, and no endless reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieceFrames << " frames in blocks of " << c.blockFrames
                                        << (c.loop ? ", looped" : ""));
        const std::vector<uint8_t> piece = numberedFrames(c.pieceFrames);
        for (size_t most : {size_t(1) << 20, size_t(12)}) {  // read whole, or three frames at a time
            std::unique_ptr<MusicReader> r =
                reader(std::make_unique<PieceSource>(piece, kStereo16, most), kStereo16, c.loop);
            std::vector<size_t> sizes;
            const std::vector<uint8_t> joined = MusicBlocks::fillAll(*r, size_t(c.blockFrames) * 4, c.blocks, sizes);
            std::vector<int> frames;
            for (size_t s : sizes) frames.push_back(int(s / 4));
            EXPECT_EQ(frames, c.sizes);
            EXPECT_EQ(joined, repeated(piece, c.loop ? joined.size() : piece.size()));
        }
    }
}

// The MP3 decoder started again gives the piece's very samples: the music's blocks joined at the loop
// are the piece decoded whole, twice and a half (no gap, no click of a skipped or repeated frame).
TEST(MusicBlocksTest, Mp3LoopJoinsWherePieceBegan) {
    std::unique_ptr<Mp3Source> once = mp3("sound/bg_game_1.mp3");
    ASSERT_NE(once, nullptr);
    const PcmFormat format = once->format();
    EXPECT_EQ(format.rate, 22050);
    const std::vector<uint8_t> piece = whole(*once);
    ASSERT_GT(piece.size(), size_t(format.rate) * size_t(format.frameBytes()) * 5);  // seconds of music
    EXPECT_TRUE(once->error().empty()) << once->error();

    std::unique_ptr<MusicReader> looped = reader(mp3("sound/bg_game_1.mp3"), format, true);
    const size_t blockBytes = size_t(MusicBlocks::kBlockFrames) * size_t(format.frameBytes());
    const int blocks = int(piece.size() * 5 / 2 / blockBytes);
    std::vector<size_t> sizes;
    const std::vector<uint8_t> joined = MusicBlocks::fillAll(*looped, blockBytes, blocks, sizes);
    ASSERT_EQ(sizes.size(), size_t(blocks));
    EXPECT_TRUE(joined == repeated(piece, joined.size())) << "the loop does not join where the piece began";
}

// Converted to the device's format (here 22.05 kHz mono to 48 kHz float stereo), a looped piece read a
// few frames at a time is the same stream as the piece written out three times and read whole: the
// resampler sees the seam as any other two samples, and the source's reads do not show.
TEST(MusicBlocksTest, LoopConvertedIsOneContinuousStream) {
    const PcmFormat from{22050, AUDIO_S16SYS, 1};
    const PcmFormat to{48000, AUDIO_F32SYS, 2};
    std::vector<uint8_t> piece(2 * 12001);
    for (size_t i = 0; i < piece.size() / 2; ++i) {
        const int16_t v = int16_t(10000 * std::sin(double(i) * 0.05) + 3000 * std::sin(double(i) * 0.31));
        std::memcpy(&piece[2 * i], &v, 2);
    }
    const size_t blockBytes = 1024 * size_t(to.frameBytes());
    std::vector<size_t> sizes, twiceSizes;
    std::unique_ptr<MusicReader> looped = reader(std::make_unique<PieceSource>(piece, from, 500), to, true);
    std::unique_ptr<MusicReader> twice =
        reader(std::make_unique<PieceSource>(repeated(piece, piece.size() * 3), from), to, false);
    const std::vector<uint8_t> a = MusicBlocks::fillAll(*looped, blockBytes, 48, sizes);
    const std::vector<uint8_t> b = MusicBlocks::fillAll(*twice, blockBytes, 60, twiceSizes);
    ASSERT_EQ(a.size(), 48 * blockBytes);
    ASSERT_GE(b.size(), a.size());  // three pieces converted: more blocks
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "the loop's seam is not one stream";

    // And that stream is the one SDL makes of the three pieces given at once, to within a trace: SDL
    // starts each piece it is given on a whole output frame, and pieces of other lengths would jump.
    SDL_AudioStream* once = SDL_NewAudioStream(from.format, 1, from.rate, to.format, 2, to.rate);
    ASSERT_NE(once, nullptr) << SDL_GetError();
    const std::vector<uint8_t> thrice = repeated(piece, piece.size() * 3);
    ASSERT_EQ(SDL_AudioStreamPut(once, thrice.data(), int(thrice.size())), 0);
    SDL_AudioStreamFlush(once);
    std::vector<float> all(b.size() / 4 + 4096);
    const int got = SDL_AudioStreamGet(once, all.data(), int(all.size() * 4));
    SDL_FreeAudioStream(once);
    ASSERT_GE(size_t(got), a.size());
    std::vector<float> ours(a.size() / 4);
    std::memcpy(ours.data(), a.data(), a.size());
    float most = 0;
    for (size_t i = 0; i < ours.size(); ++i) most = std::max(most, std::abs(ours[i] - all[i]));
    EXPECT_LT(most, 0.02f);
}

namespace {
// The opener the blocks' helper runs: a numbered piece, the same every time.
constexpr int kPieceFrames = MusicBlocks::kBlockFrames + 777;
std::unique_ptr<MusicReader> openNumbered(const std::string& path, const PcmFormat& to, bool loop, std::string& error) {
    if (path != "numbered") {
        error = "no such piece";
        return nullptr;
    }
    return MusicReader::open(std::make_unique<PieceSource>(numberedFrames(kPieceFrames), to), to, loop, error);
}

// Waits (without a limit on the clock that a slow machine could miss) until the helper filled all it can.
void waitFilled(const MusicBlocks& blocks) {
    for (int i = 0; i < 20000 && blocks.blocksAhead() < MusicBlocks::kBlocks && !blocks.allFilled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}  // namespace

// The sound thread's side: buffers of any size take the blocks in order (at full volume the mix is the
// piece itself), nothing while paused, silence at a lower volume scaled; a piece played once finishes; a
// piece that cannot be opened says why.
TEST(MusicBlocksTest, SoundThreadTakesTheBlocksInOrder) {
    const std::vector<uint8_t> piece = numberedFrames(kPieceFrames);
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looped" : "once");
        MusicBlocks blocks("numbered", kStereo16, loop, &openNumbered);
        std::vector<uint8_t> heard;
        const int bufferBytes = 2048 * 4 + 12;  // not a whole share of a block
        for (int i = 0; i < 40 && !blocks.finished(); ++i) {
            waitFilled(blocks);
            std::vector<uint8_t> buffer(size_t(bufferBytes), 0);
            if (i == 3) {  // paused: the buffer stays silent and nothing is taken
                blocks.setPaused(true);
                blocks.mixInto(buffer.data(), bufferBytes);
                EXPECT_EQ(buffer, std::vector<uint8_t>(size_t(bufferBytes), 0));
                blocks.setPaused(false);
            }
            blocks.mixInto(buffer.data(), bufferBytes);
            heard.insert(heard.end(), buffer.begin(), buffer.end());
        }
        EXPECT_EQ(blocks.underruns(), 0u);
        EXPECT_FALSE(blocks.failed()) << blocks.error();
        if (loop) {
            EXPECT_EQ(heard, repeated(piece, heard.size()));
        } else {
            EXPECT_TRUE(blocks.finished());
            ASSERT_GE(heard.size(), piece.size());
            EXPECT_TRUE(std::equal(piece.begin(), piece.end(), heard.begin()));
            EXPECT_EQ(std::vector<uint8_t>(heard.begin() + long(piece.size()), heard.end()),
                      std::vector<uint8_t>(heard.size() - piece.size(), 0));
        }
    }
    MusicBlocks quieter("numbered", kStereo16, true, &openNumbered);
    quieter.setVolume(SDL_MIX_MAXVOLUME / 2);
    waitFilled(quieter);
    std::vector<uint8_t> buffer(4 * 1000, 0);
    quieter.mixInto(buffer.data(), int(buffer.size()));
    int16_t frame999[2];
    std::memcpy(frame999, &buffer[4 * 998], 4);  // frame 999: (999, -999) at half volume
    EXPECT_EQ(frame999[0], 999 / 2);
    EXPECT_EQ(frame999[1], -999 / 2);

    MusicBlocks missing("elsewhere", kStereo16, true, &openNumbered);
    waitFilled(missing);
    EXPECT_TRUE(missing.failed());
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(missing.error(), "no such piece");
}
