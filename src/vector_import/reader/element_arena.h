#pragma once

#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace Meshform {

class SVGElement;

// Where the elements of one document live: one after another in a few large blocks, destroyed with
// the document, instead of one allocation and one free per element (a low-poly picture has tens of
// thousands). Element data that grows as it is read (a polygon's points) takes its memory here too.
class ElementArena {
public:
    ElementArena() = default;
    ~ElementArena();
    ElementArena(const ElementArena&) = delete;
    ElementArena& operator=(const ElementArena&) = delete;

    // A new T, constructed with `arguments`; the arena destroys it.
    template <typename T, typename... Arguments>
    T* Make(Arguments&&... arguments) {
        // The slot first, so that recording the element cannot fail once it exists.
        elements.push_back(nullptr);
        T* element = new (memory.allocate(sizeof(T), alignof(T))) T(std::forward<Arguments>(arguments)...);
        elements.back() = element;
        return element;
    }

    std::pmr::memory_resource* Memory() { return &memory; }
    size_t ElementCount() const { return elements.size(); }

private:
    std::pmr::monotonic_buffer_resource memory;
    std::vector<SVGElement*> elements;  // in order of creation
};

}  // namespace Meshform
