// Text layout: characters the main font lacks come from the fallback font, lines wrap at spaces (anywhere in
// scripts without spaces), Arabic draws joined and right to left, bad UTF-8 still draws, and the texture cache
// stays within its bound.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/files/file_resources.h"
#include "backends/sdl/text_painter.h"
#include "base/log.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

// The coverage (alpha) of a drawn text's pixel; its colour is white throughout.
int AlphaAt(const SDL_Surface& s, int x, int y) {
  std::uint32_t p = 0;
  std::memcpy(&p, static_cast<const unsigned char*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch + x * 4, 4);
  return static_cast<int>(p >> 24U);
}

// Whether two drawn texts have the same size and coverage.
bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      if (AlphaAt(a, x, y) != AlphaAt(b, x, y)) return false;
    }
  }
  return true;
}

// The column at which `piece` appears drawn inside `line` (at any height); -1 when it is nowhere.
int ColumnOf(const SDL_Surface& line, const SDL_Surface& piece) {
  int best = -1;
  long bestError = LONG_MAX;
  for (int top = 0; top + piece.h <= line.h; ++top) {
    for (int left = 0; left + piece.w <= line.w; ++left) {
      long error = 0;
      for (int y = 0; y < piece.h && error < bestError; ++y) {
        for (int x = 0; x < piece.w; ++x) error += std::abs(AlphaAt(line, left + x, top + y) - AlphaAt(piece, x, y));
      }
      if (error < bestError) {
        bestError = error;
        best = left;
      }
    }
  }
  // Found only where nearly every pixel agrees: a neighbour's glyph may reach a pixel or two into the piece.
  return bestError <= 4L * piece.w * piece.h ? best : -1;
}

class SdlTextPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    FileResourcesParams files;
    files.searchPaths = SystemResourceSearchPaths();
    resources_ = std::make_unique<FileResources>(files);
  }
  void TearDown() override {
    text_.reset();
    renderer_.reset();
    TTF_Quit();
  }
  TextPainter& Text(TextPainterParams params = {}) {
    text_ = std::make_unique<TextPainter>(*renderer_, *resources_, std::move(params));
    return *text_;
  }
  // The texts of the lines, runs joined.
  static std::vector<std::string> LineTexts(const std::vector<TextLine>& lines) {
    std::vector<std::string> texts;
    for (const TextLine& line : lines) {
      std::string joined;
      for (const TextRun& run : line) joined += run.text;
      texts.push_back(joined);
    }
    return texts;
  }

  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<FileResources> resources_;
  std::unique_ptr<TextPainter> text_;
};

TEST_F(SdlTextPainterTest, CharactersTheMainFontLacksComeFromTheFallback) {
  const struct Case {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"Русский язык", {{0, "Русский язык"}}},
      {"日本語", {{2, "日本語"}}},
      {"한국어", {{2, "한국어"}}},
      {"正體字/繁體字", {{2, "正體字"}, {0, "/"}, {2, "繁體字"}}},
      {"Ab 简化字 c", {{0, "Ab "}, {2, "简化字"}, {0, " c"}}},
      // Arabic comes from its own font, and its runs are listed from the left as they are drawn.
      {"قيّم", {{1, "قيّم", true}}},
      {"Ab قيّم", {{0, "Ab "}, {1, "قيّم", true}}},
      {"شكرا لك", {{1, "لك", true}, {0, " ", true}, {1, "شكرا", true}}},
  };
  TextPainter& text = Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<TextLine> lines = text.LayOut(c.text, nullptr, 20, 0);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0], c.runs);
  }
}

