// The category bar of the main menu: a row of buttons over the picture list, scrolled sideways so
// that the chosen one stands in the middle.
#include "screens/menu/category_bar.h"

#include <algorithm>

#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// Room around a title inside its button, between two buttons and at both ends of the row.
constexpr float TITLE_PADDING = 64;
constexpr float MIN_BUTTON_WIDTH = 160;
constexpr float SPACING = 20;
constexpr float ROW_MARGIN = 30;
// The frame width centring assumes when it is not measured.
constexpr float FIXED_FRAME_WIDTH = 1080;

float LocalX(SceneObject* o) { return o->localPosition.x; }

}  // namespace

float CategoryBar::CenteredContentX(float frameWidth, float contentWidth, float x) {
    return std::max(std::min(frameWidth / 2 - x, 0.0f), frameWidth - contentWidth);
}

bool CategoryBar::CanShow(const Category& category) {
    return category.title.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

void CategoryBar::LoadCategoryUI(const std::vector<Category>& categories) {
    if (!content) return;
    const size_t first = content->children().size();
    for (size_t i = 0; i < categories.size(); ++i) {
        std::string error;
        SceneObject* o = UiLayout::Instantiate(itemTemplate, content, error);
        if (!o) {
            Log::Error(error);
            return;
        }
        // Named by place, as the list's cells and the pager's cards are.
        o->name = "Category" + std::to_string(first + i);
        auto* item = o->AddComponent<UICategoryItem>();
        item->category = categories[i];
        item->itemIndex = static_cast<int32_t>(first + i);
        item->lbTitle = UiLayout::Find<Text>(o, "Label");
        if (item->lbTitle) item->lbTitle->text = item->category.title;
        if (auto* button = o->GetComponent<Button>())
            button->AddListener([this, button] { OnCategoryItemClicked(button); });
        MarkCategory(item->itemIndex, false);
    }
    // Each button as wide as its title; the row as wide as its buttons.
    float x = ROW_MARGIN;
    for (SceneObject* child : content->children()) {
        auto* rt = RectTransform::Of(child);
        const auto* item = child->GetComponent<UICategoryItem>();
        if (!rt || !item) continue;
        const float title = item->lbTitle ? item->lbTitle->PreferredWidth() : 0;
        rt->sizeDelta.x = std::max(MIN_BUTTON_WIDTH, title + TITLE_PADDING);
        rt->SetAnchoredPosition({x + rt->sizeDelta.x / 2, rt->anchoredPosition().y});
        x += rt->sizeDelta.x + SPACING;
    }
    if (auto* rt = RectTransform::Of(content)) rt->sizeDelta.x = x - SPACING + ROW_MARGIN;
}

void CategoryBar::RemoveCategoryUI() {
    if (!content) return;
    const std::vector<SceneObject*> buttons = content->children();
    for (SceneObject* b : buttons) Scene::Current().Destroy(b);
    if (auto* rt = RectTransform::Of(content)) {
        rt->sizeDelta.x = 0;
        rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
    }
}

// The chosen button takes no tap (a second tap on it does nothing, not even the click).
void CategoryBar::MarkCategory(int32_t index, bool selected) {
    if (!content || index < 0 || index >= static_cast<int32_t>(content->children().size())) return;
    SceneObject* o = content->children()[index];
    if (auto* a = o->GetComponent<Animator>()) a->SetBool("IsSelected", selected);
    if (SceneObject* mark = UiLayout::Find(o, "Highlight")) mark->activeSelf = selected;
    if (auto* button = o->GetComponent<Button>()) button->interactable = !selected;
}

void CategoryBar::OnCategoryItemClicked(Button* button) {
    auto* item = button ? button->gameObject->GetComponent<UICategoryItem>() : nullptr;
    if (!item || item->itemIndex == GlobalGameState::selectedCategoryIndex) return;
    MarkCategory(GlobalGameState::selectedCategoryIndex, false);
    MarkCategory(item->itemIndex, true);
    GlobalGameState::selectedCategoryIndex = item->itemIndex;
    if (onCategoryPicked) onCategoryPicked(item->category);
    auto* box = frame ? RectTransform::Of(frame) : nullptr;
    auto* row = RectTransform::Of(content);
    if (!row) return;
    const float width = box && box->layout().rect.size.x > 0 ? box->layout().rect.size.x : FIXED_FRAME_WIDTH;
    const float x = CenteredContentX(width, row->sizeDelta.x, LocalX(button->gameObject));
    row->SetAnchoredPosition({x, row->anchoredPosition().y});
}

void CategoryBar::SelectCategoryAtIndex(int32_t categoryIndex) {
    if (categoryIndex != GlobalGameState::selectedCategoryIndex)
        MarkCategory(GlobalGameState::selectedCategoryIndex, false);
    MarkCategory(categoryIndex, true);
    CenterToCategoryAtIndex(categoryIndex);
}

void CategoryBar::CenterToCategoryAtIndex(int32_t categoryIndex) {
    if (!content || categoryIndex < 0 || categoryIndex >= static_cast<int32_t>(content->children().size())) return;
    auto* row = RectTransform::Of(content);
    if (!row) return;
    const float x = CenteredContentX(FIXED_FRAME_WIDTH, row->sizeDelta.x, LocalX(content->children()[categoryIndex]));
    row->SetAnchoredPosition({x, row->anchoredPosition().y});
}
