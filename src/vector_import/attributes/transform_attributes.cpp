/*
 * Turns transform, x and y attributes into a list of 3 by 3 matrices and their product.
 * ParseTransform finds the commands with CommandPattern, ReadArguments cuts out their numbers and
 * BuildMatrix makes one matrix of each. The product is built at the first call of
 * combinedTransform and then kept, so attributes have to be added before that call. Gather appends
 * another object's list and updates the kept product itself.
 */
#include "vector_import/attributes/transform_attributes.h"

#include <cmath>
#include <string>

#include "vector_import/attributes/import_utilities.h"
#include "vector_import/attributes/pcre_regex.h"
#include "vector_import/matrix/matrix_utils.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

namespace {

// Compiled at the first call and then reused. For "rotate(45)" group 1 is "rotate(", group 2 is
// "45" and group 3 is ")".
const PcreRegex& CommandPattern() {
    static const PcreRegex pattern(R"(([a-z]+\()([\-\+\de,+.\s]*)(\)))", true);
    return pattern;
}

// The lookahead requires the bracket but leaves it out of the match, so group 1 is the bare name.
const PcreRegex& NamePattern() {
    static const PcreRegex pattern(R"(([a-z]+)(?=\())", true);
    return pattern;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the number that starts `text` (sign, digits with at most one point, an exponent when
// digits follow its marker), or 0 when none starts there. As in SVG number lists a number ends where
// the next one begins: "1.5.5" is 1.5 and .5, "1-2" is 1 and -2.
size_t NumberLength(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
    }
    if (digits == 0) return 0;
    // Only a lower-case 'e' is tested, as ParseTransform has lowered the text by now. Without
    // digits behind it the marker is no part of the number: "2e" has length 1.
    if (i < text.size() && text[i] == 'e') {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The numbers of one command's argument text, in order. Separators (and anything else that starts no
// number) are skipped; false when a number is out of the float range.
bool ReadArguments(std::string_view text, std::vector<float>& arguments) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = NumberLength(text.substr(at));
        if (length == 0) {
            ++at;
            continue;
        }
        const std::optional<float> number = ImportUtilities::ParseNumber(text.substr(at, length));
        // The slice already fits ParseNumber's grammar, so only its range can make it fail.
        if (!number) return false;
        arguments.push_back(*number);
        at += length;
    }
    return true;
}

// Expects lower-case names: "skewX" arrives here as "skewx".
std::optional<TransformCommand> CommandByName(std::string_view name) {
    if (name == "matrix") return TransformCommand::matrix;
    if (name == "translate") return TransformCommand::translate;
    if (name == "rotate") return TransformCommand::rotate;
    if (name == "scale") return TransformCommand::scale;
    if (name == "skewx") return TransformCommand::skewx;
    if (name == "skewy") return TransformCommand::skewy;
    return std::nullopt;
}

float ToRadians(float degrees) { return (degrees / 180.0f) * 3.1415927f; }

// Gives nothing when the number of arguments does not suit the command, which fails the whole
// attribute. Expects at least one argument.
std::optional<Matrix> BuildMatrix(TransformCommand command, const std::vector<float>& a) {
    const size_t n = a.size();
    switch (command) {
        case TransformCommand::matrix:
            if (n != 6) return std::nullopt;
            return MatrixUtils::Transform(a[0], a[1], a[2], a[3], a[4], a[5]);
        case TransformCommand::translate:
            if (n == 1) return MatrixUtils::Translate(a[0], 0);
            if (n == 2) return MatrixUtils::Translate(a[0], a[1]);
            return std::nullopt;
        case TransformCommand::rotate:
            if (n == 1) return MatrixUtils::Rotate(ToRadians(a[0]));
            if (n == 3) {
                // Turns about the point (a[1], a[2]): with "rotate(90 10 20)" that point is moved
                // to the origin, the turn is made there, and the last translation moves it back.
                return MatrixUtils::Translate(a[1], a[2]) * MatrixUtils::Rotate(ToRadians(a[0])) *
                       MatrixUtils::Translate(-a[1], -a[2]);
            }
            return std::nullopt;
        case TransformCommand::scale:
            if (n == 1) return MatrixUtils::Scale(a[0], a[0]);
            if (n == 2) return MatrixUtils::Scale(a[0], a[1]);
            return std::nullopt;
        // No count is checked for the skews; a[0] exists because ParseTransform refuses an empty
        // argument list.
        case TransformCommand::skewx: return MatrixUtils::SkewX(ToRadians(a[0]));
        case TransformCommand::skewy: return MatrixUtils::SkewY(ToRadians(a[0]));
        case TransformCommand::none: break;
    }
    return std::nullopt;
}

[[noreturn]] void FailTransform(std::string_view name, std::string_view value) {
    throw ImportException("Failed to parse Transformation Attribute " + std::string(name) + " with value " +
                          Abbreviate(value));
}

}  // namespace

bool TransformAttributes::AddAttribute(std::string_view name, std::string_view value) {
    if (name == "transform") {
        if (!ParseTransform(value, transforms)) FailTransform(name, value);
    } else if (name == "x" || name == "y") {
        // Each offset becomes a translation of its own, placed in the list by the order of the
        // calls, which matters once a rotation or scale stands beside it.
        const std::optional<float> offset = ImportUtilities::ParseNumber(value);
        if (!offset) FailTransform(name, value);
        transforms.push_back(name == "x" ? MatrixUtils::Translate(*offset, 0) : MatrixUtils::Translate(0, *offset));
    } else {
        return false;
    }
    return true;
}

// Multiplies in list order, so "translate(10) scale(2)" gives translate * scale; an empty list
// gives the identity. The reference is to the kept product, which a later Gather may overwrite.
const Matrix& TransformAttributes::combinedTransform() const {
    if (!_combinedTransform) {
        Matrix product = Matrix::IdentityMatrix(3, 3);
        for (const Matrix& m : transforms) product = product * m;
        _combinedTransform = std::move(product);
    }
    return *_combinedTransform;
}

namespace {

// Neither infinities nor NaN count as finite; one such entry is enough to return false.
bool IsFinite(const Matrix& m) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!std::isfinite(m(i, j))) return false;
        }
    }
    return true;
}

}  // namespace

