/*
 * Writes a match as one line of text and reads it back. Writing walks the step log and puts down
 * one direction digit per step. Reading splits the text at the dashes, checks the header fields
 * before it touches the match, then plays each digit through Match::Step, so the match's own rules
 * decide what is legal. Both ways use StepsDecision to tell a result made by the last step from
 * one made by a clock or a player leaving, which the steps alone cannot show.
 */
#include "match/match_notation.h"

#include <array>
#include <cstddef>

#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {

namespace {

// An unplayed match on a 9 by 11 pitch with player 1 to start is written "ps1-9x11-1-": the steps
// field is empty but its dash stays, and the reader counts it as the fourth field.
constexpr std::string_view kVersionMark = "ps1";
constexpr char kFieldSeparator = '-';
constexpr char kTurnSeparator = '.';
constexpr int kSmallestSide = 3;
constexpr int kLargestSide = 99;

struct EndMark {
  MatchEnd end;
  char mark;
  std::string_view name;
};

constexpr std::array<EndMark, 6> kEndMarks = {{{MatchEnd::None, '\0', "none"},
                                               {MatchEnd::Goal, 'g', "goal"},
                                               {MatchEnd::OwnGoal, 'o', "own goal"},
                                               {MatchEnd::Stuck, 's', "stuck"},
                                               {MatchEnd::Time, 't', "time"},
                                               {MatchEnd::Left, 'l', "left"}}};

// The fields of `text` between separators.
std::vector<std::string_view> Fields(std::string_view text) {
  // Ends up with at least one field, since an empty text gives one empty field; ReadNotation
  // relies on this when it takes the front. A dash at the end gives an empty last field.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t next = text.find(kFieldSeparator, start);
    if (next == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, next - start));
    start = next + 1;
  }
}

// The number written in `digits` (1 to 3 decimal digits); -1 otherwise.
int SmallNumber(std::string_view digits) {
  // The limit of three digits keeps the value at 999 or less, so it cannot overflow. Leading zeros
  // pass: "011" gives 11.
  if (digits.empty() || digits.size() > 3) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string StepName(int number) { return "step " + std::to_string(number); }

std::string ResultText(MatchEnd end, int winner) { return std::string(MatchEndMark(end)) + std::to_string(winner); }

// Takes the reading by value so that what was read before the error (size, starter, directions)
// goes back with it.
NotationReading Refuse(NotationReading reading, std::string error) {
  reading.ok = false;
  reading.error = std::move(error);
  return reading;
}

}  // namespace

// Needs a step with an edge, and takes point1 as the ball's old place and point2 as its new one.
int StepDirection(const MatchStep& step) {
  const Edge& e = *step.edge;
  return DirectionOf(e.point2->x - e.point1->x, e.point2->y - e.point1->y);
}

std::string_view MatchEndMark(MatchEnd end) {
  for (const EndMark& m : kEndMarks) {
    if (m.end == end && m.mark != '\0') return std::string_view(&m.mark, 1);
  }
  return {};
}

std::string_view MatchEndName(MatchEnd end) {
  for (const EndMark& m : kEndMarks) {
    if (m.end == end) return m.name;
  }
  return "none";
}

MatchEnd StepsDecision(const Match& match) {
  if (match.steps().empty() || match.state() != MatchState::Decided) return MatchEnd::None;
  const MatchStep& last = match.steps().back();
  if (last.result == MoveResult::Win) return MatchEnd::Goal;
  if (last.result != MoveResult::Lose || last.edge == nullptr) return MatchEnd::None;
  // The losing step ended at point2: at either goal point it is an own goal, anywhere else the
  // mover was stuck.
  const Point* end = last.edge->point2;
  const Map& board = match.board();
  return end == board.winPoint1 || end == board.winPoint2 ? MatchEnd::OwnGoal : MatchEnd::Stuck;
}

std::string WriteNotation(const Match& match, const NotationWriting& writing) {
  const Map& board = match.board();
  // The player to move changes with the turns, so once there are steps the first one tells who
  // started.
  const int starter = match.steps().empty() ? match.playerToMove() : match.steps().front().player;
  std::string text(kVersionMark);
  text += kFieldSeparator;
  text += std::to_string(board.sizeX) + "x" + std::to_string(board.sizeY);
  text += kFieldSeparator;
  text += std::to_string(starter);
  text += kFieldSeparator;
  for (const MatchStep& step : match.steps()) {
    text += static_cast<char>('0' + StepDirection(step));
    // Directions 3, 4 and 0 with the turn passing after the 4 become "34.0". A last step that
    // passes the turn leaves the separator at the end, and the reader asks for it there.
    if (step.result == MoveResult::EndTurn) text += kTurnSeparator;
  }
  if (writing.withResult && match.state() == MatchState::Decided) {
    MatchEnd end = StepsDecision(match);
    // A value other than Time, even Goal, is written as Left, because the reader refuses a goal or
    // stuck mark that the steps do not bear out.
    if (end == MatchEnd::None) end = writing.outside == MatchEnd::Time ? MatchEnd::Time : MatchEnd::Left;
    text += kFieldSeparator;
    text += ResultText(end, match.winner());
  }
  return text;
}

