/*
 * Reads typed values out of one JSON object and remembers each key that was asked for. The getters
 * record the key before looking it up, so an optional key counts as known even when absent. The
 * destructor then compares the object's keys with that record, which is why a Reader must go out
 * of scope only after all its keys have been read.
 */
#include "description_reader.h"

#include <exception>
#include <utility>

#include "build_support.h"

namespace CatalogueBuild {

Reader::Reader(const Json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) throw BuildError(where_ + ": must be an object");
}

Reader::~Reader() noexcept(false) {
    // Throwing while another exception unwinds the stack would terminate the program, so the first
    // error is left to travel alone.
    if (std::uncaught_exceptions() > 0) return;
    for (const auto& [key, value] : object_.items()) {
        if (!used_.count(key)) throw BuildError(where_ + ": unknown key \"" + key + "\"");
    }
}

std::string Reader::Text(const std::string& key, const std::string& otherwise) {
    used_.insert(key);
    // The default stands in only for a missing key; a present null is not a string and throws.
    if (!object_.contains(key)) return otherwise;
    if (!object_[key].is_string()) throw BuildError(where_ + ": \"" + key + "\" must be a string");
    return object_[key].get<std::string>();
}

bool Reader::Flag(const std::string& key) {
    used_.insert(key);
    if (!object_.contains(key)) return false;
    if (!object_[key].is_boolean()) throw BuildError(where_ + ": \"" + key + "\" must be true or false");
    return object_[key].get<bool>();
}

int Reader::Number(const std::string& key, int otherwise) {
    used_.insert(key);
    if (!object_.contains(key)) return otherwise;
    // A number written as 2.0 is parsed as floating point and refused.
    if (!object_[key].is_number_integer()) throw BuildError(where_ + ": \"" + key + "\" must be an integer");
    return object_[key].get<int>();
}

std::vector<std::string> Reader::Texts(const std::string& key) {
    used_.insert(key);
    std::vector<std::string> result;
    if (!object_.contains(key)) return result;
    if (!object_[key].is_array()) throw BuildError(where_ + ": \"" + key + "\" must be a list of names");
    for (const Json& v : object_[key]) {
        if (!v.is_string()) throw BuildError(where_ + ": \"" + key + "\" must be a list of names");
        result.push_back(v.get<std::string>());
    }
    return result;
}

const Json& Reader::Value(const std::string& key) {
    used_.insert(key);
    // Static, so the reference returned for a missing key stays valid after the call.
    static const Json none;
    return object_.contains(key) ? object_[key] : none;
}

}  // namespace CatalogueBuild
