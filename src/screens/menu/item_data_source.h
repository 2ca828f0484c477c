#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/records.h"
#include "platform/scene/scene.h"

class Button;
class Image;
class Text;
class UiGroup;

// The component of every picture cell. Every part is optional in a template; a removed part is
// destroyed and its handle cleared.
class ItemDataSource : public Component {
public:
    int32_t itemIndex = 0;
    GameData gameData;
    Image* imgThumb = nullptr;
    Image* imageQuestion = nullptr;
    Image* imgVideo = nullptr;
    Image* imgNew = nullptr;
    Button* button = nullptr;
    Text* text = nullptr;
    Text* lbSubTitle = nullptr;
    SceneObject* rectDay = nullptr;
    UiGroup* canvasGroup = nullptr;
    Image* imgComplex = nullptr;
    Image* imgBanner = nullptr;

    // Finds the parts by their names in the cell templates.
    void Awake() override;
    void Roll();
    // Hide() holds the thumbnail back for a reveal: a thumbnail that finishes loading meanwhile
    // stays hidden until Appear().
    void Hide();
    void Appear();
    bool thumbHeld = false;
    void PrePlayAnimation();
    void RollEnded() {}

    // Takes a part out of the cell.
    static void Remove(Image*& part);
    static void Remove(SceneObject*& part);
    // Frees the textures behind the thumbnail and the banner.
    void ReleaseImages();
    // Bytes of pixels the cell holds in its thumbnail and banner.
    size_t TextureBytes() const;
};
