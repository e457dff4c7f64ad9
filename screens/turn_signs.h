// The game screen's signs on the pitch: at each end an arrow towards the goal that side attacks, and beside the
// goal of the side to move the line that says whose turn it is, the right way up for the player who reads it.
#pragma once

#include <array>
#include <string>

#include "platform/drawing.h"
#include "platform/game_object.h"

namespace ps {

class PlayManager;
class Text;

// Sits on the pitch's decoration (its origin on point (0, 0)); builds its signs when it starts, once the
// drawing has made its materials.
class TurnSigns : public Component {
 public:
  PlayManager* game = nullptr;
  // The board's size in points.
  int sizeX = 9;
  int sizeY = 11;
  // The sides' looks (the drawing's materials), so the arrows take the team colours.
  MaterialHandle ink1;
  MaterialHandle ink2;
  // The online nicknames shown beside the flags; the opponent's is said while it is their turn. May be null.
  const Text* name1 = nullptr;
  const Text* name2 = nullptr;

  // The arrows and the turn lines of player 1 (bottom end, attacking upwards) and player 2; made on starting.
  std::array<LineRenderer*, 2> arrows{};
  std::array<TextMesh*, 2> lines{};

  // What the line of `side` says now: empty for the side not to move and once the match is decided.
  std::string LineFor(int side) const;
  // Whether the line of `side` is turned round to face the player at the pitch's top end: two players sharing a
  // touch screen, the top one reads it from the far end.
  bool FacesTopPlayer(int side) const;

  // Keeps the signs close to the goal lines (`compact`, where the flags share the bands beyond them) or gives them
  // the bands' depth.
  void Place(bool compact);

  // The width in board units of a line of `lineHeight` saying `text`, as the scene's font draws it, near enough.
  static float EstimatedWidth(const std::string& text, float lineHeight);

 protected:
  void Start() override;
  void Update() override;

 private:
  bool compact_ = false;
};

}  // namespace ps
