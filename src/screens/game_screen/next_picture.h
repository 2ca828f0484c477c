#pragma once

#include <optional>
#include <vector>

#include "catalogue/records.h"

// The picture "Next picture on its own" opens after a solve: the first one after `played` in `list`
// that is a picture (no pack, header, purchase or video-locked cell) and not finished, here or in
// the finished list. None when `played` is not in the list or nothing unsolved follows it.
std::optional<size_t> NextUnsolvedPicture(const std::vector<GameData>& list, int32_t played);
