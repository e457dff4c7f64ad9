/*
 * Scores positions with a small integer network and converts its weights between trained floats,
 * the integer form and a checked byte file. ExpertNetLayout's tables turn a cell and direction
 * into an input number for each side, and that number selects a column of w1_. Refresh builds both
 * sides' running sums, Update shifts them by one segment, and Evaluate finishes from them with the
 * ball's column and the output layer. The sums belong to the caller, who must run Refresh before
 * the other two. Networks are made by Quantise or FromBytes, which hold weights to the same
 * limits.
 */
#include "ai/expert_net.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/expert_board.h"
#include "board/directions.h"

namespace ps {
namespace {

constexpr char kMark[4] = {'P', 'S', 'E', 'N'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 4 + 4 + 2 + 2 + 2 + 2;
// A running sum never passes int16: at most this many inputs are on at once, each worth at most kMaxWeight.
constexpr int kMaxWeight = 64;

// 32-bit FNV-1a, used as the file's checksum. The unsigned cast keeps bytes above 127 from
// sign-extending into the high bits.
std::uint32_t Fnv1a(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

// Writes the lowest byte first whatever the host's byte order: 0x0102 in two bytes becomes 02 01.
// Higher bits that do not fit are dropped.
void PutU(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFFu));
}

// Does no bounds check; FromBytes compares sizes before it reads.
std::uint32_t GetU(std::string_view in, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= std::uint32_t{static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])} << (8 * i);
  return v;
}

// The weights take two bytes each, then come b2_ and the checksum with four each. A 9 by 11 pitch
// has 825 features: 16 + 2 * (52800 + 64 + 64) + 8 = 105880 bytes.
std::size_t FileBytes(int features) {
  const auto h = static_cast<std::size_t>(kExpertNetHidden);
  return kHeaderBytes + 2 * (static_cast<std::size_t>(features) * h + h + h) + 4 + 4;
}

}  // namespace

// Each cell has four segment inputs, and the ball inputs follow them all. With 165 cells, segments
// take 0 to 659 and the ball 660 to 824. The cell numbering must equal ExpertBoard::CellAt, since
// board cells index these tables directly.
ExpertNetLayout::ExpertNetLayout(int sizeX, int sizeY)
    : sizeX_(sizeX), sizeY_(sizeY), cols_(sizeX + 2), cells_((sizeX + 2) * (sizeY + 4)), features_(cells_ * 5) {
  segment_.assign(static_cast<std::size_t>(2 * cells_ * 8), 0);
  ball_.assign(static_cast<std::size_t>(2 * cells_), 0);
  const auto cellAt = [&](int x, int y) { return (y + 2) * cols_ + (x + 1); };
  for (int player = 1; player <= 2; ++player) {
    for (int cell = 0; cell < cells_; ++cell) {
      const int x = cell % cols_ - 1;
      const int y = cell / cols_ - 2;
      // Player 2 attacks downwards: its view is the pitch turned upside down.
      const int vy = player == 1 ? y : sizeY_ - 1 - y;
      // With 11 rows, player 2's target at row -1 is seen at row 11, where player 1 has its own
      // target.
      const bool inside = vy >= -2 && vy < sizeY_ + 2;
      const int seen = inside ? cellAt(x, vy) : cell;
      ball_[static_cast<std::size_t>((player - 1) * cells_ + cell)] = cells_ * 4 + seen;
      for (int dir = 0; dir < kDirectionCount; ++dir) {
        const IntPair o = DirectionOffset(dir);
        int vdir = player == 1 ? dir : DirectionOf(o.x, -o.y);
        int from = seen;
        // A segment is named from the end where it leaves in one of the first four directions.
        if (vdir >= 4) {
          // This comes after the mirroring, which can turn one of the first four directions into
          // one of the last four. The far end then names the segment, with the opposite direction.
          const IntPair v = DirectionOffset(vdir);
          from = seen + v.y * cols_ + v.x;
          vdir -= 4;
        }
        // Segments from the outermost spare cells can lead off the grid; clamping keeps their
        // entries within the segment inputs.
        const int feature = std::clamp(from, 0, cells_ - 1) * 4 + vdir;
        segment_[static_cast<std::size_t>((player - 1) * cells_ * 8 + cell * 8 + dir)] = feature;
      }
    }
  }
}

void ExpertNetLayout::ActiveFeatures(const ExpertBoard& board, std::vector<std::uint16_t>& out) const {
  out.clear();
  const int player = board.player();
  for (int cell = 0; cell < cells_; ++cell) {
    const unsigned drawn = board.DrawnDirections(cell);
    // Both ends of a segment carry its bit, so looking at four directions finds each segment once.
    for (int dir = 0; dir < 4; ++dir) {
      if ((drawn >> dir & 1u) != 0) out.push_back(static_cast<std::uint16_t>(SegmentFeature(player, cell, dir)));
    }
  }
  out.push_back(static_cast<std::uint16_t>(BallFeature(player, board.ball())));
}

