// Sprite frames, the sprite-frame cache (sprite-sheet reader) and sprites.
//
//   SpriteFrame        a rectangle of an atlas with its trim offset, untrimmed size and rotation
//   SpriteFrameCache   reads sheets (format 2 keys, format 3 keys); a sheet is added whole or not at all
//   Sprite             one quad per frame: corners from the trim, texture coordinates from the atlas rect
#include "fw/Sprite.h"

#include <cmath>
#include <new>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Log.h"
#include "fw/PropertyList.h"

namespace fw {

// ----- SpriteFrame

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectInAtlas, bool rotated, const Vec2& offset,
                                 const Size& originalSize, const std::string& name) {
    FW_ASSERT(texture != nullptr, "a sprite frame needs a texture");
    SpriteFrame* f = new (std::nothrow) SpriteFrame();
    if (!f) return nullptr;
    f->m_texture = texture;
    // The frame holds its own reference to the texture from here until its destructor gives it
    // back, so the atlas cannot go away under a frame that is still in use.
    texture->retain();
    f->m_rect = rectInAtlas;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->m_name = name;
    // The caller gets a frame it does not own: whoever wants it past the next drain of the pool
    // must retain it, as the cache and Sprite::setSpriteFrame() do.
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const std::string& name) {
    FW_ASSERT(texture != nullptr, "a sprite frame needs a texture");
    // The rectangle is in atlas pixels while the original size is in design points. draw() divides
    // the rectangle by the texture's scale and takes the original size as it stands, so the two
    // must not be given in the same unit for a sharp texture.
    const Rect pixels(0, 0, float(texture->width()), float(texture->height()));
    return create(texture, pixels, false, Vec2(0, 0), texture->size(), name);
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

// ----- SpriteFrameCache

// Never destroyed: what it holds stays reachable to the end of the process (no exit-time order of
// destruction to get wrong, and nothing for a leak checker to report).
SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

namespace {

// The largest coordinate we believe in a sheet (atlases are at most 8192 pixels wide).
constexpr float kMaxCoordinate = 16384.f;

using FrameEntry = SpriteFrameCache::SheetFrame;

// The format 2 key comes first, then the format 3 key. Presence alone decides: a malformed value
// under the first key is not rescued by a good one under the second. The sheet's format number
// plays no part in the choice.
const PlistValue& firstOf(const PlistValue& d, const char* a, const char* b) { return d.has(a) ? d[a] : d[b]; }

// Fills `out` from one frame's dictionary. The rectangle is required; rotation, offset, source
// size and aliases may be missing. It stops at the first bad value with `error` set, and
// readSheet() then refuses the whole sheet.
bool readFrame(const std::string& name, const PlistValue& d, FrameEntry& out, std::string& error) {
    out.name = name;
    if (!d.isDict()) {
        error = "frame " + name + " is not a dictionary";
        return false;
    }
    const PlistValue& rectV = firstOf(d, "frame", "textureRect");
    float x, y, w, h;
    if (rectV.type() != PlistValue::Type::String || !parsePlistRect(rectV.asString(), x, y, w, h)) {
        error = "frame " + name + " has no valid rectangle";
        return false;
    }
    // An empty or negative rectangle is refused here. The corner and the size are bounded
    // separately, so x = 16384 passes on its own; whether the rectangle fits its atlas is checked
    // later in addSheetFrames(), once the texture's size is known.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > kMaxCoordinate || y > kMaxCoordinate || w > kMaxCoordinate ||
        h > kMaxCoordinate) {
        error = "frame " + name + " has a rectangle out of range";
        return false;
    }
    // Width and height are those of the upright picture even for a rotated frame. The swapped
    // footprint in the atlas is worked out where it is needed, in addSheetFrames() and draw().
    out.rect = Rect(x, y, w, h);
    out.rotated = firstOf(d, "rotated", "textureRotated").asBool(false);
    out.offset = Vec2(0, 0);
    const PlistValue& offV = firstOf(d, "offset", "spriteOffset");
    // A missing offset leaves the zero set above, but one that is there and cannot be parsed fails
    // the frame.
    if (offV.type() != PlistValue::Type::Null) {
        float ox, oy;
        if (!parsePlistPoint(offV.asString(), ox, oy) || std::fabs(ox) > kMaxCoordinate ||
            std::fabs(oy) > kMaxCoordinate) {
            error = "frame " + name + " has a bad offset";
            return false;
        }
        out.offset = Vec2(ox, oy);
    }
    // Without a source size the picture counts as untrimmed. The size is still in pixels here,
    // like the offset; addSheetFrames() turns both into points.
    out.originalSize = Size(w, h);
    const PlistValue& srcV = firstOf(d, "sourceSize", "spriteSourceSize");
    if (srcV.type() != PlistValue::Type::Null) {
        float sw, sh;
        if (!parsePlistPoint(srcV.asString(), sw, sh) || sw < 0 || sh < 0 || sw > kMaxCoordinate ||
            sh > kMaxCoordinate) {
            error = "frame " + name + " has a bad source size";
            return false;
        }
        out.originalSize = Size(sw, sh);
    }
    // Aliases are lenient, unlike the values above: entries that are not strings or are empty are
    // skipped without failing the frame.
    const PlistValue& aliases = d["aliases"];
    if (aliases.isArray())
        for (const PlistValue& a : aliases.array())
            if (a.type() == PlistValue::Type::String && !a.asString().empty()) out.aliases.push_back(a.asString());
    return true;
}

// The sheet held in a parsed property list; false with `error` set (without the sheet's name).
bool readSheet(const PlistValue& root, const std::string& sheetPath, SpriteFrameCache::Sheet& out, std::string& error) {
    // Cleared first so that a reused `out` carries nothing over from an earlier sheet. It is
    // filled in again just before the successful return, so a failure leaves it empty.
    out = SpriteFrameCache::Sheet();
    const PlistValue& frames = root["frames"];
    if (!frames.isDict()) {
        error = "no \"frames\" dictionary";
        return false;
    }
    const PlistValue& meta = root["metadata"];
    // A sheet that names no format is accepted and treated as 2; one that names a format other
    // than 2 or 3 is refused.
    int format = meta["format"].asInt(2);
    if (meta.has("format") && format != 2 && format != 3) {
        error = "unsupported format " + std::to_string(format);
        return false;
    }
    std::string atlasName = meta["textureFileName"].asString();
    if (atlasName.empty()) atlasName = meta["realTextureFileName"].asString();
    if (atlasName.empty()) {
        // Without metadata the atlas carries the sheet's name.
        atlasName = sheetPath.substr(resourceFolder(sheetPath).size());
        // Only the last extension goes: "ui/menu.v2.plist" gives "menu.v2.plist", then "menu.v2",
        // then "menu.v2.png".
        size_t dot = atlasName.find_last_of('.');
        if (dot != std::string::npos) atlasName.erase(dot);
        atlasName += ".png";
    }
    // The atlas name is taken relative to the sheet's own folder, whether it came from the
    // metadata or was derived. A sheet read from the sharp set therefore finds the sharp atlas.
    std::string atlasPath = resourceFolder(sheetPath) + atlasName;

    // Frames collect in a local list, so a bad one halfway through returns without having touched
    // `out`.
    std::vector<FrameEntry> entries;
    entries.reserve(frames.dict().size());
    for (const auto& entry : frames.dict()) {
        FrameEntry frame;
        if (!readFrame(entry.first, entry.second, frame, error)) return false;
        entries.push_back(std::move(frame));
    }
    out.atlasPath = std::move(atlasPath);
    out.frames = std::move(entries);
    return true;
}

}  // namespace

