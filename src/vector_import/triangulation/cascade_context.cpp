/*
 * Works out the merged state an element is drawn with and condenses it into values that can be
 * compared. GatherElement starts from the parent's context, counts the visit, merges style and
 * transform, and last of all settles the clip stencil, which needs the merged result. One
 * WalkGuard is shared along the walk, and its counters turn runaway documents into an
 * ImportException. Its walk number goes into the stencil and draw states, so that results kept
 * from another walk do not match.
 */
#include "vector_import/triangulation/cascade_context.h"

#include <atomic>
#include <bit>
#include <string>

#include "vector_import/reader/import_error.h"
#include "vector_import/reader/svg_document.h"
#include "vector_import/reader/svg_element.h"
#include "vector_import/shapes/graphical_element.h"
#include "vector_import/triangulation/triangulation_utility.h"

namespace Meshform {

namespace {

// Every field but the clip path, as CreateDefault gives them and every merge keeps them.
bool HasEveryField(const GraphicalAttributes& a) {
    return a.opacity && a.useFill && a.fillColor && a.fillOpacity && a.useStroke && a.strokeWidth && a.strokeColor &&
           a.strokeOpacity && a.strokeMiterLimit && a.fillRule && a.clipRule;
}

// Comparing bits makes a NaN equal to itself and tells 0.0 from -0.0, so a match means identical
// input.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

// The points are added before the test, so a total of exactly 1,000,000 passes and one more
// throws.
void WalkGuard::Charge(size_t points) {
    clippedPoints += static_cast<long long>(points);
    if (clippedPoints > MAX_CLIPPED_POINTS) {
        throw ImportException("The document needs more than " + std::to_string(MAX_CLIPPED_POINTS) +
                              " outline points clipped (counting each element drawn again by a use). Document may "
                              "be malformed.");
    }
}

size_t PointCount(const ClipperLib::PolyTree& tree) {
    size_t points = 0;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        points += node->Contour.size();
    }
    return points;
}

// Numbers start at 1, which leaves 0 for a context without a guard; the atomic counter keeps them
// distinct across threads.
unsigned long long WalkGuard::NextWalk() {
    static std::atomic<unsigned long long> walks{0};
    return ++walks;
}

std::array<uint64_t, 9> CascadeContext::TransformBits() const {
    const Matrix& m = transformAttributes.combinedTransform();
    std::array<uint64_t, 9> bits{};
    for (int i = 0; i < 3; ++i) {
        // Row by row: entry (1, 2) lands at index 5.
        for (int j = 0; j < 3; ++j) bits[static_cast<size_t>(i * 3 + j)] = std::bit_cast<uint64_t>(m(i, j));
    }
    return bits;
}

StencilState CascadeContext::StencilStateHere() const {
    return StencilState{guard ? guard->walk : 0, TransformBits(),
                        static_cast<int>(graphicalAttributes.clipRule.value_or(FillRule::NonZero))};
}

ShapeDrawState ShapeDrawState::Of(const CascadeContext& context, const MeshBuffers& mesh) {
    ShapeDrawState state;
    state.walk = context.guard ? context.guard->walk : 0;
    state.mesh = &mesh;
    // Stencils are compared by address, so an equal tree built anew counts as a different state.
    state.stencil = context.clipStencil;
    state.transform = context.TransformBits();
    // A merged record has every field (CreateDefault gives them all); only what fill, stroke and
    // their colours read is compared.
    const GraphicalAttributes& a = context.graphicalAttributes;
    state.paint = {Bits(a.opacity.value_or(1)),
                   Bits(a.fillOpacity.value_or(1)),
                   Bits(a.strokeOpacity.value_or(1)),
                   Bits(a.strokeWidth.value_or(1)),
                   Bits(a.strokeMiterLimit.value_or(4)),
                   Bits(a.fillColor ? a.fillColor->r : 0),
                   Bits(a.fillColor ? a.fillColor->g : 0),
                   Bits(a.fillColor ? a.fillColor->b : 0),
                   Bits(a.strokeColor ? a.strokeColor->r : 0),
                   Bits(a.strokeColor ? a.strokeColor->g : 0),
                   Bits(a.strokeColor ? a.strokeColor->b : 0),
                   static_cast<uint32_t>(a.useFill.value_or(true)),
                   static_cast<uint32_t>(a.useStroke.value_or(false)),
                   static_cast<uint32_t>(a.fillRule.value_or(FillRule::NonZero))};
    return state;
}

CascadeContext CascadeContext::GatherElement(SVGElement& element) const {
    // A parent at depth 999 may still have a child, at depth 1000; gathering that child's own
    // children throws.
    if (depth >= WalkGuard::MAX_DEPTH) {
        throw ImportException("Elements are nested more than " + std::to_string(WalkGuard::MAX_DEPTH) +
                              " levels deep (counting use references). Document may be malformed.");
    }
    auto* stylable = element.AsStylable();
    // The defaults merged with a record that has every field give that record back (opacities times
    // one, the rest taken), so a stylable element starts from a copy of it.
    const bool inherit = stylable && HasEveryField(graphicalAttributes);
    CascadeContext context = inherit ? CascadeContext(graphicalAttributes) : CascadeContext();
    if (guard) {
        context.guard = guard;
    } else {
        context.ownGuard = std::make_shared<WalkGuard>();
        context.guard = context.ownGuard.get();
    }
    if (++context.guard->visits > WalkGuard::MAX_VISITS) {
        throw ImportException("The document expands to more than " + std::to_string(WalkGuard::MAX_VISITS) +
                              " elements (counting each element drawn again by a use). Document may be malformed.");
    }
    context.depth = depth + 1;
    // The parent's values go in before the element's own. An element that is not stylable keeps
    // the defaults here instead of the parent's style.
    if (stylable) {
        if (!inherit) context.graphicalAttributes.Gather(graphicalAttributes);
        context.graphicalAttributes.Gather(stylable->ReadLocalAttributes());
    }
    if (auto* transformable = element.AsTransformable()) {
        context.transformAttributes.Gather(transformAttributes);
        context.transformAttributes.Gather(transformable->ReadLocalTransformation());
    }
    // Must come last: the clip path's stencil is built under the transform, clip rule and guard
    // gathered above.
    GatherClipStencil(context, element);
    return context;
}

// An element without a clip path, or whose reference finds none, keeps the inherited stencil; so
// does one whose clip path yields no stencil. Otherwise stencils narrow going down the tree, since
// each new one is intersected with the one inherited.
void CascadeContext::GatherClipStencil(CascadeContext& combinedContext, SVGElement& element) const {
    combinedContext.clipStencil = clipStencil;
    auto* stylable = element.AsStylable();
    if (!stylable || !stylable->ReadLocalAttributes().clipPath || !element.ownerDocument) return;
    SVGElement* target = element.ownerDocument->GetElementById(*stylable->ReadLocalAttributes().clipPath);
    ClipPathElement* clip = target ? target->AsClipPath() : nullptr;
    if (!clip) return;
    std::shared_ptr<ClipperLib::PolyTree> own = clip->GetStencil(combinedContext);
    if (!own) return;
    if (clipStencil) {
        // Under the same inherited stencil the intersection is the same: a clipped element repeated
        // by `use` computes it once.
        if (!GraphicalElement::reuseRevisits || clip->intersectedWith != clipStencil || clip->intersectionOf != own) {
            std::shared_ptr<ClipperLib::PolyTree> both;
            // Charged before the clipping, so a document over the limit fails without paying for
            // this pass.
            if (combinedContext.guard) combinedContext.guard->Charge(PointCount(*clipStencil) + PointCount(*own));
            TriangulationUtility::ClipStencil(*clipStencil, *own, both);
            // The result and both inputs are kept on the clip path element; the inputs are the key
            // that the test above compares.
            clip->intersectedWith = clipStencil;
            clip->intersectionOf = own;
            clip->intersection = both;
        }
        combinedContext.clipStencil = clip->intersection;
    } else {
        combinedContext.clipStencil = own;
    }
}

}  // namespace Meshform
