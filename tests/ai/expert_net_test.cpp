// The expert's learned value: running sums that follow every step and take-back, the same value as a plain
// forward pass over the inputs, both sides seeing the pitch alike, and weights files that are refused when broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/expert_board.h"
#include "ai/expert_net.h"
#include "ai/expert_player.h"
#include "ai/expert_search.h"
#include "backends/files/file_resources.h"
#include "backends/headless/resources_memory.h"
#include "base/log.h"
#include "base/random.h"
#include "board/directions.h"
#include "board/map.h"
#include "tests/ai/expert_fixtures.h"
#include "tests/oracle/positions.h"
#include "tests/oracle/signature.h"

namespace ps {
namespace {

// Weights on the integer grid (multiples of 1/64), so the integer network computes exactly what the floats do.
ExpertNetFloats GridWeights(std::uint64_t seed) {
  ExpertNetFloats f;
  const ExpertNetLayout layout(f.sizeX, f.sizeY);
  SeededRandom random(seed);
  f.w1.resize(static_cast<std::size_t>(layout.features()) * kExpertNetHidden);
  for (float& w : f.w1) w = static_cast<float>(random.Range(-12, 12)) / 64.0f;
  f.b1.assign(kExpertNetHidden, 32.0f / 64.0f);
  for (int i = 0; i < kExpertNetHidden; ++i) f.w2.push_back(static_cast<float>(random.Range(-200, 200)) / 64.0f);
  f.b2 = 3.0f / 64.0f;
  return f;
}

// The float forward pass over the listed inputs, in the search's units (rounded toward zero like the integers).
int FloatValue(const ExpertNetFloats& f, const std::vector<std::uint16_t>& inputs) {
  double out = f.b2;
  for (int i = 0; i < kExpertNetHidden; ++i) {
    double a = f.b1[static_cast<std::size_t>(i)];
    for (const std::uint16_t in : inputs)
      a += f.w1[static_cast<std::size_t>(in) * kExpertNetHidden + static_cast<std::size_t>(i)];
    out += std::clamp(a, 0.0, 1.0) * f.w2[static_cast<std::size_t>(i)];
  }
  const auto grid = static_cast<std::int64_t>(std::llround(out * 4096));
  return static_cast<int>(grid * 100 / 4096);
}

ExpertBoard BoardAt(Map& map, const std::vector<int>& dirs) {
  const oracle::Ball ball = oracle::Replay(map, dirs);
  return ExpertBoard(map, ball.point, ball.player);
}

TEST(ExpertNetTest, RunningSumsFollowStepsAndTakeBacksAndMatchTheForwardPass) {
  const ExpertNetFloats floats = GridWeights(5);
  const auto net = ExpertNet::Quantise(floats);
  int checked = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Map map(9, 11);
    ExpertBoard board = BoardAt(map, oracle::RandomPosition(seed, 9, 11, static_cast<int>(seed) * 9).dirs);
    board.AttachNet(net);
    ASSERT_NE(board.net(), nullptr);
    SeededRandom random(seed);
    std::vector<int> values;
    std::vector<std::uint16_t> inputs;
    // Down a random line and back up it: every position's value from the sums is the plain pass's.
    for (int step = 0; step < 30; ++step) {
      net->layout().ActiveFeatures(board, inputs);
      ASSERT_EQ(board.NetValue(), FloatValue(floats, inputs)) << "seed " << seed << " step " << step;
      values.push_back(board.NetValue());
      ++checked;
      std::vector<int> free;
      for (int d = 0; d < kDirectionCount; ++d) {
        const MoveResult r = board.Result(d);
        if (r == MoveResult::Accepted || r == MoveResult::EndTurn) free.push_back(d);
      }
      if (free.empty()) break;
      board.Play(free[static_cast<std::size_t>(random.Range(0, static_cast<int>(free.size()) - 1))]);
    }
    for (std::size_t i = static_cast<std::size_t>(board.Played()); i-- > 0;) {
      board.Undo();
      ASSERT_EQ(board.NetValue(), values[i]) << "seed " << seed << " after taking back to step " << i;
    }
  }
  EXPECT_GT(checked, 100);
  // A pitch of another size keeps the hand-written value alone.
  Map small(7, 9);
  ExpertBoard other = BoardAt(small, {});
  other.AttachNet(net);
  EXPECT_EQ(other.net(), nullptr);
}

// Player 2 sees the pitch upside down: a line and its mirror image, each started by the other player, are the
// same position for the side to move.
TEST(ExpertNetTest, BothSidesSeeTheirMirroredPositionAlike) {
  const auto net = ExpertNet::Quantise(GridWeights(9));
  const auto mirror = [](int d) {
    const IntPair o = DirectionOffset(d);
    return DirectionOf(o.x, -o.y);
  };
  int differing = 0;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    const std::vector<int> line = oracle::RandomPosition(seed, 9, 11, 14).dirs;
    Map up(9, 11);
    Map down(9, 11);
    Point* kickUp = oracle::KickOff(up).point;
    Point* kickDown = oracle::KickOff(down).point;
    ExpertBoard a(up, kickUp, 1);
    ExpertBoard b(down, kickDown, 2);
    a.AttachNet(net);
    b.AttachNet(net);
    for (const int d : line) {
      if (a.Result(d) != MoveResult::Accepted && a.Result(d) != MoveResult::EndTurn) break;
      ASSERT_EQ(MoveResultName(a.Result(d)), std::string(MoveResultName(b.Result(mirror(d)))));
      a.Play(d);
      b.Play(mirror(d));
      ASSERT_EQ(a.player(), 3 - b.player());
      EXPECT_EQ(a.NetValue(), b.NetValue()) << "seed " << seed;
      differing += a.NetValue() != 0 ? 1 : 0;
    }
  }
  EXPECT_GT(differing, 20) << "the weights give the positions values of their own";
}

