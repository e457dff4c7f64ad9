// The text engine's line protocol driven through string streams.
#include "apps/engine/engine_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/random.h"

namespace ps {
namespace {

// Table rows print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& row) -> decltype(row.name, os) {
  // Used by GoogleTest to describe a parameter. The trailing return type mentions row.name, so
  // types without that member do not match this template and keep their own output.
  return os << row.name;
}

// Runs a script through the protocol with the game's random source pinned as the options say.
class EngineScript : public ::testing::Test {
 protected:
  // Each call is a new session with its own match, so nothing on the board carries over from an
  // earlier call in the same test. The result is the whole output, with one line for most commands
  // and a block for show, help and analyse.
  std::string Run(const std::string& script, EngineOptions options = {}) {
    // Must come before the session starts. It is repeated for each call, so a seeded script run
    // twice begins from the same point of the random sequence.
    ApplyRandomOptions(options);
    std::istringstream in(script);
    std::ostringstream out;
    // Bad commands are answered in the output and do not change the exit value. This is an EXPECT
    // because the fatal form cannot be used in a function that returns a value.
    EXPECT_EQ(RunEngine(in, out, options), 0);
    return out.str();
  }
  // The random source belongs to the whole program, so a pinned one would otherwise carry over
  // into later tests.
  void TearDown() override { SetGameRandom(nullptr); }

