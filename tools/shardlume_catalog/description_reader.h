#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace CatalogueBuild {

using Json = nlohmann::json;

// The description's objects: every key must be known, so that a misspelt key is not silently lost.
class Reader {
public:
    // Throws BuildError when `object` is not an object; `where` names it in every message.
    Reader(const Json& object, std::string where);
    // Throws BuildError for a key that nothing asked for (unless an exception is already on its way).
    ~Reader() noexcept(false);

    bool Has(const std::string& key) const { return object_.contains(key); }
    std::string Text(const std::string& key, const std::string& otherwise = "");
    bool Flag(const std::string& key);
    int Number(const std::string& key, int otherwise);
    std::vector<std::string> Texts(const std::string& key);
    // Null when the key is missing.
    const Json& Value(const std::string& key);
    const std::string& Where() const { return where_; }

private:
    Json object_;
    std::string where_;
    std::set<std::string> used_;
};

}  // namespace CatalogueBuild
