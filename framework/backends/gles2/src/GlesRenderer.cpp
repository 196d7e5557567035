// The GLES2 renderer: device objects, texture uploads, one frame's batches.
//
//   [shaders]   the one program: texel times vertex colour
//   [objects]   building, forgetting and deleting the GL objects
//   [textures]  lazy uploads keyed by Texture::id(), letting go of unused ones
//   [canvas]    the offscreen picture for partial redraws, copied to the screen
//   [frame]     drawFrame: skip when unchanged, the damage, clear, batches, draw calls
//   [readback]  readPixels for screenshots
#include "fw/gles2/GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw::gles2 {

namespace {

// ----- [shaders]
// No #version line: an ES context reads it as GLSL ES 1.00, a desktop GL 2.1 context as GLSL 1.10, and
// both accept this text (the precision statement is for ES only).
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// GLSL ES gives fragment shaders no default float precision, so an ES context needs the precision
// line; GL_ES is undefined on a desktop GL, which skips it. The product includes alpha, and the
// colour is not multiplied by it here: the blend factors do that.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Fixed locations, tied to the shader's names in linkProgram, so the code that enables and points
// the arrays needs no lookup.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

// The three attributes laid over the bound vertex buffer's vertices from byte `base` on (ES 2.0 has no
// base vertex: a batch points them at its first vertex instead).
void pointAttributes(size_t base = 0) {
    // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is a byte offset into it. In the
    // 20-byte Vertex the position is at 0, the texture coordinates at 8 and the colour at 16.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, u)));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(base + offsetof(Vertex, r)));
}

// Returns 0 after logging the compiler's message; otherwise the caller owns the shader and has to
// delete it.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        fw::warn("gles2: the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint linkProgram() {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    // Both shaders are compiled before either is checked, so one run logs the errors of both.
    // Whichever did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so they have to be bound before glLinkProgram.
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glBindAttribLocation(program, kColor, "a_color");
    glLinkProgram(program);
    // GL keeps an attached shader until its program is deleted, so the names can be given up now,
    // whether the link worked or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {0};
        glGetProgramInfoLog(program, sizeof(info) - 1, nullptr, info);
        fw::warn("gles2: the shader program does not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Leaves the new texture bound, which uploadAhead relies on no further than its own bind. A null
// `rgba` makes storage with undefined content, to be filled by uploadRows. The caller owns the
// name.
GLuint makeTexture(int width, int height, const uint8_t* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped edges and no mipmaps: what ES 2.0 and WebGL 1 allow for any size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return name;
}

}  // namespace

GlesRenderer::GlesRenderer() = default;

// The GL objects are not deleted here: the context may already be gone. A backend that still has it
// calls releaseDeviceObjects() first.
GlesRenderer::~GlesRenderer() = default;

// Only a real change marks the plan dirty, so a backend may set the same fit again and again
// without forcing a redraw.
void GlesRenderer::setFit(const Viewport& fit) {
    if (!(fit == m_fit)) m_plan.markDirty();
    m_fit = fit;
}

void GlesRenderer::setViewport(int widthPixels, int heightPixels) {
    setFit(fitDesign(m_fit.design, widthPixels, heightPixels, true));
}

void GlesRenderer::setClearColor(Color4B color) {
    if (!(color == m_clear)) m_plan.markDirty();
    m_clear = color;
}

void GlesRenderer::setBandColor(Color4B color) {
    if (!(color == m_band)) m_plan.markDirty();
    m_band = color;
}

// ----- [objects]

bool GlesRenderer::ensureDeviceObjects() {
    // A failed build is remembered in m_broken, so later calls return at once instead of compiling
    // and warning again. A nonzero m_program stands for the whole set of objects made below.
    if (m_broken) return false;
    if (m_program) return true;
    m_program = linkProgram();
    if (!m_program) {
        m_broken = true;
        fw::warn("gles2: nothing can be drawn without the shaders");
        return false;
    }
    m_projectionLocation = glGetUniformLocation(m_program, "u_projection");
    m_samplerLocation = glGetUniformLocation(m_program, "u_texture");
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    m_vertexBuffer = buffers[0];
    m_indexBuffer = buffers[1];
    // Every batch starts counting from index 0, because its attributes are pointed at its own
    // first vertex. One fixed buffer for the largest batch therefore serves all: 16384 * 6 = 98304
    // indices.
    std::vector<uint16_t> indices = quadIndices(kMaxQuadsPerBatch);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    // A white texel multiplies the vertex colour by 1, so solid-colour quads go through the same
    // shader as pictures.
    const uint8_t white[4] = {255, 255, 255, 255};
    m_whiteTexture = makeTexture(1, 1, white);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) fw::setLargestTextureSide(int(maxSize));  // pictures loaded from now on are held to it
    return true;
}

