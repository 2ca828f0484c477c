#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

class Image;
class Sprite;
class SceneObject;

// One laid-out slot of a picture list; its cell is made the first time the slot comes near the view.
class ItemPosition {
public:
    int32_t itemIndex = 0;
    glm::vec2 minOffset{0, 0};  // lower-left corner, content units (y negative, downwards)
    glm::vec2 maxOffset{0, 0};
    SceneObject* go = nullptr;
    bool already = false;
    bool alreadyLoadThumb = false;
    bool alreadyLoadBanner = false;
};

// The part of placing and filling cells that the pack screen shares with the list.
namespace PictureCells {
// Puts a cell made from a template anchored at the content's top-left corner onto its slot.
void Place(SceneObject* cell, const ItemPosition& slot);
// Shows the image from a file or bytes of the data folder; false (the placeholder stays) when it does
// not decode.
bool SetImage(Image* image, const std::string& fileName);
bool SetImage(Image* image, const std::vector<uint8_t>& bytes);
bool SetImage(Image* image, std::shared_ptr<Sprite> sprite);
// A sprite with pixels: what bytes that decode give.
bool IsUsable(const std::shared_ptr<Sprite>& sprite);
// The colour of an unsolved picture's tile: one of eight deep colours, the same for every picture
// of a category (its first), by the category's place in the bar, so a category reads as one.
glm::vec4 CategoryColour(const std::vector<int32_t>& categoryIds);
// "1,200 pieces": what an unsolved tile says of its picture.
std::string PieceCount(int32_t pieces);
bool IsMediumKind(int32_t kind);
bool IsLargeKind(int32_t kind);
bool IsVideoKind(int32_t kind);
}  // namespace PictureCells
