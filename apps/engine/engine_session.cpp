/*
 * Answers the text protocol: each input line is split into words, the first word picks a handler,
 * and the handler works on the one match the session owns and writes its reply. Handlers check all
 * their words before they touch the match, so a malformed command leaves it as it was. Replies of
 * varying length close with an "end" line, so that a reader knows where they stop. Besides the
 * match, the session keeps how a loaded match ended, which load and new set and which save and
 * analyse write into the notation.
 */
#include "apps/engine/engine_session.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "ai/expert_job.h"
#include "ai/expert_worker.h"
#include "ai/match_analysis.h"
#include "apps/engine/pitch_text.h"
#include "base/escaped_text.h"
#include "base/parse_int.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {

namespace {

// Runs of whitespace count as one separator, so a blank line gives no words at all.
std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The non-empty words separated by single blanks.
std::string JoinWords(const std::vector<std::string>& words) {
  // Skipping empty words keeps stray blanks out of a reply: "played" joined with an empty
  // direction list is just "played".
  std::string joined;
  for (const std::string& word : words) {
    if (!word.empty()) joined += (joined.empty() ? "" : " ") + word;
  }
  return joined;
}

std::string DirectionWords(const std::vector<int>& directions) {
  std::vector<std::string> words;
  for (const int dir : directions) words.push_back(std::to_string(dir));
  return JoinWords(words);
}

// The text goes out as it is on one line, so callers escape whatever they quote from the input
// first.
void Error(std::ostream& out, const std::string& what) { out << "error: " << what << '\n'; }

}  // namespace

std::vector<std::string> EngineCommandHelp() {
  return {
      "new [W H]         start a fresh match (pitch W by H points, 3 to 99; default the start-up size)",
      "move D [D ...]    step in directions D, each 0 to 7 clockwise from up: 0 up, 1 up-right, 2 right,",
      "                  3 down-right, 4 down, 5 down-left, 6 left, 7 up-left; one result word per step",
      "ai LEVEL          the computer plays one whole turn for the player to move (easy, medium, hard, expert)",
      "state             the match as one line of JSON",
      "load NOTATION     play the match written in the game's notation (ps1-9x11-1-0.2.5); refused whole",
      "save              the match in the game's notation",
      "analyse [--think S] [--nodes N]",
      "                  the expert's view of every whole turn of the match, S seconds a position (default the",
      "                  engine's --think) or N positions searched, the same every time: one line per turn",
      "                  (turn, player, played, before, after, mark, better), a summary per player, then end",
      "undo              take back the newest step",
      "undofull          take back the newest run of steps of one player",
      "show              draw the pitch",
      "help              this list",
      "quit              leave",
  };
}

// In the two-player mode the steps of both sides come in through commands, and the computer plays
// when "ai" asks it to.
EngineSession::EngineSession(const EngineOptions& options)
    : options_(options),
      match_(options.width, options.height, GameType::Hotseat, options.thinkSeconds, options.threads) {}

bool EngineSession::Handle(const std::string& line, std::ostream& out) {
  match_.Frame();
  const Words words = SplitWords(line);
  // Even a blank line gets a reply, so a program that pairs each line it sends with an answer
  // stays in step.
  if (words.empty()) {
    Error(out, "empty command (try help)");
    return true;
  }
  const std::string& command = words[0];
  const bool noArguments = words.size() == 1;
  if (command == "new") {
    New(words, out);
  } else if (command == "move") {
    Move(words, out);
  } else if (command == "ai") {
    Ai(words, out);
  } else if (command == "load") {
    Load(words, out);
  } else if (command == "analyse") {
    // These commands share one check for extra words; "quit now" is therefore an error and does
    // not end the session.
    Analyse(words, out);
  } else if (command == "state" || command == "save" || command == "undo" || command == "undofull" ||
             command == "show" || command == "help" || command == "quit") {
    if (!noArguments) {
      Error(out, command + " takes no arguments");
    } else if (command == "quit") {
      // Leaves without writing a reply; the false result is what stops the loop in RunEngine.
      return false;
    } else if (command == "state") {
      State(out);
    } else if (command == "save") {
      out << WriteNotation(match_.match(), {loadedEnd_}) << '\n';
    } else if (command == "undo" || command == "undofull") {
      // Both calls return nothing, so "ok" means that the command was carried out, not that a step
      // was there to take back.
      command == "undo" ? match_.UndoOne() : match_.UndoFull();
      out << "ok\n";
    } else if (command == "show") {
      Show(out);
    } else {
      for (const std::string& help : EngineCommandHelp()) out << help << '\n';
      out << "end\n";
    }
  } else {
    Error(out, "unknown command '" + EscapeUnprintable(command) + "' (try help)");
  }
  return true;
}

