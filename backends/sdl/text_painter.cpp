/*
 * Turns UTF-8 text into white pixels in one surface, and keeps those as textures for later calls.
 * OpenFaces gathers the fonts a text needs; Layout then picks a font and a direction level for
 * each glyph and breaks paragraphs while they are still in reading order. Only afterwards is each
 * line cut into runs and put in left-to-right drawing order, so wrapping must come before
 * reordering. LayOut stops at those runs, while DrawLines paints them. Layout borrows its fonts
 * from the painter's font cache and changes their direction and script as it works, so a font's
 * settings hold only until the next run.
 */
#include "backends/sdl/text_painter.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "backends/sdl/bidi_text.h"
#include "base/log.h"
#include "base/utf8.h"
#include "platform/line_breaks.h"

namespace ps {

namespace {

// Checked against both sides of the block before its surface is created.
constexpr int kMaxTextPixels = 16384;  // the largest side of a text texture

// One drawn code point and the font picked for it. Shape fills in `level` in a second pass,
// because levels depend on the whole paragraph.
struct Glyph {
  char32_t code;
  int font;                // index into the layout's fonts
  std::uint8_t level = 0;  // bidirectional level: odd runs right to left
};
using Glyphs = std::vector<Glyph>;

// A line of glyphs in reading order, and the direction of its paragraph.
struct Line {
  Glyphs glyphs;
  bool rightToLeft = false;
};

// Consecutive glyphs of one font and direction, in reading order.
struct Run {
  // Holds the same characters twice: `codes` is what the script is determined from, `utf8` is what
  // SDL_ttf measures and draws.
  int font = 0;
  std::uint8_t level = 0;
  std::u32string codes;
  std::string utf8;
};

// The code points of `text`; a malformed byte sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    if (const std::size_t length = Utf8SequenceAt(text, i, code); length > 0) {
      out.push_back(code);
      i += length;
      continue;
    }
    // A sequence cut short counts as one bad character, as far as its continuation bytes go.
    const std::size_t expected = Utf8LeadLength(static_cast<unsigned char>(text[i]));
    std::size_t skip = 1;
    // For the bytes E2 82 41 the lead promises three, 82 continues it and 41 does not, so two
    // bytes become one U+FFFD and decoding goes on at 41. As `skip` starts at 1, even a stray byte
    // moves the loop forward.
    while (skip < expected && i + skip < text.size() && (static_cast<unsigned char>(text[i + skip]) & 0xC0U) == 0x80U) {
      ++skip;
    }
    out.push_back(0xFFFD);
    i += skip;
  }
  return out;
}

// Adds one code point in the shortest form that holds it: U+00E9 becomes C3 (C0 with the top bits,
// 3) and A9 (80 with the low six bits, 29). The value is not checked here; in this file it comes
// from DecodeUtf8 through the glyphs.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (code >> 6U)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (code >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (code >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  }
}

// Whether some character of `text` that is drawn is in none of `fonts`.
bool LacksGlyphs(const std::vector<TTF_Font*>& fonts, std::string_view text) {
  for (const char32_t code : DecodeUtf8(text)) {
    // Shape drops control characters or turns a tab into a space, so they must not cause a
    // fallback font to be opened. Malformed bytes arrive as U+FFFD and do count as a character to
    // be found.
    if (code < 0x20) continue;
    if (std::none_of(fonts.begin(), fonts.end(), [code](TTF_Font* f) { return TTF_GlyphIsProvided32(f, code) != 0; })) {
      return true;
    }
  }
  return false;
}

// Strips only U+0020, and from its own copy, so Wrap can measure a line without its trailing
// spaces and still keep them in case another word follows.
Glyphs TrimEnd(Glyphs g) {
  while (!g.empty() && g.back().code == U' ') g.pop_back();
  return g;
}
Glyphs TrimStart(Glyphs g) {
  const auto first = std::find_if(g.begin(), g.end(), [](const Glyph& x) { return x.code != U' '; });
  g.erase(g.begin(), first);
  return g;
}

// Lays out lines of glyphs, each drawn with the first of the fonts that has it.
class Layout {
 public:
  // Needs at least one font, since index 0 stands in for characters none of them has; the callers
  // return early when no font opened. The fonts are borrowed, not closed here.
  explicit Layout(std::vector<TTF_Font*> fonts) : fonts_(std::move(fonts)) {}

