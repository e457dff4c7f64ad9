// Trains the expert's learned value by self-play: the expert plays itself from random openings with some random
// turns, each searched position is kept with the search's value and the game's result, and a network is fitted
// to them and written as a weights file. `generations` repeats this, each round playing with the newest network.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ai/expert_board.h"
#include "ai/expert_net.h"
#include "ai/expert_search.h"
#include "base/log.h"
#include "base/random.h"
#include "bench/expert_net_file.h"
#include "board/directions.h"
#include "match/match.h"

namespace ps {
namespace {

// Turns games into training records and records into a weights file. main parses the options and
// runs one of three modes: SelfPlay spreads SelfPlayGame over worker threads and joins the
// records, WriteRecords and ReadRecords carry them from a play run to a later fit, and Train
// returns float weights that ExpertNet::Quantise converts before WriteNet saves them. A
// generations run keeps the records in memory between these steps and passes each new network to
// the next round through PlayOptions::net.
constexpr float kValueScale = 100.0f;  // search units per unit of the logistic

// Train adds its correction to hand and compares the outcome with score and result, so all three
// must be seen from the same side, the one to move.
struct Record {
  std::vector<std::uint16_t> features;
  int hand = 0;
  int score = 0;
  float result = 0.5f;  // 1 the side to move won the game
};

// A null net means games played without a network, as in the first round of generations.
struct PlayOptions {
  int games = 600;
  std::int64_t nodes = 20000;
  int jobs = 6;
  std::uint64_t seed = 1;
  double randomTurns = 0.08;  // share of turns after the opening played at random
  std::shared_ptr<const ExpertNet> net;
};

// A random turn that neither scores nor loses where it can help it.
void RandomTurn(ExpertBoard& b, RandomSource& random) {
  // A turn can take several steps, so stepping goes on until player() changes. It can also stop
  // with the mover unchanged, when no calm step is left or after 50 steps; the main loop of
  // SelfPlayGame counts that as a loss.
  const int mover = b.player();
  for (int guard = 0; guard < 50 && b.player() == mover; ++guard) {
    std::vector<int> calm;
    for (int d = 0; d < kDirectionCount; ++d) {
      // Result tells the outcome without playing the step, so rejected, winning and losing
      // directions are dropped before the draw.
      const MoveResult r = b.Result(d);
      if (r == MoveResult::EndTurn || r == MoveResult::Accepted) calm.push_back(d);
    }
    if (calm.empty()) return;
    b.Play(calm[static_cast<std::size_t>(random.Range(0, static_cast<int>(calm.size()) - 1))]);
  }
}

// One game of the expert against itself; its searched positions, or none when it ran past the turn cap.
std::vector<Record> SelfPlayGame(const PlayOptions& options, std::uint64_t gameSeed, const ExpertNetLayout& layout) {
  Match match(9, 11);
  match.Reset(9, 11);
  match.Begin();
  // The match only supplies the starting board, ball and side; from here on the game is played on
  // b alone.
  ExpertBoard b(match.board(), match.ball(), match.playerToMove());
  SeededRandom random(gameSeed);
  for (int t = 0; t < 2; ++t) RandomTurn(b, random);
  ExpertSettings settings;
  // The budget is in nodes rather than time, since a clock would let the machine's speed change
  // the moves and the same command would no longer repeat its games.
  settings.timeMs = 0;
  settings.maxNodes = options.nodes;
  settings.tableBits = 18;
  settings.net = options.net;
  // A goal in reach at the horizon valued as a threat, and one table through the game whose entries count from
  // turn to turn, as the shipped generations were played (so the same command makes the same networks).
  settings.goalAtHorizonWins = false;
  ExpertTable table(settings.tableBits);
  ExpertSearch search(settings, table);
  std::vector<Record> records;
  std::vector<int> movers;
  // 0 while undecided, then player 1 or 2; 3 - mover is the other side, as 3 - 1 = 2.
  int winner = 0;
  for (int turn = 0; turn < 300 && winner == 0; ++turn) {
    const int mover = b.player();
    // The share is applied in thousandths: 0.08 gives 80, so draws 0 to 79 out of 0 to 999 play a
    // random turn. Such turns leave no record, as nothing was searched, but they count towards the
    // 300-turn cap.
    if (random.Range(0, 999) < static_cast<int>(options.randomTurns * 1000)) {
      RandomTurn(b, random);
      if (b.player() == mover) winner = 3 - mover;  // no calm step: the random turn had nowhere to go
      continue;
    }
    const ExpertResult result = search.Search(b);
    // Taken before the steps below change b, so that the features and the hand-written value
    // belong to the position that was searched.
    Record record;
    layout.ActiveFeatures(b, record.features);
    record.hand = ExpertSearch::HandWrittenValue(b);
    record.score = result.score;
    records.push_back(std::move(record));
    movers.push_back(mover);
    // The position is already recorded, so a side left without a turn still contributes a lost
    // example.
    if (result.turn.empty()) {
      winner = 3 - mover;
      break;
    }
    for (const int d : result.turn) {
      const MoveResult r = b.Play(d);
      if (r == MoveResult::Win) winner = mover;
      if (r == MoveResult::Lose) winner = 3 - mover;
      // Only an Accepted step lets the same side go on; after any other outcome the remaining
      // steps of the turn are not played.
      if (r != MoveResult::Accepted) break;
    }
  }
  if (winner == 0) return {};
  // movers runs parallel to records: with movers 1, 2, 1 and winner 2 the results become 0, 1, 0.
  for (std::size_t i = 0; i < records.size(); ++i) records[i].result = movers[i] == winner ? 1.0f : 0.0f;
  return records;
}

// Each worker writes only to the slot of the game it claimed, in a vector sized beforehand, so the
// slots need no lock. Joining them by game number makes the order of the records independent of
// which thread finished first.
std::vector<Record> SelfPlay(const PlayOptions& options) {
  const ExpertNetLayout layout(9, 11);
  std::vector<std::vector<Record>> games(static_cast<std::size_t>(options.games));
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < options.jobs; ++j) {
    workers.emplace_back([&] {
      // The atomic counter gives each game number to one worker. The game's seed depends on that
      // number and not on the thread: with seed 1, game 5 gets 1000003 + 5 = 1000008.
      for (int g = next++; g < options.games; g = next++) {
        games[static_cast<std::size_t>(g)] =
            SelfPlayGame(options, options.seed * 1000003 + static_cast<std::uint64_t>(g), layout);
      }
    });
  }
  for (std::thread& t : workers) t.join();
  std::vector<Record> all;
  for (std::vector<Record>& g : games) {
    for (Record& r : g) all.push_back(std::move(r));
  }
  return all;
}

// One line per record, with the feature count ahead of the features: hand 12, score 30, a win and
// features 5 and 40 give "12 30 1 2 5 40".
void WriteRecords(const std::string& path, const std::vector<Record>& records) {
  std::ofstream out(path, std::ios::binary);
  for (const Record& r : records) {
    out << r.hand << ' ' << r.score << ' ' << r.result << ' ' << r.features.size();
    for (const std::uint16_t f : r.features) out << ' ' << f;
    out << '\n';
  }
}

// Appends to records, so several files can be read into one set. On false, the lines parsed before
// the bad one stay in it.
bool ReadRecords(const std::string& path, std::vector<Record>& records) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Record r;
    std::size_t n = 0;
    // The count is checked before the resize, so a damaged line cannot ask for a huge allocation.
    // An empty line fails here too.
    if (!(s >> r.hand >> r.score >> r.result >> n) || n > 2000) return false;
    r.features.resize(n);
    for (std::uint16_t& f : r.features) s >> f;
    // A failed read leaves the stream failed, so one test after the loop catches a line with fewer
    // features than its count.
    if (!s) return false;
    records.push_back(std::move(r));
  }
  return true;
}

