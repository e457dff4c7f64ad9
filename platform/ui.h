// Interface controls as components: rectangles with anchors, canvases, images, labels, buttons, drop-downs,
// text fields, and the event system's settings. Sizes and positions are in canvas units (pixels divided by
// the canvas's scale factor); the origin is the bottom-left corner and y grows upwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/event.h"
#include "base/geometry.h"
#include "platform/game_object.h"

namespace ps {

struct Picture;
using PictureHandle = std::shared_ptr<const Picture>;
struct Font;
using FontHandle = std::shared_ptr<const Font>;

// A rectangle placed inside its parent's rectangle (the nearest ancestor with one, else the screen).
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5F, 0.5F};      // lower-left anchor as a fraction of the parent rectangle
  Vector2 anchorMax{0.5F, 0.5F};      // upper-right anchor
  Vector2 pivot{0.5F, 0.5F};          // the point `anchoredPosition` places, as a fraction of this rectangle
  Vector2 sizeDelta{100.0F, 100.0F};  // size beyond the anchors' span
  Vector2 anchoredPosition;           // pivot relative to the anchors' reference point

  // The rectangle in canvas units for a screen of `screenSize` pixels.
  Rect CanvasRect(Vector2 screenSize) const;
  // The rectangle in screen pixels for a screen of `screenSize` pixels.
  Rect PixelRect(Vector2 screenSize) const;
  // The same for the engine's current screen.
  Rect CanvasRect() const;
  Rect PixelRect() const;
  // The size in canvas units on the current screen.
  Vector2 rectSize() const { return CanvasRect().size(); }
  // The parent rectangle's RectTransform, or null when this one sits directly on the screen.
  RectTransform* parentRect() const;
  // Scale from canvas units to pixels: that of the canvas this rectangle belongs to (1 without one).
  float canvasScale(Vector2 screenSize) const;
};

// The root of a screen-space interface: its rectangle is the whole screen.
class Canvas : public Component {
 public:
  using RequiredComponent = RectTransform;
  float scaleFactor = 1.0F;         // pixels per canvas unit, unless a reference resolution is set
  Vector2 referenceResolution;      // when not zero: scale with the screen relative to this size
  float matchWidthOrHeight = 0.0F;  // 0 follows the width, 1 the height, between blends (logarithmically)
  bool fitReference = false;        // instead: the whole reference area stays on any screen shape (the smaller ratio)
  bool turnReference = false;       // a screen wider than tall scales against the reference turned on its side
  int sortingOrder = 0;             // canvases draw in increasing order, then in creation order

  // The pixels per canvas unit on a screen of `screenSize`.
  float ScaleFor(Vector2 screenSize) const;

 protected:
  void Awake() override;
};

// Settings of the interface's pointer handling; the engine uses the first active one.
class EventSystem : public Component {
 public:
  int pixelDragThreshold = 10;  // a press that travels this far (pixels) is a drag and clicks nothing
};

// Something an interface draws: an image or a label. Raycast targets catch presses (topmost first).
class Graphic : public Component {
 public:
  using RequiredComponent = RectTransform;
  Color color = Color::White();
  bool raycastTarget = true;
};

enum class FillMethod {
  None,        // the whole picture
  Horizontal,  // `fillAmount` of the width, from the left
  Vertical,    // `fillAmount` of the height, from the bottom
  Radial360,   // a pie of `fillAmount` of a full turn, clockwise from the top
};

class Image : public Graphic {
 public:
  PictureHandle sprite;  // null draws a plain rectangle in `color`
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0F;      // 0..1
  bool preserveAspect = false;  // draws the picture at its own shape, as large as fits and centred in the rect
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A text label.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  FontHandle font;    // null: the backend's default font
  int fontSize = 14;  // canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
};

// A polyline drawn by the interface, anti-aliased like the scene's lines: for pictures with slanted strokes.
class UILine : public Graphic {
 public:
  UILine() { raycastTarget = false; }
  // Canvas units from the rectangle's centre, y up.
  std::vector<Vector2> points;
  float width = 8.0F;  // canvas units
};

// Base of the controls that take presses.
class Selectable : public Component {
 public:
  using RequiredComponent = RectTransform;
  bool interactable = true;
  Color disabledTint{0.78F, 0.78F, 0.78F, 0.5F};  // multiplies the control's image while not interactable

  // Whether the control takes presses now: interactable, enabled and active.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  // The pointer went down on it (it was the topmost control under the pointer).
  virtual void OnPointerPress() {}
  // The pointer went up on it after a press on it, without dragging.
  virtual void OnPointerClick() {}
};

class Button : public Selectable {
 public:
  Event<> onClick;

  // Raises onClick if the button takes presses now.
  void Click();
  void OnPointerClick() override { Click(); }
};

// A drop-down list: the selected entry is `value()` (-1: none).
class Dropdown : public Selectable {
 public:
  struct OptionData {
    std::string text{};
    PictureHandle image{};
  };
  std::vector<OptionData> options;
  Event<int> onValueChanged;
  Text* captionText = nullptr;  // shows the selected entry's text, if linked

  int value() const { return value_; }
  // Selects entry `index` (clamped to -1..options-1); notifies onValueChanged only when the value changes.
  void SetValue(int index);
  // Selects without notifying.
  void SetValueWithoutNotify(int index);
  // Appends entries with these texts.
  void AddOptions(const std::vector<std::string>& texts);
  // Removes every entry (the value stays as it is).
  void ClearOptions();
  // The selected entry's text, "" for none.
  std::string captionString() const;
  // Rewrites the caption label from the selected entry.
  void RefreshShownValue();

  // Whether the list of entries is open.
  bool IsExpanded() const { return expanded_; }
  // Opens or closes the list (a click on the control opens it; a click on an entry picks it).
  void Show();
  void Hide();
  // The pixel rectangle of entry `index` of the open list on a screen of `screenSize` (below the control).
  Rect OptionPixelRect(int index, Vector2 screenSize) const;

  void OnPointerClick() override;

 private:
  int value_ = 0;
  bool expanded_ = false;
};

// A one-line text field: a click focuses it, typed text goes in, Enter or a click elsewhere ends the edit.
class InputField : public Selectable {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Text* textComponent = nullptr;  // shows the text, if linked
  Text* placeholder = nullptr;    // shown while the text is empty, if linked
  int characterLimit = 0;         // 0: no limit (counted in UTF-8 characters)

  const std::string& text() const { return text_; }
  // Replaces the text and notifies onValueChanged when it changes (not onEndEdit).
  void SetText(std::string text);
  // Replaces the text without notifying.
  void SetTextWithoutNotify(std::string text);
  bool isFocused() const { return focused_; }
  // Starts editing.
  void Focus();
  // Ends editing if focused and notifies onEndEdit with the text.
  void EndEdit();
  // Appends typed text while focused (respecting the limit).
  void Type(const std::string& typed);
  // Removes the last character while focused.
  void Backspace();

  void OnPointerClick() override { Focus(); }

 private:
  void ShowText();
  std::string text_;
  bool focused_ = false;
};

}  // namespace ps
