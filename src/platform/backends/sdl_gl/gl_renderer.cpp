#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/components.h"

namespace {

// One program for everything: a vertex carries position, colour, texture coordinate and the index
// of its piece; the piece's transform comes from a float texture (four texels a piece) when
// drawing a cloud, from `model` otherwise.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
layout(location = 3) in float piece;
uniform mat4 viewProjection;
uniform mat4 model;
uniform bool cloud;
uniform sampler2D transforms;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 m = model;
    if (cloud) {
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

unsigned Compile(GLenum kind, const char* source) {
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("Shader does not compile: ") + log);
    }
    return shader;
}

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
    float piece;
};

void DescribeVertex() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, piece)));
}

void AppendMesh(const MeshRenderer& mesh, float piece, std::vector<Vertex>& out) {
    for (int index : mesh.triangles) {
        if (index < 0 || static_cast<size_t>(index) >= mesh.vertices.size())
            continue;
        const glm::vec3& p = mesh.vertices[index];
        const MeshRenderer::Rgba8 c =
            static_cast<size_t>(index) < mesh.colors.size() ? mesh.colors[index] : MeshRenderer::Rgba8{};
        const glm::vec2 t = static_cast<size_t>(index) < mesh.uv.size() ? mesh.uv[index] : glm::vec2(0);
        out.push_back(Vertex{p.x, p.y, p.z, c.r, c.g, c.b, c.a, t.x, t.y, piece});
    }
}

}  // namespace

struct GlRenderer::Batch {
    unsigned vao = 0, vbo = 0, transforms = 0;
    std::vector<const MeshRenderer*> pieces;
    std::vector<uint64_t>
        revisions;                // of the pieces as their vertices were made: an edit or a new mesh differs
    std::vector<float> matrices;  // reused every frame: no allocation once the cloud is made
    int vertexCount = 0;
    int rows = 0;
};

