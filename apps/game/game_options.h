// Command-line options of the game, parsed without touching any global state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_types.h"

namespace ps {

struct GameOptions {
  std::optional<GameType> mode;               // --mode: start a match at once instead of the menu
  std::optional<GameDifficulty> level;        // --level: the computer's strength
  double thinkSeconds = 1.0;                  // --think: the expert level's time per turn and per hint
  std::string country1;                       // --country1: player 1's country for this run
  std::string country2;                       // --country2: player 2's country for this run (two players)
  int width = 540;                            // --width, --height: the window's size
  int height = 960;
  bool sizeGiven = false;                     // --width or --height was given: it wins over the stored window
  float dpi = 0.0F;                           // --dpi: the screen's density when the display's is wrong; 0: its own
  bool fullscreen = false;                    // --fullscreen
  std::string assets;                         // --assets: the asset folder
  std::string screenshot;                     // --screenshot: save the picture after --frames frames, then stop
  int frames = 1;
  std::vector<int> script;                    // --script: directions played as human steps at the start
  std::string room;                           // --room: online, the private room to meet a friend in
  std::string server;                         // --server: the room server's URL; empty: the default
  std::string nickname;                       // --nickname: online, the name the opponent sees this run
  bool help = false;                          // --help
};

struct GameOptionsResult {
  GameOptions options;
  std::string error;  // empty when the arguments were valid
};

// Parses the arguments after the program name; on a bad argument `error` says what was wrong.
GameOptionsResult ParseGameOptions(const std::vector<std::string_view>& args);

// The usage text printed by --help, several lines ending in a newline.
std::string GameUsage();

// Parses "0 1 7" (directions 0 to 7 separated by blanks or commas); empty when any part is not a direction.
std::optional<std::vector<int>> ParseScript(std::string_view text);

}  // namespace ps