std::shared_ptr<const ExpertNet> ExpertNet::Quantise(const ExpertNetFloats& floats) {
  auto net = std::shared_ptr<ExpertNet>(new ExpertNet(floats.sizeX, floats.sizeY));
  const auto round = [](float v, int scale, int limit) {
    return static_cast<std::int16_t>(
        std::clamp(static_cast<int>(std::lround(v * static_cast<float>(scale))), -limit, limit));
  };
  const auto h = static_cast<std::size_t>(kExpertNetHidden);
  const auto features = static_cast<std::size_t>(net->layout_.features());
  net->w1_.assign(features * h, 0);
  net->b1_.assign(h, 0);
  net->w2_.assign(h, 0);
  // Missing weights stay 0 and surplus ones are ignored. At scale 64 a weight of 0.5 becomes 32,
  // while 1.5 would be 96 and is clamped to 64.
  for (std::size_t i = 0; i < std::min(floats.w1.size(), features * h); ++i)
    net->w1_[i] = round(floats.w1[i], kNetScaleIn, kMaxWeight);
  for (std::size_t i = 0; i < std::min(floats.b1.size(), h); ++i)
    net->b1_[i] = round(floats.b1[i], kNetScaleIn, 4 * kMaxWeight);
  for (std::size_t i = 0; i < std::min(floats.w2.size(), h); ++i)
    net->w2_[i] = round(floats.w2[i], kNetScaleOut, 32767);
  // The output sum multiplies hidden values by output weights, so the bias needs both scales: 0.5
  // becomes 2048.
  net->b2_ = static_cast<std::int32_t>(std::lround(floats.b2 * kNetScaleIn * kNetScaleOut));
  return net;
}

std::string ExpertNet::ToBytes() const {
  std::string out(kMark, 4);
  PutU(out, kVersion, 4);
  PutU(out, static_cast<std::uint32_t>(layout_.sizeX()), 2);
  PutU(out, static_cast<std::uint32_t>(layout_.sizeY()), 2);
  PutU(out, kExpertNetHidden, 2);
  PutU(out, static_cast<std::uint32_t>(layout_.features()), 2);
  // FromBytes reads the parts back in this same order.
  for (const std::vector<std::int16_t>* part : {&w1_, &b1_, &w2_}) {
    for (const std::int16_t v : *part) PutU(out, static_cast<std::uint16_t>(v), 2);
  }
  PutU(out, static_cast<std::uint32_t>(b2_), 4);
  // The checksum is taken over everything written so far, before its own bytes are appended.
  PutU(out, Fnv1a(out), 4);
  return out;
}

std::shared_ptr<const ExpertNet> ExpertNet::FromBytes(std::string_view bytes, std::string& error) {
  if (bytes.size() < kHeaderBytes + 4 || std::memcmp(bytes.data(), kMark, 4) != 0) {
    error = "not an expert network file";
    return nullptr;
  }
  if (GetU(bytes, 4, 4) != kVersion) {
    error = "expert network file of version " + std::to_string(GetU(bytes, 4, 4)) + ", expected 1";
    return nullptr;
  }
  const int sizeX = static_cast<int>(GetU(bytes, 8, 2));
  const int sizeY = static_cast<int>(GetU(bytes, 10, 2));
  const int hidden = static_cast<int>(GetU(bytes, 12, 2));
  const int features = static_cast<int>(GetU(bytes, 14, 2));
  // The limit of 99 also keeps feature numbers within 16 bits: 101 * 103 * 5 = 52015.
  if (sizeX < 3 || sizeX > 99 || sizeY < 3 || sizeY > 99 || hidden != kExpertNetHidden ||
      features != (sizeX + 2) * (sizeY + 4) * 5) {
    error = "expert network file of an unknown shape";
    return nullptr;
  }
  // The exact size is settled before the checksum and the weights are read, so those reads stay
  // inside `bytes`.
  if (bytes.size() != FileBytes(features)) {
    error = "expert network file of " + std::to_string(bytes.size()) + " bytes, expected " +
            std::to_string(FileBytes(features));
    return nullptr;
  }
  const std::size_t body = bytes.size() - 4;
  if (Fnv1a(bytes.substr(0, body)) != GetU(bytes, body, 4)) {
    error = "expert network file with a wrong checksum";
    return nullptr;
  }
  auto net = std::shared_ptr<ExpertNet>(new ExpertNet(sizeX, sizeY));
  std::size_t at = kHeaderBytes;
  // Each call moves `at` past its part, so the calls must follow the file's order.
  const auto read = [&](std::vector<std::int16_t>& part, std::size_t count, int limit) {
    part.resize(count);
    bool fine = true;
    for (std::int16_t& v : part) {
      v = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetU(bytes, at, 2)));
      fine = fine && v >= -limit && v <= limit;
      at += 2;
    }
    return fine;
  };
  const auto h = static_cast<std::size_t>(kExpertNetHidden);
  bool fine = read(net->w1_, static_cast<std::size_t>(features) * h, kMaxWeight);
  // read stands left of && so that it runs even after a failure and `at` still advances.
  fine = read(net->b1_, h, 4 * kMaxWeight) && fine;
  fine = read(net->w2_, h, 32767) && fine;
  net->b2_ = static_cast<std::int32_t>(GetU(bytes, at, 4));
  if (!fine) {
    error = "expert network file with weights out of range";
    return nullptr;
  }
  return net;
}