// Works on text alone: no file is opened and no texture loaded. `sheetPath` serves just to work
// out the atlas path, and the sheet's scale keeps its default, since readSheetFile() is what sets
// it.
bool SpriteFrameCache::parseSheet(const std::string& text, const std::string& sheetPath, Sheet& out,
                                  std::string& error) {
    out = Sheet();
    PlistValue root;
    if (!parsePropertyList(text, root, error)) return false;
    return readSheet(root, sheetPath, out, error);
}

namespace {
// A sheet file read and checked (one log line naming it when it cannot be). `file` is the sheet of the
// set it comes from (its atlas lies beside it: under kHdFolder for the sharp set), `scale` that set's
// pixels per point.
bool readSheetFile(const std::string& file, float scale, SpriteFrameCache::Sheet& sheet) {
    PlistValue root;
    if (!loadPropertyList(file, root)) return false;  // logged, naming the file
    std::string error;
    if (!readSheet(root, file, sheet, error)) {
        warn("sprite sheet %s: %s", file.c_str(), error.c_str());
        return false;
    }
    // Set after readSheet(), which resets the whole sheet at its start and would wipe a scale
    // stored earlier.
    sheet.scale = scale;
    return true;
}

// A sharp sheet or atlas that cannot be used gives way to the ordinary one: the screen still shows.
void warnSharpSheetReplaced(const std::string& plistPath) {
    warn("sprite sheet %s: its sharp copy cannot be used; the ordinary one is shown", plistPath.c_str());
}
}  // namespace