TEST(ExpertNetTest, AWeightsFileComesBackWholeAndABrokenOneIsRefusedWithAReason) {
  const auto net = ExpertNet::Quantise(GridWeights(3));
  const std::string bytes = net->ToBytes();
  // The file of a 9 by 11 pitch: mark, version 1, pitch, 64 hidden, 825 inputs, weights, checksum.
  ASSERT_EQ(bytes.size(), 105880u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("PSEN\x01\0\0\0", 8));
  std::string error;
  const auto back = ExpertNet::FromBytes(bytes, error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->ToBytes(), bytes);

  std::string flipped = bytes;
  flipped[5000] = static_cast<char>(flipped[5000] ^ 0x10);
  std::string otherVersion = bytes;
  otherVersion[4] = 2;
  const struct {
    std::string file;
    const char* reason;
  } broken[] = {
      {"", "not an expert network file"},
      {"GIF89a" + bytes.substr(6), "not an expert network file"},
      {otherVersion, "expert network file of version 2, expected 1"},
      {bytes.substr(0, bytes.size() - 1), "expert network file of 105879 bytes, expected 105880"},
      {bytes + "x", "expert network file of 105881 bytes, expected 105880"},
      {flipped, "expert network file with a wrong checksum"},
  };
  for (const auto& b : broken) {
    error.clear();
    EXPECT_EQ(ExpertNet::FromBytes(b.file, error), nullptr) << b.reason;
    EXPECT_EQ(error, b.reason);
  }
}

// A network of zeros adds nothing: the search with it plays exactly as without; with weights it stays
// deterministic for a node budget and leaves the board as it was.
TEST(ExpertNetTest, TheSearchWithTheNetworkKeepsItsPromises) {
  Map map(9, 11);
  ExpertBoard board = BoardAt(map, oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, 8).dirs);
  const std::uint64_t hash = board.hash();
  ExpertSettings plain = testing_support::NodeBudget(30000);
  ExpertSettings zero = plain;
  zero.net = ExpertNet::Quantise(ExpertNetFloats{});
  const ExpertResult a = ExpertSearch(plain).Search(board);
  const ExpertResult b = ExpertSearch(zero).Search(board);
  EXPECT_EQ(a.turn, b.turn);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.nodes, b.nodes);
  ExpertSettings weighted = plain;
  weighted.net = ExpertNet::Quantise(GridWeights(11));
  ExpertBoard copy = board;
  const ExpertResult c = ExpertSearch(weighted).Search(board);
  const ExpertResult d = ExpertSearch(weighted).Search(copy);
  EXPECT_EQ(c.turn, d.turn);
  EXPECT_EQ(c.score, d.score);
  EXPECT_EQ(c.nodes, d.nodes);
  EXPECT_NE(c.score, a.score) << "the network's value reaches the search";
  EXPECT_EQ(board.hash(), hash);
  EXPECT_EQ(board.Played(), 0);
}

// The game reads the weights through its resources; a missing or broken file leaves the hand-written value
// alone and says so in the log.
TEST(ExpertNetTest, TheGameLoadsTheWeightsThroughItsResourcesOrSaysWhyNot) {
  ScopedLogCapture log;
  const std::vector<std::string>& lines = log.lines();
  const std::string good = ExpertNet::Quantise(GridWeights(4))->ToBytes();
  std::string bad = good;
  bad[700] = static_cast<char>(bad[700] ^ 1);
  MemoryResources fine;
  fine.AddText("Expert/value_net.bin", good);
  MemoryResources broken;
  broken.AddText("Expert/value_net.bin", bad);
  MemoryResources none;
  EXPECT_NE(LoadExpertNet(fine), nullptr);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(LoadExpertNet(broken), nullptr);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "Expert network refused (expert network file with a wrong checksum): the hand-written value plays");
  EXPECT_EQ(LoadExpertNet(none), nullptr);
  EXPECT_EQ(lines.back(), "Expert network missing: the hand-written value plays");
}

// The weights the game ships load through the file resources, for the game's pitch.
TEST(ExpertNetTest, TheShippedWeightsLoadForTheGamesPitch) {
  FileResourcesParams params;
  params.assetFolder = PS_ASSET_DIR;
  FileResources files(params);
  const std::shared_ptr<const ExpertNet> net = LoadExpertNet(files);
  ASSERT_NE(net, nullptr);
  Map map(9, 11);
  ExpertBoard board = BoardAt(map, {});
  board.AttachNet(net);
  EXPECT_EQ(board.net(), net.get());
}

}  // namespace
}  // namespace ps
