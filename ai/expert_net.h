// A small learned value of a position for the expert search: drawn segments and the ball, seen from the side to
// move, through one hidden layer in integer arithmetic; the first layer is kept as a running sum on the board.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

class ExpertBoard;

inline constexpr int kExpertNetHidden = 64;
// Fixed-point scales: first-layer weights and the hidden clamp by kNetScaleIn, output weights by kNetScaleOut.
inline constexpr int kNetScaleIn = 64;
inline constexpr int kNetScaleOut = 64;
// The value a unit of the network's float output stands for, in the search's units.
inline constexpr int kNetValueUnit = 100;

// The weights as trained, in floats; the trainer's form, quantised by Quantise.
struct ExpertNetFloats {
  int sizeX = 9;
  int sizeY = 11;
  std::vector<float> w1;  // [feature * kExpertNetHidden + i]
  std::vector<float> b1;  // [i]
  std::vector<float> w2;  // [i]
  float b2 = 0.0f;
};

// Inputs of the network, from the view of one side: that side always attacks upwards.
class ExpertNetLayout {
 public:
  ExpertNetLayout(int sizeX, int sizeY);
  int features() const { return features_; }
  int sizeX() const { return sizeX_; }
  int sizeY() const { return sizeY_; }
  // The input of the segment from `cell` in `dir` as `player` sees it.
  int SegmentFeature(int player, int cell, int dir) const {
    return segment_[static_cast<std::size_t>((player - 1) * cells_ * 8 + cell * 8 + dir)];
  }
  // The input of the ball on `cell` as `player` sees it.
  int BallFeature(int player, int cell) const { return ball_[static_cast<std::size_t>((player - 1) * cells_ + cell)]; }
  // Every active input of `board` for its player to move (drawn segments, then the ball).
  void ActiveFeatures(const ExpertBoard& board, std::vector<std::uint16_t>& out) const;

 private:
  int sizeX_;
  int sizeY_;
  int cols_;
  int cells_;
  int features_;
  std::vector<int> segment_;
  std::vector<int> ball_;
};

class ExpertNet {
 public:
  // Reads a weights file; null with `error` saying what was wrong (size, mark, checksum, pitch).
  static std::shared_ptr<const ExpertNet> FromBytes(std::string_view bytes, std::string& error);
  // Rounds trained weights to the integer form (clamped to what the running sums can hold).
  static std::shared_ptr<const ExpertNet> Quantise(const ExpertNetFloats& floats);
  // The weights file of this network.
  std::string ToBytes() const;

  const ExpertNetLayout& layout() const { return layout_; }
  // Whether the network was trained for `board`'s pitch.
  bool Fits(const ExpertBoard& board) const;
  // Adds (sign 1) or takes away (-1) the segment's first-layer column in both sides' running sums.
  void Update(std::int16_t* sums, int cell, int dir, int sign) const;
  // Both sides' running sums of `board` computed afresh (player 1's first, then player 2's).
  void Refresh(const ExpertBoard& board, std::int16_t* sums) const;
  // The value for the player to move of `board`, in the search's units, from its running sums.
  int Evaluate(const ExpertBoard& board, const std::int16_t* sums) const;

 private:
  explicit ExpertNet(int sizeX, int sizeY) : layout_(sizeX, sizeY) {}

  ExpertNetLayout layout_;
  std::vector<std::int16_t> w1_;  // [feature * kExpertNetHidden + i]
  std::vector<std::int16_t> b1_;
  std::vector<std::int16_t> w2_;
  std::int32_t b2_ = 0;
};

}  // namespace ps