  // A paragraph's glyphs with their fonts and bidirectional levels.
  Line Shape(const std::u32string& codes) const {
    Line line;
    // Gets exactly the characters that become glyphs, so that the bidirectional level at index i
    // belongs to glyph i. Anything skipped must be skipped in both.
    std::u32string drawn;
    for (char32_t code : codes) {
      if (code == U'\t') code = U' ';
      if (code < 0x20) continue;
      drawn.push_back(code);
      // Stays 0 when no font has the character, which is then drawn with whatever the first font
      // shows for a missing glyph.
      int font = 0;
      for (std::size_t f = 0; f < fonts_.size(); ++f) {
        if (TTF_GlyphIsProvided32(fonts_[f], code) != 0) {
          font = static_cast<int>(f);
          break;
        }
      }
      line.glyphs.push_back({code, font});
    }
    const BidiParagraph bidi = BidiLevels(drawn);
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) line.glyphs[i].level = bidi.levels[i];
    line.rightToLeft = bidi.rightToLeft;
    return line;
  }

  // Consecutive glyphs of one font and level, in reading order.
  static std::vector<Run> Runs(const Glyphs& glyphs) {
    std::vector<Run> runs;
    for (const Glyph& g : glyphs) {
      // A change of level also ends a run, because SDL_ttf is given a single direction for each
      // string it shapes.
      if (runs.empty() || runs.back().font != g.font || runs.back().level != g.level) {
        runs.push_back({g.font, g.level, {}, {}});
      }
      runs.back().codes.push_back(g.code);
      AppendUtf8(runs.back().utf8, g.code);
    }
    return runs;
  }

  // The runs of a line in the order they are drawn from left to right.
  static std::vector<Run> VisualRuns(const Glyphs& glyphs) {
    std::vector<Run> runs = Runs(glyphs);
    std::vector<std::uint8_t> levels;
    for (const Run& r : runs) levels.push_back(r.level);
    // Reordering works on one line's runs at a time, so it has to follow wrapping. Characters
    // inside a run stay in reading order; the font's direction setting takes care of them.
    std::vector<Run> visual;
    for (const std::size_t i : VisualOrder(levels)) visual.push_back(std::move(runs[i]));
    return visual;
  }

  // The font of `run`, set to shape it: right to left in its script for odd levels, left to right otherwise.
  TTF_Font* ShapedFont(const Run& run) const {
    TTF_Font* f = font(run.font);
    const bool rightToLeft = (run.level & 1U) != 0;
    // These settings stay on the font, which other runs and later texts share. Both are therefore
    // set every time, and "Zzzz", the ISO 15924 code for an unknown script, clears the script an
    // earlier right-to-left run left behind.
    TTF_SetFontDirection(f, rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(f, rightToLeft ? ScriptOf(run.codes).c_str() : "Zzzz");
    return f;
  }

  int RunWidth(const Run& run) const {
    int w = 0;
    int h = 0;
    // A run that cannot be measured counts as 0 pixels wide, so it does not stop the layout.
    return TTF_SizeUTF8(ShapedFont(run), run.utf8.c_str(), &w, &h) == 0 ? w : 0;
  }

  // Measures by run, not by glyph, since kerning and joined letters make a run's width differ from
  // the sum of its characters.
  int Width(const Glyphs& glyphs) const {
    int total = 0;
    for (const Run& run : Runs(glyphs)) total += RunWidth(run);
    return total;
  }

  // A paragraph broken into lines no wider than `width` where it can be (0: not broken).
  std::vector<Glyphs> Wrap(const Glyphs& paragraph, int width) const {
    // An empty paragraph also returns here as one empty line, which is how blank lines keep their
    // place in the block.
    if (width <= 0 || Width(paragraph) <= width) return {paragraph};
    // Pieces that may not be split: a line breaks only where the Unicode rules allow it.
    std::u32string codes;
    for (const Glyph& g : paragraph) codes.push_back(g.code);
    const std::vector<bool> breaks = LineBreakOpportunities(codes);
    std::vector<Glyphs> tokens;
    Glyphs token;
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
      // A true entry at i allows a break before glyph i, so the piece collected so far ends there.
      // Spaces before the break stay at the end of that piece.
      if (breaks[i] && !token.empty()) tokens.push_back(std::exchange(token, {}));
      token.push_back(paragraph[i]);
    }
    if (!token.empty()) tokens.push_back(token);

    std::vector<Glyphs> lines;
    Glyphs line;
    for (const Glyphs& t : tokens) {
      // The line is measured again as a whole with the new piece, because shaping across the join
      // can change its width. Trailing spaces are left out of the test, so they never push a word
      // to the next line.
      Glyphs candidate = line;
      candidate.insert(candidate.end(), t.begin(), t.end());
      if (Width(TrimEnd(candidate)) <= width) {
        line = std::move(candidate);
        continue;
      }
      if (!TrimEnd(line).empty()) {
        lines.push_back(TrimEnd(line));
        line = TrimStart(t);
      } else {
        // Nothing visible is on the line yet, so no line is emitted for it; leading spaces of the
        // paragraph are kept with the piece.
        line = std::move(candidate);
      }
      // A word wider than the line on its own is cut where it must be.
      while (line.size() > 1 && Width(TrimEnd(line)) > width) {
        // With glyphs 10 pixels wide and a width of 35, ten glyphs are cut as 3, 3, 3 and 1. At
        // least one glyph is cut each time, even if it is too wide itself, and at least one
        // remains, so the loop ends and `line` is not left empty.
        std::size_t fit = 1;
        while (fit + 1 < line.size() &&
               Width(Glyphs(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(fit) + 1)) <= width) {
          ++fit;
        }
        lines.emplace_back(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(fit));
        line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(fit));
      }
    }
    lines.push_back(TrimEnd(line));
    return lines;
  }

  TTF_Font* font(int index) const { return fonts_[static_cast<std::size_t>(index)]; }
  const std::vector<TTF_Font*>& fonts() const { return fonts_; }

 private:
  std::vector<TTF_Font*> fonts_;
};

