// Sprite frames, the shared sprite-frame cache and sprites.
//
// A sprite sheet is an XML property list: a "frames" dictionary whose keys are frame names and whose
// values hold "frame" ({{x,y},{w,h}} in the atlas), "offset" ({x,y}, from the centre of the untrimmed
// picture to the centre of the trimmed one, y up), "rotated" (stored 90 degrees clockwise in the atlas) and
// "sourceSize" ({w,h}, the untrimmed picture); and a "metadata" dictionary naming the atlas with
// "textureFileName" (relative to the sheet's folder). Format 2 as written by our generator; the keys of
// format 3 ("textureRect", "spriteOffset", "textureRotated", "spriteSourceSize") are read as well.
//
// A sheet of the double-resolution set (hd/, see Files.h) counts its rectangles, offsets and sizes in its
// atlas's pixels; its frames measure what the ordinary sheet's frames measure, in design points.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fw/Node.h"
#include "fw/Texture.h"

namespace fw {

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rectInAtlas, bool rotated, const Vec2& offset,
                               const Size& originalSize, const std::string& name);
    static SpriteFrame* createWithTexture(Texture* texture, const std::string& name);  // whole texture
    ~SpriteFrame() override;

    Texture* texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }  // in atlas pixels, unrotated size
    bool rotated() const { return m_rotated; }
    const Vec2& offset() const { return m_offset; }              // design points
    const Size& originalSize() const { return m_originalSize; }  // design points
    const std::string& name() const { return m_name; }

private:
    SpriteFrame() = default;
    Texture* m_texture = nullptr;  // retained
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // A sheet as read from its text, before its atlas is loaded.
    struct SheetFrame {
        std::string name;
        Rect rect;  // in the atlas, unrotated size
        bool rotated = false;
        Vec2 offset;
        Size originalSize;
        std::vector<std::string> aliases;
    };
    struct Sheet {
        std::string atlasPath;  // resolved against the sheet's folder
        std::vector<SheetFrame> frames;
        float scale = 1.f;  // pixels per design point of its numbers: the set the sheet file came from
    };
    // Reads a sheet's property-list text (`sheetPath` names the sheet: the atlas lies beside it). False
    // with `error` set when the text is malformed; the atlas is neither read nor checked here. Used by
    // addSpriteFramesWithFile, and by tests and fuzzers.
    static bool parseSheet(const std::string& text, const std::string& sheetPath, Sheet& out, std::string& error);

    // Loads a sheet and its atlas (the sharp copies when the content scale asks for them and they exist;
    // when one of them cannot be used, one log line says so and the ordinary sheet is loaded instead).
    // False with one log line naming the file when the sheet or its atlas is missing or malformed;
    // frames already in the cache stay.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    // Several sheets, as addSpriteFramesWithFile each in order, with their atlases decoded at the same
    // time (TextureCache::loadImages). True when every sheet was added; each one that was not gets its
    // one log line, and the others are added all the same.
    bool addSpriteFramesWithFiles(const std::vector<std::string>& plistPaths);
    // Null when absent (the caller logs: only it knows what it wanted the frame for).
    SpriteFrame* getSpriteFrame(const std::string& name) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeAll();
    size_t count() const { return m_frames.size(); }

private:
    // Reads the sheet `file` of the set of `scale` pixels per point, loads its atlas and adds its frames
    // (one log line when it cannot).
    bool addSheetFile(const std::string& plistPath, const std::string& file, float scale);
    // Checks a read sheet's frames against its atlas and adds them (one log line when it cannot).
    bool addSheetFrames(const std::string& plistPath, const Sheet& sheet, Texture* texture);
    std::map<std::string, SpriteFrame*> m_frames;  // retained
};

class Sprite : public Node {
public:
    // An empty sprite (no picture yet).
    static Sprite* create();
    // From an image file; null with one log line when the file is missing or damaged.
    static Sprite* create(const std::string& imageFile);
    // From a named frame of the cache; null with one log line naming the frame when it is missing.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& imageFile);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Replaces the picture; the content size becomes the frame's original size.
    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& frameName);  // false with a log line when missing
    SpriteFrame* getSpriteFrame() const { return m_frame; }

    void setBlend(int src, int dst);  // BlendFactor values of DrawList.h

    void draw(DrawList& list, const Affine& worldTransform, float opacity) override;
    std::string imageName() const override { return m_imageName; }

protected:
    Sprite();
    SpriteFrame* m_frame = nullptr;  // retained
    std::string m_imageName;
    int m_blendSrc, m_blendDst;
};

// Names the pictures of the screens one tap away, to be decoded ahead in the frames' idle time
// (TextureCache::warmUp): each name is a sprite frame's (its sheet's atlas is meant) or an image file's.
// Replaces the names given before. A name that is neither gets one log line.
void warmPictures(const std::vector<std::string>& names);

}  // namespace fw
