#include "vector_import/triangulation/cascade_context.h"

#include <string>

#include "vector_import/reader/import_error.h"
#include "vector_import/reader/svg_document.h"
#include "vector_import/reader/svg_element.h"
#include "vector_import/triangulation/triangulation_utility.h"

namespace Meshform {

namespace {

// Every field but the clip path, as CreateDefault gives them and every merge keeps them.
bool HasEveryField(const GraphicalAttributes& a) {
    return a.opacity && a.useFill && a.fillColor && a.fillOpacity && a.useStroke && a.strokeWidth && a.strokeColor &&
           a.strokeOpacity && a.strokeMiterLimit && a.fillRule && a.clipRule;
}

}  // namespace

CascadeContext CascadeContext::GatherElement(SVGElement& element) const {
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
                              " elements through use references. Document may be malformed.");
    }
    context.depth = depth + 1;
    if (stylable) {
        if (!inherit) context.graphicalAttributes.Gather(graphicalAttributes);
        context.graphicalAttributes.Gather(stylable->ReadLocalAttributes());
    }
    if (auto* transformable = element.AsTransformable()) {
        context.transformAttributes.Gather(transformAttributes);
        context.transformAttributes.Gather(transformable->ReadLocalTransformation());
    }
    GatherClipStencil(context, element);
    return context;
}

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
        std::shared_ptr<ClipperLib::PolyTree> both;
        TriangulationUtility::ClipStencil(*clipStencil, *own, both);
        combinedContext.clipStencil = both;
    } else {
        combinedContext.clipStencil = own;
    }
}

}  // namespace Meshform
