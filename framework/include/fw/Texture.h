// Textures, the texture cache and the key for encrypted texture files.
//
// A texture's decoded pixels are RGBA, 8 bits a channel, straight alpha. One made from pixels keeps them
// (nothing else could bring them back). One loaded from a resource file may let them go once a renderer
// holds its own copy (releasePixels) and decodes them from the file again when they are asked for: the
// headless rasteriser's screenshots, or an upload after the GL surface was re-created. The cache can
// also leave the decoding to the first use (setDecodeOnUse), so that only the pictures a screen draws
// are ever decoded.
//
// Encrypted files start with our own 8-byte header "QVTXENC1", then the plain length (32-bit little
// endian), then the payload enciphered with the 128-bit key (see Crypt.h). Files without the header load
// as they are. The key is set in four 32-bit parts before textures are loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fw/Ref.h"
#include "fw/Types.h"

namespace fw {

class Texture : public Ref {
public:
    // Decodes PNG or JPEG bytes (decrypting them first when they carry the header). Null with one log
    // line naming `name` when the bytes cannot be decoded.
    static Texture* createFromBytes(const std::vector<uint8_t>& bytes, const std::string& name);
    static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba, const std::string& name);
    // As createFromBytes, but the reason for a failure goes to `error` instead of the log.
    static Texture* decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);
    // The picture's size from its header, after every check decoding makes first (so a picture can be
    // refused before it costs its pixels). False with `error` set.
    static bool pictureSize(const std::vector<uint8_t>& bytes, int& width, int& height, std::string& error);
    // The decoding alone: RGBA pixels, no texture. It touches nothing shared (the key is only read), so
    // several pictures may be decoded on threads of their own at once. False with `error` set.
    static bool decodePixels(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                             std::string& error);
    // The same always through stb_image, which decodePixels leaves the PNGs to that are not 8-bit RGBA
    // without interlacing, and every JPEG (tests hold the two to the same pixels).
    static bool decodePixelsWithStb(const std::vector<uint8_t>& bytes, int& width, int& height,
                                    std::vector<uint8_t>& rgba, std::string& error);

    // Pixels.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels per design point: 1 for a picture of the ordinary set, 2 for one of the double-resolution set.
    float scale() const { return m_scale; }
    void setScale(float pixelsPerPoint);
    // Design points: what a sprite showing the whole picture measures.
    Size size() const { return Size(float(m_width) / m_scale, float(m_height) / m_scale); }
    // The decoded pixels, decoded again from the file when they were let go or not decoded yet. Empty,
    // with one log line (once), when the file can no longer be decoded to a picture of this size.
    const std::vector<uint8_t>& pixels() const;
    // Whether the decoded pixels are in memory now (pixels() does not have to decode).
    bool hasPixels() const { return !m_pixels.empty(); }
    // Lets the decoded pixels go when they can be decoded again from the texture's file; false (the
    // pixels stay) for a texture made from pixels. A renderer calls it once it has uploaded them.
    bool releasePixels() const;
    // The resource file the pixels are decoded from (the double-resolution one where that was loaded);
    // empty for a texture made from pixels.
    const std::string& source() const { return m_source; }
    const std::string& name() const { return m_name; }
    // Unique for the process; renderers key their GPU objects by it.
    uint32_t id() const { return m_id; }

private:
    static bool decodeWithStb(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                              std::string& error);
    friend class TextureCache;
    Texture() = default;
    // A texture whose pixels are decoded from its file (m_source, set by the cache) when first asked for.
    static Texture* createFromFile(int width, int height, const std::string& name);
    int m_width = 0, m_height = 0;
    float m_scale = 1.f;
    // A cache of what the file decodes to, for a texture with a source: filled and let go from const
    // members, since the picture it stands for does not change.
    mutable std::vector<uint8_t> m_pixels;
    mutable bool m_decodeFailed = false;  // reported once; not tried again
    std::string m_name;
    std::string m_source;
    uint32_t m_id = 0;
};

class DrawList;

class TextureCache {
public:
    static TextureCache& instance();
    TextureCache();
    ~TextureCache();
    // Loads (once) the image file at this resource path: its double-resolution twin when the content scale
    // asks for it and it exists (scaledResourceName), cached under the name asked for. Null with one log
    // line when missing or damaged.
    Texture* addImage(const std::string& path);
    // Like addImage, but without a log line: the reason goes to `error` (for callers whose own log line
    // names the file that wanted the picture).
    Texture* loadImage(const std::string& path, std::string& error);
    // Several files at once, as loadImage each, with their decoding spread over threads (one a picture;
    // one after another where threads cannot be made). One texture or null per path, in order, with the
    // reason for each null in `errors`. The cache is only touched from the calling thread.
    std::vector<Texture*> loadImages(const std::vector<std::string>& paths, std::vector<std::string>& errors);
    Texture* get(const std::string& path) const;
    void removeAll();
    // From now on, files are read and checked (format, structure, dimensions) when loaded, and decoded
    // when their pixels are first asked for; a picture that is never drawn is never decoded. For a
    // backend whose renderer uploads textures and lets their pixels go. Off by default.
    void setDecodeOnUse(bool on) { m_decodeOnUse = on; }
    bool decodeOnUse() const { return m_decodeOnUse; }
    const std::map<std::string, Texture*>& all() const { return m_textures; }

