/*
 * Maps a language and a weight to two font faces, with the CJK face chosen by language.
 */
#include "localization/font_set.h"

namespace ps {
namespace {

// Faces of the CJK collection, in the order the collection stores them.
enum CjkFace { kJapanese = 0, kKorean = 1, kSimplifiedChinese = 2, kTraditionalChinese = 3 };

int CjkFaceFor(const SupportedLanguage& language) {
  switch (language.lang) {
    case DeviceLanguage::Korean: return kKorean;
    case DeviceLanguage::ChineseSimplified:
    // Chinese without a stated script shares the Simplified face.
    case DeviceLanguage::Chinese: return kSimplifiedChinese;
    case DeviceLanguage::ChineseTraditional: return kTraditionalChinese;
    default: return kJapanese;
  }
}

}  // namespace

FontSet FontSetFor(const SupportedLanguage& language, FontWeight weight) {
  // Weight changes only the resources; the face index is shared, so both collections must store
  // their faces in the same order.
  const bool bold = weight == FontWeight::Bold;
  return FontSet{{
      {bold ? "Fonts/NotoSans-Bold" : "Fonts/NotoSans-Regular", 0},
      {bold ? "Fonts/NotoSansCJK-Bold" : "Fonts/NotoSansCJK-Regular", CjkFaceFor(language)},
  }};
}

}  // namespace ps