// Only forgets the names: in a new context the same numbers may belong to other objects, so
// deleting them could hit the wrong ones. With m_textures empty, the next use of each texture
// uploads it again. m_broken is left as it is; restoreDeviceObjects resets it.
void GlesRenderer::invalidateDeviceObjects() {
    m_program = 0;
    m_vertexBuffer = 0;
    m_indexBuffer = 0;
    m_whiteTexture = 0;
    m_canvasFramebuffer = m_canvasTexture = 0;
    m_touchFramebuffer = m_touchTexture = 0;
    m_canvasWidth = m_canvasHeight = 0;
    m_canvasValid = false;
    m_projectionLocation = -1;
    m_samplerLocation = -1;
    m_textures.clear();
    m_plan.markDirty();
}

void GlesRenderer::releaseDeviceObjects() {
    // An entry for a refused texture has name 0, which glDeleteTextures ignores.
    for (auto& [id, gpu] : m_textures) glDeleteTextures(1, &gpu.name);
    if (m_whiteTexture) glDeleteTextures(1, &m_whiteTexture);
    forgetCanvas();
    if (m_touchFramebuffer) glDeleteFramebuffers(1, &m_touchFramebuffer);
    if (m_touchTexture) glDeleteTextures(1, &m_touchTexture);
    if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    if (m_program) glDeleteProgram(m_program);
    // Zeroing the names after deleting them makes a second call harmless and lets
    // ensureDeviceObjects build everything anew.
    invalidateDeviceObjects();
}

bool GlesRenderer::restoreDeviceObjects(const DrawList& inUse) {
    // Called again while the old context still holds our objects: they are kept (nothing is made twice).
    const bool survived = m_program && glIsProgram(m_program) == GL_TRUE && glIsBuffer(m_vertexBuffer) == GL_TRUE &&
                          glIsTexture(m_whiteTexture) == GL_TRUE;
    if (!survived) {
        invalidateDeviceObjects();
        m_broken = false;  // a new context: the shaders that failed in the old one are tried again
    }
    m_plan.markDirty();
    if (!ensureDeviceObjects()) return false;
    buildBatches(inUse, m_vertices, m_batches);
    // Called for its side effect: a texture that is not held yet is uploaded, and the returned
    // name is not needed.
    for (const Batch& b : m_batches) textureFor(b);
    return true;
}

// ----- [textures]

bool GlesRenderer::hasDeviceTexture(uint32_t textureId) const {
    auto it = m_textures.find(textureId);
    // An entry alone is not enough: name 0 marks a texture that was refused, and a name from a
    // lost context is unknown to the current one.
    return it != m_textures.end() && it->second.name != 0 && glIsTexture(it->second.name) == GL_TRUE;
}

// The texture must be bound already and its pixels must be complete. For a picture 100 texels
// wide, starting at row 16 skips 16 * 400 = 6400 bytes.
void GlesRenderer::uploadRows(const Texture& t, int from, int to) {
    const size_t row = size_t(t.width()) * 4;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, t.width(), to - from, GL_RGBA, GL_UNSIGNED_BYTE,
                    t.pixels().data() + size_t(from) * row);
}

