/*
 * Draws what RenderList::Build gathered, with one shader program and one vertex layout for meshes,
 * clouds and sprites. Draw drops uploads no longer used, clears its area, then draws meshes with
 * the depth test and sprites over them with the stencil test. Mesh and cloud buffers are made on
 * first draw, their ids kept in the list's own records. The constructor, Draw and the destructor
 * need the GL context to be current.
 */
#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/core/log.h"
#include "platform/scene/components.h"

namespace {

// One program for everything: a vertex carries position, colour, texture coordinate and the index
// of its piece; the piece's transform comes from a float texture when drawing a cloud (four texels a
// piece, or only its translation when all the pieces share the rest, in `cloudColumns`), from `model`
// otherwise.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
layout(location = 3) in float piece;
uniform mat4 viewProjection;
uniform mat4 model;
uniform bool cloud;
uniform bool sharedColumns;
uniform mat4 cloudColumns;
uniform sampler2D transforms;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 m = model;
    if (cloud && sharedColumns) {
        int i = int(piece);
        m = cloudColumns;
        m[3] = texelFetch(transforms, ivec2(i % 4096, i / 4096), 0);
    } else if (cloud) {
        int i = int(piece) * 4;
        m = mat4(texelFetch(transforms, ivec2(i % 4096, i / 4096), 0),
                 texelFetch(transforms, ivec2((i + 1) % 4096, (i + 1) / 4096), 0),
                 texelFetch(transforms, ivec2((i + 2) % 4096, (i + 2) / 4096), 0),
                 texelFetch(transforms, ivec2((i + 3) % 4096, (i + 3) / 4096), 0));
    }
    vColor = color;
    vUv = uv;
    gl_Position = viewProjection * m * vec4(position, 1.0);
}
)";

// A discarded fragment writes neither colour nor stencil, so while masks are drawn the cutoff
// makes the stencil follow the shape in the image's alpha and not the whole quad.
const char* FRAGMENT = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D image;
uniform vec4 tint;
uniform float alphaCutoff;
out vec4 outColor;
void main() {
    vec4 c = vColor * texture(image, vUv) * tint;
    if (c.a < alphaCutoff) discard;
    outColor = c;
}
)";

using Vertex = RenderVertex;

// Needs the vertex array and its vertex buffer bound first: each pointer call records the buffer
// bound at that moment into the vertex array, so drawing later only has to bind the array. The
// colour bytes are normalised, 255 arriving in the shader as 1.0.
void DescribeVertex() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, piece)));
}

}  // namespace

GlRenderer::GlRenderer() {
    program = LinkProgram(VERTEX, FRAGMENT, "Scene");
    uniforms.viewProjection = glGetUniformLocation(program, "viewProjection");
    uniforms.model = glGetUniformLocation(program, "model");
    uniforms.cloud = glGetUniformLocation(program, "cloud");
    uniforms.sharedColumns = glGetUniformLocation(program, "sharedColumns");
    uniforms.cloudColumns = glGetUniformLocation(program, "cloudColumns");
    uniforms.tint = glGetUniformLocation(program, "tint");
    uniforms.alphaCutoff = glGetUniformLocation(program, "alphaCutoff");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "transforms"), 1);

    // A unit square centred on the origin, as two triangles. The v coordinate is 1 at the bottom
    // and 0 at the top, so the first row of an image's pixels lands on the upper edge.
    const Vertex quadVertices[6] = {
        {-0.5f, -0.5f, 0, 255, 255, 255, 255, 0, 1, 0}, {0.5f, -0.5f, 0, 255, 255, 255, 255, 1, 1, 0},
        {0.5f, 0.5f, 0, 255, 255, 255, 255, 1, 0, 0},   {-0.5f, -0.5f, 0, 255, 255, 255, 255, 0, 1, 0},
        {0.5f, 0.5f, 0, 255, 255, 255, 255, 1, 0, 0},   {-0.5f, 0.5f, 0, 255, 255, 255, 255, 0, 0, 0}};
    glGenVertexArrays(1, &quadVao);
    glBindVertexArray(quadVao);
    glGenBuffers(1, &quad);
    glBindBuffer(GL_ARRAY_BUFFER, quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quadVertices, quadVertices, GL_STATIC_DRAW);
    DescribeVertex();

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderer::~GlRenderer() {
    for (auto& [id, batch] : list.clouds) ForgetCloud(*batch);
    for (auto& [id, batch] : list.pieceClouds) ForgetCloud(*batch);
    for (auto& [mesh, single] : list.singles) {
        glDeleteVertexArrays(1, &single->vao);
        glDeleteBuffers(1, &single->vbo);
    }
    for (auto& [key, entry] : textures) glDeleteTextures(1, &entry.second);
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &quad);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteProgram(program);
}