    // The most pixels the cache holds at once (192 MiB of RGBA; every picture of the double-resolution
    // set is about 27 Mi pixels): a picture that would take it past is refused before it is decoded.
    static constexpr uint64_t kMostPixelsHeld = 48ull << 20;
    uint64_t pixelsHeld() const { return m_pixelsHeld; }

    // ----- Decoding ahead: the pictures of the screens one tap away, decoded in the frames' idle time so
    // that no tap waits for a decode (for a cache that decodes on use; otherwise every picture is decoded
    // when it is loaded and there is nothing to do).
    //
    // warmUp replaces the list of pictures wanted ahead (the screen that shows names those of the
    // screens it leads to). warmStep is the idle slot of one frame (the director calls it after drawing
    // the frame, `drawn`): it takes the picture whose decoding finished, starts the next one (on a
    // helper thread; where one cannot be started, it decodes it then and there), one at a time, as long as
    // the decoded pictures stay within kMostPixelsHeld, skipping those the frame draws (the renderer holds
    // them). A picture decoded ahead that is neither drawn nor wanted any more for kWarmKeepFrames is let
    // go again, as the renderers let go of what they no longer draw. The files are read on the calling
    // thread; only the decoding runs on the helper. A build without threads (the browser's) leaves the
    // decoding waiting for warmIdle, which its backend calls when a frame leaves time to spare: it decodes
    // the picture waiting, if any, there and then (true when it did).
    static constexpr int kWarmKeepFrames = 600;
    void warmUp(const std::vector<Texture*>& textures);
    void warmStep(const DrawList& drawn);
    bool warmIdle();
    // Waits for a decoding still running and takes its picture (tests; removeAll).
    void finishWarming();
    // What is going on: decoding now, pictures decoded ahead and not drawn yet (tests).
    bool warmingNow() const;
    size_t warmedAhead() const;
    // The pictures decoded ahead and not drawn yet, with their pixels (a backend's renderer may hand them
    // to its GPU ahead as well).
    std::vector<const Texture*> warmedPictures() const;
    // The pixels of the pictures decoded now.
    uint64_t pixelsDecoded() const;

private:
    // The picture's size from its header, and room for it under kMostPixelsHeld beside `pending` more.
    bool admit(const std::vector<uint8_t>& bytes, uint64_t pending, uint64_t& pixels, std::string& error) const;
    void keep(const std::string& path, Texture* t);

    static Texture* checkedFile(const std::vector<uint8_t>& bytes, const std::string& path, std::string& error);
    // Reads and checks (or decodes) `file`, a picture of `scale` pixels per point, and keeps it as `path`.
    Texture* loadFile(const std::string& path, const std::string& file, float scale, std::string& error);
    static void warnSharpPictureReplaced(const std::string& path, const std::string& file, const std::string& why);
    std::map<std::string, Texture*> m_textures;  // retained
    bool m_decodeOnUse = false;
    uint64_t m_pixelsHeld = 0;
    struct Warming;
    std::unique_ptr<Warming> m_warm;  // made at the first warmUp
    void dropWarming();               // finishes the decoding running and forgets every picture wanted or decoded ahead
};

// The largest picture side accepted (pixels): kLargestPictureSide, or less once a renderer has said what
// its device takes. Larger pictures are refused before they are decoded.
constexpr int kLargestPictureSide = 4096;
// Pictures no real encoder writes are refused before they are decoded, as their decoding costs far more
// than their size says: a JPEG of more scans than this (a progressive one has about ten; a damaged or
// hostile one thousands, each a pass over the whole picture)...
constexpr int kMostJpegScans = 64;
// ...and a PNG whose compressed picture data is larger than its pixels need by more than this share
// (stored, deflate adds a few bytes per 64 KiB; even a poor encoder, a byte in nine) plus a small
// allowance: the rest would only inflate into memory.
constexpr double kMostPngDataPerRawByte = 1.25;
constexpr size_t kPngDataAllowance = 4096;
void setLargestTextureSide(int pixels);
int largestTextureSide();

// The key for encrypted texture files, in four 32-bit parts (index 0 to 3).
void setTextureKeyPart(int index, uint32_t value);
uint32_t getTextureKeyPart(int index);

}  // namespace fw
