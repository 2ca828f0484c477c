#pragma once

#include <stdexcept>
#include <string>

namespace Meshform {

// The one error an import raises: its message says why the document could not be read.
class ImportException : public std::runtime_error {
public:
    explicit ImportException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Meshform
