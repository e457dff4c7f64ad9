// Heap bytes a match keeps per step and undo pair, counted by the allocator: the board must not grow while a
// player steps and takes back over and over. Prints one line per pattern; no timing.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/log.h"
#include "board/directions.h"
#include "board/map.h"
#include "match/match.h"

namespace {

std::size_t gLiveBytes = 0;

}  // namespace

// Every allocation carries its size in front, so freeing can count it off.
void* operator new(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (block == nullptr) throw std::bad_alloc();
  *block = size;
  gLiveBytes += size;
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
  gLiveBytes -= *block;
  std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

struct Pattern {
  const char* name;
  std::vector<int> steps;  // directions of one turn, taken back with one undofull
};

// Live heap bytes gained per step-and-undo round of `pattern`, over `rounds` rounds after a warm-up.
double BytesPerRound(const Pattern& pattern, int rounds) {
  ps::Match match(9, 11);
  match.Begin();
  const auto round = [&match, &pattern](int i) {
    for (const int dir : pattern.steps) {
      const int d = pattern.steps.size() == 1 && dir < 0 ? (i % 8) : dir;
      const ps::IntPair o = ps::DirectionOffset(d);
      match.StepBy(o.x, o.y);
    }
    match.UndoFull();
  };
  for (int i = 0; i < 64; ++i) round(i);
  const std::size_t before = gLiveBytes;
  for (int i = 0; i < rounds; ++i) round(i);
  return static_cast<double>(gLiveBytes - before) / rounds;
}

}  // namespace

int main() {
  ps::ScopedLogCapture quiet;
  const Pattern patterns[] = {
      {"one step and undo", {0}},
      {"each of the eight steps in turn, and undo", {-1}},
      {"a bounce (three steps) and undofull", {0, 3, 6}},
  };
  constexpr int kRounds = 100000;
  for (const Pattern& pattern : patterns) {
    std::printf("%-45s %8.2f bytes per round\n", pattern.name, BytesPerRound(pattern, kRounds));
  }
  return 0;
}