// Maps any value to a chance: 0 gives 0.5, and a score of 100, divided by kValueScale, gives about
// 0.73.
float Logistic(float x) { return 1.0f / (1.0f + std::exp(-x)); }

struct TrainOptions {
  int epochs = 8;
  float rate = 0.002f;
  float resultWeight = 0.5f;  // the target: this share of the game's result, the rest the search's value
  std::uint64_t seed = 1;
};

// Fits a network to the records by Adam on the squared error of the win chance; the float weights.
ExpertNetFloats Train(const std::vector<Record>& records, const TrainOptions& options) {
  const ExpertNetLayout layout(9, 11);
  const int h = kExpertNetHidden;
  const auto features = static_cast<std::size_t>(layout.features());
  ExpertNetFloats net;
  // Stored flat by feature: the weights of feature f to the hidden units are the h values starting
  // at f * h.
  net.w1.assign(features * h, 0.0f);
  // Starting in the middle of the 0 to 1 clamp lets gradients through from the beginning.
  net.b1.assign(h, 0.5f);
  net.w2.assign(h, 0.0f);
  SeededRandom random(options.seed);
  // Uniform in -0.1 to 0.1: a draw of 15000 gives 0.05. The hidden units must start out different,
  // or they would all receive the same updates.
  for (float& w : net.w1) w = (static_cast<float>(random.Range(0, 20000)) / 10000.0f - 1.0f) * 0.1f;
  std::vector<float> m1(net.w1.size()), v1(net.w1.size()), mb1(h), vb1(h), m2(h), v2(h);
  float mb2 = 0, vb2 = 0;
  std::vector<float> g1(net.w1.size()), gb1(h), g2(h);
  std::vector<std::uint8_t> touched(features);
  std::vector<std::size_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::size_t batch = 256;
  int step = 0;
  const float beta1 = 0.9f, beta2 = 0.999f;
  for (int epoch = 0; epoch < options.epochs; ++epoch) {
    // Shuffles the indices afresh each epoch, leaving the records in place.
    for (std::size_t i = order.size(); i > 1; --i)
      std::swap(order[i - 1], order[static_cast<std::size_t>(random.Range(0, static_cast<int>(i) - 1))]);
    double loss = 0;
    for (std::size_t start = 0; start < order.size(); start += batch) {
      std::fill(g1.begin(), g1.end(), 0.0f);
      std::fill(gb1.begin(), gb1.end(), 0.0f);
      std::fill(g2.begin(), g2.end(), 0.0f);
      std::fill(touched.begin(), touched.end(), 0);
      float gb2 = 0;
      const std::size_t end = std::min(order.size(), start + batch);
      for (std::size_t k = start; k < end; ++k) {
        const Record& r = records[order[k]];
        float a[kExpertNetHidden];
        // Inputs are either on or off, so a hidden sum is the bias plus the weight columns of the
        // active features.
        for (int i = 0; i < h; ++i) a[i] = net.b1[static_cast<std::size_t>(i)];
        for (const std::uint16_t f : r.features) {
          const float* col = &net.w1[f * static_cast<std::size_t>(h)];
          for (int i = 0; i < h; ++i) a[i] += col[i];
        }
        float o = net.b2;
        for (int i = 0; i < h; ++i) o += std::clamp(a[i], 0.0f, 1.0f) * net.w2[static_cast<std::size_t>(i)];
        // Scores beyond kExpertDecided count as certain, not merely likely.
        const float search = r.score > kExpertDecided    ? 1.0f
                             : r.score < -kExpertDecided ? 0.0f
                                                         : Logistic(static_cast<float>(r.score) / kValueScale);
        // With weight 0.5, a won game whose search score was 0 has the target 0.5 * 1 + 0.5 * 0.5
        // = 0.75.
        const float target = options.resultWeight * r.result + (1 - options.resultWeight) * search;
        // The network learns a correction to the hand-written value: an output of 0 leaves that
        // value unchanged.
        const float p = Logistic(static_cast<float>(r.hand) / kValueScale + o * kNetValueUnit / kValueScale);
        loss += (p - target) * (p - target);
        // The chain rule through the square, the logistic and the output's scaling gives the
        // gradient with respect to o.
        const float dout = 2 * (p - target) * p * (1 - p) * kNetValueUnit / kValueScale;
        gb2 += dout;
        for (int i = 0; i < h; ++i) {
          // Read before a[i] is reused below for the gradient of the hidden sum, which is zero
          // wherever the clamp is flat.
          const float hi = std::clamp(a[i], 0.0f, 1.0f);
          g2[static_cast<std::size_t>(i)] += dout * hi;
          if (a[i] <= 0.0f || a[i] >= 1.0f)
            a[i] = 0.0f;
          else
            a[i] = dout * net.w2[static_cast<std::size_t>(i)];
          gb1[static_cast<std::size_t>(i)] += a[i];
        }
        for (const std::uint16_t f : r.features) {
          touched[f] = 1;
          float* col = &g1[f * static_cast<std::size_t>(h)];
          for (int i = 0; i < h; ++i) col[i] += a[i];
        }
      }
      ++step;
      // Corrects moments that started at zero: at step 1, c1 is 0.1 and m / c1 is the gradient
      // itself. step must therefore run on across epochs.
      const float c1 = 1 - std::pow(beta1, static_cast<float>(step));
      const float c2 = 1 - std::pow(beta2, static_cast<float>(step));
      const float n = static_cast<float>(end - start);
      // g arrives summed over the batch and is divided by n, so a short last batch is averaged
      // over its own size.
      const auto adam = [&](float& w, float& m, float& v, float g, float lo, float hi) {
        g /= n;
        m = beta1 * m + (1 - beta1) * g;
        v = beta2 * v + (1 - beta2) * g * g;
        w -= options.rate * (m / c1) / (std::sqrt(v / c2) + 1e-8f);
        w = std::clamp(w, lo, hi);
      };
      // Keeps an input weight times kNetScaleIn within -63 to 63; the hidden biases get four times
      // that range.
      const float maxIn = 63.0f / kNetScaleIn;
      for (std::size_t f = 0; f < features; ++f) {
        if (!touched[f]) continue;  // lazy: inputs absent from the batch keep their weights
        for (int i = 0; i < h; ++i) {
          const std::size_t at = f * static_cast<std::size_t>(h) + static_cast<std::size_t>(i);
          adam(net.w1[at], m1[at], v1[at], g1[at], -maxIn, maxIn);
        }
      }
      for (std::size_t i = 0; i < static_cast<std::size_t>(h); ++i) {
        adam(net.b1[i], mb1[i], vb1[i], gb1[i], -4 * maxIn, 4 * maxIn);
        adam(net.w2[i], m2[i], v2[i], g2[i], -400.0f, 400.0f);
      }
      adam(net.b2, mb2, vb2, gb2, -100.0f, 100.0f);
    }
    // The loss was summed while the weights were changing, so it is not the error of the epoch's
    // final weights.
    std::fprintf(stderr, "epoch %d: mean squared error %.5f on %zu positions\n", epoch + 1,
                 loss / static_cast<double>(records.size()), records.size());
  }
  return net;
}

