/*
 * Turns the command line into a GameOptionsResult and holds the help text. ParseGameOptions walks
 * the arguments once, left to right, and writes each value straight into the options. Choices that
 * the launch reader knows go through it, and the rest are checked here against their own ranges.
 * The first bad argument ends the walk with a message in `error`, while rules between options wait
 * until everything is read. Callers look at `error` before they use the options, which may be half
 * filled.
 */
#include "apps/game/game_options.h"

#include <string>

#include "base/parse_int.h"
#include "platform/input.h"
#include "screens/launch_reader.h"

namespace ps {

namespace {

std::optional<int> ParseInt(std::string_view text, int min, int max) { return ParseInteger(text, min, max); }

}  // namespace

// Cuts the text at blanks, tabs and commas and reads each piece as one direction, so "0 0,7" gives
// {0, 0, 7}. Runs of separators count as one. Text without any piece gives an empty list, which is
// a valid result and differs from nullopt.
std::optional<std::vector<int>> ParseScript(std::string_view text) {
  std::vector<int> directions;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '\t') ++j;
    // The whole piece must be one number within range: "12" is refused as above 7, not read as 1
    // and then 2.
    const std::optional<int> d = ParseInt(text.substr(i, j - i), 0, 7);
    if (!d) return std::nullopt;
    directions.push_back(*d);
    i = j;
  }
  return directions;
}

GameOptionsResult ParseGameOptions(const std::vector<std::string_view>& args) {
  GameOptionsResult result;
  GameOptions& o = result.options;
  // Needed because `frames` already defaults to 1, so its value cannot tell "--frames 1" from no
  // --frames.
  bool framesGiven = false;
  GameLaunch& launch = o.launch;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument, whatever it looks like, and moves `i` onto it so that the loop's
    // own step then passes over it. Call it at most once per option.
    const auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    // Returns a copy of the result, with the options read so far still in it.
    const auto fail = [&](std::string message) {
      result.error = std::move(message);
      return result;
    };
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a bad argument later on still sets `error`, which main
      // reports before it looks at `help`.
      o.help = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--mode" || arg == "--level" || arg == "--country1" || arg == "--country2" || arg == "--width" ||
               arg == "--height" || arg == "--assets" || arg == "--screenshot" || arg == "--frames" ||
               arg == "--script" || arg == "--dpi" || arg == "--room" || arg == "--server" || arg == "--nickname" ||
               arg == "--think" || arg == "--replay") {
      // Every option in this list takes its value here, before the branches below tell them apart,
      // so none of them may call value() again.
      const std::optional<std::string_view> v = value();
      if (!v) return fail(std::string(arg) + " needs a value");
      if (IsLaunchChoice(arg.substr(2))) {
        // The page's address takes the same choices: one reader for both.
        const std::string problem = ReadLaunchChoice(arg.substr(2), *v, launch);
        // The reader gets the name without its dashes, so they are put back in front of its
        // message.
        if (!problem.empty()) return fail("--" + problem);
      } else if (arg == "--think") {
        const std::optional<double> seconds = ParseDecimal(*v, 0.01, 600.0);
        if (!seconds)
          return fail("--think must be a number of seconds from 0.01 to 600, not \"" + std::string(*v) + "\"");
        launch.gameplay.thinkSeconds = *seconds;
      } else if (arg == "--width" || arg == "--height") {
        const std::optional<int> size = ParseInt(*v, 120, 10000);
        if (!size) return fail(std::string(arg) + " must be a whole number of pixels from 120 to 10000");
        (arg == "--width" ? o.width : o.height) = *size;
        // Either option sets this, and the other side keeps its default: "--width 800" alone asks
        // for 800 x 960. main then does not restore the stored window.
        o.sizeGiven = true;
      } else if (arg == "--dpi") {
        const std::optional<int> dpi =
            ParseInt(*v, static_cast<int>(kMinPlausibleDpi), static_cast<int>(kMaxPlausibleDpi));
        // The check and the message cut the limits to whole numbers in the same way, so the range
        // shown is the range accepted.
        if (!dpi) {
          return fail("--dpi must be a whole number of dots per inch from " +
                      std::to_string(static_cast<int>(kMinPlausibleDpi)) + " to " +
                      std::to_string(static_cast<int>(kMaxPlausibleDpi)));
        }
        o.dpi = static_cast<float>(*dpi);
      } else if (arg == "--server") {
        // An empty server stands for the default one, so an empty value is refused instead of
        // passing for an option not given. The same holds for the screenshot below, where empty
        // means none.
        if (v->empty()) return fail("--server needs a value");
        o.server = std::string(*v);
      } else if (arg == "--assets") {
        if (v->empty()) return fail("--assets needs a folder");
        o.assets = std::string(*v);
      } else if (arg == "--screenshot") {
        if (v->empty()) return fail("--screenshot needs a file name");
        o.screenshot = std::string(*v);
      } else if (arg == "--frames") {
        const std::optional<int> frames = ParseInt(*v, 1, 100000);
        if (!frames) return fail("--frames must be a whole number from 1 to 100000");
        o.frames = *frames;
        framesGiven = true;
      } else {
        // The last branch tests no name: an option added to the list above without a branch of its
        // own would be read as a script.
        const std::optional<std::vector<int>> script = ParseScript(*v);
        if (!script) return fail("--script takes directions 0 to 7 separated by blanks, e.g. \"0 0 7\"");
        launch.script = *script;
      }
    } else {
      // Arguments without dashes end here too, as the game takes no positional ones.
      return fail("unknown option \"" + std::string(arg) + "\" (see --help)");
    }
  }
  // These rules are checked after the loop, so the order of the options does not matter. When
  // several are broken, the last message stays.
  if (framesGiven && o.screenshot.empty()) result.error = "--frames needs --screenshot";
  // An absent mode also differs from Online, so --room without any --mode is refused as well.
  if (!launch.room.empty() && launch.mode != GameType::Online) result.error = "--room needs --mode online";
  if (!launch.replay.empty() && launch.mode) result.error = "--replay goes with no --mode";
  return result;
}