GlRenderer::GlRenderer() {
    program = glCreateProgram();
    const unsigned vs = Compile(GL_VERTEX_SHADER, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    uniforms.viewProjection = glGetUniformLocation(program, "viewProjection");
    uniforms.model = glGetUniformLocation(program, "model");
    uniforms.cloud = glGetUniformLocation(program, "cloud");
    uniforms.tint = glGetUniformLocation(program, "tint");
    uniforms.alphaCutoff = glGetUniformLocation(program, "alphaCutoff");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    glUniform1i(glGetUniformLocation(program, "transforms"), 1);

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
    glGenVertexArrays(1, &singleVao);
    glBindVertexArray(singleVao);
    glGenBuffers(1, &singleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, singleVbo);
    DescribeVertex();

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlRenderer::~GlRenderer() {
    for (auto& [id, batch] : batches) {
        glDeleteVertexArrays(1, &batch->vao);
        glDeleteBuffers(1, &batch->vbo);
        glDeleteTextures(1, &batch->transforms);
    }
    for (auto& [key, entry] : textures)
        glDeleteTextures(1, &entry.second);
    glDeleteTextures(1, &whiteTexture);
    glDeleteBuffers(1, &quad);
    glDeleteBuffers(1, &singleVbo);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteVertexArrays(1, &singleVao);
    glDeleteProgram(program);
}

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

unsigned GlRenderer::TextureFor(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return whiteTexture;
    auto found = textures.find(texture.get());
    if (found != textures.end())
        return found->second.second;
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

void GlRenderer::Render(Scene& scene, int width, int height) {
    drawCalls = 0;
    ForgetDeadTextures();
    glViewport(0, 0, width, height);
    const Camera* camera = Camera::main;
    const glm::vec4 background = camera ? camera->background : glm::vec4(0, 0, 0, 1);
    glClearColor(background.r, background.g, background.b, background.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!camera)
        return;

    // The camera looks along its +z (a left-handed view): flip z into OpenGL's right-handed clip space.
    const SceneObject& eye = *camera->gameObject;
    const glm::mat4 view =
        glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(eye.localToWorldMatrix());
    const glm::mat4 projection =
        glm::perspective(glm::radians(camera->fieldOfView),
                         static_cast<float>(width) / static_cast<float>(std::max(height, 1)),
                         camera->nearPlane, camera->farPlane);
    const glm::mat4 viewProjection = projection * view;

    glUseProgram(program);
    glUniformMatrix4fv(uniforms.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const GLint model = uniforms.model, cloud = uniforms.cloud, tint = uniforms.tint,
                cutoff = uniforms.alphaCutoff;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Meshes: depth-tested, clouds batched.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUniform4f(tint, 1, 1, 1, 1);
    glUniform1f(cutoff, 0.0f);
    std::unordered_map<int, int>& seen = piecesSeen;
    seen.clear();
    scene.ForEachLive([&](SceneObject& object) {
        auto* mesh = object.GetComponent<MeshRenderer>();
        if (!mesh || !mesh->enabled)
            return;
        if (mesh->batch >= 0) {
            std::unique_ptr<Batch>& batch = batches[mesh->batch];
            if (!batch)
                batch = std::make_unique<Batch>();
            const int index = seen[mesh->batch]++;
            if (static_cast<size_t>(index) >= batch->pieces.size() ||
                batch->revisions[index] != mesh->revision()) {
                if (static_cast<size_t>(index) < batch->pieces.size()) {
                    batch->pieces.resize(index);
                    batch->revisions.resize(index);
                }
                batch->pieces.push_back(mesh);
                batch->revisions.push_back(mesh->revision());
                batch->vertexCount = -1;  // the cloud changed: rebuild its vertex buffer
            }
            const glm::mat4 m = object.localToWorldMatrix();
            if (batch->matrices.size() < static_cast<size_t>(index + 1) * 16)
                batch->matrices.resize((index + 1) * 16);
            std::copy(glm::value_ptr(m), glm::value_ptr(m) + 16, batch->matrices.begin() + index * 16);
            return;
        }
        std::vector<Vertex> vertices;
        AppendMesh(*mesh, 0, vertices);
        if (vertices.empty())
            return;
        glBindVertexArray(singleVao);
        glBindBuffer(GL_ARRAY_BUFFER, singleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glUniform1i(cloud, 0);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(object.localToWorldMatrix()));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(mesh->texture));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        ++drawCalls;
    });
    for (auto& [id, batch] : batches) {
        const int count = seen.count(id) ? seen[id] : 0;
        if (count == 0)
            continue;
        if (static_cast<size_t>(count) < batch->pieces.size()) {
            batch->pieces.resize(count);
            batch->revisions.resize(count);
            batch->vertexCount = -1;
        }
        if (batch->vertexCount < 0) {
            std::vector<Vertex> vertices;
            for (size_t i = 0; i < batch->pieces.size(); ++i)
                AppendMesh(*batch->pieces[i], static_cast<float>(i), vertices);
            if (!batch->vao) {
                glGenVertexArrays(1, &batch->vao);
                glGenBuffers(1, &batch->vbo);
                glGenTextures(1, &batch->transforms);
            }
            glBindVertexArray(batch->vao);
            glBindBuffer(GL_ARRAY_BUFFER, batch->vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                         vertices.data(), GL_STATIC_DRAW);
            DescribeVertex();
            batch->vertexCount = static_cast<int>(vertices.size());
            batch->rows = (count * 4 + 4095) / 4096;
            glBindTexture(GL_TEXTURE_2D, batch->transforms);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4096, batch->rows, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        batch->matrices.resize(static_cast<size_t>(batch->rows) * 4096 * 4);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, batch->transforms);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4096, batch->rows, GL_RGBA, GL_FLOAT, batch->matrices.data());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch->pieces[0]->texture));
        glBindVertexArray(batch->vao);
        glUniform1i(cloud, 1);
        glDrawArrays(GL_TRIANGLES, 0, batch->vertexCount);
        ++drawCalls;
    }

    // Sprites: masks first into the stencil buffer, then every sprite renderer with its mask test.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(quadVao);
    glUniform1i(cloud, 0);
    const auto drawSprite = [&](const SceneObject& object, const std::shared_ptr<Sprite>& sprite,
                                glm::vec4 color) {
        if (!sprite)
            return;
        const glm::vec3 size(sprite->rect.width / sprite->pixelsPerUnit,
                             sprite->rect.height / sprite->pixelsPerUnit, 1);
        const glm::vec3 pivotShift((0.5f - sprite->pivotX) * size.x, (0.5f - sprite->pivotY) * size.y, 0);
        const glm::mat4 m = object.localToWorldMatrix() * glm::translate(glm::mat4(1), pivotShift) *
                            glm::scale(glm::mat4(1), size);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
        glUniform4f(tint, color.r, color.g, color.b, color.a * object.opacity);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(sprite->texture));
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++drawCalls;
    };
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    scene.ForEachLive([&](SceneObject& object) {
        if (auto* mask = object.GetComponent<SpriteMask>(); mask && mask->enabled) {
            glUniform1f(cutoff, mask->alphaCutoff);
            drawSprite(object, mask->sprite, glm::vec4(1));
        }
    });
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUniform1f(cutoff, 0.0f);
    sprites.clear();
    scene.ForEachLive([&](SceneObject& object) {
        if (auto* sprite = object.GetComponent<SpriteRenderer>(); sprite && sprite->enabled)
            sprites.push_back(sprite);
    });
    std::stable_sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (SpriteRenderer* sprite : sprites) {
        const SceneObject& object = *sprite->gameObject;
        switch (sprite->maskInteraction) {
            case MaskInteraction::None:
                glStencilFunc(GL_ALWAYS, 0, 0xFF);
                break;
            case MaskInteraction::VisibleInsideMask:
                glStencilFunc(GL_EQUAL, 1, 0xFF);
                break;
            case MaskInteraction::VisibleOutsideMask:
                glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
                break;
        }
        drawSprite(object, sprite->sprite, sprite->color);
    }
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
}
