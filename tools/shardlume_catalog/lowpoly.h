#pragma once

#include <cstdint>
#include <string>

#include "platform/image/texture.h"

constexpr int LOWPOLY_MIN_TRIANGLES = 100;
constexpr int LOWPOLY_MAX_TRIANGLES = 21844;
constexpr int LOWPOLY_MIN_SIDE = 32;

// Low-poly art of an opaque image: points drawn more densely along its edges, their Delaunay
// triangulation, each triangle filled with the mean colour of its pixels. Exactly `triangles`
// triangles; the same image, count and seed give the same text. Empty with `error` set when the
// image cannot be turned (too small, transparent, count out of range). The compact form's drawing is
// the point grid, four units a pixel, with whole-number corners.
enum class LowPolyForm { Drawing512, Compact };

std::string MakeLowPoly(const Texture& image, int triangles, uint64_t seed, std::string& error,
                        LowPolyForm form = LowPolyForm::Drawing512);