void GlesRenderer::touchTexture(unsigned texture) {
    // The caller's framebuffer is asked for and bound again at the end, since the screen need not
    // be framebuffer 0.
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    if (!m_touchFramebuffer) {
        const uint8_t black[4] = {0, 0, 0, 255};
        m_touchTexture = makeTexture(1, 1, black);
        glGenFramebuffers(1, &m_touchFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_touchFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_touchTexture, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_touchFramebuffer);
    glViewport(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glUseProgram(m_program);
    // Maps 0..1 to clip space -1..1, so the unit quad below fills the single pixel. The uniform
    // stays changed afterwards; drawFrame sets its own projection each time it draws.
    glUniform4f(m_projectionLocation, 2.f, 2.f, -1.f, -1.f);
    glUniform1i(m_samplerLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One quad over the pixel, sampling the whole texture.
    const Vertex quad[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                            {1, 0, 1, 0, 255, 255, 255, 255},
                            {1, 1, 1, 1, 255, 255, 255, 255},
                            {0, 1, 0, 1, 255, 255, 255, 255}};
    // This replaces the contents of the shared vertex buffer, so it must not come between
    // uploadBatches and drawBatches. uploadAhead, its caller, works between frames.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quad)), quad, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    pointAttributes();
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
}

size_t GlesRenderer::uploadAhead(const std::vector<const Texture*>& pictures, size_t bytes) {
    if (!ensureDeviceObjects()) return 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    size_t handed = 0;
    for (const Texture* t : pictures) {
        auto it = m_textures.find(t->id());
        if (it != m_textures.end()) {
            // Refreshed for every picture in the list, even when the byte budget is spent. That is
            // why the budget check below continues with the next picture instead of leaving the
            // loop.
            it->second.lastUsed = m_plan.frame();  // wanted soon: not let go as unused meanwhile
            if (it->second.rowsUploaded >= t->height() || it->second.name == 0) continue;
        }
        if (handed >= bytes) continue;
        // Pictures that are not decoded yet, or whose pixel data does not match their size, are
        // passed over without an entry, so a later call can still take them.
        if (!t->hasPixels() || t->width() <= 0 || t->height() <= 0 ||
            t->pixels().size() != size_t(t->width()) * size_t(t->height()) * 4)
            continue;
        if (maxSize > 0 && (t->width() > maxSize || t->height() > maxSize)) continue;  // its first use says why
        if (it == m_textures.end()) {
            // The storage first, empty; the rows follow in bands.
            GLuint name = makeTexture(t->width(), t->height(), nullptr);
            // The entry starts with no rows uploaded and keepsPixels set. The clear map is built
            // now from the full pixels, although the rows reach GL in bands.
            it = m_textures.emplace(t->id(), GpuTexture{name, m_plan.frame(), 0, true, clearMapOf(*t)}).first;
        }
        GpuTexture& gpu = it->second;
        const size_t row = size_t(t->width()) * 4;
        // Rounds the remaining budget up to whole rows, at least one, so each call makes progress.
        // With rows of 1024 bytes and 10000 bytes left, (10000 + 1023) / 1024 gives 10 rows, or
        // 10240 bytes: the budget is passed by less than one row.
        const int rows = int(std::max<size_t>(1, (bytes - handed + row - 1) / row));
        const int to = std::min(t->height(), gpu.rowsUploaded + rows);
        glBindTexture(GL_TEXTURE_2D, gpu.name);
        uploadRows(*t, gpu.rowsUploaded, to);
        touchTexture(gpu.name);
        handed += size_t(to - gpu.rowsUploaded) * row;
        gpu.rowsUploaded = to;
    }
    return handed;
}

// Every block starts out as clear, and a single texel with nonzero alpha takes the flag away.
// Sizes round up, so blocks at the right and bottom edges may be partial: 100 x 40 texels give 7 x
// 3 blocks. Null is returned when the pixels do not match the size, and dropInvisible then does no
// lookup for that texture.
std::shared_ptr<const GlesRenderer::ClearMap> GlesRenderer::clearMapOf(const Texture& t) {
    const std::vector<uint8_t>& rgba = t.pixels();
    if (t.width() <= 0 || t.height() <= 0 || rgba.size() != size_t(t.width()) * size_t(t.height()) * 4) return nullptr;
    auto map = std::make_shared<ClearMap>();
    map->columns = (t.width() + kClearBlock - 1) / kClearBlock;
    map->rows = (t.height() + kClearBlock - 1) / kClearBlock;
    map->clear.assign(size_t(map->columns) * size_t(map->rows), 1);
    for (int y = 0; y < t.height(); ++y) {
        // Points at the alpha byte of the row's first texel; the following ones are 4 bytes apart.
        const uint8_t* alpha = rgba.data() + size_t(y) * size_t(t.width()) * 4 + 3;
        uint8_t* row = map->clear.data() + size_t(y / kClearBlock) * size_t(map->columns);
        for (int x = 0; x < t.width(); ++x)
            if (alpha[size_t(x) * 4]) row[x / kClearBlock] = 0;
    }
    return map;
}

void GlesRenderer::dropInvisible(const Rect& area) {
    std::vector<DrawCommand> kept;
    bool dropped = false;
    for (const DrawCommand& c : m_boxList.commands()) {
        bool invisible = false;
        // Only with these factors does a source alpha of 0 leave the pixel unchanged: the source
        // counts 0 and the destination 1. With other factors a transparent texel may still add
        // colour, so such commands are kept.
        if (c.blendSrc == kBlendSrcAlpha && c.blendDst == kBlendOneMinusSrcAlpha) {
            invisible = c.color.a == 0;
            // A texture that was not uploaded yet has no entry and so no clear map. Its command is
            // kept unless the colour itself is transparent, and drawing it then uploads the
            // texture.
            auto it = c.texture ? m_textures.find(c.texture->id()) : m_textures.end();
            const Vec2* p = c.corners;
            const Vec2* uv = c.uvs;
            // A picture standing upright (corners and texture coordinates in the same axes): the part of
            // it inside the area, one texel more around for the filtering, is looked up in its clear map.
            if (!invisible && it != m_textures.end() && it->second.clearMap && p[0].y == p[1].y && p[2].y == p[3].y &&
                p[0].x == p[3].x && p[1].x == p[2].x && p[0].x != p[1].x && p[0].y != p[3].y && uv[0].y == uv[1].y &&
                uv[2].y == uv[3].y && uv[0].x == uv[3].x && uv[1].x == uv[2].x) {
                // The part of the quad inside `area`, in design points. Taking the smaller and
                // larger corner covers mirrored quads too.
                const float x0 = std::max(area.minX(), std::min(p[0].x, p[1].x));
                const float x1 = std::min(area.maxX(), std::max(p[0].x, p[1].x));
                const float y0 = std::max(area.minY(), std::min(p[0].y, p[3].y));
                const float y1 = std::min(area.maxY(), std::max(p[0].y, p[3].y));
                if (x0 < x1 && y0 < y1) {
                    // Linear from corner to texture coordinate; the test above makes sure the
                    // divisors are not 0. For a quad from x 100 to 200 with u from 0 to 1 on a 64
                    // texel wide picture, x0 = 125 gives u = 0.25, texel 16, and tx0 = 15 with the
                    // extra texel.
                    auto u = [&](float x) { return uv[0].x + (x - p[0].x) / (p[1].x - p[0].x) * (uv[1].x - uv[0].x); };
                    auto v = [&](float y) { return uv[0].y + (y - p[0].y) / (p[3].y - p[0].y) * (uv[3].y - uv[0].y); };
                    const ClearMap& map = *it->second.clearMap;
                    const float w = float(c.texture->width()), h = float(c.texture->height());
                    const int tx0 = std::max(0, int(std::floor(std::min(u(x0), u(x1)) * w)) - 1);
                    const int tx1 = std::min(c.texture->width() - 1, int(std::ceil(std::max(u(x0), u(x1)) * w)) + 1);
                    const int ty0 = std::max(0, int(std::floor(std::min(v(y0), v(y1)) * h)) - 1);
                    const int ty1 = std::min(c.texture->height() - 1, int(std::ceil(std::max(v(y0), v(y1)) * h)) + 1);
                    // An empty texel range proves nothing, so the command stays. Otherwise it
                    // counts as invisible until the loops meet a block that is not wholly clear.
                    invisible = tx0 <= tx1 && ty0 <= ty1;
                    for (int by = ty0 / kClearBlock; invisible && by <= ty1 / kClearBlock; ++by)
                        for (int bx = tx0 / kClearBlock; invisible && bx <= tx1 / kClearBlock; ++bx)
                            invisible = map.clear[size_t(by) * size_t(map.columns) + size_t(bx)] != 0;
                }
            }
        }
        if (invisible)
            dropped = true;
        else
            kept.push_back(c);
    }
    // When nothing was dropped the list is already right and need not be rebuilt.
    if (!dropped) return;
    m_boxList.clear();
    for (const DrawCommand& c : kept) m_boxList.add(c);
}

// Returns the GL name to draw with, uploading the picture if necessary, or 0 for one that cannot
// be drawn; drawBatches skips those. It may leave another texture bound, so callers bind the
// result themselves.
unsigned GlesRenderer::textureFor(const Batch& batch) {
    if (!batch.texture) return m_whiteTexture;
    const Texture& t = *batch.texture;
    auto it = m_textures.find(batch.textureId);
    if (it != m_textures.end()) {
        GpuTexture& gpu = it->second;
        // Stamped with the plan's frame number at each use, which is how age is measured when
        // unused textures are let go.
        gpu.lastUsed = m_plan.frame();
        if (gpu.name && gpu.rowsUploaded < t.height()) {
            // Uploaded ahead but not whole yet: the rest now.
            glBindTexture(GL_TEXTURE_2D, gpu.name);
            if (t.pixels().size() == size_t(t.width()) * size_t(t.height()) * 4)
                uploadRows(t, gpu.rowsUploaded, t.height());
            gpu.rowsUploaded = t.height();
            ++m_stats.textureUploads;
        }
        // First draw of a texture uploaded ahead. The missing rows went up just above, so the
        // decoded pixels can go now and not before.
        if (gpu.keepsPixels) {
            t.releasePixels();
            gpu.keepsPixels = false;
        }
        return gpu.name;
    }
    if (t.width() <= 0 || t.height() <= 0 || t.pixels().size() != size_t(t.width()) * size_t(t.height()) * 4) {
        fw::warn("gles2: texture '%s' has no usable pixels; not drawn", t.name().c_str());
        // An entry with name 0 remembers the refusal: while it is held, later frames take the
        // branch above and neither check nor warn again.
        m_textures[batch.textureId] = GpuTexture{0, m_plan.frame(), 0, false, nullptr};
        return 0;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // Checked before any GL texture is made. A limit of 0 means the query gave no answer, and the
    // check is then left out.
    if (maxSize > 0 && (t.width() > maxSize || t.height() > maxSize)) {
        fw::warn("gles2: texture '%s' (%dx%d) is larger than this device allows (%d); not drawn", t.name().c_str(),
                 t.width(), t.height(), int(maxSize));
        m_textures[batch.textureId] = GpuTexture{0, m_plan.frame(), 0, false, nullptr};
        return 0;
    }
    GLuint name = makeTexture(t.width(), t.height(), t.pixels().data());
    // Has to run before releasePixels, because it reads the decoded pixels.
    std::shared_ptr<const ClearMap> clearMap = clearMapOf(t);
    // GL holds its own copy now; a texture that can decode its file again lets its pixels go (they come
    // back if it is uploaded again: after eviction, or on a re-created surface).
    t.releasePixels();
    m_textures[batch.textureId] = GpuTexture{name, m_plan.frame(), t.height(), false, std::move(clearMap)};
    ++m_stats.textureUploads;
    return name;
}

// ----- [frame]

void GlesRenderer::setPartialRedraw(PartialRedraw mode) {
    // The two modes keep the picture in different places, so after a switch the next frame cannot
    // build on what was there.
    if (mode != m_partialRedraw) m_plan.markDirty();
    m_partialRedraw = mode;
}

namespace {
// The colours differ between the rounds, so a mark left over from round 0 cannot pass for the one
// of round 1.
const uint8_t kKeepMarks[2][3] = {{11, 22, 33}, {44, 55, 66}};
}

void GlesRenderer::drawKeepMark(int round) {
    FW_ASSERT(round == 0 || round == 1, "two rounds");
    glViewport(0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear obeys the scissor box but not the viewport, so the scissor is what confines the mark
    // to the lower left pixel.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(kKeepMarks[round][0] / 255.f, kKeepMarks[round][1] / 255.f, kKeepMarks[round][2] / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // The mark has overwritten the picture on the screen, so the next frame must be drawn whatever
    // its list.
    m_plan.markDirty();
}

bool GlesRenderer::keepMarkSurvived(int round) const {
    FW_ASSERT(round == 0 || round == 1, "two rounds");
    uint8_t px[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Compares exact bytes, so a buffer with fewer than 8 bits a channel does not pass, even if it
    // keeps its picture. Alpha is not looked at.
    return px[0] == kKeepMarks[round][0] && px[1] == kKeepMarks[round][1] && px[2] == kKeepMarks[round][2];
}

// ----- [canvas]

bool GlesRenderer::ensureCanvas() {
    if (m_canvasBroken) return false;
    // The canvas covers the design area only; the bands are drawn straight to the screen in
    // copyCanvasToScreen. A change of size means a new canvas.
    const int width = m_fit.rect.width, height = m_fit.rect.height;
    if (m_canvasFramebuffer && m_canvasWidth == width && m_canvasHeight == height) return true;
    forgetCanvas();
    glGenTextures(1, &m_canvasTexture);
    glBindTexture(GL_TEXTURE_2D, m_canvasTexture);
    // Copied one texel to one pixel: nearest is exact and the cheapest to sample.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint screen = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    glGenFramebuffers(1, &m_canvasFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_canvasFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_canvasTexture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        fw::log("gles2: no offscreen canvas (framebuffer status 0x%x); every frame is drawn whole", unsigned(status));
        glDeleteFramebuffers(1, &m_canvasFramebuffer);
        glDeleteTextures(1, &m_canvasTexture);
        m_canvasFramebuffer = m_canvasTexture = 0;
        // Remembered, so the attempt and its log line are not repeated every frame.
        m_canvasBroken = true;
        return false;
    }
    m_canvasWidth = width;
    m_canvasHeight = height;
    // The new storage has undefined content. It counts as a picture only after drawFrame has
    // filled it once.
    m_canvasValid = false;
    return true;
}

void GlesRenderer::forgetCanvas() {
    if (m_canvasFramebuffer) glDeleteFramebuffers(1, &m_canvasFramebuffer);
    if (m_canvasTexture) glDeleteTextures(1, &m_canvasTexture);
    m_canvasFramebuffer = m_canvasTexture = 0;
    m_canvasWidth = m_canvasHeight = 0;
    m_canvasValid = false;
}

// Relies on the state drawFrame has set up: the program, its projection and sampler, both buffers
// bound and the attribute arrays enabled. The scissor test must be off, or only the last box would
// be copied.
void GlesRenderer::copyCanvasToScreen(int screenFramebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screenFramebuffer));
    // Comes before glViewport because clearBands sets the viewport to the whole surface.
    clearBands();
    glViewport(m_fit.rect.x, m_fit.rectBottomUp(), m_fit.rect.width, m_fit.rect.height);
    // The canvas holds the finished picture; blending would mix it with what the screen showed
    // before.
    glDisable(GL_BLEND);
    // One quad over the design area; the canvas's first row is the bottom of the picture.
    const float w = m_fit.design.width, h = m_fit.design.height;
    // The corners are in design points, so the projection set for the scene also fits this quad.
    const Vertex quad[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                            {w, 0, 1, 0, 255, 255, 255, 255},
                            {w, h, 1, 1, 255, 255, 255, 255},
                            {0, h, 0, 1, 255, 255, 255, 255}};
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(quad)), quad, GL_STREAM_DRAW);
    pointAttributes();
    glBindTexture(GL_TEXTURE_2D, m_canvasTexture);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++m_stats.drawCalls;
}

// The bands in their colour, and a rim two pixels wide and a little lighter around the design area.
void GlesRenderer::clearBands() {
    if (!m_fit.hasBands()) return;
    const render::Bands bands = render::bandsOf(m_fit, m_band);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight);
    glClearColor(bands.band.r / 255.f, bands.band.g / 255.f, bands.band.b / 255.f, 1);
    // Clears the whole surface, the design area included. The rim box is then cleared over that
    // and the picture drawn on top, so the rim stays visible only where it reaches past the
    // design.
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    const render::PixelBox& rim = bands.rimBox;
    // The box counts rows from the top, GL from the bottom. On a surface 800 high, rows 50 to 700
    // become y = 800 - 700 = 100 with height 650.
    glScissor(rim.x0, m_fit.surfaceHeight - rim.y1, rim.x1 - rim.x0, rim.y1 - rim.y0);
    glClearColor(bands.rim.r / 255.f, bands.rim.g / 255.f, bands.rim.b / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// ----- [frame]

void GlesRenderer::drawFrame(const DrawList& list) {
    m_frameDrawn = false;
    if (m_broken) return;
    // The canvas is settled before the plan is made: a new canvas clears m_canvasValid, and the
    // plan has to know that no old picture is left to build on.
    const bool onCanvas = m_partialRedraw == PartialRedraw::Canvas && ensureCanvas();
    // When Canvas mode is chosen but no canvas can be made, this is false, so the plan has no kept
    // picture to add to.
    const bool pictureKept = onCanvas ? m_canvasValid : m_partialRedraw == PartialRedraw::Screen && m_screenValid;
    const render::FrameWork& work = m_plan.plan(list, m_fit, m_skipUnchanged, pictureKept);
    // An unchanged frame leaves here with m_frameDrawn false. The statistics and changed pixels of
    // the last drawn frame stay readable.
    if (!work.draw) return;
    if (!ensureDeviceObjects()) return;
    m_stats = FrameStats{};

    GLint screen = 0;
    if (onCanvas) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
    // The plan's boxes count rows down from the design area's top; GL counts up from its bottom, and on
    // the screen the area sits inside the bands.
    const PixelRect& area = m_fit.rect;
    // The canvas has no bands, so there the design area starts at 0, 0.
    const int originX = onCanvas ? 0 : area.x, originY = onCanvas ? 0 : m_fit.rectBottomUp();

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The colour mask also limits glClear, so it has to be open before the first clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(m_program);
    // Design points to clip space over the design's viewport: x 0..W -> -1..1, y 0..H -> -1..1.
    glUniform4f(m_projectionLocation, 2.f / m_fit.design.width, 2.f / m_fit.design.height, -1.f, -1.f);
    glUniform1i(m_samplerLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    if (onCanvas)
        glBindFramebuffer(GL_FRAMEBUFFER, m_canvasFramebuffer);
    else if (work.bands)
        clearBands();  // a picture drawn whole on the screen brings its bands with it
    // Set after clearBands, which leaves the viewport on the whole surface.
    glViewport(originX, originY, area.width, area.height);
    glClearColor(m_clear.r / 255.f, m_clear.g / 255.f, m_clear.b / 255.f, m_clear.a / 255.f);
    // A whole frame is batched and uploaded once, and each box below draws from that. A partial
    // frame uploads a smaller list for each box instead.
    if (work.whole) uploadBatches(list);
    m_changed.clear();
    if (work.whole) m_changed.push_back(PixelRect{0, 0, viewportWidth(), viewportHeight()});
    // Always clipped to the design area, so what the scene draws past its edges never reaches a band.
    glEnable(GL_SCISSOR_TEST);
    for (const render::PixelBox& b : work.boxes) {
        // Turns the box upside down for GL: with an area 800 high, rows 100 to 150 start at
        // originY + 650 and are 50 high.
        const int x = originX + b.x0, y = originY + area.height - b.y1, w = b.x1 - b.x0, h = b.y1 - b.y0;
        glScissor(x, y, w, h);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!work.whole) {
            // A box is drawn with only the commands that reach it.
            render::FramePlan::commandsReaching(list, m_fit, b, m_boxList);
            // Pixels per design point. The box is widened by one pixel on each side and turned
            // back into points with y upwards. At scale 2 and a design height of 800, rows 100 to
            // 150 become y from 800 - 151 / 2 = 724.5 to 750.5.
            const float sx = float(area.width) / m_fit.design.width, sy = float(area.height) / m_fit.design.height;
            dropInvisible(Rect(float(b.x0 - 1) / sx, m_fit.design.height - float(b.y1 + 1) / sy,
                               float(b.x1 - b.x0 + 2) / sx, float(b.y1 - b.y0 + 2) / sy));
            uploadBatches(m_boxList);
        }
        drawBatches();
        if (!work.whole) m_changed.push_back(PixelRect{x, y, w, h});
    }
    // Off before the canvas is copied, which has to reach the whole design area and not just the
    // last box.
    glDisable(GL_SCISSOR_TEST);
    m_stats.redrawnShare = float(work.share);
    // drawBatches returns before enabling the arrays when a list has no vertices, so they are
    // enabled here for the canvas copy in any case.
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);
    if (onCanvas) {
        copyCanvasToScreen(screen);
        m_canvasValid = true;
    }
    glDisableVertexAttribArray(kPosition);
    glDisableVertexAttribArray(kTexCoord);
    glDisableVertexAttribArray(kColor);

    // Reached only after the frame was really drawn, so the plan compares the next list with what
    // the picture shows. After an early return above, the older list stays the reference.
    m_plan.drawn(list);
    // Runs after the drawing, when the textures of this frame carry its number. The callback frees
    // the GL texture; a refused one has no name to free.
    render::letGoUnused(m_plan, m_textures, [](GpuTexture& gpu) {
        if (gpu.name) glDeleteTextures(1, &gpu.name);
    });
    m_screenValid = m_partialRedraw == PartialRedraw::Screen;
    m_frameDrawn = true;
    ++m_framesDrawn;
}

// Needs the vertex buffer bound. The old contents are replaced, so m_vertices and m_batches match
// the buffer until the next upload. An empty list uploads nothing, and drawBatches then returns at
// once.
void GlesRenderer::uploadBatches(const DrawList& list) {
    buildBatches(list, m_vertices, m_batches);
    if (!m_vertices.empty())
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                     GL_STREAM_DRAW);
}

