/*
 * Builds interface pieces in layers: MakeRect creates the child and its RectTransform, MakeLabel,
 * MakeStroke and MakeImage each add one graphic to such a child, and MakeButton joins an image and
 * a label. Each returns a reference to what it made, so the caller can adjust it further. A button
 * and its caption are tied by object name alone, which is how ButtonCaption and Translated find
 * the label again.
 */
#include "menus/screen_builders.h"

#include <utility>

#include "localization/translated_text.h"
#include "platform/game_object.h"

namespace ps {

void Place(RectTransform& rect, const RectPlacement& placement) {
  rect.anchorMin = placement.anchorMin;
  rect.anchorMax = placement.anchorMax;
  rect.pivot = placement.pivot;
  rect.sizeDelta = placement.size;
  rect.anchoredPosition = placement.position;
}

RectPlacement PlacementOf(const RectTransform& rect) {
  // Filled by position, so the order must match RectPlacement's fields: size comes before
  // position, and swapping these two Vector2 values would still compile.
  return {rect.anchorMin, rect.anchorMax, rect.pivot, rect.sizeDelta, rect.anchoredPosition};
}

GameObject& MakeRect(GameObject& parent, std::string name, const RectPlacement& placement) {
  GameObject& object = parent.CreateChild(std::move(name));
  Place(object.AddComponent<RectTransform>(), placement);
  return object;
}

Text& MakeLabel(GameObject& parent, std::string name, const RectPlacement& placement, std::string text, int fontSize,
                TextAlignment alignment, Color color) {
  auto& label = MakeRect(parent, std::move(name), placement).AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.alignment = alignment;
  label.color = color;
  return label;
}

UILine& MakeStroke(GameObject& parent, std::string name, std::vector<Vector2> points, float width, Color ink) {
  auto& line = MakeRect(parent, std::move(name), FillParent()).AddComponent<UILine>();
  line.points = std::move(points);
  line.width = width;
  line.color = ink;
  return line;
}

Image& MakeImage(GameObject& parent, std::string name, const RectPlacement& placement, PictureHandle picture,
                 Color color) {
  auto& image = MakeRect(parent, std::move(name), placement).AddComponent<Image>();
  image.sprite = std::move(picture);
  image.color = color;
  return image;
}

Button& MakeButton(GameObject& parent, std::string name, const RectPlacement& placement, PictureHandle face,
                   std::string caption, int fontSize, std::function<void()> onClick) {
  // Built before `name` is moved from in the next statement.
  const std::string captionName = name + "Text";
  Image& image = MakeImage(parent, std::move(name), placement, std::move(face), kButtonColor);
  auto& button = image.gameObject().AddComponent<Button>();
  // The caption keeps clear of the button's rounded ends; a long translation is drawn smaller to fit.
  const RectPlacement inset{{0.0F, 0.0F}, {1.0F, 1.0F}, {0.5F, 0.5F}, {-32.0F, -8.0F}, {}};
  // The inset's size is added to the parent's: on a 300 by 80 button the caption gets 268 by 72.
  Text& label = MakeLabel(image.gameObject(), captionName, inset, std::move(caption), fontSize,
                          TextAlignment::MiddleCenter, kButtonTextColor);
  label.raycastTarget = false;
  // An empty function is not added, since calling an empty std::function throws.
  if (onClick) button.onClick.AddListener(std::move(onClick));
  return button;
}

Text* ButtonCaption(const Button& button) {
  // Uses the object's present name, so renaming the button alone after MakeButton breaks the link.
  GameObject* caption = button.gameObject().FindChild(button.gameObject().name() + "Text");
  return caption != nullptr ? caption->GetComponent<Text>() : nullptr;
}

TranstatedText& Translate(Text& label, std::string_view key) {
  // Adds another component on each call and does not look for an earlier one.
  auto& translated = label.gameObject().AddComponent<TranstatedText>();
  translated.key = std::string(key);
  return translated;
}

void Translated(Button& button, std::string_view key) {
  if (Text* caption = ButtonCaption(button)) Translate(*caption, key);
}

// Anchors on the parent's corners with no extra size make the rectangle follow the parent when it
// is resized.
RectPlacement FillParent() { return {{0.0F, 0.0F}, {1.0F, 1.0F}, {0.5F, 0.5F}, {0.0F, 0.0F}, {}}; }

}  // namespace ps