// `text` cut at its line breaks and wrapped at `wrapWidth`.
std::vector<Line> BreakLines(const Layout& layout, std::string_view text, int wrapWidth) {
  // Holds at least one line on return, as Wrap gives one even for an empty paragraph; DrawLines
  // relies on that when it computes the height. "a\n" gives two lines, the second empty.
  std::vector<Line> lines;
  std::string_view rest = text;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::string_view paragraph = rest.substr(0, end);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // Each paragraph is shaped separately, so its direction comes from its own characters and is
    // passed on to all the lines it wraps into.
    const Line shaped = layout.Shape(DecodeUtf8(paragraph));
    for (Glyphs& line : layout.Wrap(shaped.glyphs, wrapWidth)) lines.push_back({std::move(line), shaped.rightToLeft});
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return lines;
}

// The alignment a line is drawn with: a left-aligned paragraph written right to left starts at the right.
HorizontalAlignment ForDirection(HorizontalAlignment alignment, bool rightToLeft) {
  return rightToLeft && alignment == HorizontalAlignment::Left ? HorizontalAlignment::Right : alignment;
}

// The lines drawn white into one surface; null when there is nothing to draw.
SurfacePtr DrawLines(const Layout& layout, const std::vector<Line>& lines, HorizontalAlignment alignment) {
  // One line pitch and baseline for the whole block, from every font that is used.
  int lineSkip = 0;
  int ascent = 0;
  int descent = 0;
  std::vector<bool> used(layout.fonts().size(), false);
  // The first font always counts, so a line without glyphs still has a height.
  used[0] = true;
  for (const Line& line : lines) {
    for (const Glyph& g : line.glyphs) used[static_cast<std::size_t>(g.font)] = true;
  }
  for (std::size_t f = 0; f < used.size(); ++f) {
    if (!used[f]) continue;
    lineSkip = std::max(lineSkip, TTF_FontLineSkip(layout.fonts()[f]));
    ascent = std::max(ascent, TTF_FontAscent(layout.fonts()[f]));
    // SDL_ttf reports the descent as a negative number below the baseline, hence the sign change.
    descent = std::max(descent, -TTF_FontDescent(layout.fonts()[f]));
  }
  std::vector<int> widths;
  int width = 0;
  for (const Line& line : lines) {
    widths.push_back(layout.Width(line.glyphs));
    width = std::max(width, widths.back());
  }
  // The last line adds its ascent and descent instead of a full pitch: three lines with pitch 30,
  // ascent 24 and descent 7 need 2 * 30 + 24 + 7 = 91 rows.
  const int height = static_cast<int>(lines.size() - 1) * lineSkip + ascent + descent;
  // Text made only of line breaks has no width and ends here.
  if (width <= 0 || height <= 0) return nullptr;
  if (width > kMaxTextPixels || height > kMaxTextPixels) {
    Log("Text too large to draw (" + std::to_string(width) + " x " + std::to_string(height) + " pixels)");
    return nullptr;
  }
  SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!block) return nullptr;
  SDL_FillRect(block.get(), nullptr, 0);
  const SDL_Color white{255, 255, 255, 255};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int free = width - widths[i];
    const HorizontalAlignment lined = ForDirection(alignment, lines[i].rightToLeft);
    // In a block 200 wide, a line of 140 leaves 60 free and starts at 0, 30 or 60 for left, centre
    // or right.
    int x = lined == HorizontalAlignment::Left ? 0 : lined == HorizontalAlignment::Center ? free / 2 : free;
    const int baseline = static_cast<int>(i) * lineSkip + ascent;
    for (const Run& run : Layout::VisualRuns(lines[i].glyphs)) {
      TTF_Font* f = layout.ShapedFont(run);
      int w = 0;
      int h = 0;
      TTF_SizeUTF8(f, run.utf8.c_str(), &w, &h);
      SurfacePtr drawn(TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white));
      if (drawn) {
        // Copies colour and alpha as they are. Blending onto the transparent block would darken
        // the soft edges: white at half alpha would turn grey and still be half transparent.
        SDL_SetSurfaceBlendMode(drawn.get(), SDL_BLENDMODE_NONE);
        // Each run is raised by its own font's ascent, so fonts of different heights share one
        // baseline: with the baseline at 24, a font with ascent 18 starts at row 6.
        SDL_Rect at{x, baseline - TTF_FontAscent(f), drawn->w, drawn->h};
        SDL_BlitSurface(drawn.get(), nullptr, block.get(), &at);
      }
      // Moves on by the measured width even if the run could not be drawn, so later runs keep the
      // places that Width allowed for.
      x += w;
    }
  }
  return block;
}

}  // namespace