// Cell numbers depend on the pitch size, so the layout's tables would pick wrong inputs on another
// pitch.
bool ExpertNet::Fits(const ExpertBoard& board) const {
  return board.sizeX() == layout_.sizeX() && board.sizeY() == layout_.sizeY();
}

namespace {

// Plain loops of a fixed length over arrays that do not overlap: the compiler turns them into vector adds where
// the target has them (SSE2 and AVX2 on desktops, SIMD128 in the browser).
void AddColumn(std::int16_t* __restrict sum, const std::int16_t* __restrict column) {
  for (int i = 0; i < kExpertNetHidden; ++i) sum[i] = static_cast<std::int16_t>(sum[i] + column[i]);
}

// Integer arithmetic makes this the exact inverse of AddColumn, so repeated Play and Undo leave no
// drift in the sums.
void SubtractColumn(std::int16_t* __restrict sum, const std::int16_t* __restrict column) {
  for (int i = 0; i < kExpertNetHidden; ++i) sum[i] = static_cast<std::int16_t>(sum[i] - column[i]);
}

}  // namespace

// The same segment is usually a different input for each side, so each half of the sums gets its
// own column. The ball is left out; Evaluate adds it.
void ExpertNet::Update(std::int16_t* sums, int cell, int dir, int sign) const {
  const std::int16_t* w1 = w1_.data();
  const auto column = [&](int player) {
    return w1 + static_cast<std::size_t>(layout_.SegmentFeature(player, cell, dir)) * kExpertNetHidden;
  };
  if (sign > 0) {
    AddColumn(sums, column(1));
    AddColumn(sums + kExpertNetHidden, column(2));
  } else {
    SubtractColumn(sums, column(1));
    SubtractColumn(sums + kExpertNetHidden, column(2));
  }
}

void ExpertNet::Refresh(const ExpertBoard& board, std::int16_t* sums) const {
  // Both halves start from the bias, which Update never touches.
  for (int p = 0; p < 2; ++p) std::copy(b1_.begin(), b1_.end(), sums + p * kExpertNetHidden);
  const int cells = (layout_.sizeX() + 2) * (layout_.sizeY() + 4);
  for (int cell = 0; cell < cells; ++cell) {
    const unsigned drawn = board.DrawnDirections(cell);
    for (int dir = 0; dir < 4; ++dir) {
      if ((drawn >> dir & 1u) != 0) Update(sums, cell, dir, 1);
    }
  }
}

int ExpertNet::Evaluate(const ExpertBoard& board, const std::int16_t* sums) const {
  const int player = board.player();
  // Only the half of the player to move is read; keeping both current means a change of turn costs
  // nothing.
  const std::int16_t* __restrict sum = sums + (player - 1) * kExpertNetHidden;
  const std::int16_t* __restrict ball =
      &w1_[static_cast<std::size_t>(layout_.BallFeature(player, board.ball())) * kExpertNetHidden];
  const std::int16_t* __restrict out = w2_.data();
  alignas(32) std::int16_t hidden[kExpertNetHidden];
  for (int i = 0; i < kExpertNetHidden; ++i) {
    // The ball's column goes into a local copy, so moving the ball never requires a change to the
    // sums.
    const std::int16_t a = static_cast<std::int16_t>(sum[i] + ball[i]);
    hidden[i] = a < 0 ? std::int16_t{0} : a > kNetScaleIn ? std::int16_t{kNetScaleIn} : a;
  }
  std::int32_t total = 0;
  for (int i = 0; i < kExpertNetHidden; ++i) total += std::int32_t{hidden[i]} * out[i];
  // `total` can reach 64 * 64 * 32767 = 134213632, which fits 32 bits, but times 100 it does not.
  const std::int64_t scaled = (std::int64_t{total} + b2_) * kNetValueUnit;
  // Removes both scales, truncating toward zero: a sum of 2048, or 0.5 in floats, gives 204800 /
  // 4096 = 50.
  return static_cast<int>(scaled / (kNetScaleIn * kNetScaleOut));
}

}  // namespace ps
