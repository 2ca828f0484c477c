#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/scene/scene.h"

class Button;
class Text;

// The component of one button of the category bar.
class UICategoryItem : public Component {
public:
    Category category;
    int32_t itemIndex = 0;
    Text* lbTitle = nullptr;
};

// The category bar of the main menu: a row of buttons over the picture list. It knows nothing of the
// list: a tap on another category is marked here and handed on through `onCategoryPicked`.
class CategoryBar {
public:
    SceneObject* frame = nullptr;    // the bar
    SceneObject* content = nullptr;  // the row of buttons it scrolls sideways
    std::string itemTemplate;
    std::function<void(const Category&)> onCategoryPicked;

    // A button for each category, after those already there.
    void LoadCategoryUI(const std::vector<Category>& categories);
    void RemoveCategoryUI();
    void OnCategoryItemClicked(Button* button);
    void SelectCategoryAtIndex(int32_t categoryIndex);
    void CenterToCategoryAtIndex(int32_t categoryIndex);
    // The content's x that centres a button at `x` in a frame `frameWidth` wide.
    static float CenteredContentX(float frameWidth, float contentWidth, float x);
    // A category has a button only with a title to put on it.
    static bool CanShow(const Category& category);

private:
    void MarkCategory(int32_t index, bool selected);
};
