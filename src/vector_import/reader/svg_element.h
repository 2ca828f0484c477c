#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "platform/core/log.h"
#include "vector_import/attributes/graphical_attributes.h"
#include "vector_import/attributes/transform_attributes.h"
#include "vector_import/reader/element_arena.h"
#include "vector_import/reader/import_settings.h"

namespace Meshform {

class SVGDocument;
class SVGStylable;
class SVGTransformable;
class GraphicalElement;
class ClipPathElement;
class UseElement;
class CascadeContext;
struct MeshBuffers;

// Log lines written while a result was computed, to be written again when the result is reused, so
// that reusing it changes nothing a reader of the log could see.
using LoggedLines = std::vector<std::pair<Log::Severity, std::string>>;

// What a stencil depends on besides the shapes that make it, bit for bit: the walk (each has its own
// settings and lists), the merged transform and the clip rule in force.
struct StencilState {
    unsigned long long walk = 0;  // 0: never computed
    std::array<uint64_t, 9> transform{};
    int clipRule = -1;
    bool operator==(const StencilState&) const = default;
};

// Base of every element of the tree. Every element but the root lives in its document's arena, so
// children, parent and document are all plain links.
class SVGElement {
public:
    std::optional<std::string> id;
    SVGDocument* ownerDocument = nullptr;
    SVGElement* parent = nullptr;
    std::vector<SVGElement*> children;

    virtual ~SVGElement();

    // Offers one attribute to the element's dispatch chain; false when no step takes it.
    virtual bool AddAttribute(std::string_view attributeName, std::string_view attributeValue);

    // The tag this class stands for, for messages and tools.
    virtual std::string_view TagName() const = 0;

    // Appends this element's triangles (and its children's) in document order. A group visits its
    // children under its own context; the result is informative only.
    virtual bool Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                             MeshBuffers& mesh);

    // Set while the walk is inside this element through a `use` or a clip path, to catch cycles.
    bool walkActive = false;

    // What the element is, without the cost of dynamic_cast on every visit of the walk.
    virtual SVGStylable* AsStylable() { return nullptr; }
    virtual SVGTransformable* AsTransformable() { return nullptr; }
    virtual GraphicalElement* AsShape() { return nullptr; }
    virtual ClipPathElement* AsClipPath() { return nullptr; }
    virtual UseElement* AsUse() { return nullptr; }

    void AddChild(SVGElement* element);

    // Takes the attribute state of `source`, an element of the same class read from the same tag
    // in another document (a layer's copy of a main-document element), and enters its id in this
    // element's own document. Cheaper than reading every attribute again.
    virtual void CopyAttributesFrom(const SVGElement& source);

protected:
    // The core step: only `id`, entered in the document's id index.
    bool AddCoreAttribute(std::string_view attributeName, std::string_view attributeValue);
};

class SVGStylable {
public:
    virtual ~SVGStylable() = default;
    virtual GraphicalAttributes& GetLocalAttributes() = 0;
    // The same record for reading only: no record is made for an element that has none.
    virtual const GraphicalAttributes& ReadLocalAttributes() const = 0;
    virtual bool AddStyleAttribute(std::string_view attributeName, std::string_view attributeValue) = 0;
};

class SVGTransformable {
public:
    virtual ~SVGTransformable() = default;
    virtual TransformAttributes& GetLocalTransformation() = 0;
    virtual const TransformAttributes& ReadLocalTransformation() const = 0;
    virtual bool AddTransformAttribute(std::string_view attributeName, std::string_view attributeValue) = 0;
};

// An element that owns presentation and transform attributes of its own. Most elements of a big
// document set none (a group, a shape with only its geometry), so the two records are made on
// the first attribute, in the document's arena: an element without them stays a third the size.
class StylableElement : public SVGElement, public SVGStylable, public SVGTransformable {
public:
    ~StylableElement() override;

    GraphicalAttributes& GetLocalAttributes() override { return Local().localGraphicalAttributes; }
    const GraphicalAttributes& ReadLocalAttributes() const override { return ReadLocal().localGraphicalAttributes; }
    bool AddStyleAttribute(std::string_view attributeName, std::string_view attributeValue) override {
        return Local().localGraphicalAttributes.AddAttribute(attributeName, attributeValue);
    }
    TransformAttributes& GetLocalTransformation() override { return Local().localTransformAttributes; }
    const TransformAttributes& ReadLocalTransformation() const override { return ReadLocal().localTransformAttributes; }
    bool AddTransformAttribute(std::string_view attributeName, std::string_view attributeValue) override {
        return Local().localTransformAttributes.AddAttribute(attributeName, attributeValue);
    }

    // core -> style -> transform
    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    void CopyAttributesFrom(const SVGElement& source) override;

    SVGStylable* AsStylable() override { return this; }
    SVGTransformable* AsTransformable() override { return this; }

private:
    struct LocalRecords {
        GraphicalAttributes localGraphicalAttributes;
        TransformAttributes localTransformAttributes;
    };
    LocalRecords& Local();
    const LocalRecords& ReadLocal() const;

    LocalRecords* local = nullptr;  // null until the first attribute
    bool localOnHeap = false;       // an element outside any document has no arena
};

class GroupElement : public StylableElement {
public:
    std::string_view TagName() const override { return "g"; }
};

class ClipPathElement : public StylableElement {
public:
    // The union of this clip path's shapes, as last computed for a user of it.
    std::shared_ptr<ClipperLib::PolyTree> stencil;
    // What `stencil` was computed for: a user in the same state takes it as it is. A clipped shape
    // under a chain of `use` is visited thousands of times with one stencil.
    StencilState stencilState;
    LoggedLines stencilLog;
    // The last intersection of `stencil` with a stencil inherited from an outer clip path.
    std::shared_ptr<ClipperLib::PolyTree> intersectedWith, intersectionOf, intersection;

    std::string_view TagName() const override { return "clipPath"; }
    ClipPathElement* AsClipPath() override { return this; }
    // Clip paths draw nothing themselves.
    bool Triangulate(const CascadeContext&, const ImportSettings&, MeshBuffers&) override { return true; }
    // The stencil in the user's context (its transform applies); null when the union fails.
    std::shared_ptr<ClipperLib::PolyTree> GetStencil(const CascadeContext& userCascadeContext);
};

class DefsElement : public SVGElement {
public:
    std::string_view TagName() const override { return "defs"; }
    // What stands in defs is drawn only through use or clip-path.
    bool Triangulate(const CascadeContext&, const ImportSettings&, MeshBuffers&) override { return true; }
    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue) override {
        return AddCoreAttribute(attributeName, attributeValue);
    }
};

class UseElement : public StylableElement {
public:
    // The element drawn in this one's place; owned by the same document, which must have read it
    // before the `use`.
    SVGElement* surrogateForElement = nullptr;
    // The reference as written, kept to resolve it again in another document.
    std::optional<std::string> href;

    std::string_view TagName() const override { return "use"; }
    UseElement* AsUse() override { return this; }
    // Resolves the reference in this element's document; none found there leaves it drawing nothing.
    void CopyAttributesFrom(const SVGElement& source) override;
    bool Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                     MeshBuffers& mesh) override;

    // core -> use -> style -> transform
    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    bool AddUseAttribute(std::string_view attributeName, std::string_view attributeValue);
};

// Makes an element of one class in an arena.
using ElementFactory = SVGElement* (*)(ElementArena& arena);

// The factory of an SVG tag's element class, or null for a tag that has none (compared case-sensitively).
ElementFactory ElementFactoryOf(std::string_view tag);

}  // namespace Meshform