// Textures are keyed by address, and a new texture can be given the address of a freed one.
// Removing expired entries before the frame's first lookup keeps TextureFor from returning the old
// image for it.
void GlRenderer::ForgetDeadTextures() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.first.expired()) {
            glDeleteTextures(1, &it->second.second);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Uploads on first use and answers from the map after that. The new texture is bound to whichever
// unit is active, so callers select unit 0 first and do not disturb the transforms on unit 1.
unsigned GlRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return whiteTexture;
    auto found = textures.find(texture.get());
    if (found != textures.end()) return found->second.second;
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels.data());
    const GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture->wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    textures[texture.get()] = {texture, id};
    return id;
}

void GlRenderer::DrawSprite(const RenderList::SpriteDraw& draw) {
    const std::shared_ptr<Sprite>& sprite = *draw.sprite;
    if (!sprite) return;
    const glm::vec3 size(sprite->rect.width / sprite->pixelsPerUnit, sprite->rect.height / sprite->pixelsPerUnit, 1);
    // Moves the quad so that the pivot lies on the object's origin. A 200 by 100 rect at 100
    // pixels per unit is 2 by 1; with pivot (0.5, 0) the shift is (0, 0.5), which puts the bottom
    // edge at y = 0. The scale applies first, so the shift is in the object's units.
    const glm::vec3 pivotShift((0.5f - sprite->pivotX) * size.x, (0.5f - sprite->pivotY) * size.y, 0);
    const glm::mat4 m = draw.world * glm::translate(glm::mat4(1), pivotShift) * glm::scale(glm::mat4(1), size);
    glUniformMatrix4fv(uniforms.model, 1, GL_FALSE, glm::value_ptr(m));
    // Masks come through here too, so a mask's opacity lowers the alpha that is compared with its
    // cutoff.
    glUniform4f(uniforms.tint, draw.color.r, draw.color.g, draw.color.b,
                draw.color.a * draw.object->opacityInHierarchy());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(sprite->texture));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls;
}

