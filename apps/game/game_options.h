// Command-line options of the game, parsed without touching any global state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/game_scenes.h"

namespace ps {

struct GameOptions {
  // --mode, --level, --country1, --country2, --room, --nickname, --replay (read as the page's address reads them),
  // --script (launch.script) and --think (launch.gameplay.thinkSeconds, the expert's time per turn and per hint)
  GameLaunch launch;
  int width = 540;  // --width, --height: the window's size
  int height = 960;
  bool sizeGiven = false;   // --width or --height was given: it wins over the stored window
  float dpi = 0.0F;         // --dpi: the screen's density when the display's is wrong; 0: its own
  bool fullscreen = false;  // --fullscreen
  std::string assets;       // --assets: the asset folder
  std::string screenshot;   // --screenshot: save the picture after --frames frames, then stop
  int frames = 1;
  std::string server;    // --server: the room server's URL; empty: the default
  bool verbose = false;  // --verbose: trace lines too (names in use, the search's figures)
  bool help = false;     // --help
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
