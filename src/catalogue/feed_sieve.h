#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/feed_limits.h"

// How a feed is parsed: only what the record reads is built, within FeedLimits.
namespace FeedReading {

// The reader's plan of a record: the keys it reads and what it keeps of each value. The parse
// builds only that, so keys that no field has, entries past a list's limit and anything nested
// where a plain value belongs never take memory.
struct Shape {
    enum class Kind { Value, Text, Address, Record, List };
    struct Field {
        const char* key;
        const Shape* shape;
    };
    explicit Shape(Kind kind) : kind(kind) {}
    Kind kind;
    std::vector<Field> fields;    // of a record
    const Shape* item = nullptr;  // of a list
    size_t maxItems = SIZE_MAX;
    const char* items = "";  // what a list's entries are, for the log
};

// Builds the document from the parser's events, keeping only what the shape reads. A container
// where the shape wants something else is kept empty: the read then fails on it as it would whole.
class Sieve {
public:
    Sieve(nlohmann::json& root, const Shape& shape) : root(root), rootShape(shape) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(nlohmann::json::number_integer_t v) { return Value(v); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return Value(v); }
    bool number_float(nlohmann::json::number_float_t v, const nlohmann::json::string_t&) { return Value(v); }
    bool binary(nlohmann::json::binary_t&) { return Value(nullptr); }
    bool string(nlohmann::json::string_t& v);
    bool start_object(std::size_t) { return Open(Shape::Kind::Record, nlohmann::json::object()); }
    bool start_array(std::size_t) { return Open(Shape::Kind::List, nlohmann::json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(nlohmann::json::string_t& name);
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        throw RecordFormatError(std::string("not valid JSON: ") + e.what());
    }

    // Logs what was left out, if anything.
    void Report() const;

private:
    struct Slot {
        nlohmann::json* node = nullptr;  // none: the value is not kept
        const Shape* shape = nullptr;
    };
    struct Container {
        nlohmann::json* node;
        const Shape* shape;
        size_t items = 0;  // of a list, counted past its limit
    };
    Slot Next();
    template <typename V>
    bool Value(V&& v) {
        if (const Slot slot = Next(); slot.node) *slot.node = std::forward<V>(v);
        return true;
    }
    bool Open(Shape::Kind kind, nlohmann::json empty);
    bool Close();

    nlohmann::json& root;
    const Shape& rootShape;
    std::vector<Container> open;
    size_t skipping = 0;  // depth inside a container nothing of which is kept
    Slot keyed;           // where the value of the last key goes
    size_t listsCut = 0, textsCut = 0, addressesDropped = 0;
    size_t firstCutCount = 0, firstCutLimit = 0;
    const char* firstCutItems = "";
};

}  // namespace FeedReading