  // Lives as long as the test, so its counts add up over all calls of Run made so far.
  ScopedLogCapture log;
};

// The ball starts at half of each size, rounded down: 9 and 11 give column 4 and row 5. A winner
// of 0 means undecided.
constexpr const char* kFresh = R"({"size":[9,11],"toMove":1,"ball":[4,5],"winner":0,"steps":[]})";

struct ReplyCase {
  const char* name;
  const char* script;
  const char* replies;
};

class EngineReplies : public EngineScript, public ::testing::WithParamInterface<ReplyCase> {};

// Compares the whole output, so an extra space, an additional line or a missing line end fails
// too.
TEST_P(EngineReplies, Exact) { EXPECT_EQ(Run(GetParam().script), GetParam().replies); }

// Directions run clockwise from 0, straight up, to 7, up and left. In Bounce, 0 goes to (4,6), 3
// to (5,5) and 6 back to the kick-off point (4,5); that point was used before, so the reply is
// Accepted and the player goes on. In BorderAndOff the fourth step reaches column 0, which also
// bounces, then a step along the border is Rejected and one across it is Off. In saved text a dot
// follows a step that ended the turn: 0 and 2 end theirs and 5 bounces, giving 0.2.5.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineReplies,
    ::testing::Values(
        ReplyCase{"EndTurn", "move 0\n", "EndTurn\n"}, ReplyCase{"DrawnSegment", "move 0 4\n", "EndTurn Rejected\n"},
        ReplyCase{"Bounce", "move 0 3 6\n", "EndTurn EndTurn Accepted\n"},
        ReplyCase{"BorderAndOff", "move 6 6 6 6 0 6\n", "EndTurn EndTurn EndTurn Accepted Rejected Off\n"},
        ReplyCase{"WholeCommandCheckedFirst", "move 0 0 0 0 7 1 0 9\n",
                  "error: bad direction '9': each must be one digit from 0 to 7\n"},
        ReplyCase{"WinThenRefusedOffPitch", "move 0 0 0 0 7 1 1 1\n",
                  "EndTurn EndTurn EndTurn EndTurn Accepted Win Refused Refused\n"},
        ReplyCase{"OwnGoal", "move 4 4 4 4 5 3\n", "EndTurn EndTurn EndTurn EndTurn Accepted Lose\n"},
        ReplyCase{"DeadCorner", "move 5 5 5 4 5\n", "EndTurn EndTurn EndTurn EndTurn Lose\n"},
        ReplyCase{"SeparateCommands", "move 0\nmove 3\nmove 6\n", "EndTurn\nEndTurn\nAccepted\n"},
        ReplyCase{"UndoReplies", "undo\nundofull\n", "ok\nok\n"},
        ReplyCase{"NewReplies", "new\nnew 3 99\n", "ok\nok\n"},
        ReplyCase{"QuitEndsWithoutReply", "move 0\nquit\nmove 0\n", "EndTurn\n"},
        ReplyCase{"CarriageReturn", "move 0\r\n", "EndTurn\n"},
        ReplyCase{"BlankLine", "\n   \n", "error: empty command (try help)\nerror: empty command (try help)\n"},
        ReplyCase{"UnknownWord", "jump 1\n", "error: unknown command 'jump' (try help)\n"},
        ReplyCase{"ControlBytesEscaped", "ju\x1b[2Jmp\n", "error: unknown command 'ju\\x1B[2Jmp' (try help)\n"},
        ReplyCase{"BrokenUtf8Escaped", "move 0 \xff\xc3\n",
                  "error: bad direction '\\xFF\\xC3': each must be one digit from 0 to 7\n"},
        ReplyCase{"Utf8Kept", "gr\xc3\xbc\xc3\x9f\n", "error: unknown command 'gr\xc3\xbc\xc3\x9f' (try help)\n"},
        ReplyCase{"MoveWithoutDirection", "move\n", "error: move needs at least one direction: move D [D ...]\n"},
        ReplyCase{"DirectionTwoDigits", "move 00\n", "error: bad direction '00': each must be one digit from 0 to 7\n"},
        ReplyCase{"NewOneSize", "new 9\n", "error: new takes no sizes or two sizes: new [W H]\n"},
        ReplyCase{"NewTooSmall", "new 2 11\n", "error: sizes must be whole numbers from 3 to 99\n"},
        ReplyCase{"NewTooLarge", "new 9 100\n", "error: sizes must be whole numbers from 3 to 99\n"},
        ReplyCase{"AiWithoutLevel", "ai\n", "error: ai takes one level: ai easy|medium|hard|expert\n"},
        ReplyCase{"AiBadLevel", "ai master\n", "error: ai takes one level: ai easy|medium|hard|expert\n"},
        ReplyCase{"SaveFresh", "save\n", "ps1-9x11-1-\n"},
        ReplyCase{"SaveAfterSteps", "move 0 2 5\nsave\n", "EndTurn EndTurn Accepted\nps1-9x11-1-0.2.5\n"},
        ReplyCase{"LoadKeepsTheResultMark", "load ps1-9x11-1-0.2.5-t2\nsave\nmove 0\n",
                  "ok\nps1-9x11-1-0.2.5-t2\nRefused\n"},
        ReplyCase{"LoadedMatchPlaysOn", "load ps1-9x11-2-0.\nmove 2\nsave\n", "ok\nEndTurn\nps1-9x11-2-0.2.\n"},
        ReplyCase{"LoadRefusedKeepsTheMatch", "move 0\nload ps1-9x11-1-0.4\nsave\n",
                  "EndTurn\nerror: step 2: direction 4 runs along a drawn segment\nps1-9x11-1-0.\n"},
        ReplyCase{"LoadWithoutNotation", "load\n", "error: load takes one notation: load ps1-9x11-1-...\n"},
        ReplyCase{"SaveArgument", "save now\n", "error: save takes no arguments\n"},
        ReplyCase{"ExtraArgument", "state now\nundo 2\nquit now\n",
                  "error: state takes no arguments\nerror: undo takes no arguments\nerror: quit takes no arguments\n"}),
    [](const ::testing::TestParamInfo<ReplyCase>& row) { return std::string(row.param.name); });

TEST_F(EngineScript, BadCommandsChangeNothing) {
  // Each of these commands fails for a reason of its own, the blank line included. The state
  // afterwards must be the one that "move 0 3" alone produces.
  const std::string bad = "move 0 8\nmove 0 x\nnew 2 2\nnew 9\nai hardest\nfoo\n\nundo 1\n";
  const std::string out = Run("move 0 3\n" + bad + "state\n");
  EXPECT_NE(out.find(R"({"size":[9,11],"toMove":1,"ball":[5,5],"winner":0,"steps":[[4,5,4,6,1],[4,6,5,5,2]]})"),
            std::string::npos)
      << out;
}

struct StateCase {
  const char* name;
  const char* script;  // "state" is appended
  const char* state;
};

class EngineState : public EngineScript, public ::testing::WithParamInterface<StateCase> {};

TEST_P(EngineState, Json) {
  const std::string out = Run(std::string(GetParam().script) + "state\n");
  // Picks out the last line. The search starts before the final line end and so finds the one that
  // closes the previous reply. If state is the only reply there is none, and npos plus 1 wraps to
  // 0, the start of the text.
  const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
  EXPECT_EQ(last, std::string(GetParam().state) + "\n") << out;
}

