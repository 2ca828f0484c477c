/*
 * Remembers on disk what a server last answered, so that a later request can ask whether it
 * changed. `Validators` is read before a request, `Store` follows a new answer, and `Forget` drops
 * the conditions when the copy proves unusable. No state is held in memory.
 */
#include "platform/net/kept_copy.h"

#include <sstream>

#include "platform/core/file_system.h"

namespace {

// Longer than any validator a server means; a line past it is not sent at all.
constexpr size_t MAX_LINE = 1024;

// A CR or LF would end the header line early. The explicit length 3 keeps the NUL in the set,
// where the literal alone would stop.
bool Sendable(const std::string& line) {
    return line.size() <= MAX_LINE && line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

namespace KeptCopy {

HttpValidators Validators(const std::string& file, const std::string& address) {
    const std::string side = file + SUFFIX;
    if (!FileSystem::Exists(file) || !FileSystem::Exists(side)) return {};
    std::string text;
    try {
        text = FileSystem::ReadAllText(side);
    } catch (const FileError&) {
        return {};
    }
    std::istringstream lines(text);
    std::string kept;
    HttpValidators v;
    // The same file may have served another address, whose validators would be wrong here.
    if (!std::getline(lines, kept) || kept != address) return {};
    std::getline(lines, v.etag);
    std::getline(lines, v.lastModified);
    if (!Sendable(v.etag) || !Sendable(v.lastModified)) return {};
    return v;
}

void Note(const std::string& file, const std::string& address, const HttpValidators& validators) {
    // A newline in the address would shift the lines that `Validators` reads back.
    if (validators.empty() || address.find('\n') != std::string::npos || !Sendable(validators.etag) ||
        !Sendable(validators.lastModified))
        return;
    FileSystem::WriteAllText(file + SUFFIX, address + "\n" + validators.etag + "\n" + validators.lastModified + "\n");
}

void Forget(const std::string& file) { FileSystem::Delete(file + SUFFIX); }

void Store(const std::string& file, const std::string& address, const std::vector<uint8_t>& bytes,
           const HttpValidators& validators) {
    Forget(file);
    if (validators.empty()) {
        FileSystem::Delete(file);
        return;
    }
    FileSystem::WriteAllBytes(file, bytes);
    Note(file, address, validators);
}

std::string NameFor(const std::string& address) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : address) hash = (hash ^ c) * 1099511628211ull;
    std::string name = "http_";
    // Highest four bits first, leading zeros kept, so names have equal length.
    for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
    return name;
}

}  // namespace KeptCopy