// Places the other's matrices behind this object's own, making the product this * other.
void TransformAttributes::Gather(const TransformAttributes& other) {
    // An empty list always means the identity. Most elements carry no transform, and a product
    // with the identity is the other matrix itself (for finite entries), so skip the arithmetic.
    if (other.transforms.empty() && (transforms.empty() || IsFinite(combinedTransform()))) return;
    // Infinite or NaN entries take the multiplication instead, because 0 * infinity is NaN and the
    // product may then differ from a plain copy.
    if (transforms.empty() && IsFinite(other.combinedTransform())) {
        _combinedTransform = other.combinedTransform();
    } else {
        _combinedTransform = combinedTransform() * other.combinedTransform();
    }
    // Must come after the product is taken: combinedTransform may build it from this list on
    // demand, and the other's matrices would then be counted twice.
    transforms.insert(transforms.end(), other.transforms.begin(), other.transforms.end());
}

bool TransformAttributes::ParseTransform(std::string_view data, std::vector<Matrix>& parsedMatrices) {
    std::string text(data);
    // Lowers ASCII letters in a copy, for the sake of CommandByName and NumberLength. The group
    // texts below are views into this copy.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    std::vector<PcreRegex::Group> nameGroups;
    // Text between commands, such as spaces or commas, is passed over. An empty value has no
    // commands, so it succeeds and adds nothing.
    for (const auto& match : CommandPattern().FindAll(text)) {
        const std::string_view whole = match[0].Text(text);
        if (!NamePattern().Search(whole, 0, nameGroups)) return false;
        const std::optional<TransformCommand> command = CommandByName(nameGroups[1].Text(whole));
        if (!command) return false;

        std::vector<float> arguments;
        if (!ReadArguments(match[2].Text(text), arguments) || arguments.empty()) return false;

        std::optional<Matrix> matrix = BuildMatrix(*command, arguments);
        if (!matrix) return false;
        // Goes straight into the caller's list, so matrices from earlier commands stay there when
        // a later one fails; AddAttribute throws in that case.
        parsedMatrices.push_back(std::move(*matrix));
    }
    return true;
}

}  // namespace Meshform