bool SpriteFrameCache::addSheetFrames(const std::string& plistPath, const Sheet& sheet, Texture* texture) {
    const std::vector<FrameEntry>& entries = sheet.frames;
    // Both scales must agree because they are used for different values: draw() divides the
    // rectangle by the texture's scale, while the offset and original size below are divided by
    // the sheet's. A mismatch would draw the picture at the wrong size within its box.
    if (texture->scale() != sheet.scale) {
        log("sprite sheet %s: its atlas %s is from the other resolution set (%gx, the sheet %gx)", plistPath.c_str(),
            sheet.atlasPath.c_str(), double(texture->scale()), double(sheet.scale));
        return false;
    }
    const float pointsPerPixel = 1.f / sheet.scale;
    // A full pass of checks before the first frame is added, so a frame outside the atlas leaves
    // the cache as it was.
    for (const FrameEntry& s : entries) {
        // A rotated frame occupies its height across and its width down. A 40x20 picture stored
        // rotated at x = 100 ends at 120, which fits a 120 pixel wide atlas; without the swap it
        // would seem to end at 140 and be refused.
        float footW = s.rotated ? s.rect.size.height : s.rect.size.width;
        float footH = s.rotated ? s.rect.size.width : s.rect.size.height;
        if (s.rect.origin.x + footW > float(texture->width()) || s.rect.origin.y + footH > float(texture->height())) {
            warn("sprite sheet %s: frame %s lies outside its %dx%d atlas", plistPath.c_str(), s.name.c_str(),
                 texture->width(), texture->height());
            return false;
        }
    }
    for (const FrameEntry& s : entries) {
        // Offset and original size become design points, while the rectangle stays in pixels for
        // the texture coordinates. At scale 2, an offset of 6 pixels becomes 3 points.
        const Vec2 offset(s.offset.x * pointsPerPixel, s.offset.y * pointsPerPixel);
        const Size original(s.originalSize.width * pointsPerPixel, s.originalSize.height * pointsPerPixel);
        SpriteFrame* f = SpriteFrame::create(texture, s.rect, s.rotated, offset, original, s.name);
        if (!f) {
            warn("sprite sheet %s: out of memory", plistPath.c_str());
            return false;
        }
        addSpriteFrame(f, s.name);
        // Aliases share the one frame object, and each name holds its own reference to it.
        for (const std::string& alias : s.aliases) addSpriteFrame(f, alias);
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    float scale = 1.f;
    const std::string file = scaledResourceName(plistPath, scale);
    // The same path back means there is no sharp copy to fall back from, so this result is final.
    if (file == plistPath) return addSheetFile(plistPath, file, scale);
    if (addSheetFile(plistPath, file, scale)) return true;
    warnSharpSheetReplaced(plistPath);
    return addSheetFile(plistPath, plistPath, 1.f);
}

// `file` is the sheet actually read, and `plistPath` is the name the caller asked for, used in the
// messages about its atlas and frames.
bool SpriteFrameCache::addSheetFile(const std::string& plistPath, const std::string& file, float scale) {
    Sheet sheet;
    if (!readSheetFile(file, scale, sheet)) return false;
    std::string error;
    Texture* texture = TextureCache::instance().loadImage(sheet.atlasPath, error);
    if (!texture) {
        warn("sprite sheet %s: atlas %s: %s", plistPath.c_str(), sheet.atlasPath.c_str(), error.c_str());
        return false;
    }
    return addSheetFrames(plistPath, sheet, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plistPaths) {
    // Every sheet is read first, then their atlases are loaded together, then the frames are added sheet
    // by sheet in the order given.
    // A sharp sheet that cannot be used is replaced by the ordinary one afterwards, on its own.
    const size_t n = plistPaths.size();
    // Two numberings are in use. `sheets`, `sharp` and `done` follow the caller's list (i);
    // `readable`, `atlases`, `textures` and `errors` follow the sheets that could be read (k). If
    // the second of three sheets is unreadable, `readable` is {0, 2} and textures[1] belongs to
    // sheets[2].
    std::vector<Sheet> sheets(n);
    std::vector<size_t> readable;
    std::vector<std::string> atlases;
    std::vector<bool> sharp(n, false), done(n, false);
    for (size_t i = 0; i < n; ++i) {
        float scale = 1.f;
        const std::string file = scaledResourceName(plistPaths[i], scale);
        sharp[i] = file != plistPaths[i];
        // An unreadable sheet keeps done[i] false and is picked up again by the last loop.
        if (!readSheetFile(file, scale, sheets[i])) continue;
        readable.push_back(i);
        atlases.push_back(sheets[i].atlasPath);
    }
    std::vector<std::string> errors;
    // The loop below relies on one texture and one error per atlas, in the order of `atlases`,
    // with a null texture marking a failure.
    const std::vector<Texture*> textures = TextureCache::instance().loadImages(atlases, errors);
    for (size_t k = 0; k < readable.size(); ++k) {
        const size_t i = readable[k];
        if (!textures[k]) {
            warn("sprite sheet %s: atlas %s: %s", plistPaths[i].c_str(), atlases[k].c_str(), errors[k].c_str());
            continue;
        }
        done[i] = addSheetFrames(plistPaths[i], sheets[i], textures[k]);
    }
    bool all = true;
    // Replacements are added after the sheets that succeeded. Where names collide, a replaced
    // sheet's frames therefore win even over sheets that come later in the caller's list.
    for (size_t i = 0; i < n; ++i) {
        if (done[i]) continue;
        if (sharp[i]) {
            warnSharpSheetReplaced(plistPaths[i]);
            if (addSheetFile(plistPaths[i], plistPaths[i], 1.f)) continue;
        }
        // One failed sheet does not stop the others: false means that at least one is missing, not
        // that nothing was added.
        all = false;
    }
    return all;
}

// The pointer is borrowed from the cache, and replacing the name or calling removeAll() drops the
// cache's reference, so a caller that keeps the frame must retain it. An unknown name gives null
// without a message; reporting is left to the caller.
SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    FW_ASSERT(frame != nullptr, "addSpriteFrame needs a frame");
    // Retained before the old entry is released: adding the same frame again under its own name
    // could otherwise destroy it in between. A name already present is replaced, so the latest
    // sheet wins.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        m_frames.emplace(name, frame);
    }
}