bool WriteNet(const std::string& path, const ExpertNet& net) {
  std::ofstream out(path, std::ios::binary);
  const std::string bytes = net.ToBytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Returns 2 for a wrong command line, where main returns 1 for a file it cannot use.
int Usage() {
  std::fprintf(
      stderr,
      "usage: ps_expert_train play --out DATA [--net FILE] [--games N] [--nodes N] [--jobs J] [--seed S] [--random R]\n"
      "       ps_expert_train fit --out FILE [--epochs E] [--rate R] [--result-weight W] [--seed S] DATA...\n"
      "       ps_expert_train generations --dir FOLDER [--count G] [--games N] [--nodes N] [--jobs J] [--seed S]\n"
      "  play: self-play games of the expert (with the network FILE, if given); fit: a network from the data\n"
      "  generations: G rounds of play with the newest network and a fit on the last two rounds' data\n"
      "  (the fit's target: W (default 0.5) of the game's result, the rest the search's value)\n");
  return 2;
}

}  // namespace
}  // namespace ps

int main(int argc, char** argv) {
  using namespace ps;
  if (argc < 2) return Usage();
  SetLogSink([](std::string_view) {});
  const std::string mode = argv[1];
  PlayOptions play;
  TrainOptions fit;
  std::string out;
  std::string netPath;
  std::string dir;
  int count = 3;
  std::vector<std::string> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes exactly one value, so in "--epochs 4 a.txt" the 4 is consumed and a.txt
    // becomes an input.
    if (arg.rfind("--", 0) != 0) {
      inputs.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    if (arg == "--out")
      out = v;
    else if (arg == "--net")
      netPath = v;
    else if (arg == "--dir")
      dir = v;
    else if (arg == "--count")
      count = std::max(1, std::atoi(v));
    else if (arg == "--games")
      play.games = std::max(1, std::atoi(v));
    else if (arg == "--nodes")
      play.nodes = std::max(1000LL, std::atoll(v));
    else if (arg == "--jobs")
      play.jobs = std::clamp(std::atoi(v), 1, 64);
    else if (arg == "--random")
      play.randomTurns = std::atof(v);
    else if (arg == "--epochs")
      fit.epochs = std::max(1, std::atoi(v));
    else if (arg == "--rate")
      fit.rate = static_cast<float>(std::atof(v));
    else if (arg == "--result-weight")
      fit.resultWeight = std::clamp(static_cast<float>(std::atof(v)), 0.0f, 1.0f);
    else if (arg == "--seed")
      play.seed = fit.seed = std::strtoull(v, nullptr, 10);
    else
      return Usage();
  }
  if (mode == "play") {
    if (out.empty()) return Usage();
    if (!netPath.empty() && !(play.net = ReadNetFile(netPath))) return 1;
    const std::vector<Record> records = SelfPlay(play);
    WriteRecords(out, records);
    std::printf("%zu positions from %d games\n", records.size(), play.games);
    return 0;
  }
  if (mode == "fit") {
    if (out.empty() || inputs.empty()) return Usage();
    std::vector<Record> records;
    for (const std::string& path : inputs) {
      if (!ReadRecords(path, records)) {
        std::fprintf(stderr, "%s: not a data file of ps_expert_train play\n", path.c_str());
        return 1;
      }
    }
    return WriteNet(out, *ExpertNet::Quantise(Train(records, fit))) ? 0 : 1;
  }
  if (mode == "generations") {
    if (dir.empty()) return Usage();
    std::vector<Record> previous;
    for (int g = 0; g < count; ++g) {
      const std::string data = dir + "/data" + std::to_string(g) + ".txt";
      // fit.seed stays fixed as the base while the play seed moves on each round: from 1 it goes
      // to 7920 and 15839, giving the rounds different games.
      play.seed = fit.seed + static_cast<std::uint64_t>(g) * 7919;
      std::vector<Record> records = SelfPlay(play);
      WriteRecords(data, records);
      // Round 0 has only its own data; round 2 fits on rounds 1 and 2.
      std::vector<Record> both = previous;
      both.insert(both.end(), records.begin(), records.end());
      play.net = ExpertNet::Quantise(Train(both, fit));
      // Numbered one above its data: data0.txt is the newest data behind net1.bin, which then
      // plays round 1.
      const std::string net = dir + "/net" + std::to_string(g + 1) + ".bin";
      if (!WriteNet(net, *play.net)) return 1;
      std::printf("generation %d: %zu positions, %s\n", g + 1, records.size(), net.c_str());
      std::fflush(stdout);
      // Moved only after the fit and the printed count have used records; older rounds are dropped
      // here.
      previous = std::move(records);
    }
    return 0;
  }
  return Usage();
}
