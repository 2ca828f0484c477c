#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/scene/component.h"

class MeshRenderer;
class SceneObject;

// A cloud of pieces kept as data, on the cloud's root: the holders among the root's children (each
// with one piece below it drawing one mesh of the cloud's batch) are its members. Their places, what
// shows and their meshes are copied into arrays once, so that a frame turns every holder and works out
// every piece's place in one pass over those arrays, reading none of the members' objects (each
// holder's rotation is only written, so that the scene still says where every piece is).
// The members stay scene objects: they are found, moved, hidden and destroyed as any other. Destroying
// or re-parenting one, the scene's setters (SetPosition, SetRotation, ...) and MarkChanged of a mesh
// are noticed; a member whose fields (localPosition, activeSelf, enabled, ...) are written directly
// wants Refresh() afterwards.
class PieceCloud : public Component {
public:
    PieceCloud();
    ~PieceCloud() override;

    // Takes the root's children that hold one piece with a mesh of `batch` as its members (again, from
    // scratch). A holder whose only per-frame components are those `facing` accepts leaves the update
    // phase: FaceCamera does their work for the whole cloud.
    void Gather(int batch, std::function<bool(const Component&)> facing);
    // The members' state read again from their objects (before the next frame uses it).
    void Refresh() { stale = true; }
    // Turns every member's holder so that its +z points along the camera's, up kept near +y, as
    // SetForward would under the root. Nothing when the camera is gone.
    void FaceCamera(const SceneObject* camera);

    // What the renderer reads, valid until the scene changes.
    struct Frame {
        std::vector<const MeshRenderer*> meshes;  // the pieces that show, in drawing order
        // While every piece has the same rotation and scale: their world matrices' first three columns
        // (and each one's translation); otherwise a whole matrix a piece.
        bool sharedColumns = true;
        glm::mat4 columns{1.0f};
        float opacity = 1.0f;  // the first piece's
        uint64_t shown = 0;    // changes whenever `meshes` does
    };
    // The frame as the cloud stands under a root of that world matrix: the pieces' translations (shared
    // columns) or their matrices, 16 floats each, written to the front of the lists, grown if need be.
    // None when no piece shows.
    const Frame* Prepare(const glm::mat4& rootWorld, std::vector<glm::vec4>& translations,
                         std::vector<float>& matrices);
    SceneObject* root() const { return gameObject; }
    size_t size() const { return holders.size(); }
    uint64_t id() const { return serialNumber; }

private:
    friend class Scene;
    void Reread();
    void Release(size_t member);
    void ReleaseAll();

    int batchId = -1;
    bool stale = false;
    uint64_t serialNumber;
    // The members, one entry each.
    std::vector<SceneObject*> holders, pieces;
    std::vector<MeshRenderer*> members;
    std::vector<uint8_t> tookUpdates;  // the holder left the update phase
    // Their state as last read.
    std::vector<glm::vec3> holderPositions, piecePositions;
    std::vector<uint32_t> shownMembers;  // indices of the members that show
    // Every holder's rotation and scale, and every piece's rotation and scale, the same as the first's.
    bool sameShape = true;
    glm::quat facing{1, 0, 0, 0};
    bool faced = false;
    Frame frame;
};