// The caches take their limits from `params_`, not from the moved-from argument, so `params_` must
// stay declared before them in the class.
TextPainter::TextPainter(SDL_Renderer& renderer, Resources& resources, TextPainterParams params)
    : renderer_(renderer),
      resources_(resources),
      params_(std::move(params)),
      fonts_(params_.openFonts),
      textures_(params_.cacheEntries, params_.cacheBytes) {}

std::string TextPainter::PathOf(const std::string& name) {
  auto it = paths_.find(name);
  if (it != paths_.end()) return it->second;
  FontHandle font = resources_.LoadFont(name);
  std::string path = font ? font->path : std::string();
  if (font && path.empty()) Log("Font " + name + " has no file; text falls back to the other fonts");
  // Misses are stored too, as an empty path, so a name is looked up and reported only once.
  paths_.emplace(name, path);
  return path;
}

TTF_Font* TextPainter::Open(const Face& face, int pixelSize) {
  const std::string key = face.path + "#" + std::to_string(face.index) + "@" + std::to_string(pixelSize);
  if (FontPtr* open = fonts_.Find(key)) return open->get();
  // Failure is remembered by file, whatever the size or face, so a damaged font is not reopened
  // for every text. The cache is asked first, so sizes of that file already open remain usable.
  if (std::find(failedFiles_.begin(), failedFiles_.end(), face.path) != failedFiles_.end()) return nullptr;
  FontPtr font(TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index));
  if (!font) {
    Log("Font " + face.path + " could not be opened: " + SDL_GetError());
    failedFiles_.push_back(face.path);
    return nullptr;
  }
  return fonts_.Put(key, std::move(font)).get();
}

const TextPainter::Face& TextPainter::SystemFace() {
  if (systemFace_) return *systemFace_;
  // Stored empty before the lookup, so each early return below also counts as the final answer and
  // fontconfig is not loaded again.
  systemFace_.emplace();
  using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;
  using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
  const Config config(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
  if (!config) return *systemFace_;
  const Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")), &FcPatternDestroy);
  if (!pattern) return *systemFace_;
  // FcFontMatch expects a pattern that has been through both substitutions, so these two calls
  // must come before it.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(config.get(), pattern.get(), &result), &FcPatternDestroy);
  FcChar8* file = nullptr;
  if (match && FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    // The string belongs to `match`, so it is copied before the pattern is destroyed on return.
    systemFace_->path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) systemFace_->index = index;
  }
  return *systemFace_;
}

