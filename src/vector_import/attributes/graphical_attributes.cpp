/*
 * Turns presentation attributes, given one by one or packed into a style string, into optional
 * fields, and merges such records. AddAttribute matches the name, reads the value through
 * ImportUtilities and stores it; AddStyle cuts a style into declarations and sends them back
 * through AddAttribute. An unreadable value throws an ImportException, while an unknown name
 * merely returns false. Gather multiplies opacities, so the receiving record needs them set
 * beforehand, as CreateDefault does.
 */
#include "vector_import/attributes/graphical_attributes.h"

#include <vector>

#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

namespace {

// Marked noreturn so that FillRuleOrFail and ColorOrFail can end in this call without returning a
// value.
[[noreturn]] void FailPresentation(std::string_view name, std::string_view value) {
    throw ImportException("Failed to parse Presentation Attribute " + std::string(name) + " with value " +
                          Abbreviate(value));
}

float NumberOrFail(std::string_view name, std::string_view value) {
    const std::optional<float> number = ImportUtilities::ParseNumber(value);
    if (!number) FailPresentation(name, value);
    return *number;
}

FillRule FillRuleOrFail(std::string_view name, std::string_view value) {
    if (value == "nonzero") return FillRule::NonZero;
    if (value == "evenodd") return FillRule::EvenOdd;
    FailPresentation(name, value);
}

// Only non-hex digits fail here. A colour of the wrong length comes back from HexToColor as
// transparent black and is taken like any other colour.
Color ColorOrFail(std::string_view name, std::string_view value) {
    try {
        return ImportUtilities::HexToColor(value);
    } catch (const ColorFormatException&) {
        FailPresentation(name, value);
    }
}

// Empty pieces are kept: "a;b;" gives "a", "b" and "", and an empty text gives one empty piece.
// The pieces are views into `text`, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// With both given, 0.5 onto 0.5 makes 0.25. An absent `mine` stays absent whatever `theirs` holds.
void MultiplyOnto(std::optional<float>& mine, const std::optional<float>& theirs) {
    if (!theirs) return;
    mine = mine ? std::optional<float>(*mine * *theirs) : std::nullopt;
}

template <typename T>
void TakeIfGiven(std::optional<T>& mine, const std::optional<T>& theirs) {
    // Tests presence, not value, so a given useFill of false does override a true one.
    if (theirs) mine = theirs;
}

}  // namespace

// Only clipPath stays absent; the three opacities start at 1, the neutral factor for the products
// in Gather.
GraphicalAttributes GraphicalAttributes::CreateDefault() {
    GraphicalAttributes a;
    a.opacity = 1.0f;
    a.useFill = true;
    a.fillColor = Color{0, 0, 0, 1};
    a.fillOpacity = 1.0f;
    a.useStroke = false;
    a.strokeWidth = 1.0f;
    a.strokeColor = Color{0, 0, 0, 1};
    a.strokeOpacity = 1.0f;
    a.strokeMiterLimit = 4.0f;
    a.fillRule = FillRule::NonZero;
    a.clipRule = FillRule::NonZero;
    return a;
}

bool GraphicalAttributes::AddAttribute(std::string_view name, std::string_view value) {
    if (name == "opacity") {
        opacity = NumberOrFail(name, value);
    } else if (name == "fill") {
        if (value == "none") {
            // The colour field is left as it was; useFill alone says that nothing is painted.
            useFill = false;
        } else {
            // Read before the flag is touched, so a colour that throws leaves both fields
            // unchanged. Setting the flag afterwards lets a colour given here win over a "none"
            // above it in Gather.
            fillColor = ColorOrFail(name, value);
            useFill = true;
        }
    } else if (name == "fill-opacity") {
        fillOpacity = NumberOrFail(name, value);
    } else if (name == "stroke-width") {
        std::string_view number = value;
        // At least one character must remain before the unit: "2px" becomes "2", while a bare "px"
        // is kept whole and fails as a number.
        if (number.size() >= 3 && number.ends_with("px")) number.remove_suffix(2);
        const std::optional<float> width = ImportUtilities::ParseNumber(number);
        if (!width) FailPresentation(name, value);
        if (*width > 0) strokeWidth = *width;
    } else if (name == "stroke") {
        if (value == "none") {
            useStroke = false;
        } else {
            strokeColor = ColorOrFail(name, value);
            useStroke = true;
        }
    } else if (name == "stroke-opacity") {
        strokeOpacity = NumberOrFail(name, value);
    } else if (name == "stroke-miterlimit") {
        strokeMiterLimit = NumberOrFail(name, value);
    } else if (name == "fill-rule") {
        fillRule = FillRuleOrFail(name, value);
    } else if (name == "clip-path") {
        std::optional<std::string> id;
        if (!ImportUtilities::ParseIdFromURL(value, id)) FailPresentation(name, value);
        clipPath = std::move(id);
    } else if (name == "clip-rule") {
        clipRule = FillRuleOrFail(name, value);
    } else if (name == "style") {
        // AddStyle calls back into this method, but a declaration's value holds neither ';' nor
        // ':', so a style nested in a style goes one level deep at most.
        return AddStyle(value);
    } else {
        return false;
    }
    return true;
}

// Declarations are neither trimmed nor validated beyond the ':' split: a space after ';' becomes
// part of the next name, which is then not recognised.
bool GraphicalAttributes::AddStyle(std::string_view value) {
    // An unknown name does not stop the loop: "fill:red;foo:1;opacity:0.5" sets the fill and the
    // opacity and returns false.
    bool allAccepted = true;
    for (std::string_view piece : Split(value, ';')) {
        // A trailing ';' or a doubled one leaves an empty piece, which is no error.
        if (piece.empty()) continue;
        const std::vector<std::string_view> parts = Split(piece, ':');
        if (parts.size() < 2) {
            throw ImportException("Failed to parse Presentation Attribute style with value " + Abbreviate(value) +
                                  " (the declaration \"" + Abbreviate(piece) + "\" has no ':')");
        }
        if (!AddAttribute(parts[0], parts[1])) allAccepted = false;
    }
    return allAccepted;
}

void GraphicalAttributes::Gather(const GraphicalAttributes& other) {
    MultiplyOnto(opacity, other.opacity);
    MultiplyOnto(fillOpacity, other.fillOpacity);
    MultiplyOnto(strokeOpacity, other.strokeOpacity);
    TakeIfGiven(useFill, other.useFill);
    TakeIfGiven(fillColor, other.fillColor);
    TakeIfGiven(strokeWidth, other.strokeWidth);
    TakeIfGiven(useStroke, other.useStroke);
    TakeIfGiven(strokeColor, other.strokeColor);
    TakeIfGiven(strokeMiterLimit, other.strokeMiterLimit);
    TakeIfGiven(fillRule, other.fillRule);
    TakeIfGiven(clipRule, other.clipRule);
    TakeIfGiven(clipPath, other.clipPath);
}

}  // namespace Meshform