TEST_F(SdlTextPainterTest, LinesBreakAtLineBreaksAndWrapAtTheWidth) {
  TextPainter& text = Text();
  // Wrap widths are the drawn widths of pieces, so the cases hold whatever the font's metrics.
  const auto width = [&](const char* piece) {
    return text.Render(piece, nullptr, 20, 0, HorizontalAlignment::Left)->width;
  };
  const struct Case {
    const char* text;
    int wrapWidth;
    std::vector<std::string> lines;
  } cases[] = {
      {"Play again", 0, {"Play again"}},
      {"Play\nagain", 0, {"Play", "again"}},
      {"Play\r\nagain\n", 0, {"Play", "again", ""}},
      {"Play again", width("Play again"), {"Play again"}},
      {"Play again", width("Play again") - 1, {"Play", "again"}},
      {"Play again with me", width("Play again"), {"Play again", "with me"}},
      {"Play  again", width("again"), {"Play", "again"}},
      {"日本語日本語", width("日本"), {"日本", "語日", "本語"}},
      {"Go 日本語", width("Go 日"), {"Go 日", "本語"}},
      // A closing mark stays with the character before it; a Korean word is never split.
      {"日本語。", width("日本語"), {"日本", "語。"}},
      {"你好，世界", width("你好"), {"你", "好，", "世界"}},
      {"「你好」世界", width("「你"), {"「你", "好」", "世界"}},
      {"안녕 친구들", width("안녕 친구"), {"안녕", "친구들"}},
      // Arabic wraps by words too, its first words on the first line (whose runs are listed from the left).
      {"اضغط على النجوم", width("اضغط على"), {"على اضغط", "النجوم"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LineTexts(text.LayOut(c.text, nullptr, 20, c.wrapWidth)), c.lines);
  }
  // A word wider than the line is cut where it must be; the later cuts depend on the letters' widths.
  const std::vector<std::string> cut = LineTexts(text.LayOut("Supercalifragilistic", nullptr, 20, width("Super")));
  ASSERT_GE(cut.size(), 3U);
  EXPECT_EQ(cut[0], "Super");
  std::string joined;
  for (const std::string& line : cut) joined += line;
  EXPECT_EQ(joined, "Supercalifragilistic");
}

TEST_F(SdlTextPainterTest, MalformedUtf8StillDraws) {
  TextPainter& text = Text();
  // A stray byte and a cut-short sequence each become one replacement character.
  EXPECT_EQ(LineTexts(text.LayOut("a\xff"
                                  "b\xe3\x81",
                                  nullptr, 20, 0)),
            std::vector<std::string>{"a\xEF\xBF\xBD"
                                     "b\xEF\xBF\xBD"});
  EXPECT_NE(text.Render("a\xff"
                        "b",
                        nullptr, 20, 0, HorizontalAlignment::Left),
            nullptr);
}

TEST_F(SdlTextPainterTest, TheCacheKeepsItsBoundAndReusesTextures) {
  TextPainterParams params;
  params.cacheEntries = 8;
  TextPainter& text = Text(params);
  const TextTexture* first = text.Render("score 0", nullptr, 20, 0, HorizontalAlignment::Left);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(text.Render("score 0", nullptr, 20, 0, HorizontalAlignment::Left), first);
  for (int i = 1; i < 50; ++i) text.Render("score " + std::to_string(i), nullptr, 20, 0, HorizontalAlignment::Left);
  EXPECT_EQ(text.cachedTextures(), 8U);
  EXPECT_EQ(text.Render("", nullptr, 20, 0, HorizontalAlignment::Left), nullptr);
  EXPECT_EQ(text.Render("x", nullptr, 0, 0, HorizontalAlignment::Left), nullptr);
}

TEST_F(SdlTextPainterTest, WithoutAnyFontNothingIsDrawnAndTheLogSaysWhy) {
  TextPainterParams params;
  params.defaultFont = {"Fonts/NoSuchFont", 0};
  params.fallbackFonts.clear();
  params.systemFallback = false;
  ScopedLogCapture log;
  TextPainter& text = Text(params);
  EXPECT_EQ(text.Render("Hello", nullptr, 20, 0, HorizontalAlignment::Left), nullptr);
  EXPECT_TRUE(text.LayOut("Hello", nullptr, 20, 0).empty());
  EXPECT_TRUE(log.HasPrefix("Resource not found: Fonts/NoSuchFont"));
}

TEST_F(SdlTextPainterTest, AMissingOrDamagedFontFallsBackToTheSystemsOnceSaid) {
  testing::ScratchFolder assets;
  assets.Write("Fonts/Broken.ttf", "not a font at all, just some bytes");
  FileResourcesParams files;  // the asset folder alone: no system folders to find the real font in
  files.assetFolder = assets.path().string();
  resources_ = std::make_unique<FileResources>(files);
  for (const char* name : {"Fonts/Broken", "Fonts/NoSuchFont"}) {
    SCOPED_TRACE(name);
    TextPainterParams params;
    params.defaultFont = {name, 0};
    params.fallbackFonts.clear();
    ScopedLogCapture log;
    TextPainter& text = Text(params);
    for (const int size : {20, 30, 20}) {
      const TextTexture* drawn =
          text.Render("Hello " + std::to_string(size), nullptr, size, 0, HorizontalAlignment::Left);
      ASSERT_NE(drawn, nullptr);
      EXPECT_GT(drawn->width, 0);
    }
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const std::string& line) { return line.find("from the system") != std::string::npos; }),
              1);
  }
}

