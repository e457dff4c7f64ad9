// Which fonts show a language: Noto Sans for Latin, Greek and Cyrillic, with the CJK collection behind it.
#pragma once

#include <string>
#include <vector>

#include "localization/supported_language.h"

namespace ps {

// One face of a font resource; a collection file (".ttc") holds several faces.
struct FontFace {
  std::string resource;  // resource name for Resources::LoadFont, e.g. "Fonts/NotoSans-Regular"
  int faceIndex = 0;     // the face inside a collection; 0 for a single-face file

  bool operator==(const FontFace&) const = default;
};

enum class FontWeight { Regular, Bold };

// The faces to draw a language's text with, in the order a glyph is looked for.
struct FontSet {
  std::vector<FontFace> faces;
};

// The fonts for `language`: Noto Sans first, then the CJK face of the language's region (Japanese for
// languages outside East Asia, so the picker's Chinese, Japanese and Korean names still show).
FontSet FontSetFor(const SupportedLanguage& language, FontWeight weight = FontWeight::Regular);

}  // namespace ps
