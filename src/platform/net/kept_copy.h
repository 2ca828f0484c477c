#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/http_validators.h"

// A download kept in a file, with the validators of its answer in a side file "FILE.validators"
// (the address, the ETag and the Last-Modified date, a line each), so that the next request for
// that address asks the server whether it changed. The side file goes before the copy is rewritten
// and comes back after it: a write that dies midway leaves a copy without validators, asked for in
// full next time, never a copy with another answer's validators.
namespace KeptCopy {

constexpr const char* SUFFIX = ".validators";

// The validators kept beside `file` for `address`; empty when either file is missing, when they
// were kept for another address, or when a line could not be sent as a header.
HttpValidators Validators(const std::string& file, const std::string& address);
// Writes the side file (atomically, as every write). Throws FileError.
void Note(const std::string& file, const std::string& address, const HttpValidators& validators);
// Removes the side file: the next request asks without conditions.
void Forget(const std::string& file);
// Replaces the copy with `bytes` and notes `validators`; without validators there is nothing to
// ask with later, so no copy is kept. Throws FileError.
void Store(const std::string& file, const std::string& address, const std::vector<uint8_t>& bytes,
           const HttpValidators& validators);
// A plain file name for an address's copy: "http_" and 16 hex digits of its FNV-1a hash.
std::string NameFor(const std::string& address);

}  // namespace KeptCopy
