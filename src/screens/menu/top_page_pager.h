#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "catalogue/records.h"
#include "platform/runtime/task.h"
#include "platform/scene/scene.h"
#include "platform/ui/events.h"

class Button;
class Image;
class RectTransform;
class Text;

// One card of the top-page carousel.
class UIPageItem : public Component {
public:
    int32_t itemIndex = 0;
    std::optional<PageItem> pageItem;
    Image* imageThumb = nullptr;
    Text* lbTitle = nullptr;
    Text* lbSubTitle = nullptr;
    Text* lbAction = nullptr;
    Button* btnOpen = nullptr;

    // Between the labels and the button, and the labels and the card's right edge.
    static constexpr float LABEL_GAP = 24;

    void Awake() override;
    // Whether the card's button leads somewhere: a picture to play or an address to open.
    static bool HasAction(const PageItem& page);
    // Labels from the page; its picture from the cache, the built-in placeholder or a download.
    void UpdateCard();

private:
    // The labels on one line each, clear of the button; the button only on a card with an action.
    void FitLabels(const PageItem& page);
    Task AsyncLoadThumb(std::string url, std::string file, int32_t version);
};

// The day's top pages as an endless carousel: one card centred, exactly one to its left, the rest
// to its right in ring order. Follows drags, snaps to the nearest card, moves on by itself when left
// alone.
class SnapPagerController : public Component, public DragHandler {
public:
    static constexpr float CARD_WIDTH = 780;
    static constexpr float CARD_SPACING = 75;
    static constexpr float PAGE_PITCH = CARD_WIDTH + CARD_SPACING;
    static constexpr float MAX_MOVE_DISTANCE = 390;
    static constexpr float MAX_DRAG_DISTANCE = 705;
    static constexpr float CARD_Y = 10;

    SceneObject* m_Content = nullptr;
    SceneObject* m_Indicator = nullptr;
    std::string pagerItem = "pager_card.json";
    std::string pageIndicatorItem = "pager_dot.json";
    glm::vec4 activeColor{1, 1, 1, 1};
    glm::vec4 inActiveColor{1, 1, 1, 0.35f};
    float indicatorSpacing = 40;
    std::vector<UIPageItem*> pageItems;
    std::vector<Image*> pageIndicators;
    int32_t centerIndex = 0;
    float centerX = 0;
    glm::vec2 m_PointerStartLocalCursor{0, 0};
    bool m_Dragging = false;
    bool m_CenterProgress = false;
    float centerDuration = 0.1f;
    int32_t frameCount = 0;
    float timeDelayAfterCenter = 1;
    float progressUpdate = 0;
    bool suspendLayout = false;
    RectTransform* m_ViewRect = nullptr;
    // What a picture page's button plays (the menu's play task); the page's record is in
    // GlobalGameState::pickedItem by then.
    static inline std::function<void()> playGame;

    // Reads the editor values and finds "Content" and "Indicator" below the pager.
    void Awake() override;
    void Start() override;
    void Update() override;

    void PreparePages(const std::vector<PageItem>& listPageItem);
    void Clean();
    void SuspendLayout() { suspendLayout = true; }
    void ResumeLayout();
    void SearchUpdateUI(int32_t itemID);
    bool IsActive() const { return m_Content != nullptr; }

    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;

    void OnOpenUrlAtItemIndex(UIPageItem* card);
    void OnPlayGameItemAtIndex(UIPageItem* card);

    Task AsyncCenterPage(float distance);
    Task AsyncRecenterPage();
    Task AsyncLoadTestData();

    // The content row's local x.
    float ContentX() const;
    float CardX(int32_t i) const;

private:
    bool ToLocal(const PointerEvent& e, glm::vec2& local) const;
    Task AsyncMoveContentTo(float target);
    static int32_t Before(int32_t i, int32_t n) { return i - 1 < 0 ? n - 1 : i - 1; }
    void SetCardX(int32_t i, float x);
    // Bumped when new cards replace the old: a move begun on the old ones stops.
    uint64_t pagesGeneration = 0;
    void ColourDot(int32_t i, const glm::vec4& colour);
};

// The carousel by the name the menu's top panel knows it under.
using TopPagePager = SnapPagerController;
