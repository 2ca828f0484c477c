/*
 * Gathers many small meshes under one root into parallel arrays, so that a frame can turn and
 * place them in one pass. Gather takes the members out of the scene's update and mesh lists, and
 * Release puts back what is still alive. Changes only set `stale`; the next FaceCamera, Prepare or
 * Scene::RereadClouds then runs Reread, which drops lost members and refills the arrays. Index i
 * means the same member in the holder, piece, mesh and position arrays, while `shownMembers` holds
 * such indices.
 */
#include "platform/scene/piece_cloud.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "platform/scene/components.h"
#include "platform/scene/scene.h"

namespace {

template <typename T>
bool SameBits(const T& a, const T& b) {
    // Stricter than ==, as 0.0 and -0.0 differ here. A needless mismatch only costs the slower
    // path, never a wrong placement.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

uint64_t NextSerial() {
    // Counts from 1 and serves both cloud ids and `frame.shown`, so the 0 a new Frame starts with
    // is never handed out.
    static uint64_t last = 0;
    return ++last;
}

// The one mesh of `batch` on the holder's only child, if that is what the holder is.
MeshRenderer* PieceMesh(const SceneObject& holder, int batch) {
    if (holder.destroyed() || holder.children().size() != 1) return nullptr;
    const SceneObject* piece = holder.children()[0];
    if (piece->destroyed() || !piece->children().empty()) return nullptr;
    auto* mesh = piece->GetComponent<MeshRenderer>();
    return mesh && mesh->batch == batch ? mesh : nullptr;
}

}  // namespace

PieceCloud::PieceCloud() : serialNumber(NextSerial()) {}

PieceCloud::~PieceCloud() {
    ReleaseAll();
    // The scene holds plain pointers to its clouds; one left behind would be called by the next
    // CloudMemberChanged.
    if (gameObject && gameObject->scene) std::erase(gameObject->scene->clouds, this);
}

void PieceCloud::Gather(int batch, std::function<bool(const Component&)> facing) {
    ReleaseAll();
    Scene& scene = *gameObject->scene;
    if (std::find(scene.clouds.begin(), scene.clouds.end(), this) == scene.clouds.end()) scene.clouds.push_back(this);
    batchId = batch;
    // The update phase's walk keeps its place in the list: while it runs, the holders stay in it.
    const bool takeUpdates = !scene.updating;
    for (SceneObject* holder : gameObject->children()) {
        MeshRenderer* mesh = PieceMesh(*holder, batch);
        // A holder already taken by another cloud is passed over, so no holder has two clouds
        // writing its rotation.
        if (!mesh || holder->cloudMember) continue;
        SceneObject* piece = holder->children()[0];
        // The holder leaves the update phase when all it does there is face the camera.
        bool onlyFacing = takeUpdates && holder->inUpdateList;
        for (const auto& c : holder->components) {
            // One per-frame component that `facing` refuses keeps the holder in the update phase;
            // an empty `facing` refuses them all.
            if (c->perFrame && !(facing && facing(*c))) onlyFacing = false;
        }
        holder->cloudMember = piece->cloudMember = mesh->cloudMember = true;
        if (onlyFacing) holder->inUpdateList = false;
        holders.push_back(holder);
        pieces.push_back(piece);
        members.push_back(mesh);
        tookUpdates.push_back(onlyFacing ? 1 : 0);
    }
    // Out of the walks the cloud does for them, in one pass each.
    std::erase_if(scene.updateList, [](const Scene::UpdateEntry& u) { return !u.object->inUpdateList; });
    // Less one because Behaviour has no list of its own, as in Scene::Attached.
    auto& meshes = scene.kinds[static_cast<size_t>(ComponentKind::MeshRenderer) - 1].entries;
    std::erase_if(meshes, [](const Scene::KindEntry& e) { return e.component->cloudMember; });
    // The positions and the shown list are not filled yet; Reread does that on first use.
    stale = true;
}

// Hands one member back to the scene's walks but leaves the arrays alone: the caller clears or
// packs them. Holder, piece and mesh must still be allocated, even when marked destroyed.
void PieceCloud::Release(size_t member) {
    SceneObject* holder = holders[member];
    SceneObject* piece = pieces[member];
    MeshRenderer* mesh = members[member];
    holder->cloudMember = piece->cloudMember = mesh->cloudMember = false;
    Scene& scene = *holder->scene;
    if (!mesh->removed && !piece->destroyed()) {
        auto& list = scene.kinds[static_cast<size_t>(ComponentKind::MeshRenderer) - 1];
        // If the last entry has object serial 9 and this piece has 5, the order is broken, and
        // ForEachLiveWith sorts before its next walk.
        if (!list.entries.empty() && list.entries.back().objectSerial > piece->serial) list.sorted = false;
        list.entries.push_back({mesh, piece, piece->serial, mesh->serial});
    }
    if (tookUpdates[member] && !holder->destroyed()) {
        Component* sole = nullptr;
        size_t perFrame = 0;
        for (const auto& c : holder->components) {
            // Picks the first live per-frame component and counts the rest: with two of them
            // `sole` is the first and `perFrame` ends at 2, so the entry's `sole` is cleared below
            // and the whole list is walked.
            if (c->perFrame && !c->removed && perFrame++ == 0) sole = c.get();
        }
        if (sole) {
            scene.AddToUpdateList(holder, sole);
            if (perFrame > 1) scene.FindUpdateEntry(holder)->sole = nullptr;
        }
    }
}

void PieceCloud::ReleaseAll() {
    for (size_t i = 0; i < holders.size(); ++i) Release(i);
    holders.clear();
    pieces.clear();
    members.clear();
    tookUpdates.clear();
    shownMembers.clear();
    frame.meshes.clear();
    // A new number tells a reader that remembers the old one that the mesh list is now empty.
    frame.shown = NextSerial();
}

void PieceCloud::Reread() {
    stale = false;
    // A member's rotation may have been changed meanwhile, so the next FaceCamera must write all
    // of them again.
    faced = false;
    // Members destroyed, moved away or no longer a piece of the batch leave; the others are read again.
    size_t kept = 0;
    for (size_t i = 0; i < holders.size(); ++i) {
        SceneObject* holder = holders[i];
        // The order of the tests matters: children()[0] is read only after PieceMesh has matched
        // the mesh, which proves there is exactly one child.
        const bool member = !holder->destroyed() && holder->parent() == gameObject && !members[i]->removed &&
                            PieceMesh(*holder, batchId) == members[i] && holder->children()[0] == pieces[i];
        // If only the piece was destroyed, the living holder still needs its flag and its updates
        // back; if the piece was moved out of a destroyed holder, its mesh must return to the mesh
        // list.
        if (!member) {
            // One that goes whole, holder and piece, needs nothing back: its objects are freed.
            if (!holder->destroyed() || !pieces[i]->destroyed()) Release(i);
            continue;
        }
        // Survivors move down over the gaps in all four arrays alike: with the middle one of three
        // gone, the third lands at index 1 and `kept` ends at 2.
        holders[kept] = holder;
        pieces[kept] = pieces[i];
        members[kept] = members[i];
        tookUpdates[kept] = tookUpdates[i];
        ++kept;
    }
    holders.resize(kept);
    pieces.resize(kept);
    members.resize(kept);
    tookUpdates.resize(kept);
    holderPositions.resize(kept);
    piecePositions.resize(kept);
    shownMembers.clear();
    frame.meshes.clear();
    sameShape = true;
    for (size_t i = 0; i < kept; ++i) {
        const SceneObject& holder = *holders[i];
        const SceneObject& piece = *pieces[i];
        holderPositions[i] = holder.localPosition;
        piecePositions[i] = piece.localPosition;
        const SceneObject& first = *holders[0];
        const SceneObject& firstPiece = *pieces[0];
        // Hidden members are compared too, so one odd shape among them also turns `sameShape` off.
        sameShape = sameShape && SameBits(holder.localRotation, first.localRotation) &&
                    SameBits(holder.localScale, first.localScale) &&
                    SameBits(piece.localRotation, firstPiece.localRotation) &&
                    SameBits(piece.localScale, firstPiece.localScale);
        if (holder.activeSelf && piece.activeSelf && members[i]->enabled) {
            shownMembers.push_back(static_cast<uint32_t>(i));
            frame.meshes.push_back(members[i]);
        }
    }
    frame.shown = NextSerial();
}

void PieceCloud::FaceCamera(const SceneObject* camera) {
    if (stale) Reread();
    if (!camera || holders.empty()) return;
    // As SetForward under the root would, once for every holder.
    const glm::quat world = SceneObject::ForwardRotation(camera->rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    // World rotation is root times local, so the root's inverse is taken off first; for a unit
    // quaternion that is the conjugate. If the root already has the wanted rotation, `local` is
    // the identity.
    const glm::quat local = glm::conjugate(gameObject->rotation()) * world;
    // With camera and root both still, nothing is written.
    if (faced && SameBits(local, facing)) return;
    for (SceneObject* holder : holders) holder->localRotation = local;
    facing = local;
    faced = true;
}

const PieceCloud::Frame* PieceCloud::Prepare(const glm::mat4& rootWorld, std::vector<glm::vec4>& translations,
                                             std::vector<float>& matrices) {
    if (stale) Reread();
    if (shownMembers.empty()) return nullptr;
    const size_t count = shownMembers.size();
    frame.opacity = pieces[shownMembers[0]]->opacityInHierarchy();
    // Every holder turned alike (it faces the camera) keeps the shapes shared.
    frame.sharedColumns = faced || sameShape;
    // The holders' rotations differed at the last reread but FaceCamera has since made them equal,
    // so only the scales and the pieces' own rotations are left to compare.
    if (frame.sharedColumns && !sameShape) {
        const SceneObject& first = *holders[0];
        const SceneObject& firstPiece = *pieces[0];
        for (size_t i = 1; i < holders.size() && frame.sharedColumns; ++i) {
            frame.sharedColumns = SameBits(holders[i]->localScale, first.localScale) &&
                                  SameBits(pieces[i]->localRotation, firstPiece.localRotation) &&
                                  SameBits(pieces[i]->localScale, firstPiece.localScale);
        }
        sameShape = frame.sharedColumns;  // read once: what changes them tells the cloud
    }
    if (frame.sharedColumns) {
        // The same sums as the world matrices of the scene, with the columns worked out once.
        const glm::mat4 holderWorld = SceneObject::ComposeAffine(rootWorld, holders[shownMembers[0]]->localMatrix());
        const glm::mat4 pieceWorld = SceneObject::ComposeAffine(holderWorld, pieces[shownMembers[0]]->localMatrix());
        // The fourth column is the first shown piece's place; the others differ from it only
        // there, which is what `translations` supplies.
        frame.columns = pieceWorld;
        // The list only grows, so entries past the number of shown meshes may be left from an
        // earlier call.
        if (translations.size() < count) translations.resize(count);
        const glm::vec4 r0 = rootWorld[0], r1 = rootWorld[1], r2 = rootWorld[2], r3 = rootWorld[3];
        const glm::vec4 h0 = holderWorld[0], h1 = holderWorld[1], h2 = holderWorld[2];
        const glm::vec3* hp = holderPositions.data();
        const glm::vec3* pp = piecePositions.data();
        glm::vec4* out = translations.data();
        for (size_t k = 0; k < count; ++k) {
            const uint32_t i = shownMembers[k];
            const glm::vec3 h = hp[i], p = pp[i];
            // The root's matrix applied to the holder's position, with r3 adding the root's own
            // place.
            const glm::vec4 holderAt = r0 * h.x + r1 * h.y + r2 * h.z + r3;
            // With an identity root, an unturned, unscaled holder at (1, 2, 0) and its piece at
            // (0, 3, 0), `holderAt` is (1, 2, 0, 1) and the result (1, 5, 0, 1).
            out[k] = h0 * p.x + h1 * p.y + h2 * p.z + holderAt;
        }
        return &frame;
    }
    if (matrices.size() < count * 16) matrices.resize(count * 16);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t i = shownMembers[k];
        const glm::mat4 holderWorld = SceneObject::ComposeAffine(rootWorld, holders[i]->localMatrix());
        const glm::mat4 world = SceneObject::ComposeAffine(holderWorld, pieces[i]->localMatrix());
        // Matrix k fills floats 16k to 16k + 15, column by column as glm stores them; the third
        // shown piece starts at 32.
        std::copy(glm::value_ptr(world), glm::value_ptr(world) + 16, matrices.begin() + k * 16);
    }
    return &frame;
}
