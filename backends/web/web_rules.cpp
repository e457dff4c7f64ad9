/*
 * Holds the backend's decisions as plain functions of their arguments, with no browser calls. Text
 * and file bytes are checked before use, and input that does not fit gives false, an empty string
 * or 0 instead of an error. The Ogg length combines the sample rate from the first page with the
 * position in the last one.
 */
#include "backends/web/web_rules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

namespace ps {

namespace {

constexpr std::size_t kOggPageHeader = 27;  // up to the segment count

// Reads a little-endian number from its highest byte down: 80 BB 00 00 gives 0xBB80, or 48000. The
// caller makes sure that all `size` bytes are there.
std::uint64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8U) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The packet data of the first Ogg page in `bytes`; empty when it does not start with one.
std::string_view FirstPacket(std::string_view bytes) {
  if (bytes.size() < kOggPageHeader || bytes.substr(0, 4) != "OggS") return {};
  const auto segments = static_cast<unsigned char>(bytes[26]);
  if (bytes.size() < kOggPageHeader + segments) return {};
  std::size_t length = 0;
  // The segment table holds one length byte per segment, and their sum is the size of the page's
  // data. If the bytes end early, the result is shorter, so callers check its size.
  for (std::size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(bytes[kOggPageHeader + i]);
  return bytes.substr(kOggPageHeader + segments, length);
}

}  // namespace

bool IsWebOpenableUrl(std::string_view url) {
  const std::size_t colon = url.find(':');
  // A scheme with nothing after the colon, such as a bare "mailto:", is refused.
  if (colon == std::string_view::npos || colon + 1 == url.size()) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme != "https" && scheme != "mailto") return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not count as negative and fail the test.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

DeviceLanguage LanguageOfBrowserTags(std::string_view tags) {
  return DeviceLanguageFromLocale(tags.substr(0, tags.find('\n')));
}

float ReadOggDuration(std::string_view head, std::string_view tail) {
  const std::string_view id = FirstPacket(head);
  double rate = 0.0;
  double skip = 0.0;
  if (id.size() >= 19 && id.substr(0, 8) == "OpusHead") {
    rate = 48000.0;  // Opus positions count at 48 kHz whatever the input's rate was
    skip = static_cast<double>(ReadLe(id, 10, 2));
  } else if (id.size() >= 16 && id.substr(0, 7) == "\x01vorbis") {
    rate = static_cast<double>(ReadLe(id, 12, 4));
  }
  // Catches both an unknown codec and a Vorbis header with rate 0, before the division.
  if (rate <= 0.0) return 0.0F;
  // The last page's granule position is the number of samples up to its end.
  const std::size_t last = tail.rfind("OggS");
  if (last == std::string_view::npos || tail.size() - last < kOggPageHeader) return 0.0F;
  const std::uint64_t granule = ReadLe(tail, last + 6, 8);
  // All bits set means that no packet ends on this page, so it has no position to offer.
  if (granule == ~std::uint64_t{0}) return 0.0F;
  // Opus counts its pre-skip samples in the position: 480312 with a skip of 312 leaves 480000,
  // which is 10 seconds.
  const double samples = static_cast<double>(granule) - skip;
  return samples > 0.0 ? static_cast<float>(samples / rate) : 0.0F;
}

std::string RoomServerUrlForPage(std::string_view protocol, std::string_view host) {
  // These characters would end the host part or turn it into user info; a colon is allowed for the
  // port.
  const bool hostOk = !host.empty() && std::none_of(host.begin(), host.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\';
  });
  if (!hostOk) return {};
  if (protocol == "https:") return "wss://" + std::string(host) + "/";
  if (protocol == "http:") return "ws://" + std::string(host) + "/";
  return {};
}

}  // namespace ps