void SpriteFrameCache::removeAll() {
    std::map<std::string, SpriteFrame*> old;
    // The map is emptied before the first release, so code run by a destructor finds an empty
    // cache and not entries that are already gone. Frames still retained by sprites live on.
    old.swap(m_frames);
    for (auto& entry : old) entry.second->release();
}

// ----- Sprite

Sprite::Sprite() : m_blendSrc(kBlendSrcAlpha), m_blendDst(kBlendOneMinusSrcAlpha) { m_anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (m_frame) m_frame->release();
}

Sprite* Sprite::create() {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    // A sprite that failed to initialise was never handed out or put in the pool, so it is deleted
    // directly. Deleting null, after a failed allocation, does nothing.
    delete s;
    return nullptr;
}

// Each name is looked up as a sprite frame first and loaded as an image file only if no frame has
// it, so sheets should be added before this is called. A picture that cannot be loaded is logged
// and skipped. Several frames of one atlas put the same texture in the list more than once.
void warmPictures(const std::vector<std::string>& names) {
    std::vector<Texture*> textures;
    for (const std::string& name : names) {
        if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrame(name)) {
            textures.push_back(frame->texture());
            continue;
        }
        std::string error;
        if (Texture* t = TextureCache::instance().loadImage(name, error))
            textures.push_back(t);
        else
            log("cannot decode picture %s ahead: %s", name.c_str(), error.c_str());
    }
    TextureCache::instance().warmUp(textures);
}

