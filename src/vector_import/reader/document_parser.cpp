/*
 * Turns a stream of element starts, attributes and ends into a tree, with a stack whose last entry
 * is the open element. BeginDocument must come first, since the other steps throw without a stack.
 * Each BeginElement pushes exactly one entry, even for a dropped element, so each EndElement can
 * pop one blindly.
 */
#include "vector_import/reader/document_parser.h"

#include "vector_import/reader/import_error.h"

namespace Meshform {

std::shared_ptr<SVGDocument> DocumentParser::BeginDocument() {
    currentDocument = std::make_shared<SVGDocument>();
    buildStack.emplace();
    buildStack->push_back(currentDocument->rootElement.get());
    return currentDocument;
}

bool DocumentParser::BeginElement(std::string_view type) {
    CheckStack();
    const ElementFactory make = ElementFactoryOf(type);
    if (!make) {
        buildStack->push_back(nullptr);
        return false;
    }
    SVGElement* top = buildStack->back();
    if (!top) {
        buildStack->push_back(nullptr);
        // True although nothing is added: the tag itself is known, and only its parent was
        // dropped.
        return true;
    }
    SVGElement* added = make(currentDocument->arena);
    top->AddChild(added);
    buildStack->push_back(added);
    return true;
}

void DocumentParser::EndElement() {
    CheckStack();
    buildStack->pop_back();
}

bool DocumentParser::AddAttribute(std::string_view attrName, std::string_view attrValue) {
    CheckStack();
    SVGElement* top = buildStack->back();
    if (!top) return true;
    return top->AddAttribute(attrName, attrValue);
}

void DocumentParser::CheckStack() const {
    if (!buildStack) throw ImportException("Build stack is not initalized. Document may be malformed.");
    if (buildStack->empty()) throw ImportException("Build stack is empty. Document may be malformed.");
}

}  // namespace Meshform