NotationReading ReadNotation(std::string_view text, Match& match) {
  NotationReading reading;
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.front() != kVersionMark) {
    return Refuse(reading, "unknown version mark " + Quoted(fields.front()) + " (this game reads " +
                               std::string(kVersionMark) + ")");
  }
  if (fields.size() < 4) return Refuse(reading, "too few fields: version, size, starter and steps are needed");
  if (fields.size() > 5) return Refuse(reading, "too many fields after the result mark");
  const std::string_view size = fields[1];
  const std::size_t cross = size.find('x');
  // Without an x both sides become -1, so the one range check below also catches missing and
  // malformed numbers.
  reading.sizeX = cross == std::string_view::npos ? -1 : SmallNumber(size.substr(0, cross));
  reading.sizeY = cross == std::string_view::npos ? -1 : SmallNumber(size.substr(cross + 1));
  if (reading.sizeX < kSmallestSide || reading.sizeX > kLargestSide || reading.sizeY < kSmallestSide ||
      reading.sizeY > kLargestSide) {
    return Refuse(reading, "bad pitch size " + Quoted(size) + " (width x height, each 3 to 99)");
  }
  if (fields[2] != "1" && fields[2] != "2") return Refuse(reading, "bad starter " + Quoted(fields[2]) + " (1 or 2)");
  reading.starter = fields[2][0] - '0';

  // From here on the caller's match is changed; a refusal above leaves it as it was.
  match.Reset(reading.sizeX, reading.sizeY);
  match.SetPlayerToMove(reading.starter);
  match.Begin();
  // The turn passed with the newest step, so a separator must come next.
  bool separatorDue = false;
  for (char c : fields[3]) {
    const int number = static_cast<int>(reading.directions.size()) + 1;
    if (c == kTurnSeparator) {
      if (!separatorDue)
        return Refuse(reading, "a turn separator before " + StepName(number) + " where the turn goes on");
      separatorDue = false;
      continue;
    }
    if (c < '0' || c > '7') {
      return Refuse(reading, StepName(number) + ": " + Quoted(std::string_view(&c, 1)) +
                                 " is neither a direction (0 to 7) nor a turn separator");
    }
    if (match.state() == MatchState::Decided) {
      return Refuse(reading, StepName(number) + ": the match was decided by " + StepName(number - 1));
    }
    if (separatorDue) return Refuse(reading, StepName(number) + ": the turn passed, a separator is missing before it");
    const int direction = c - '0';
    Point* from = match.ball();
    const IntPair offset = DirectionOffset(direction);
    Point* to = match.board().getPoint(from->x + offset.x, from->y + offset.y);
    if (to == nullptr)
      return Refuse(reading, StepName(number) + ": direction " + std::string(1, c) + " leaves the pitch");
    const StepAnswer answer = match.Step(to);
    if (!answer.recorded()) {
      return Refuse(reading, StepName(number) + ": direction " + std::string(1, c) + " runs along a drawn segment");
    }
    // Only recorded steps are added, so after a refusal the list and the match's log still agree.
    reading.directions.push_back(direction);
    separatorDue = answer.endsTurn();
  }
  if (separatorDue) {
    return Refuse(reading, "after " + StepName(static_cast<int>(reading.directions.size())) +
                               ": the turn passed, a separator is missing");
  }
  const MatchEnd decided = StepsDecision(match);
  if (fields.size() == 5) {
    const std::string_view mark = fields[4];
    MatchEnd end = MatchEnd::None;
    for (const EndMark& m : kEndMarks) {
      // The size is tested before mark[0], and a mark of another length leaves end at None, which
      // keeps mark[1] below from being read.
      if (m.mark != '\0' && mark.size() == 2 && mark[0] == m.mark) end = m.end;
    }
    if (end == MatchEnd::None || (mark[1] != '1' && mark[1] != '2')) {
      return Refuse(reading, "bad result mark " + Quoted(mark) + " (g, o, s, t or l, then the winner 1 or 2)");
    }
    const int winner = mark[1] - '0';
    if (decided != MatchEnd::None && (end != decided || winner != match.winner())) {
      return Refuse(reading, "result mark " + Quoted(mark) + " does not match the steps, which end in " +
                                 Quoted(ResultText(decided, match.winner())));
    }
    if (decided == MatchEnd::None) {
      // Without a deciding step just a clock or a leaving player can end the match; "t2" after
      // undecided steps makes player 2 the winner.
      if (end != MatchEnd::Time && end != MatchEnd::Left) {
        return Refuse(reading, "result mark " + Quoted(mark) + " but the steps decide nothing");
      }
      match.Decide(winner);
    }
    reading.end = end;
    reading.winner = winner;
  } else {
    reading.end = decided;
    reading.winner = match.winner();
  }
  reading.ok = true;
  return reading;
}

}  // namespace ps
