#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
}

namespace Meshform {

// A pull reader over a pugixml parse: element starts and ends in document order, walked with an
// explicit stack so that the depth of the document never becomes the depth of the C++ stack.
// pugixml processes no DTD, so no external entity is fetched and no entity is expanded; the five
// predefined entities and character references are decoded, any other reference stays as written.
class XmlReader {
public:
    enum class NodeType { None, Element, EndElement };

    static constexpr int MAX_DEPTH = 1000;

    explicit XmlReader(std::string_view text);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Moves to the next element start or end. At the end of a malformed text it throws the parse
    // error (after every element that was read before the error); too deep a nesting throws too.
    bool Read();

    NodeType nodeType() const { return type; }
    std::string_view Name() const;
    // An element with no element children: the walk reports no end for it.
    bool IsEmptyElement() const;

    int AttributeCount() const { return static_cast<int>(attributes.size()); }
    std::string_view AttributeName(int index) const { return attributes[index].name; }
    std::string_view AttributeValue(int index) const { return attributes[index].value; }
    // Positions the reader on an attribute, so that LineNumber() gives the attribute's line.
    void MoveToAttribute(int index) { positionAttribute = attributes[index].name.data(); }

    // 1-based line of the current position; computed from the text only when asked.
    int LineNumber() const;

    void Close();

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    void Enter(const void* node);
    void ThrowParseErrorIfAny();
    // The offset in the text of the current position; -1 when there is none.
    std::ptrdiff_t Offset() const;
    void MoveToOffset(std::ptrdiff_t offset);

    std::string_view source;
    std::unique_ptr<pugi::xml_document> document;
    std::string parseError;
    std::ptrdiff_t parseErrorOffset = -1;

    const void* current = nullptr;     // pugi::xml_node_struct*
    const void* firstChild = nullptr;  // the current element's first element child, if any
    NodeType type = NodeType::None;
    bool started = false;
    bool finished = false;
    int depth = 0;
    // The position as a node and, after MoveToAttribute, one of its attributes' names: an offset is
    // worked out only when a line number is asked for. Without a node the position is an offset
    // already: the start, a parse error's, or the last one once the reader is closed.
    const void* positionNode = nullptr;
    const char* positionAttribute = nullptr;
    std::ptrdiff_t positionOffset = 0;
    std::vector<Attribute> attributes;
    mutable std::vector<std::ptrdiff_t> lineStarts;
};

}  // namespace Meshform