// Prepare must have run for this frame, as the list holds pointers into the scene. The upkeep
// comes before the camera check, so without a camera the area is still cleared and uploads for
// meshes no longer listed are freed.
void GlRenderer::Draw(int width, int height, int x, int y) {
    drawCalls = 0;
    ForgetDeadTextures();
    DropUnseenSingles();
    glViewport(x, y, width, height);
    // The clears stay inside the area: the window beside it has its backdrop.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    const Camera* camera = list.camera;
    const glm::vec4 background = camera ? camera->background : glm::vec4(0, 0, 0, 1);
    glClearColor(background.r, background.g, background.b, background.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (!camera) return;

    // The camera looks along its +z (a left-handed view): flip z into OpenGL's right-handed clip space.
    const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(list.cameraWorld);
    // The flip sends a point 5 units ahead of the camera from z = 5 to -5, where glm's default
    // perspective expects visible points. The field of view is the vertical angle in degrees, and
    // a height of 0 counts as 1 to avoid dividing by zero.
    const glm::mat4 projection = glm::perspective(glm::radians(camera->fieldOfView),
                                                  static_cast<float>(width) / static_cast<float>(std::max(height, 1)),
                                                  camera->nearPlane, camera->farPlane);
    const glm::mat4 viewProjection = projection * view;

    glUseProgram(program);
    glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawMeshes();
    DrawSprites();
    glBindVertexArray(0);
}

void GlRenderer::ForgetCloud(RenderList::Cloud& batch) {
    glDeleteVertexArrays(1, &batch.vao);
    glDeleteBuffers(1, &batch.vbo);
    glDeleteTextures(1, &batch.transforms);
}

// Build raises the list's frame number and stamps it on the records it meets, so a different stamp
// means not met. The pointers in singleDraws stay valid, as each was stamped this frame. Batched
// clouds are not handled here: they keep their buffers.
void GlRenderer::DropUnseenSingles() {
    for (auto it = list.pieceClouds.begin(); it != list.pieceClouds.end();) {
        if (it->second->frame != list.frame) {
            ForgetCloud(*it->second);
            it = list.pieceClouds.erase(it);
        } else {
            ++it;
        }
    }
    // Meshes drawn on their own that were not seen this frame are gone, or no longer drawn.
    for (auto it = list.singles.begin(); it != list.singles.end();) {
        if (it->second->frame != list.frame) {
            glDeleteVertexArrays(1, &it->second->vao);
            glDeleteBuffers(1, &it->second->vbo);
            it = list.singles.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::DrawMeshes() {
    // Meshes: depth-tested, clouds batched.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUniform4f(uniforms.tint, 1, 1, 1, 1);
    glUniform1f(uniforms.alphaCutoff, 0.0f);
    for (RenderList::Single* single : list.singleDraws) DrawSingle(*single);
    for (auto& [id, batch] : list.clouds) {
        // Build resets the counts, so 0 means no piece was met this frame; the batch's texture
        // pointer may then be out of date.
        if (batch->count == 0) continue;
        DrawCloud(*batch);
    }
    for (auto& [id, batch] : list.pieceClouds) DrawCloud(*batch);
}

void GlRenderer::UploadSingle(RenderList::Single& single) {
    if (!single.vao) {
        glGenVertexArrays(1, &single.vao);
        glGenBuffers(1, &single.vbo);
    }
    glBindVertexArray(single.vao);
    glBindBuffer(GL_ARRAY_BUFFER, single.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(single.vertices.size() * sizeof(Vertex)),
                 single.vertices.data(), GL_STATIC_DRAW);
    DescribeVertex();
    // The count is taken before the vertices are emptied, since later frames draw from the buffer
    // with this count alone until the mesh changes.
    single.vertexCount = static_cast<int>(single.vertices.size());
    single.vertices = {};
    single.toUpload = false;
}

void GlRenderer::DrawSingle(RenderList::Single& single) {
    if (single.toUpload) UploadSingle(single);
    if (single.vertexCount == 0) return;
    glBindVertexArray(single.vao);
    glUniform1i(uniforms.cloud, 0);
    glUniformMatrix4fv(uniforms.model, 1, GL_FALSE, glm::value_ptr(single.world));
    glUniform4f(uniforms.tint, 1, 1, 1, single.opacity);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(*single.texture));
    glDrawArrays(GL_TRIANGLES, 0, single.vertexCount);
    ++drawCalls;
}

void GlRenderer::UploadCloud(RenderList::Cloud& batch) {
    if (!batch.vao) {
        glGenVertexArrays(1, &batch.vao);
        glGenBuffers(1, &batch.vbo);
        glGenTextures(1, &batch.transforms);
    }
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(Vertex)),
                 batch.vertices.data(), GL_STATIC_DRAW);
    DescribeVertex();
    batch.vertexCount = static_cast<int>(batch.vertices.size());
    batch.vertices = {};
    // Four texels a piece and 4096 a row make 1024 pieces a row, rounded up: 1500 pieces need 6000
    // texels, so 10095 / 4096 gives 2 rows. The width must match the 4096 in the vertex shader.
    batch.rows = static_cast<int>((batch.count * 4 + 4095) / 4096);
    glBindTexture(GL_TEXTURE_2D, batch.transforms);
    // Only storage is reserved, and for full matrices, so a cloud can change between shared and
    // own columns from frame to frame without a new allocation; DrawCloud fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4096, batch.rows, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    batch.toUpload = false;
}

void GlRenderer::DrawCloud(RenderList::Cloud& batch) {
    if (batch.toUpload) UploadCloud(batch);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, batch.transforms);
    if (batch.sharedColumns) {
        const int rows = static_cast<int>((batch.count + 4095) / 4096);
        // Whole rows are uploaded, so the array is padded to whole rows, or OpenGL would read past
        // its end. With one texel a piece, 1500 pieces take 1 row here, and the array gets 4096
        // entries.
        batch.translations.resize(static_cast<size_t>(rows) * 4096);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4096, rows, GL_RGBA, GL_FLOAT, batch.translations.data());
        glUniformMatrix4fv(uniforms.cloudColumns, 1, GL_FALSE, glm::value_ptr(batch.columns));
    } else {
        batch.matrices.resize(static_cast<size_t>(batch.rows) * 4096 * 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4096, batch.rows, GL_RGBA, GL_FLOAT, batch.matrices.data());
    }
    glUniform1i(uniforms.sharedColumns, batch.sharedColumns ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(*batch.texture));
    glBindVertexArray(batch.vao);
    glUniform4f(uniforms.tint, 1, 1, 1, batch.opacity);
    glUniform1i(uniforms.cloud, 1);
    glDrawArrays(GL_TRIANGLES, 0, batch.vertexCount);
    ++drawCalls;
}

void GlRenderer::DrawSprites() {
    // Sprites: masks first into the stencil buffer, then every sprite renderer with its mask test.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(quadVao);
    glUniform1i(uniforms.cloud, 0);
    glEnable(GL_STENCIL_TEST);
    // Masks mark the stencil with 1 where their fragments survive and leave no colour. Draw
    // cleared the buffer to 0, so overlapping masks simply unite.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const RenderList::SpriteDraw& mask : list.masks) {
        glUniform1f(uniforms.alphaCutoff, mask.alphaCutoff);
        DrawSprite(mask);
    }
    // Colour writes must be back on for the sprites and for the next frame, as glClear obeys the
    // colour mask too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // From here the stencil is only read: a sprite must not change what the masks marked for those
    // after it.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform1f(uniforms.alphaCutoff, 0.0f);
    for (const RenderList::SpriteDraw& sprite : list.sprites) {
        switch (sprite.renderer->maskInteraction) {
            case MaskInteraction::None: glStencilFunc(GL_ALWAYS, 0, 0xFF); break;
            case MaskInteraction::VisibleInsideMask: glStencilFunc(GL_EQUAL, 1, 0xFF); break;
            case MaskInteraction::VisibleOutsideMask: glStencilFunc(GL_NOTEQUAL, 1, 0xFF); break;
        }
        DrawSprite(sprite);
    }
    glDisable(GL_STENCIL_TEST);
}
