#include "screens/menu/card_labels.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace CardLabels {

std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    return line;
}

float FitOneLine(Text& label, float minFraction) {
    const auto* rt = RectTransform::Of(label.gameObject);
    const float width = rt ? rt->sizeDelta.x : 0;
    label.style.wrap = false;
    const float full = label.style.size;
    const float smallest = full * minFraction;
    // Measured at the full size: the width scales with the size.
    const float wide = label.PreferredWidth();
    if (wide > width && wide > 0) label.style.size = std::max(smallest, std::floor(full * width / wide));
    // Still too wide at the smallest size: cut at a character and end with an ellipsis.
    const std::string ellipsis = "\u2026";
    std::string kept = label.text;
    while (!kept.empty() && label.PreferredWidth() > width) {
        // One character off the end, however many bytes it takes.
        while (!kept.empty()) {
            const auto c = static_cast<unsigned char>(kept.back());
            kept.pop_back();
            if ((c & 0xC0) != 0x80) break;
        }
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
        label.text = kept + ellipsis;
    }
    return label.style.size;
}

void ClearOfButton(SceneObject& card, SceneObject* button, Text* labels[], int count, float gap) {
    const auto* cardRt = RectTransform::Of(&card);
    if (!cardRt) return;
    float right = cardRt->sizeDelta.x - gap;
    if (button && button->activeSelf) {
        if (const auto* b = RectTransform::Of(button))
            right = cardRt->sizeDelta.x + b->anchoredPosition().x - b->sizeDelta.x - gap;
    }
    for (int i = 0; i < count; ++i) {
        if (!labels[i]) continue;
        auto* rt = RectTransform::Of(labels[i]->gameObject);
        if (rt) rt->sizeDelta.x = std::max(0.0f, right - rt->anchoredPosition().x);
    }
}

}  // namespace CardLabels