// A step reads as from column and row, to column and row, then the player who made it. The command
// undo takes back one step, undofull a whole turn. In UndoFullGivesTurnBack player 2's last turn
// is 1, a bounce at (4,6), and then 6; both go, the ball is at (3,5) again and player 2 is to
// move. After a win toMove stays with the player who made the last step.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineState,
    ::testing::Values(
        StateCase{"Fresh", "", kFresh},
        StateCase{
            "Steps", "move 0 3 6\n",
            R"({"size":[9,11],"toMove":1,"ball":[4,5],"winner":0,"steps":[[4,5,4,6,1],[4,6,5,5,2],[5,5,4,5,1]]})"},
        StateCase{"Won", "move 0 0 0 0 7 1\n",
                  R"({"size":[9,11],"toMove":1,"ball":[4,11],"winner":1,"steps":[[4,5,4,6,1],[4,6,4,7,2],)"
                  R"([4,7,4,8,1],[4,8,4,9,2],[4,9,3,10,1],[3,10,4,11,1]]})"},
        StateCase{"UndoTakesBackTheWin", "move 0 0 0 0 7 1\nundo\n",
                  R"({"size":[9,11],"toMove":1,"ball":[3,10],"winner":0,"steps":[[4,5,4,6,1],[4,6,4,7,2],)"
                  R"([4,7,4,8,1],[4,8,4,9,2],[4,9,3,10,1]]})"},
        StateCase{"UndoFullAfterAnotherWin", "move 0 0 0 0 7 1\nundo\nmove 1\nundofull\n",
                  R"({"size":[9,11],"toMove":1,"ball":[4,9],"winner":0,"steps":[[4,5,4,6,1],[4,6,4,7,2],)"
                  R"([4,7,4,8,1],[4,8,4,9,2]]})"},
        StateCase{"UndoFullGivesTurnBack", "move 1 6 4 6 1 6\nundofull\n",
                  R"({"size":[9,11],"toMove":2,"ball":[3,5],"winner":0,"steps":[[4,5,5,6,1],[5,6,4,6,2],)"
                  R"([4,6,4,5,1],[4,5,3,5,1]]})"},
        StateCase{"UndoOneAfterBounce", "move 1 6 4\nundo\n",
                  R"({"size":[9,11],"toMove":1,"ball":[4,6],"winner":0,"steps":[[4,5,5,6,1],[5,6,4,6,2]]})"},
        StateCase{"UndoBorderOnly", "undo\nundofull\n", kFresh},
        StateCase{"NewAfterWin", "move 0 0 0 0 7 1\nnew\n", kFresh},
        StateCase{"NewSized", "move 0\nnew 5 7\n", R"({"size":[5,7],"toMove":1,"ball":[2,3],"winner":0,"steps":[]})"},
        StateCase{"NewEven", "new 4 6\nmove 0\n",
                  R"({"size":[4,6],"toMove":2,"ball":[2,4],"winner":0,"steps":[[2,3,2,4,1]]})"}),
    [](const ::testing::TestParamInfo<StateCase>& row) { return std::string(row.param.name); });

TEST_F(EngineScript, RefusedAfterDecisionUntilUndoTakesItBack) {
  // The last step goes from (3,0) into player 1's own goal, so the mover loses and player 2 has
  // won.
  EXPECT_EQ(Run("move 4 4 4 4 5 3\nmove 0\nai easy\nundo\nmove 0\n"),
            "EndTurn EndTurn EndTurn EndTurn Accepted Lose\nRefused\nRefused\nok\nEndTurn\n");
  // The refused move and the refused ai command must not announce the end a second time. These
  // counts come before the next Run, whose win for player 2 would be added to them.
  EXPECT_EQ(log.Count("Game ended won player:2"), 1);
  EXPECT_EQ(log.Count("1Lose"), 1);
  // Player 2's goal taken back: the state has no winner and player 2 steps on.
  const std::string out = Run("new\nmove 4 4 4 4 4 4\nundo\nstate\nmove 2\n");
  EXPECT_EQ(out,
            "ok\nEndTurn EndTurn EndTurn EndTurn EndTurn Win\nok\n"
            R"({"size":[9,11],"toMove":2,"ball":[4,0],"winner":0,"steps":[[4,5,4,4,1],[4,4,4,3,2],[4,3,4,2,1],)"
            R"([4,2,4,1,2],[4,1,4,0,1]]})"
            "\nAccepted\n");
}