// One string built from adjacent literals. The window size and frame count it quotes are typed by
// hand and have to follow the defaults in GameOptions.
std::string GameUsage() {
  return "Usage: paper-soccer [options]\n"
         "  --mode single|hotseat|online  start a match at once (against the computer, two players, or online)\n"
         "  --level easy|medium|hard|expert  the computer's strength for this run\n"
         "  --think SECONDS         how long the expert level thinks per turn, and for a hint (default 1)\n"
         "  --country1 NAME         player 1's country for this run (e.g. \"Italy\")\n"
         "  --country2 NAME         player 2's country for this run (two players)\n"
         "  --width N, --height N   the window's size in pixels (default 540 x 960)\n"
         "  --fullscreen            fill the whole screen\n"
         "  --dpi N                 the screen's density in dots per inch, when the display reports a wrong one\n"
         "  --assets DIR            the folder of the game's pictures, sounds and texts\n"
         "  --screenshot FILE       render --frames frames of 1/60 s, save the last as a PNG file and stop\n"
         "  --frames N              frames before the screenshot (default 1)\n"
         "  --script \"D D D\"        play these directions (0 up, clockwise to 7 up-left) as your first steps\n"
         "  --room NAME             online: meet a friend in the private room NAME (else a random opponent)\n"
         "  --nickname NAME         online: the name your opponent sees (this run only)\n"
         "                          (a room name or a nickname has at most 24 characters)\n"
         "  --replay NOTATION       watch the match written in the game's notation (e.g. ps1-9x11-1-0.2.5)\n"
         "  --server URL            the room server (default $PS_ROOM_SERVER, else ws://127.0.0.1:7777)\n"
         "  --verbose               also log trace lines (the names in use, the computer's search) on standard error\n"
         "  --help                  show this text\n"
         "Directions: drag on the screen, or aim with the keypad or the arrows and press Enter or Space.\n"
         "Escape asks before leaving a match still being played, and on the menu before quitting.\n";
}

}  // namespace ps
