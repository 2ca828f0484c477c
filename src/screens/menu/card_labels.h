#pragma once

#include <string>

class Text;
class SceneObject;

// Labels of a top-page card, kept on one line each and clear of the card's button.
namespace CardLabels {
// The text with its line breaks turned into spaces (a daily title is "25\nDecember").
std::string OneLine(const std::string& text);
// Shrinks the label's size, down to `minFraction` of it, until its text fits its box on one line;
// what still does not fit is cut, ending with an ellipsis. Returns the size it took.
float FitOneLine(Text& label, float minFraction);
// Sets the width of the labels so that they end `gap` before the button's left edge, or `gap`
// before the card's right edge when the button is hidden. Both are anchored at the card's
// bottom left, the button at its bottom right.
void ClearOfButton(SceneObject& card, SceneObject* button, Text* labels[], int count, float gap);
}  // namespace CardLabels