TEST_F(EngineScript, StartUpSizesAreTheDefaultOfNew) {
  EngineOptions options;
  options.width = 5;
  options.height = 7;
  // The sized command comes first to show that it changes only its own match: the plain one after
  // it returns to 5 by 7.
  const std::string out = Run("new 9 11\nnew\nstate\n", options);
  EXPECT_EQ(out, std::string("ok\nok\n") + R"({"size":[5,7],"toMove":1,"ball":[2,3],"winner":0,"steps":[]})" + "\n");
}

TEST_F(EngineScript, ShowAndHelpEndWithEnd) {
  const std::string out = Run("move 1\nshow\nhelp\nstate\n");
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // Guards the calls of front and back below, which need a line to read.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "EndTurn");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "end"), 2);
  // Finding the prefix at position 0 is a test for how the line starts. It shows that the session
  // went on after the two blocks.
  EXPECT_EQ(lines.back().rfind("{\"size\"", 0), 0u) << "state follows the two blocks";
  // The pitch shows the ball where it went, the goals and the step marked by its owner.
  EXPECT_NE(out.find('@'), std::string::npos);
  EXPECT_NE(out.find('G'), std::string::npos);
  // The step from (4,5) to (5,6) rises to the right, so it is drawn as a slash after the number of
  // the player who made it.
  EXPECT_NE(out.find("1/"), std::string::npos);
  EXPECT_NE(out.find("move D [D ...]"), std::string::npos);
}

// At the easy level from the kick-off every first step ends the turn: eight candidates, and the three
// forward ones share the top score 19 (20 for the position, less 1 for an own step at this level),
// in board order up-left, up, up-right.
struct AiCase {
  const char* name;
  // The fixed answer for the random draws, in place of a seed, which makes the choice among equal
  // turns predictable.
  float draw;
  const char* reply;
};

class EngineAiPinned : public EngineScript, public ::testing::WithParamInterface<AiCase> {};

TEST_P(EngineAiPinned, EasyFromKickOff) {
  // Pinning the draw is needed because three turns share the best score and the choice between
  // them is random.
  EngineOptions options;
  options.draw = GetParam().draw;
  EXPECT_EQ(Run("ai easy\nstate\n", options), GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Engine, EngineAiPinned,
                         ::testing::Values(
                             // A draw of 0.95 ends the walk at once: the first of the best.
                             AiCase{"StopsAtFirst", 0.95f,
                                    "played 7 steps=9 edges=1 score=19\n"
                                    R"({"size":[9,11],"toMove":2,"ball":[3,6],"winner":0,"steps":[[4,5,3,6,1]]})"
                                    "\n"},
                             // A draw of 0 walks all the way: the last candidate within 8 of the top.
                             AiCase{"WalksToLast", 0.0f,
                                    "played 1 steps=9 edges=1 score=19\n"
                                    R"({"size":[9,11],"toMove":2,"ball":[5,6],"winner":0,"steps":[[4,5,5,6,1]]})"
                                    "\n"}),
                         [](const ::testing::TestParamInfo<AiCase>& row) { return std::string(row.param.name); });

// Beside the touch line every easy line bounces twice in a row: no candidate, so the fallback turn is played.
TEST_F(EngineScript, AiFallbackTurn) {
  const std::string out =
      Run("move 1 4 5 5 4 5 7 5 2 7 1 6 3 2 0 3 4 1 1 7 7 7 7 5 3 5 2 1 0 0 7 1 4 6 0 3 5 4 7\nai easy\nstate\n");
  // Takes what lies between the first line end, which closes the long move reply, and the last
  // '{', which opens the state. The line end after the reply is included, so the expected text has
  // one too.
  const std::string reply = out.substr(out.find('\n') + 1, out.rfind('{') - out.find('\n') - 1);
  EXPECT_EQ(reply, "played 2 7 2 7 2 0 3 3 steps=26 fallback\n");
  // Just the middle of the state is compared, as the list of all the steps would add nothing about
  // the fallback.
  EXPECT_NE(out.find(R"("toMove":2,"ball":[3,8],"winner":0)"), std::string::npos) << out;
}

// An expert turn of a long think counts past 2^31 positions; the reply prints the whole count.
TEST(EngineReplyTest, ComputerTurnLinePrintsTheWholePositionCount) {
  ComputerTurnReport report;
  report.directions = {0, 3};
  // Above 2147483648, so a count cut to 32 bits would print another number.
  report.steps = 5000000123LL;
  report.edges = 2;
  report.score = -4;
  report.depth = 9;
  EXPECT_EQ(ComputerTurnLine(report), "played 0 3 steps=5000000123 edges=2 score=-4 depth=9");
  // The same report now leaves out edges, score and depth: a fallback turn was not chosen by its
  // score.
  report.fallback = true;
  report.steps = 3;
  EXPECT_EQ(ComputerTurnLine(report), "played 0 3 steps=3 fallback");
}

// Replays the directions of every "played" reply with move in a second session and compares the boards.
TEST_F(EngineScript, AiRepliesMatchTheBoardAndRepeatWithTheSeed) {
  // The first group keeps the space before each direction, so it can be put straight after "move".
  // The whole line has to match, so a depth, which the expert's replies carry, would fail at these
  // levels.
  const std::regex played(R"(played((?: [0-7])+) steps=(\d+) (edges=\d+ score=-?\d+|fallback))");
  for (const char* level : {"easy", "medium", "hard"}) {
    EngineOptions options;
    options.seed = 7;
    const std::string script = std::string("ai ") + level + "\nai " + level + "\nai " + level + "\nstate\n";
    const std::string out = Run(script, options);
    EXPECT_EQ(Run(script, options), out) << "the same seed gives the same turns";

    std::istringstream stream(out);
    std::string line;
    std::string replay;
    // The counter is tested before getline is called; the other way round, the fourth read would
    // swallow the state line that is needed below.
    for (int i = 0; i < 3 && std::getline(stream, line); ++i) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, played)) << level << ": " << line;
      EXPECT_GT(std::stoi(m[2]), 0);
      replay += "move" + m[1].str() + "\n";
    }
    std::getline(stream, line);
    // The replay gets no seed, as move takes its steps from the text and draws nothing at random.
    const std::string replayed = Run(replay + "state\n");
    // The state holds a single '{', so the last one in the output marks its start. The line end is
    // put back because getline removed it.
    EXPECT_EQ(replayed.substr(replayed.rfind('{')), line + "\n") << level;
  }
}