std::vector<TTF_Font*> TextPainter::OpenFaces(const FontHandle& font, int pixelSize, std::string_view text) {
  pixelSize = std::clamp(pixelSize, 1, params_.maxPixelSize);
  std::vector<TTF_Font*> open;
  std::vector<std::string> seen;
  const auto add = [&](const Face& face) {
    const std::string id = face.path + "#" + std::to_string(face.index);
    if (face.path.empty() || std::find(seen.begin(), seen.end(), id) != seen.end()) return;
    // Noted before opening, so a face that fails is not tried twice in one call. It gets no place
    // in `open`, and the fonts after it move up by one index.
    seen.push_back(id);
    if (TTF_Font* f = Open(face, pixelSize)) open.push_back(f);
  };
  if (font && !font->path.empty()) add({font->path, 0});
  add({PathOf(params_.defaultFont.name), params_.defaultFont.index});
  if (open.empty() && params_.systemFallback) {
    const Face& system = SystemFace();
    add(system);
    if (!systemFaceLogged_) {
      systemFaceLogged_ = true;
      Log("Font " + params_.defaultFont.name + " is missing or damaged; text is drawn with " +
          (system.path.empty() ? std::string("no font: the system has none") : system.path + " from the system"));
    }
  }
  // The fallbacks (large script fonts) are opened only for texts that need them, and only as far as they do.
  for (const FontFace& f : params_.fallbackFonts) {
    // Asked again before each fallback, with the ones just opened included. Latin text that the
    // default font covers opens none; while no font is open at all, the list is tried until one
    // does.
    if (!open.empty() && !LacksGlyphs(open, text)) break;
    add({PathOf(f.name), f.index});
  }
  return open;
}

SurfacePtr TextPainter::RenderSurface(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth,
                                      HorizontalAlignment alignment) {
  if (text.empty() || pixelSize < 1) return nullptr;
  std::vector<TTF_Font*> open = OpenFaces(font, pixelSize, text);
  if (open.empty()) return nullptr;
  const Layout layout(std::move(open));
  return DrawLines(layout, BreakLines(layout, text, wrapWidth), alignment);
}

std::vector<TextLine> TextPainter::LayOut(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth) {
  // Empty text is not turned away here as it is in Render: it gives one line without runs.
  std::vector<TTF_Font*> open = OpenFaces(font, pixelSize, text);
  if (open.empty()) return {};
  const Layout layout(std::move(open));
  std::vector<TextLine> lines;
  for (const Line& broken : BreakLines(layout, text, wrapWidth)) {
    TextLine& line = lines.emplace_back();
    for (Run& run : Layout::VisualRuns(broken.glyphs)) {
      line.push_back({run.font, std::move(run.utf8), (run.level & 1U) != 0});
    }
  }
  return lines;
}

const TextTexture* TextPainter::Render(std::string_view text, const FontHandle& font, int pixelSize, int wrapWidth,
                                       HorizontalAlignment alignment) {
  if (text.empty() || pixelSize < 1) return nullptr;
  // The key joins all that affects the pixels, with a control character between the parts. Colour
  // is not among them, because the glyphs are white and tinted later.
  std::string key(text);
  key += '\x1f';
  if (font) key += font->path;
  key += '\x1f' + std::to_string(pixelSize) + '\x1f' + std::to_string(wrapWidth) + '\x1f' +
         std::to_string(static_cast<int>(alignment));
  // An entry without a texture is a remembered failure, so the same text returns null at once
  // without being laid out again.
  if (TextTexture* hit = textures_.Find(key)) return hit->texture ? hit : nullptr;
  SurfacePtr surface = RenderSurface(text, font, pixelSize, wrapWidth, alignment);
  TextTexture entry;
  if (surface) {
    entry.texture.reset(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
    entry.width = surface->w;
    entry.height = surface->h;
    entry.rightToLeft = StartsRightToLeft(DecodeUtf8(text));
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  }
  const std::size_t bytes = static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4U;
  // A failed text has no pixels but is still entered at a cost of one byte, so it takes part in
  // the cache's byte count.
  TextTexture& stored = textures_.Put(std::move(key), std::move(entry), std::max<std::size_t>(bytes, 1));
  return stored.texture ? &stored : nullptr;
}

}  // namespace ps
