#pragma once

#include <string>
#include <vector>

#include "catalogue/records.h"

namespace FeedAddresses {

// Every address inside the records, read against the feed that holds them: a catalogue folder can be
// served from anywhere. A feed that did not come from this device's files may not point into them.
// A category's list address is lowered as the feed wrote it, before it is resolved: lowering the
// resolved address would also lower the folder the catalogue lives in.
template <typename Record>
void Resolve(std::vector<Record>& records, const std::string& feedAddress);

// Records read from a list fetched over the network may not point into the device's own files:
// their file:// addresses are dropped (a list read from a file keeps them).
void ConfineAddresses(std::vector<GameData>& records, const std::string& listAddress);

}  // namespace FeedAddresses