void EngineSession::New(const Words& words, std::ostream& out) {
  if (words.size() != 1 && words.size() != 3) {
    Error(out, "new takes no sizes or two sizes: new [W H]");
    return;
  }
  // Without sizes the new pitch takes the start-up size, not the size of the current or a loaded
  // match.
  int width = options_.width;
  int height = options_.height;
  if (words.size() == 3) {
    const std::optional<int> w = ParsePitchSide(words[1]);
    const std::optional<int> h = ParsePitchSide(words[2]);
    if (!w || !h) {
      Error(out, "sizes must be whole numbers from 3 to 99");
      return;
    }
    width = *w;
    height = *h;
  }
  match_.NewMatch(width, height);
  // Forgets the ending of a match loaded earlier; otherwise save would write a time ending onto
  // the fresh match.
  loadedEnd_ = MatchEnd::Left;
  out << "ok\n";
}

void EngineSession::Load(const Words& words, std::ostream& out) {
  if (words.size() != 2) {
    Error(out, "load takes one notation: load ps1-9x11-1-...");
    return;
  }
  const NotationReading reading = match_.Load(words[1]);
  // A refused text returns before loadedEnd_ is set, so the kept ending still belongs to the match
  // that stays in place.
  if (!reading.ok) {
    Error(out, EscapeUnprintable(reading.error));
    return;
  }
  // Only an ending on time is kept as such; every other ending is stored as Left, the same value a
  // fresh match has.
  loadedEnd_ = reading.end == MatchEnd::Time ? MatchEnd::Time : MatchEnd::Left;
  out << "ok\n";
}

namespace {

// Three decimals at a fixed width keep the columns regular: 0.5 is written as 0.500.
std::string Chance(double chance) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", chance);
  return text;
}

}  // namespace

// A turn 3 of player 1 with steps 0 and 2, chances 0.5 and 0.25 and no mark reads "turn 3 player 1
// played 0 2 before 0.500 after 0.250 mark none". The "better" part comes last and is left out
// when there is no better turn, so the fields before it keep their order.
std::string AnalysedTurnLine(int number, const TurnAnalysis& turn) {
  std::string line = "turn " + std::to_string(number) + " player " + std::to_string(turn.mover) + " played " +
                     DirectionWords(turn.played) + " before " + Chance(turn.before) + " after " + Chance(turn.after) +
                     " mark " + (turn.mark == TurnMark::None ? "none" : TurnMarkName(turn.mark));
  if (!turn.better.empty()) line += " better " + DirectionWords(turn.better);
  return line;
}

std::string AnalysisSummaryLine(int player, const PlayerSummary& summary) {
  char accuracy[16];
  std::snprintf(accuracy, sizeof accuracy, "%.1f", summary.accuracy);
  return "summary player " + std::to_string(player) + " turns " + std::to_string(summary.turns) + " accuracy " +
         accuracy + " inaccuracies " + std::to_string(summary.inaccuracies) + " mistakes " +
         std::to_string(summary.mistakes) + " blunders " + std::to_string(summary.blunders);
}

// Starts from the engine's own think time and threads, lets the words override them, then runs the
// whole analysis before it writes the first turn line. The live match is only read.
void EngineSession::Analyse(const Words& words, std::ostream& out) {
  AnalysisParams params;
  params.thinkSeconds = options_.thinkSeconds;
  params.threads = options_.threads;
  // Options come in pairs of name and value, hence the step of two. An unknown name and a name
  // without a value end in the same usage error.
  for (std::size_t i = 1; i < words.size(); i += 2) {
    const bool think = words[i] == "--think";
    if ((!think && words[i] != "--nodes") || i + 1 >= words.size()) {
      Error(out, "analyse takes at most --think S and --nodes N: analyse [--think S] [--nodes N]");
      return;
    }
    const std::string& value = words[i + 1];
    if (think) {
      const std::optional<double> seconds = ParseDecimal(value, 0.01, 600.0);
      if (!seconds) {
        Error(out, "--think must be a number of seconds from 0.01 to 600, not '" + EscapeUnprintable(value) + "'");
        return;
      }
      params.thinkSeconds = *seconds;
    } else {
      // The upper bound is 2^40 positions; zero, negative and larger counts are refused with the
      // same message.
      const std::optional<std::int64_t> nodes = ParseInteger<std::int64_t>(value, 1, std::int64_t{1} << 40);
      if (!nodes) {
        Error(out, "--nodes must be a whole number of positions from 1 up, not '" + EscapeUnprintable(value) + "'");
        return;
      }
      // A node budget without the clock, on one thread: the same analysis every time.
      params.maxNodes = *nodes;
      params.thinkSeconds = 0;
      params.threads = 1;
    }
  }
  params.net = match_.expertNet();
  Match copy;
  // The analysis takes its input as a notation reading, so the live match is written out and read
  // back into a separate Match. The kept ending goes along, as it does in save.
  const NotationReading reading = ReadNotation(WriteNotation(match_.match(), {loadedEnd_}), copy);
  // MakeEngineJob sets this pointer only when the job runs on worker threads. The job itself is
  // handed to the analysis, so the pointer is a plain view of it and is used only while the
  // analysis lives.
  ThreadedExpertJob* threaded = nullptr;
  MatchAnalysis analysis(MakeEngineJob(params.threads, threaded));
  if (!analysis.Start(reading, params)) {
    Error(out, "the match cannot be analysed: " + EscapeUnprintable(reading.error));
    return;
  }
  // The callback lets Finish block until the worker is done; a job that runs in place leaves the
  // pointer null and needs no waiting.
  analysis.Finish([threaded] {
    if (threaded != nullptr) threaded->Wait();
  });
  int number = 0;
  for (const TurnAnalysis& turn : analysis.turns()) out << AnalysedTurnLine(++number, turn) << '\n';
  for (const int player : {1, 2}) out << AnalysisSummaryLine(player, analysis.Summary(player)) << '\n';
  out << "end\n";
}