Sprite* Sprite::create(const std::string& imageFile) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(imageFile)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrameName(frameName)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrame(frame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    if (!init()) return false;
    Texture* t = TextureCache::instance().addImage(imageFile);  // logs "image not found: ..." itself
    if (!t) return false;
    SpriteFrame* f = SpriteFrame::createWithTexture(t, imageFile);
    if (!f) return false;
    // The new frame is held by the pool alone until this call retains it. Its name is the image
    // file, which becomes the sprite's image name.
    setSpriteFrame(f);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrame(frameName);
    if (!f) {
        warn("sprite frame not found: %s", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(f);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    FW_ASSERT(frame != nullptr, "initWithSpriteFrame needs a frame");
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // The new frame is retained before the old one is released, so setting the frame the sprite
    // already shows cannot destroy it.
    if (frame) frame->retain();
    if (m_frame) m_frame->release();
    m_frame = frame;
    if (frame) {
        m_imageName = frame->name();
        // The node takes the untrimmed size, so frames trimmed differently but drawn on the same
        // canvas keep the sprite's box, and with it the anchor, in place. A null frame shrinks the
        // box to nothing and draw() then adds no quad.
        setContentSize(frame->originalSize());
    } else {
        m_imageName.clear();
        setContentSize(Size(0, 0));
    }
}

// An unknown name leaves the current picture in place and returns false.
bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::instance().getSpriteFrame(frameName);
    if (!f) {
        warn("sprite frame not found: %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(f);
    return true;
}

void Sprite::setBlend(int src, int dst) {
    m_blendSrc = src;
    m_blendDst = dst;
}

void Sprite::draw(DrawList& list, const Affine& worldTransform, float opacity) {
    if (!m_frame || !m_frame->texture()) return;
    const Texture* tex = m_frame->texture();
    const Rect& r = m_frame->rect();
    const Size& orig = m_frame->originalSize();
    const Vec2& off = m_frame->offset();

    // The trimmed picture inside the untrimmed one (node space, origin lower left of the content), in
    // design points: the atlas's pixels divided by its scale.
    const float trimW = r.size.width / tex->scale(), trimH = r.size.height / tex->scale();
    // The trimmed picture sits centred in the original box, then moves by the offset. With an
    // original of 100x80 points, a rectangle of 120x100 pixels at scale 2 and an offset of (5,
    // -3), the trim is 60x50, so x0 = 20 + 5 = 25 and y0 = 15 - 3 = 12, and the far corner is (85,
    // 62).
    float x0 = (orig.width - trimW) * 0.5f + off.x;
    float y0 = (orig.height - trimH) * 0.5f + off.y;
    float x1 = x0 + trimW;
    float y1 = y0 + trimH;

    DrawCommand c;
    c.texture = tex;
    // Corners run bottom-left, bottom-right, top-right, top-left. The texture coordinates in both
    // branches below must keep this order, or the picture comes out turned or mirrored.
    c.corners[0] = worldTransform.apply(Vec2(x0, y0));
    c.corners[1] = worldTransform.apply(Vec2(x1, y0));
    c.corners[2] = worldTransform.apply(Vec2(x1, y1));
    c.corners[3] = worldTransform.apply(Vec2(x0, y1));

    // Texture size and rectangle are both in pixels here, so the scale cancels out and must not be
    // applied.
    float tw = float(tex->width()), th = float(tex->height());
    if (!m_frame->rotated()) {
        float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;  // v0 top, v1 bottom
        // Atlas rows count downwards while node space counts upwards, so the bottom corners take
        // v1, the larger value.
        c.uvs[0] = Vec2(u0, v1);
        c.uvs[1] = Vec2(u1, v1);
        c.uvs[2] = Vec2(u1, v0);
        c.uvs[3] = Vec2(u0, v0);
    } else {
        // Stored turned 90 degrees clockwise: the atlas footprint is height wide and width tall; the
        // picture's top edge runs down the footprint's right side.
        float left = r.origin.x / tw, right = (r.origin.x + r.size.height) / tw;
        float top = r.origin.y / th, bottom = (r.origin.y + r.size.width) / th;
        // For a 40x20 picture stored at (100, 0) in a 200x100 atlas, left is 0.5, right 120/200 =
        // 0.6, top 0 and bottom 40/100 = 0.4. Its top-left corner then reads from (0.6, 0) and its
        // top-right from (0.6, 0.4).
        c.uvs[0] = Vec2(left, top);      // picture bottom-left
        c.uvs[1] = Vec2(left, bottom);   // picture bottom-right
        c.uvs[2] = Vec2(right, bottom);  // picture top-right
        c.uvs[3] = Vec2(right, top);     // picture top-left
    }
    // Clamped before the conversion to a byte: an opacity of 1.2 would give 306, which wraps to 50
    // and turns the sprite nearly transparent. Half opacity gives 127.5, rounded to 128.
    float a = opacity < 0.f ? 0.f : (opacity > 1.f ? 1.f : opacity);
    c.color = Color4B(m_color.r, m_color.g, m_color.b, uint8_t(std::lround(a * 255.f)));
    c.blendSrc = m_blendSrc;
    c.blendDst = m_blendDst;
    list.add(c);
}

}  // namespace fw