TEST_F(SdlTextPainterTest, TheScriptFallbackOpensOnlyForTextsThatNeedIt) {
  TextPainterParams params;
  params.fallbackFonts = {{"Fonts/NotoSansCJK-Regular", 0}};
  TextPainter& text = Text(params);
  ASSERT_EQ(text.LayOut("Hello", nullptr, 20, 0).size(), 1U);
  EXPECT_EQ(text.openFonts(), 1U) << "the Latin text needs only the default font";
  ASSERT_EQ(text.LayOut("日本", nullptr, 20, 0).size(), 1U);
  EXPECT_EQ(text.openFonts(), 2U);
}

TEST_F(SdlTextPainterTest, ArabicLettersDrawAsTheirOwnShapesJoinedUp) {
  // Beh, teh and theh differ only in their dots; a font without them draws all three as the same empty box.
  const char* letters[] = {"ب", "ت", "ث"};
  TextPainterParams withoutArabic;
  withoutArabic.fallbackFonts = {{"Fonts/NotoSansCJK-Regular", 0}};
  TextPainter boxes(*renderer_, *resources_, withoutArabic);
  TextPainter& text = Text();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(letters[i]);
    const SurfacePtr drawn = text.RenderSurface(letters[i], nullptr, 40, 0, HorizontalAlignment::Left);
    const SurfacePtr other = text.RenderSurface(letters[(i + 1) % 3], nullptr, 40, 0, HorizontalAlignment::Left);
    const SurfacePtr box = boxes.RenderSurface(letters[i], nullptr, 40, 0, HorizontalAlignment::Left);
    const SurfacePtr otherBox = boxes.RenderSurface(letters[(i + 1) % 3], nullptr, 40, 0, HorizontalAlignment::Left);
    ASSERT_TRUE(drawn && other && box && otherBox);
    EXPECT_TRUE(SamePixels(*box, *otherBox)) << "the font without Arabic draws one box for every letter";
    EXPECT_FALSE(SamePixels(*drawn, *other));
    EXPECT_FALSE(SamePixels(*drawn, *box));
  }
  // Joined, a letter takes its narrow initial, medial and final forms: three behs are far narrower than three
  // drawn apart.
  const int alone = text.Render("ب", nullptr, 40, 0, HorizontalAlignment::Left)->width;
  const int apart = text.Render("ب ب ب", nullptr, 40, 0, HorizontalAlignment::Left)->width -
                    2 * text.Render(" ", nullptr, 40, 0, HorizontalAlignment::Left)->width;
  const int joined = text.Render("ببب", nullptr, 40, 0, HorizontalAlignment::Left)->width;
  EXPECT_GE(apart, 3 * alone - 3);
  EXPECT_LT(joined, 3 * alone * 3 / 4);
}

TEST_F(SdlTextPainterTest, AMixedLineKeepsItsPartsInReadingOrder) {
  const struct Case {
    const char* text;
    std::vector<const char*> piecesFromTheLeft;
  } cases[] = {
      // Right to left, a Latin name and digits keep their own order where they are read.
      {"هل تستمتع بـ Paper Soccer؟", {"Paper Soccer", "تستمتع", "هل"}},
      {"فاز 12 مرة", {"مرة", "12", "فاز"}},
      // Left to right, an Arabic word stands where it is read.
      {"Rate قيّم now", {"Rate", "قيّم", "now"}},
  };
  TextPainter& text = Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SurfacePtr line = text.RenderSurface(c.text, nullptr, 30, 0, HorizontalAlignment::Left);
    ASSERT_NE(line, nullptr);
    int previous = -1;
    for (const char* piece : c.piecesFromTheLeft) {
      SCOPED_TRACE(piece);
      const SurfacePtr drawn = text.RenderSurface(piece, nullptr, 30, 0, HorizontalAlignment::Left);
      ASSERT_NE(drawn, nullptr);
      const int at = ColumnOf(*line, *drawn);
      ASSERT_GE(at, 0) << "the piece is drawn in the line as it is alone";
      EXPECT_GT(at, previous);
      previous = at;
    }
  }
}

}  // namespace
}  // namespace ps
