/*
 * Checks the browser backend's rules by calling them with plain numbers and strings: fitting the
 * game into the canvas, reading keys, judging links, picking a language, measuring Ogg sound and
 * deriving the room server's address. Most tests walk a table of inputs and expected results, and
 * a failing row names itself through its message or trace. The Ogg test builds its files in memory
 * from the two helpers above it, so no sound files are needed. Only the held-keys test carries
 * state from one call to the next, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/web/web_keys.h"
#include "backends/web/web_rules.h"
#include "backends/web/web_screen.h"

namespace ps {
namespace {

// On a canvas wider than 9:16 the height decides: 800 rows give 800 * 9 / 16 = 450 columns, and
// the spare 830 are split into 415 on each side. The density is 96 per unit of pixel ratio, or 160
// with a coarse pointer (3 * 160 = 480). An empty canvas still yields a 1 x 1 game and a ratio of
// 0 counts as 1, so neither size nor density is ever zero here.
TEST(WebScreenTest, FillsTallCanvasesAndKeepsTheShapeOnWideOnes) {
  struct Case {
    const char* what;
    int width, height;
    float ratio;
    bool coarse;
    int x, y, gameWidth, gameHeight;
    float dpi;
  };
  const Case cases[] = {
      {"phone, taller than 9:16", 1170, 2532, 3.0F, true, 0, 0, 1170, 2532, 480.0F},
      {"exactly 9:16", 540, 960, 1.0F, false, 0, 0, 540, 960, 96.0F},
      {"wide desktop window", 1280, 800, 1.0F, false, 415, 0, 450, 800, 96.0F},
      {"doubled desktop pixels", 2560, 1600, 2.0F, false, 830, 0, 900, 1600, 192.0F},
      {"empty canvas", 0, 0, 0.0F, false, 0, 0, 1, 1, 96.0F},
  };
  for (const Case& c : cases) {
    const WebScreen s = FitWebScreen(c.width, c.height, c.ratio, c.coarse, 9, 16);
    EXPECT_EQ(s.x, c.x) << c.what;
    EXPECT_EQ(s.y, c.y) << c.what;
    EXPECT_EQ(s.width, c.gameWidth) << c.what;
    EXPECT_EQ(s.height, c.gameHeight) << c.what;
    EXPECT_FLOAT_EQ(s.dpi, c.dpi) << c.what;
  }
}

TEST(WebScreenTest, CanvasPointsBecomeGamePixelsFromTheBottomLeft) {
  const WebScreen s = FitWebScreen(2560, 1600, 2.0F, false, 9, 16);
  // The 830 columns left of the game are taken off x, and y is flipped: 1600 - 1500 = 100. The way
  // back undoes both, then divides by the pixel ratio of 2, so canvas point (930, 1500) becomes
  // (465, 750) in CSS units.
  const Vector2 game = s.FromCanvas(830.0F + 100.0F, 1500.0F);
  EXPECT_FLOAT_EQ(game.x, 100.0F);
  EXPECT_FLOAT_EQ(game.y, 100.0F);
  const Vector2 css = s.ToCss(game);
  EXPECT_FLOAT_EQ(css.x, 465.0F);
  EXPECT_FLOAT_EQ(css.y, 750.0F);
}

// Escape gives no game key because it is a back code, while Backspace is a game key and must not
// count as back. Both Enter keys give the same key.
TEST(WebKeysTest, CodesOfTheKeysTheGameReadsAndNoOthers) {
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"ArrowUp", Key::Up},        {"ArrowLeft", Key::Left}, {"Numpad7", Key::Keypad7}, {"Numpad3", Key::Keypad3},
      {"NumpadEnter", Key::Enter}, {"Enter", Key::Enter},    {"Space", Key::Space},     {"Backspace", Key::Backspace},
      {"Tab", Key::Tab},           {"KeyW", std::nullopt},   {"Digit8", std::nullopt},  {"Escape", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [code, key] : cases) EXPECT_EQ(KeyForCode(code), key) << code;
  EXPECT_TRUE(IsBackCode("Escape"));
  EXPECT_TRUE(IsBackCode("BrowserBack"));
  EXPECT_FALSE(IsBackCode("Backspace"));
}

// Each row pairs the event's code and name with the expected key. The name is consulted only when
// the code is empty or "Unidentified"; a real code without a game key, such as KeyQ, still blocks
// the name Enter.
TEST(WebKeysTest, EventsWithoutACodeAreReadByTheKeysName) {
  const std::pair<std::pair<const char*, const char*>, std::optional<Key>> cases[] = {
      {{"", "ArrowRight"}, Key::Right},
      {{"Unidentified", "Enter"}, Key::Enter},
      {{"", " "}, Key::Space},
      {{"", "Tab"}, Key::Tab},
      {{"", "8"}, std::nullopt},
      {{"", "Arrow"}, std::nullopt},
      {{"", "a"}, std::nullopt},
      {{"", ""}, std::nullopt},
      // A code wins over the name: the keypad's 8 with Num Lock off is named ArrowUp.
      {{"Numpad8", "ArrowUp"}, Key::Keypad8},
      {{"KeyQ", "Enter"}, std::nullopt},
  };
  for (const auto& [event, key] : cases) EXPECT_EQ(KeyForEvent(event.first, event.second), key) << event.second;
}

// Down and Up return true only when the key's state changes, which filters out auto-repeat and
// late releases. ReleaseAll is compared as a vector, so its order counts too: Up comes before
// Right although Up was pressed again after Right. Enter is absent because it was already
// released.
TEST(WebKeysTest, HeldKeysArePressedOnceAndLetGoWithTheKeyboard) {
  WebHeldKeys keys;
  EXPECT_TRUE(keys.Down(Key::Up));
  EXPECT_FALSE(keys.Down(Key::Up)) << "a repeat of a held key";
  EXPECT_TRUE(keys.Down(Key::Right));
  EXPECT_TRUE(keys.Up(Key::Up));
  EXPECT_FALSE(keys.Up(Key::Up)) << "a key that is up";
  EXPECT_TRUE(keys.Down(Key::Up)) << "pressed again after its release";
  EXPECT_TRUE(keys.Down(Key::Enter));
  EXPECT_TRUE(keys.Up(Key::Enter));
  // The page loses the keyboard with Up and Right down: both go up, once.
  EXPECT_EQ(keys.ReleaseAll(), (std::vector<Key>{Key::Up, Key::Right}));
  EXPECT_TRUE(keys.ReleaseAll().empty());
  EXPECT_FALSE(keys.Up(Key::Right)) << "its late key-up";
  EXPECT_TRUE(keys.Down(Key::Right));
}

// The scheme is matched whatever its case, and a bare "https:" is refused for having nothing after
// it. A control byte anywhere, here a newline or DEL, refuses an otherwise good address.
TEST(WebRulesTest, OpensOnlyHttpsAndMailAddresses) {
  const std::pair<std::string, bool> cases[] = {
      {"https://example.org/game", true},
      {"HTTPS://example.org", true},
      {"mailto:someone@example.org?subject=Paper%20Soccer", true},
      {"http://example.org", false},
      {"javascript:alert(1)", false},
      {"market://details?id=game", false},
      {"file:///etc/passwd", false},
      {"https:", false},
      {"example.org", false},
      {std::string("https://example.org/\nx"), false},
      {std::string("https://example.org/\x7f"), false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(IsWebOpenableUrl(url), openable) << url;
}

TEST(WebRulesTest, TheFirstBrowserLanguageCounts) {
  EXPECT_EQ(LanguageOfBrowserTags("pt-BR\nen-US\nen"), DeviceLanguage::Portuguese);
  EXPECT_EQ(LanguageOfBrowserTags("de"), DeviceLanguage::German);
  // An unknown first tag ends the search: the German tag after it is not tried.
  EXPECT_EQ(LanguageOfBrowserTags("xx-YY\nde"), DeviceLanguage::Unknown);
  EXPECT_EQ(LanguageOfBrowserTags(""), DeviceLanguage::Unknown);
}

// One Ogg page carrying `packet`, its granule position set as given.
std::string OggPage(const std::string& packet, std::uint64_t granule) {
  std::string page = "OggS";
  page += '\0';  // version
  page += '\0';  // flags
  for (int i = 0; i < 8; ++i) page += static_cast<char>((granule >> (8U * static_cast<unsigned>(i))) & 0xFFU);
  page += std::string(12, '\0');  // serial, sequence, checksum
  // The packet's length is written as bytes of 255 closed by one smaller byte: 300 becomes 255,
  // 45, and exactly 255 becomes 255, 0. Their count must fit the single byte before them, so a
  // packet has to stay below 65025 bytes.
  std::size_t left = packet.size();
  std::string lacing;
  while (left >= 255) {
    lacing += static_cast<char>(255);
    left -= 255;
  }
  lacing += static_cast<char>(left);
  page += static_cast<char>(lacing.size());
  return page + lacing + packet;
}

// Lowest byte first, as both codec headers store numbers: Le(312, 2) gives 0x38, 0x01. Bits beyond
// `bytes` are dropped.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8U * static_cast<unsigned>(i))) & 0xFFU);
  return out;
}

TEST(WebRulesTest, OggLengthsFromTheFirstAndLastPages) {
  // Opus counts at 48 kHz after the pre-skip; Vorbis at the rate of its identification header.
  const std::string opusHead = "OpusHead" + std::string(1, '\x01') + std::string(1, '\x01') + Le(312, 2) +
                               Le(22050, 4) + Le(0, 2) + std::string(1, '\0');
  // The last position minus the pre-skip gives (96312 - 312) / 48000 = 2 seconds; the 22050 in the
  // header must not be used as the rate.
  const std::string opus = OggPage(opusHead, 0) + OggPage(std::string(300, 'a'), 48000 * 2 + 312);
  EXPECT_NEAR(ReadOggDuration(opus, opus), 2.0F, 1e-4F);

  const std::string vorbisId =
      std::string("\x01vorbis", 7) + Le(0, 4) + std::string(1, '\x01') + Le(22050, 4) + std::string(16, '\0');
  // Vorbis has no pre-skip to take off: 33075 / 22050 = 1.5 seconds.
  const std::string tail = OggPage(std::string(10, 'b'), 22050 * 3 / 2);
  EXPECT_NEAR(ReadOggDuration(OggPage(vorbisId, 0), tail), 1.5F, 1e-4F);

  EXPECT_EQ(ReadOggDuration("RIFF....WAVE", "RIFF....WAVE"), 0.0F);         // not Ogg
  EXPECT_EQ(ReadOggDuration(OggPage("FLAC", 0), tail), 0.0F);               // no codec it knows
  EXPECT_EQ(ReadOggDuration(OggPage(opusHead, 0), "no page here"), 0.0F);   // cut-off file
  EXPECT_EQ(ReadOggDuration(opus, OggPage("x", ~std::uint64_t{0})), 0.0F);  // no position yet
  EXPECT_EQ(ReadOggDuration(opus.substr(0, 30), opus), 0.0F);               // header cut short
}

// The page's scheme picks ws or wss, and the port stays. Other schemes, an empty host, or a host
// containing a path or user part give an empty string.
TEST(WebRulesTest, RoomServerIsThePagesOwnHostAndPort) {
  struct Case {
    const char* protocol;
    const char* host;
    const char* url;
  };
  const Case cases[] = {
      {"http:", "192.168.1.20:7777", "ws://192.168.1.20:7777/"},
      {"https:", "game.example", "wss://game.example/"},
      {"http:", "[::1]:8080", "ws://[::1]:8080/"},
      {"file:", "", ""},
      {"http:", "", ""},
      {"ftp:", "host", ""},
      {"http:", "evil.example/path", ""},
      {"http:", "user@host", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.protocol) + c.host);
    EXPECT_EQ(RoomServerUrlForPage(c.protocol, c.host), c.url);
  }
}

}  // namespace
}  // namespace ps
