/*
 * Reads typed values out of one JSON object and catches misspelt keys. Take and Read note each key
 * they find, and Done throws for a key nobody asked for, so it has to come after the last of them.
 * Errors are std::invalid_argument.
 */
#pragma once

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace LayoutJson {

using nlohmann::json;

// The fields of one JSON object, each read at most once; whatever is left over is unknown.
class Fields {
public:
    explicit Fields(const json& object) : j(object) {
        if (!j.is_object()) throw std::invalid_argument("expected an object, got " + j.dump());
    }
    bool Has(const char* key) const { return j.contains(key); }
    // The pointer leads into the caller's JSON and is null when the key is absent.
    const json* Take(const char* key) {
        const auto found = j.find(key);
        if (found == j.end()) return nullptr;
        used.insert(key);
        return &*found;
    }
    // Leaves out untouched when the key is absent, so its current value acts as the default.
    template <typename T>
    void Read(const char* key, T& out) {
        if (const json* v = Take(key)) out = Convert<T>(*v, key);
    }
    void Done() const {
        for (const auto& [key, value] : j.items()) {
            if (!used.count(key)) throw std::invalid_argument("unknown field \"" + key + "\"");
        }
    }

private:
    template <typename T>
    static T Convert(const json& v, const char* key) {
        try {
            if constexpr (std::is_same_v<T, glm::vec2>) {
                // One number fills both parts: 2 becomes (2, 2).
                if (v.is_number()) return glm::vec2(Number<float>(v));
                // The empty message is never seen; the handler below replaces it with the field's
                // name and value.
                if (!v.is_array() || v.size() != 2) throw std::invalid_argument("");
                return {Number<float>(v[0]), Number<float>(v[1])};
            } else if constexpr (std::is_same_v<T, glm::vec4>) {
                if (!v.is_array() || v.size() != 4) throw std::invalid_argument("");
                return {Number<float>(v[0]), Number<float>(v[1]), Number<float>(v[2]), Number<float>(v[3])};
            } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
                return Number<T>(v);
            } else {
                return v.get<T>();
            }
        } catch (const std::exception&) {
            throw std::invalid_argument("field \"" + std::string(key) + "\" has an unexpected value " + v.dump());
        }
    }
    // A number that fits the field's type: no cast past its range (which would be undefined).
    template <typename N>
    static N Number(const json& v) {
        if (!v.is_number()) throw std::invalid_argument("");
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<N>::lowest()) ||
            d > static_cast<double>(std::numeric_limits<N>::max())) {
            throw std::invalid_argument("");
        }
        // For an integer field 3.0 passes and 3.5 is refused, not rounded.
        if (std::is_integral_v<N> && d != std::floor(d)) throw std::invalid_argument("");
        return static_cast<N>(d);
    }
    // Held by reference, so the object has to outlive this reader.
    const json& j;
    std::set<std::string> used;
};

}  // namespace LayoutJson
