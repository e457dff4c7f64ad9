// Helpers of the desktop backend's tests: offscreen drivers, pixel probes, small picture and sound files.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "base/geometry.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps::testing {

// Windows go to memory and sound nowhere, so the tests run on machines without a screen or sound card. OpenAL
// reads its setting once, at its first use in the process: call this before anything opens a sound device.
inline void UseOffscreenDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
}

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};

// The colour of a 0..1 colour in 8-bit channels.
inline Rgb ToRgb(Color c) {
  const auto channel = [](float v) { return static_cast<int>(v * 255.0F + 0.5F); };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

// The pixel of an ARGB8888 surface at column `x`, row `y` from the top.
inline Rgb PixelAt(const SDL_Surface& surface, int x, int y) {
  std::uint32_t p = 0;
  const auto* row = static_cast<const unsigned char*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
  std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  return {static_cast<int>((p >> 16U) & 0xFFU), static_cast<int>((p >> 8U) & 0xFFU), static_cast<int>(p & 0xFFU)};
}

// How many pixels two ARGB8888 surfaces of the same size differ in.
inline int DifferingPixels(const SDL_Surface& a, const SDL_Surface& b) {
  int differing = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) differing += PixelAt(a, x, y) == PixelAt(b, x, y) ? 0 : 1;
  }
  return differing;
}

// Whether two colours differ by at most `tolerance` in every channel.
inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Writes a PNG of `width` x `height` whose left half is `left` and right half `right` to `relative` in `folder`.
inline std::string WriteTwoColourPng(const ScratchFolder& folder, const std::string& relative, int width, int height,
                                     Rgb left, Rgb right) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  const SDL_Rect l{0, 0, width / 2, height};
  const SDL_Rect r{width / 2, 0, width - width / 2, height};
  SDL_FillRect(
      s, &l,
      SDL_MapRGBA(s->format, static_cast<Uint8>(left.r), static_cast<Uint8>(left.g), static_cast<Uint8>(left.b), 255));
  SDL_FillRect(s, &r,
               SDL_MapRGBA(s->format, static_cast<Uint8>(right.r), static_cast<Uint8>(right.g),
                           static_cast<Uint8>(right.b), 255));
  const std::string path = folder / relative;
  folder.Write(relative, "");
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// A mono 16-bit PCM WAVE file of `seconds` of a quiet tone at `rate`.
inline std::string WaveFile(double seconds, int rate = 8000) {
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::string bytes;
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
  };
  const auto u16 = [&](std::uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
  };
  bytes += "RIFF";
  u32(36 + frames * 2);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  bytes += "data";
  u32(frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) u16((i % 16U) < 8U ? 1000U : 0xFC18U);
  return bytes;
}

}  // namespace ps::testing