// Works in two passes: all words are checked first, then the steps are played. "move 0 9" is thus
// an error that plays nothing, not a match moved by one step.
void EngineSession::Move(const Words& words, std::ostream& out) {
  if (words.size() < 2) {
    Error(out, "move needs at least one direction: move D [D ...]");
    return;
  }
  std::vector<int> directions;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() != 1 || word[0] < '0' || word[0] > '7') {
      Error(out, "bad direction '" + EscapeUnprintable(word) + "': each must be one digit from 0 to 7");
      return;
    }
    directions.push_back(word[0] - '0');
  }
  std::vector<std::string> results;
  // Goes on after a step that was not accepted, so the reply has one result for each direction, in
  // the order given, and the caller can match them up.
  for (const int dir : directions) results.push_back(match_.Step(dir));
  out << JoinWords(results) << '\n';
}

// Steps 0 and 2 found after 150 nodes, with 2 edges, score 40 and depth 3, read "played 0 2
// steps=150 edges=2 score=40 depth=3".
std::string ComputerTurnLine(const ComputerTurnReport& report) {
  std::string reply = JoinWords({"played", DirectionWords(report.directions)});
  reply += " steps=" + std::to_string(report.steps);
  // A fallback turn comes from no candidate, so there are no edges, score or depth to report.
  // Depth is also left out at 0, the value of the levels other than expert.
  if (report.fallback) {
    reply += " fallback";
  } else {
    reply += " edges=" + std::to_string(report.edges) + " score=" + std::to_string(report.score);
    if (report.depth > 0) reply += " depth=" + std::to_string(report.depth);
  }
  return reply;
}

void EngineSession::Ai(const Words& words, std::ostream& out) {
  // A wrong word count and an unknown level both end up as an empty level and share one error.
  const std::optional<GameDifficulty> level = words.size() == 2 ? ParseDifficulty(words[1]) : std::nullopt;
  if (!level) {
    Error(out, "ai takes one level: ai easy|medium|hard|expert");
    return;
  }
  // Asked before the computer is called, because a decided match has no turn to play. The reply is
  // the same word a refused human step gives, without the error prefix.
  if (match_.Decided()) {
    out << "Refused\n";
    return;
  }
  const ComputerTurnReport report = match_.PlayComputerTurn(*level);
  out << ComputerTurnLine(report) << '\n';
}

// Writes the JSON by hand on a single line; the values are all numbers, so nothing needs quoting
// or escaping. Without a ball its position is written as 0,0.
void EngineSession::State(std::ostream& out) const {
  const Match& model = match_.match();
  const Map& map = model.board();
  const Point* ball = model.ball();
  out << "{\"size\":[" << map.sizeX << ',' << map.sizeY << "],\"toMove\":" << model.playerToMove() << ",\"ball\":["
      << (ball != nullptr ? ball->x : 0) << ',' << (ball != nullptr ? ball->y : 0) << "],\"winner\":" << model.winner()
      << ",\"steps\":[";
  bool first = true;
  for (const Edge* edge : map.edges) {
    // Player 0 marks the border, which is part of the pitch and not a step anyone made.
    if (edge == nullptr || edge->Player == 0) continue;
    out << (first ? "" : ",") << '[' << edge->point1->x << ',' << edge->point1->y << ',' << edge->point2->x << ','
        << edge->point2->y << ',' << edge->Player << ']';
    // Cleared only once a step has been written, so skipped border segments before it cause no
    // leading comma.
    first = false;
  }
  out << "]}\n";
}

void EngineSession::Show(std::ostream& out) const {
  const Match& model = match_.match();
  for (const std::string& line : DrawPitchText(model.board(), model.ball())) out << line << '\n';
  out << "end\n";
}

int RunEngine(std::istream& in, std::ostream& out, const EngineOptions& options) {
  EngineSession session(options);
  for (std::string line; std::getline(in, line);) {
    // Input with Windows line ends leaves a carriage return that getline keeps; it is dropped
    // before the line is handled.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!session.Handle(line, out)) break;
    // A program on the other end of a pipe waits for the reply before it sends more, so the reply
    // must not stay in the buffer.
    out.flush();
  }
  return 0;
}

}  // namespace ps