TEST_F(EngineScript, WholeMatchBetweenComputersEndsInADecision) {
  EngineOptions options;
  options.seed = 3;
  std::string script;
  // A fixed number of turns stands in for a loop that watches for the end; the turns left over
  // after the decision are answered with Refused.
  for (int i = 0; i < 200; ++i) script += i % 2 == 0 ? "ai medium\n" : "ai easy\n";
  const std::string out = Run(script + "state\n", options);
  EXPECT_NE(out.find("Refused\n"), std::string::npos) << "the match is decided within 200 turns";
  const std::regex decided(R"("winner":[12],)");
  EXPECT_TRUE(std::regex_search(out, decided)) << out.substr(out.rfind('{'));
  // Adding both counts accepts either winner but demands exactly one announcement, in spite of the
  // refused turns that follow it.
  EXPECT_EQ(log.Count("Game ended won player:1") + log.Count("Game ended won player:2"), 1);
}

// A whole match between the computers, saved, loaded into a fresh session and saved again: the same text and state.
TEST_F(EngineScript, SaveAndLoadRoundTripAWholeMatch) {
  EngineOptions options;
  options.seed = 5;
  std::string script;
  for (int i = 0; i < 200; ++i) script += "ai easy\n";
  const std::string out = Run(script + "save\nstate\n", options);
  const std::size_t stateAt = out.rfind('{');
  // The character before the state is the line end of the saved text, so the search starts one
  // further back to find the line end before that text. What lies between the two is the save
  // reply without its own line end.
  const std::size_t saveAt = out.rfind('\n', stateAt - 2) + 1;
  const std::string saved = out.substr(saveAt, stateAt - 1 - saveAt);
  ASSERT_EQ(saved.rfind("ps1-9x11-1-", 0), 0u) << saved;
  EXPECT_TRUE(std::regex_search(saved, std::regex("-[gos][12]$"))) << "a decided match carries its result: " << saved;
  // The new match of 3 by 3 comes first to prove that load brings its own size. The four replies
  // are ok, ok, the same saved text and the same state.
  EXPECT_EQ(Run("new 3 3\nload " + saved + "\nsave\nstate\n"), "ok\nok\n" + saved + "\n" + out.substr(stateAt));
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The expert takes the goal that a bounce off the post gives, and otherwise plays one whole turn, in place and
// on a worker searching on two threads.
TEST(EngineExpert, ScoresWithinTheTurnAndOtherwisePlaysAWholeTurn) {
  for (const int threads : {0, 2}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EngineOptions options;
    options.thinkSeconds = 0.05;
    options.threads = threads;
    // This test has no fixture, so it brings its own copy of the run helper, which leaves the
    // random source alone.
    const auto run = [&](const std::string& script) {
      std::istringstream in(script);
      std::ostringstream out;
      EXPECT_EQ(RunEngine(in, out, options), 0);
      return out.str();
    };
    // After four steps up the ball is at (4,9) with player 1 to move, and the goal is two rows
    // away. A single step cannot reach it, but 7 bounces at (3,10) and 1 goes on into the goal,
    // all within one turn.
    const std::string goal = run("move 0 0 0 0\nai expert\nstate\n");
    EXPECT_NE(goal.find("\"winner\":1"), std::string::npos) << goal;
    const std::string opening = run("ai expert\nstate\n");
    EXPECT_EQ(opening.rfind("played ", 0), 0u) << opening;
    // The expert's replies carry a search depth. A fallback reply has none, so this also shows
    // that the search found the turn.
    EXPECT_NE(opening.find(" depth="), std::string::npos) << opening;
    EXPECT_NE(opening.find("\"toMove\":2"), std::string::npos) << "the turn was played to its end: " << opening;
  }
}

// The analysis of a loaded match: a line per whole turn, the turn that leaves the open goal a blunder with
// another turn, the goal itself sure, a summary per player; a node budget gives the same lines twice.
TEST_F(EngineScript, AnalyseJudgesEveryTurnOfTheLoadedMatch) {
  // Six straight steps of one turn each take the ball from the centre into the goal for player 2.
  // The limit is in nodes and not in seconds, so the speed of the machine cannot change the
  // result.
  const std::string script = "load ps1-9x11-1-4.4.4.4.4.4-g2\nanalyse --nodes 20000\n";
  const std::string out = Run(script);
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // One ok, six turns, two summaries and the closing end make ten. Stopping here keeps the fixed
  // indices below in range.
  ASSERT_EQ(lines.size(), 10u) << out;
  EXPECT_EQ(lines[0], "ok");
  // The exact values and marks of the early turns are left open, but none of them may be a
  // blunder.
  const std::regex quiet(
      R"(turn [1-4] player [12] played 4 before 0\.\d{3} after 0\.\d{3} mark (none|inaccuracy|mistake)( better [0-7]( [0-7])*)?)");
  for (int i = 1; i <= 4; ++i)
    EXPECT_TRUE(std::regex_match(lines[static_cast<std::size_t>(i)], quiet)) << lines[static_cast<std::size_t>(i)];
  // The fifth turn puts the ball at (4,0), from where player 2 scores at once, so player 1's
  // chance falls to 0.000. The values are seen from the player who made the turn, which is why the
  // next line shows 1.000 for player 2.
  const std::regex blunder(
      R"(turn 5 player 1 played 4 before 0\.\d{3} after 0\.000 mark blunder better ([0-7] )*[0-7])");
  EXPECT_TRUE(std::regex_match(lines[5], blunder)) << lines[5];
  EXPECT_NE(lines[5].substr(lines[5].find(" better ")), " better 4") << "the better turn is not the played one";
  EXPECT_EQ(lines[6], "turn 6 player 2 played 4 before 1.000 after 1.000 mark none");
  const std::regex summary(
      R"(summary player ([12]) turns 3 accuracy \d+\.\d inaccuracies \d mistakes \d blunders ([01]))");
  std::smatch got;
  ASSERT_TRUE(std::regex_match(lines[7], got, summary)) << lines[7];
  // The two groups are joined as text: player 1 with 1 blunder is "11", and player 2 with none is
  // "20" below.
  EXPECT_EQ(got[1].str() + got[2].str(), "11");
  ASSERT_TRUE(std::regex_match(lines[8], got, summary)) << lines[8];
  EXPECT_EQ(got[1].str() + got[2].str(), "20");
  EXPECT_EQ(lines[9], "end");
  EXPECT_EQ(Run(script), out);

  // The arguments are checked before any analysis starts, so both errors come without a loaded
  // match.
  EXPECT_EQ(Run("analyse --think x\nanalyse --depth 3\n"),
            "error: --think must be a number of seconds from 0.01 to 600, not 'x'\n"
            "error: analyse takes at most --think S and --nodes N: analyse [--think S] [--nodes N]\n");
}

}  // namespace
}  // namespace ps
