/*
 * Parses the whole text in the constructor, then reports element starts and ends one step at a
 * time. Read() finds each next step from the current node's links in the parsed tree. A parse
 * error is stored and thrown only after the elements parsed before it have been walked. Names and
 * attribute values are views into the parsed document and end with Close(), while line numbers are
 * counted in the source text, which must still exist when one is asked for.
 */
#include "vector_import/reader/xml_reader.h"

#include <algorithm>
#include <pugixml.hpp>

#include "vector_import/reader/import_error.h"

namespace Meshform {

namespace {

// Nodes are held as untyped pointers, and only one taken from internal_object() may be passed
// here. Null gives an empty node.
pugi::xml_node NodeOf(const void* p) {
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(p)));
}

// Text and other non-element nodes are skipped, so an element holding only text gives an empty
// node and counts as childless.
pugi::xml_node FirstElementChild(pugi::xml_node node) {
    pugi::xml_node child = node.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    return child;
}

pugi::xml_node NextElementSibling(pugi::xml_node node) {
    pugi::xml_node sibling = node.next_sibling();
    while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
    return sibling;
}

}  // namespace

XmlReader::XmlReader(std::string_view text) : source(text), document(std::make_unique<pugi::xml_document>()) {
    // load_buffer parses its own copy, leaving the source text unchanged for line counting. After
    // a failure the nodes parsed so far remain for Read() to walk.
    const pugi::xml_parse_result result =
        document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        parseError = result.description();
        parseErrorOffset = result.offset;
    }
}

XmlReader::~XmlReader() = default;

void XmlReader::Close() {
    MoveToOffset(Offset());  // the nodes go with the document
    document.reset();
    // These point into the document just freed; once cleared, Name() returns an empty view and
    // IsEmptyElement() false.
    current = nullptr;
    attributes.clear();
    finished = true;
}

void XmlReader::Enter(const void* p) {
    pugi::xml_node node = NodeOf(p);
    current = p;
    firstChild = FirstElementChild(node).internal_object();
    type = NodeType::Element;
    // Set before the depth check, so that the exception names the line of the element that is too
    // deep: level 1000 passes, level 1001 throws.
    positionNode = p;
    positionAttribute = nullptr;
    if (depth > MAX_DEPTH) {
        throw ImportException("Elements are nested more than " + std::to_string(MAX_DEPTH) + " levels deep (line " +
                              std::to_string(LineNumber()) + "). Document may be malformed.");
    }
    attributes.clear();
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        attributes.push_back(Attribute{attribute.name(), attribute.value()});
    }
}

std::ptrdiff_t XmlReader::Offset() const {
    if (!positionNode) return positionOffset;
    const pugi::xml_node node = NodeOf(positionNode);
    // This is the offset of the tag name. If a text opens with a g element whose id attribute
    // follows after one space, g is at 1 and id two characters on, so the attribute is at 3.
    const std::ptrdiff_t at = node.offset_debug();
    if (at < 0 || !positionAttribute) return at;
    // Names point into the parse buffer, so an attribute's distance from its tag name is its distance
    // in the text.
    return at + (positionAttribute - node.name());
}

void XmlReader::MoveToOffset(std::ptrdiff_t offset) {
    positionNode = nullptr;
    positionAttribute = nullptr;
    positionOffset = offset;
}

void XmlReader::ThrowParseErrorIfAny() {
    if (parseError.empty()) return;
    // LineNumber() works from the current position, so the move has to come before the message is
    // built.
    MoveToOffset(parseErrorOffset);
    throw ImportException("XML is not well formed: " + parseError + " at line " + std::to_string(LineNumber()));
}

bool XmlReader::Read() {
    if (finished || !document) return false;
    if (!started) {
        started = true;
        // A text with no element falls through to the end of the walk, where a stored parse error
        // is still raised.
        pugi::xml_node first = FirstElementChild(*document);
        if (first) {
            depth = 1;
            Enter(first.internal_object());
            return true;
        }
    } else {
        // For a root a holding the leaves b and c, successive calls report start a, start b, start
        // c and end a, then return false.
        pugi::xml_node node = NodeOf(current);
        if (type == NodeType::Element && firstChild) {
            ++depth;
            Enter(firstChild);
            return true;
        }
        // After an end, or after an element without element children: its next sibling, or the
        // end of its parent.
        if (pugi::xml_node sibling = NextElementSibling(node)) {
            Enter(sibling.internal_object());
            return true;
        }
        pugi::xml_node parent = node.parent();
        if (parent && parent.type() == pugi::node_element) {
            --depth;
            current = parent.internal_object();
            type = NodeType::EndElement;
            // The position of an end is the element's start tag, so LineNumber() gives the line
            // where it opened.
            positionNode = current;
            positionAttribute = nullptr;
            attributes.clear();
            return true;
        }
    }
    type = NodeType::None;
    current = nullptr;
    attributes.clear();
    // Runs before finished is set, so calling Read() again after a parse error throws the same
    // error again.
    ThrowParseErrorIfAny();
    finished = true;
    return false;
}

std::string_view XmlReader::Name() const { return current ? NodeOf(current).name() : std::string_view(); }

bool XmlReader::IsEmptyElement() const { return current && type == NodeType::Element && !firstChild; }

int XmlReader::LineNumber() const {
    const std::ptrdiff_t offset = Offset();
    if (offset < 0) return 0;
    // The table is built on the first request and kept for later ones.
    if (lineStarts.empty()) {
        lineStarts.push_back(0);
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '\n') lineStarts.push_back(static_cast<std::ptrdiff_t>(i + 1));
        }
    }
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return static_cast<int>(after - lineStarts.begin());
}

}  // namespace Meshform
