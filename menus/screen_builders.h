// Small builders for the screens' interface pieces: rectangles, labels, images, buttons and panels.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "platform/ui.h"

namespace ps {

class GameObject;
class Resources;
class TranstatedText;

// Where a rectangle sits in its parent: anchors, pivot, size and offset in canvas units.
struct RectPlacement {
  Vector2 anchorMin{0.5F, 0.5F};
  Vector2 anchorMax{0.5F, 0.5F};
  Vector2 pivot{0.5F, 0.5F};
  Vector2 size{100.0F, 100.0F};
  Vector2 position{};
};

// The screens' shared colours.
inline constexpr Color kPanelColor{0.06F, 0.16F, 0.09F, 0.92F};
inline constexpr Color kButtonColor{0.96F, 0.96F, 0.93F, 1.0F};
inline constexpr Color kButtonTextColor{0.08F, 0.22F, 0.12F, 1.0F};
inline constexpr Color kTextColor{0.97F, 0.98F, 0.95F, 1.0F};

// Puts `rect` where `placement` says.
void Place(RectTransform& rect, const RectPlacement& placement);
// Where `rect` sits now.
RectPlacement PlacementOf(const RectTransform& rect);
// A new child of `parent` with a rectangle placed as `placement`.
GameObject& MakeRect(GameObject& parent, std::string name, const RectPlacement& placement);
// A label filling `placement` with `text`.
Text& MakeLabel(GameObject& parent, std::string name, const RectPlacement& placement, std::string text, int fontSize,
                TextAlignment alignment = TextAlignment::MiddleCenter, Color color = kTextColor);
// A stroke through `points` (canvas units from the parent's centre) over the whole parent; it catches no presses.
UILine& MakeStroke(GameObject& parent, std::string name, std::vector<Vector2> points, float width, Color ink);
// An image filling `placement`; a null picture draws a plain rectangle.
Image& MakeImage(GameObject& parent, std::string name, const RectPlacement& placement, PictureHandle picture,
                 Color color = Color::White());
// A button with a caption label child named "<name>Text"; `onClick` runs on every click.
Button& MakeButton(GameObject& parent, std::string name, const RectPlacement& placement, PictureHandle face,
                   std::string caption, int fontSize, std::function<void()> onClick);
// The caption label of a button made by MakeButton; null for other objects.
Text* ButtonCaption(const Button& button);

// Makes `label` show the translation of `key`, in every language the game switches to.
TranstatedText& Translate(Text& label, std::string_view key);

// Makes the caption of `button` (made by MakeButton) show the translation of `key`.
void Translated(Button& button, std::string_view key);

// A placement that fills its parent.
RectPlacement FillParent();

}  // namespace ps
