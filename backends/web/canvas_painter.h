// Paints the engine's draw list on the page's canvas through its 2D context: thick round-joined lines, discs and
// radial fills, tinted pictures and text in the browser's fonts, back to front, inside the game's screen.
#pragma once

#include <vector>

#include "backends/web/web_screen.h"
#include "platform/draw_list.h"
#include "platform/resources.h"

namespace ps {

struct CanvasPainterParams {
  Color barColor = Color::Black();  // the canvas outside the game's screen
};

class CanvasPainter {
 public:
  explicit CanvasPainter(CanvasPainterParams params = {});

  // Clears the canvas, fills the game's screen with `background` and draws `list` (game pixels) onto it; false when
  // a picture was still being decoded and left out, so the same list must be painted again.
  bool Paint(const DrawList& list, const WebScreen& screen, Color background);

 private:
  void Add(const DrawItem& item);
  void AddText(const DrawItem& item, bool wrap);
  void AddPicture(const DrawItem& item);

  // Consecutive items that draw alike go to the canvas as one path: whole unturned discs of one colour that do
  // not overlap (so translucent ones look the same), and opaque lines of one colour and width.
  enum class Batch { None, Discs, Lines };
  bool Batches(const DrawItem& item, Batch kind) const;
  void Flush();

  CanvasPainterParams params_;
  bool leftOut_ = false;  // a picture of this paint was not ready
  Batch batch_ = Batch::None;
  Color batchColor_{};
  float batchWidth_ = 0.0F;
  std::vector<float> floats_;  // disc rects or line points of the batch
  std::vector<int> counts_;    // points per line of a line batch
};

// The picture that is drawn as a smooth filled ellipse instead of being decoded: no file, no bytes, "Circle".
bool IsCircle(const Picture& picture);

}  // namespace ps
