/*
 * Filters received text one UTF-8 sequence at a time. SequenceLength checks the sequence at the
 * current index, IsControl then picks out control characters, and CleanPeerText copies the rest
 * until the limit is reached.
 */
#include "online/peer_text.h"

namespace ps {

namespace {

// The length of the UTF-8 sequence starting at `text[i]`, 0 when it is broken.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 are left out as leads because they could only start overlong forms of ASCII.
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  // Must come before the loop, which reads every byte of the sequence.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points above U+10FFFF.
  if (length == 3 && lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
  if (length == 3 && lead == 0xED && byte(i + 1) > 0x9F) return 0;
  if (length == 4 && lead == 0xF0 && byte(i + 1) < 0x90) return 0;
  if (length == 4 && lead == 0xF4 && byte(i + 1) > 0x8F) return 0;
  return length;
}

bool IsControl(std::string_view text, std::size_t i, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // Relies on a length already accepted by SequenceLength, so the second byte exists when it is
  // read below.
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080 to U+009F are C2 80 to C2 9F.
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

}  // namespace

std::string CleanPeerText(std::string_view text, std::size_t maxCodePoints) {
  std::string clean;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size() && kept < maxCodePoints;) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      // Skips one byte only, so a good character after a broken lead survives: E2 41 loses E2 and
      // keeps the A.
      ++i;
      continue;
    }
    if (!IsControl(text, i, length)) {
      clean.append(text.substr(i, length));
      // Dropped characters do not use up the limit: A, line feed, B with a limit of 2 gives AB.
      ++kept;
    }
    i += length;
  }
  return clean;
}

}  // namespace ps