void GlesRenderer::drawBatches() {
    if (m_vertices.empty()) return;
    glEnable(GL_BLEND);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kTexCoord);
    glEnableVertexAttribArray(kColor);

    GLenum currentSrc = 0, currentDst = 0;
    // A separate flag, because 0 is itself a valid factor (GL_ZERO) and could not stand for "not
    // set yet".
    bool blendSet = false;
    for (const Batch& b : m_batches) {
        // Asked for before the bind below, since an upload in textureFor binds textures of its
        // own.
        GLuint texture = textureFor(b);
        // A refused texture loses just its own batch; the others are still drawn.
        if (!texture) continue;
        // A factor GL would refuse is drawn as ordinary alpha blending.
        GLenum src = GLenum(drawnBlendFactor(b.blendSrc, GL_SRC_ALPHA, "gles2"));
        GLenum dst = GLenum(drawnBlendFactor(b.blendDst, GL_ONE_MINUS_SRC_ALPHA, "gles2"));
        if (!blendSet || src != currentSrc || dst != currentDst) {
            // The colour channels blend as the command asks; alpha stays opaque on an opaque surface.
            glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            currentSrc = src;
            currentDst = dst;
            blendSet = true;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        // The byte offset of the batch's first vertex: firstQuad 10 gives 10 * 4 * 20 = 800.
        pointAttributes(size_t(b.firstQuad) * 4 * sizeof(Vertex));
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
        ++m_stats.drawCalls;
        m_stats.quads += b.quadCount;
    }
}

std::string GlesRenderer::contextDescription() {
    auto text = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        // glGetString returns null on an error, such as no current context; a string cannot be
        // built from that, so "?" stands in.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

// ----- [readback]

bool GlesRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = m_fit.surfaceWidth;
    height = m_fit.surfaceHeight;
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
    // Rows are packed without padding, as the copy below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) {
        fw::warn("gles2: the framebuffer cannot be read back");
        return false;
    }
    // GL's rows run bottom to top; pictures run top to bottom.
    rgba.resize(bottomUp.size());
    size_t row = size_t(width) * 4;
    // Row y of the result comes from row height - 1 - y: with three rows, the first is taken from
    // row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * row, row, rgba.data() + size_t(y) * row);
    return true;
}

}  // namespace fw::gles2
