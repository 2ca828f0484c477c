/*
 * Turns the UI's draw list into OpenGL calls. Render asks UiSystem for the list, frees textures
 * long out of use, saves the GL state it will put back, uploads the vertices and indices, then
 * walks the commands, where TextureFor brings each texture up to date just before it is drawn. The
 * saved switches, blend factors and depth mask are restored at the end for whatever draws next.
 * The constructor, Render and the destructor need the GL context to be current.
 */
#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/gl_ui_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/core/log.h"
#include "platform/ui/atlas.h"
#include "platform/ui/ui_system.h"

namespace {

// Positions are pixels counted from the bottom-left corner of the area: in one 800 wide, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5 in clip space.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Everything is blended premultiplied; decoded images come straight and are premultiplied here.
const char* FRAGMENT = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
uniform bool straight;
out vec4 outColor;
void main() {
    vec4 t = texture(image, vUv);
    if (straight) t.rgb *= t.a;
    outColor = t * vColor;
}
)";

constexpr long long DROP_AFTER_FRAMES = 120;

}  // namespace

GlUiRenderer::GlUiRenderer() {
    program = LinkProgram(VERTEX, FRAGMENT, "UI");
    screenUniform = glGetUniformLocation(program, "screen");
    straightUniform = glGetUniformLocation(program, "straight");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
}

GlUiRenderer::~GlUiRenderer() {
    for (auto& [texture, upload] : uploads) glDeleteTextures(1, &upload.id);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

// Gives the id of a texture's upload after refreshing it if needed, and leaves it bound to the
// active unit. Atlas pages are tracked by their revision, while other textures are compared by
// size and by the address of their pixels.
unsigned GlUiRenderer::TextureFor(const Texture* texture) {
    Upload& u = uploads[texture];
    u.lastUsed = frame;
    const UiAtlas::Page* page = UiAtlas::Instance().PageOf(texture);
    const bool fresh = u.id == 0 || u.width != texture->width || u.height != texture->height ||
                       (!page && u.pixels != texture->pixels.data());
    if (u.id == 0) glGenTextures(1, &u.id);
    glBindTexture(GL_TEXTURE_2D, u.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh) {
        // Too few bytes would make OpenGL read past the array. The 0 tells Render to skip the
        // command, and since the record keeps its old size and address, the next use tries again.
        if (texture->pixels.size() < static_cast<size_t>(texture->width) * texture->height * 4) return 0;
        const GLint wrap = texture->wrapMode == TextureWrapMode::Clamp || page ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        const GLint filter = texture->filterMode == FilterMode::Point && !page ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture->pixels.data());
        u.width = texture->width;
        u.height = texture->height;
        u.pixels = texture->pixels.data();
        if (page) u.revision = page->revision;
    } else if (page && page->revision != u.revision) {
        // Only the rows that new sprites or glyphs went into.
        const int top = std::clamp(page->dirtyTop, 0, texture->height),
                  bottom = std::clamp(page->dirtyBottom, top, texture->height);
        // The rows span the full width, so their pixels lie in one run: for a page 1024 wide with
        // rows 100 to 140 changed, 40 rows are sent from byte 100 * 1024 * 4 = 409600.
        if (bottom > top) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, texture->width, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                            &texture->pixels[static_cast<size_t>(top) * texture->width * 4]);
        }
        u.revision = page->revision;
    }
    // A full upload covers the changed rows as well, so the range is emptied after either kind.
    if (UiAtlas::Page* p = UiAtlas::Instance().PageOf(texture)) p->dirtyTop = p->dirtyBottom = 0;
    return u.id;
}

void GlUiRenderer::Render(int width, int height, int x, int y) {
    ++frame;
    UiSystem::Instance().BuildDrawList(drawList);
    drawCalls = 0;
    // Textures nobody drew for a while go; the atlas pages stay.
    for (auto it = uploads.begin(); it != uploads.end();) {
        // A texture last drawn in frame 10 goes in frame 131, the first where the difference
        // passes 120.
        if (frame - it->second.lastUsed > DROP_AFTER_FRAMES && !UiAtlas::Instance().IsPage(it->first)) {
            glDeleteTextures(1, &it->second.id);
            it = uploads.erase(it);
        } else {
            ++it;
        }
    }
    if (drawList.commands.empty() || width <= 0 || height <= 0) return;

    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), stencil = glIsEnabled(GL_STENCIL_TEST),
                    cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND),
                    scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint blendSrc = 0, blendDst = 0, blendSrcA = 0, blendDstA = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDst);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

    glViewport(x, y, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Premultiplied blending adds the source colour as it stands, so the vertex colours have to be
    // premultiplied as well: half-opaque white is (0.5, 0.5, 0.5, 0.5).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program);
    glUniform2f(screenUniform, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    // Buffers grow and are then rewritten in place.
    const size_t vBytes = drawList.vertices.size() * sizeof(UiVertex),
                 iBytes = drawList.indices.size() * sizeof(uint32_t);
    // Half as much again is reserved so that slow growth does not reallocate each frame: 1000
    // bytes reserve 1500, and later frames of up to 1500 only rewrite.
    if (vBytes > vboBytes) {
        vboBytes = vBytes * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes), nullptr, GL_STREAM_DRAW);
    }
    if (iBytes > iboBytes) {
        iboBytes = iBytes * 3 / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vBytes), drawList.vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(iBytes), drawList.indices.data());
    glActiveTexture(GL_TEXTURE0);
    const PixelBox screen{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    for (const UiDrawCommand& c : drawList.commands) {
        if (c.indexCount == 0 || !c.texture) continue;
        const PixelBox clip = c.clip.Intersect(screen);
        if (clip.Empty()) continue;
        const unsigned id = TextureFor(c.texture);
        if (!id) continue;
        // Rounds outwards so that a partly covered pixel is kept: a clip from 10.3 to 20.6 becomes
        // 10 to 21, a width of 11. The scissor counts in window pixels, hence the added x and y
        // below.
        const int x0 = static_cast<int>(std::floor(clip.min.x)), y0 = static_cast<int>(std::floor(clip.min.y));
        const int x1 = static_cast<int>(std::ceil(clip.max.x)), y1 = static_cast<int>(std::ceil(clip.max.y));
        glScissor(x + x0, y + y0, x1 - x0, y1 - y0);
        glBindTexture(GL_TEXTURE_2D, id);
        glUniform1i(straightUniform, c.straightAlpha ? 1 : 0);
        // The last argument is an offset in bytes into the bound index buffer, not a pointer to
        // memory: first index 300 gives 1200.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++drawCalls;
    }
    glBindVertexArray(0);
    // GlRenderer::Draw does not set the depth mask itself; left off, its glClear would not clear
    // depth and its meshes would not write it.
    glDepthMask(depthMask);
    glBlendFuncSeparate(blendSrc, blendDst, blendSrcA, blendDstA);
    const auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_DEPTH_TEST, depth);
    restore(GL_STENCIL_TEST, stencil);
    restore(GL_CULL_FACE, cull);
    restore(GL_BLEND, blend);
    restore(GL_SCISSOR_TEST, scissor);
}
