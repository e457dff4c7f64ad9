/*
 * Runs a game of one person against the computer on a text terminal. Each round of the loop first
 * gives the match a frame, in which a due computer turn is played and then reported, next checks
 * whether the game is over, and only then prompts for a line. A line is either a command word or a
 * list of directions, which are played one by one until the turn passes or a step fails. The match
 * object holds the state of the game; the loop carries nothing from one round to the next.
 */
#include "apps/engine/play_loop.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/engine/engine_match.h"
#include "apps/engine/pitch_text.h"
#include "base/escaped_text.h"
#include "common/game_type_names.h"

namespace ps {

namespace {

constexpr const char* kDirectionGuide =
    "Directions:  7 0 1      or    q w e\n"
    "             6 @ 2            a   d\n"
    "             5 4 3            z x c\n"
    "Type one or more directions and press Enter (a bounce lets you go on: \"0 1\" or \"we\").\n"
    "Also: show (the pitch), help (this text), quit.\n";

// The order follows the direction numbers, clockwise from up; a number outside 0 to 7 gives "?"
// instead of reading past the table.
const char* DirectionName(int dir) {
  static constexpr const char* kNames[] = {"up",   "up-right",  "right", "down-right",
                                           "down", "down-left", "left",  "up-left"};
  return dir >= 0 && dir < 8 ? kNames[dir] : "?";
}

std::string_view LevelName(GameDifficulty level) {
  for (const GameDifficultyName& entry : kGameDifficultyNames) {
    if (entry.level == level) return entry.name;
  }
  return "unknown";
}

void ShowPitch(std::ostream& out, const EngineMatch& match) {
  for (const std::string& line : DrawPitchText(match.match().board(), match.match().ball())) out << line << '\n';
}

// The carriage return is in the set so that lines with Windows ends still compare equal to the
// command words.
std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// Parses a line of directions; on a bad character `bad` holds it.
std::vector<int> ParseDirections(const std::string& line, std::string& bad) {
  // Every character is one direction and separators are optional, so "we", "w e" and "0,1" all
  // give 0 and 1. A bad character empties the result, so no part of the line is played.
  std::vector<int> directions;
  for (const char c : line) {
    if (c == ' ' || c == ',' || c == '\t') continue;
    const std::optional<int> dir = DirectionOfKey(c);
    if (!dir) {
      bad = std::string(1, c);
      return {};
    }
    directions.push_back(*dir);
  }
  return directions;
}

// Plays the human's directions until the turn passes, the match ends or a step is refused.
void PlayHumanLine(EngineMatch& match, const std::vector<int>& directions, std::ostream& out) {
  // Steps made before a failing one stay on the board: the failure ends only the rest of the line,
  // and the person is asked again from the new position.
  for (std::size_t i = 0; i < directions.size(); ++i) {
    const std::string result = match.Step(directions[i]);
    if (result == "Off") {
      out << "There is no point in direction " << directions[i] << ". Try another.\n";
      return;
    }
    if (result == "Rejected") {
      out << "The segment in direction " << directions[i] << " is already drawn. Try another.\n";
      return;
    }
    // An accepted step in the middle of the line falls through to the next direction; only at the
    // end of the line is the person told to go on.
    if (result == "Accepted" && i + 1 == directions.size()) {
      out << "Bounce! You move again.\n";
      ShowPitch(out, match);
      return;
    }
    // Any other result means that the person can't go on with this line: the turn has passed or
    // the match is decided.
    if (result != "Accepted") {
      if (i + 1 < directions.size()) out << "(Your turn is over; the rest of the line is ignored.)\n";
      // The computer's answer shows the pitch with both turns on it.
      if (match.Decided()) ShowPitch(out, match);
      return;
    }
  }
}

}  // namespace

std::optional<int> DirectionOfKey(char key) {
  // Digits 8 and 9 fail here and match no letter below, so they are refused.
  if (key >= '0' && key <= '7') return key - '0';
  // The cast is needed because tolower is undefined for negative values, which a plain char can
  // hold for non-ASCII input.
  switch (std::tolower(static_cast<unsigned char>(key))) {
    case 'w': return 0;
    case 'e': return 1;
    case 'd': return 2;
    case 'c': return 3;
    case 'x': return 4;
    case 'z': return 5;
    case 'a': return 6;
    case 'q': return 7;
    default: return std::nullopt;
  }
}

int RunPlay(std::istream& in, std::ostream& out, const EngineOptions& options, GameDifficulty level) {
  EngineMatch match(options.width, options.height, GameType::SinglePlayer, options.thinkSeconds, options.threads);
  match.level = level;
  out << "Paper soccer on a " << options.width << " by " << options.height << " pitch against the computer ("
      << LevelName(level) << ").\n"
      << "You are player 1 and attack the goal at the top; the computer is player 2.\n"
      << kDirectionGuide;
  ShowPitch(out, match);
  while (true) {
    // Both values must be read before the frame: it plays the due turn, which adds segments and
    // clears the due state. The old count then marks where the computer's steps begin.
    const std::size_t before = match.RecordedSegments();
    const bool computerDue = match.ComputerDue();
    match.Frame();
    if (computerDue) {
      const ComputerTurnReport report = match.LastComputerTurn(before);
      out << "The computer played:";
      for (const int dir : report.directions) {
        out << ' ' << dir << " (" << DirectionName(dir) << ')';
      }
      out << '\n';
      ShowPitch(out, match);
    }
    // Comes before the check on the human's right to act, so a finished match is announced with
    // its winner.
    if (match.Decided()) {
      out << (match.Winner() == 1 ? "You win!" : "The computer wins.") << '\n';
      return 0;
    }
    if (!match.HumanMayAct()) {
      out << "The computer could not finish its turn; the match stops here.\n";
      return 0;
    }
    // The prompt has no line end, so it is flushed to be visible while the program waits for
    // input.
    out << "Your move: " << std::flush;
    std::string line;
    if (!std::getline(in, line)) {
      out << "\nGoodbye.\n";
      return 0;
    }
    const std::string command = Trimmed(line);
    // An empty line just starts another round, which prompts again.
    if (command.empty()) continue;
    if (command == "quit") {
      out << "Goodbye.\n";
      return 0;
    }
    if (command == "help") {
      out << kDirectionGuide;
      continue;
    }
    if (command == "show") {
      ShowPitch(out, match);
      continue;
    }
    std::string bad;
    // Reached only after the command words are ruled out, and those are matched exactly: "Quit" is
    // read as directions and refused at the "u".
    const std::vector<int> directions = ParseDirections(command, bad);
    if (!bad.empty()) {
      out << "'" << EscapeUnprintable(bad) << "' is not a direction.\n" << kDirectionGuide;
      continue;
    }
    PlayHumanLine(match, directions, out);
  }
}

}  // namespace ps
