/*
 * Translates between DeviceLanguage values, their English names and locale strings. Two constant
 * tables carry the data, one indexed by the enum's value and the other searched by language code.
 * A locale is cut down to its language part and looked up, and Chinese is then refined by the
 * script or region that follows. No state is kept: an unrecognised locale gives Unknown, an
 * unrecognised name an empty optional.
 */
#include "platform/device.h"

#include <array>
#include <cctype>
#include <string>

namespace ps {
namespace {

// The position of a name is the numeric value of its enumerator, and both name functions rely on
// that. The order must follow the enum and not the alphabet, which is why "Hungarian" stands at
// index 42, after "Unknown" at 41. Sorting the list would silently give languages each other's
// names.
constexpr std::array<std::string_view, 43> kLanguageNames = {"Afrikaans",
                                                             "Arabic",
                                                             "Basque",
                                                             "Belarusian",
                                                             "Bulgarian",
                                                             "Catalan",
                                                             "Chinese",
                                                             "Czech",
                                                             "Danish",
                                                             "Dutch",
                                                             "English",
                                                             "Estonian",
                                                             "Faroese",
                                                             "Finnish",
                                                             "French",
                                                             "German",
                                                             "Greek",
                                                             "Hebrew",
                                                             "Icelandic",
                                                             "Indonesian",
                                                             "Italian",
                                                             "Japanese",
                                                             "Korean",
                                                             "Latvian",
                                                             "Lithuanian",
                                                             "Norwegian",
                                                             "Polish",
                                                             "Portuguese",
                                                             "Romanian",
                                                             "Russian",
                                                             "SerboCroatian",
                                                             "Slovak",
                                                             "Slovenian",
                                                             "Spanish",
                                                             "Swedish",
                                                             "Thai",
                                                             "Turkish",
                                                             "Ukrainian",
                                                             "Vietnamese",
                                                             "ChineseSimplified",
                                                             "ChineseTraditional",
                                                             "Unknown",
                                                             "Hungarian"};
// Catches a table whose size no longer fits an enum ending in Hungarian. It compares the count
// only, so two swapped names would still compile.
static_assert(static_cast<std::size_t>(DeviceLanguage::Hungarian) + 1 == kLanguageNames.size());

struct LanguageCode {
  std::string_view code;  // ISO 639 code, lower case; older codes included
  DeviceLanguage language;
};

// Several codes may share a language, as "he" and "iw" do, but a code should appear once because
// the search stops at the first match. "zh" has a single entry, its variants being told apart by
// ChineseVariant. The declared size must equal the number of entries: a spare element would have
// an empty code, which a locale without a language part would match.
constexpr std::array<LanguageCode, 48> kLanguageCodes = {{
    {"af", DeviceLanguage::Afrikaans},     {"ar", DeviceLanguage::Arabic},        {"eu", DeviceLanguage::Basque},
    {"be", DeviceLanguage::Belarusian},    {"bg", DeviceLanguage::Bulgarian},     {"ca", DeviceLanguage::Catalan},
    {"cs", DeviceLanguage::Czech},         {"da", DeviceLanguage::Danish},        {"nl", DeviceLanguage::Dutch},
    {"en", DeviceLanguage::English},       {"et", DeviceLanguage::Estonian},      {"fo", DeviceLanguage::Faroese},
    {"fi", DeviceLanguage::Finnish},       {"fr", DeviceLanguage::French},        {"de", DeviceLanguage::German},
    {"el", DeviceLanguage::Greek},         {"he", DeviceLanguage::Hebrew},        {"iw", DeviceLanguage::Hebrew},
    {"is", DeviceLanguage::Icelandic},     {"id", DeviceLanguage::Indonesian},    {"in", DeviceLanguage::Indonesian},
    {"it", DeviceLanguage::Italian},       {"ja", DeviceLanguage::Japanese},      {"ko", DeviceLanguage::Korean},
    {"lv", DeviceLanguage::Latvian},       {"lt", DeviceLanguage::Lithuanian},    {"no", DeviceLanguage::Norwegian},
    {"nb", DeviceLanguage::Norwegian},     {"nn", DeviceLanguage::Norwegian},     {"pl", DeviceLanguage::Polish},
    {"pt", DeviceLanguage::Portuguese},    {"ro", DeviceLanguage::Romanian},      {"ru", DeviceLanguage::Russian},
    {"sh", DeviceLanguage::SerboCroatian}, {"sr", DeviceLanguage::SerboCroatian}, {"hr", DeviceLanguage::SerboCroatian},
    {"bs", DeviceLanguage::SerboCroatian}, {"sk", DeviceLanguage::Slovak},        {"sl", DeviceLanguage::Slovenian},
    {"es", DeviceLanguage::Spanish},       {"sv", DeviceLanguage::Swedish},       {"th", DeviceLanguage::Thai},
    {"tr", DeviceLanguage::Turkish},       {"uk", DeviceLanguage::Ukrainian},     {"vi", DeviceLanguage::Vietnamese},
    {"hu", DeviceLanguage::Hungarian},     {"zh", DeviceLanguage::Chinese},       {"mo", DeviceLanguage::Romanian},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and a plain char above 127 may be negative.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Chinese by script or region: "zh_Hant", "zh-TW", "zh_HK" and "zh_MO" are traditional, "zh_Hans",
// "zh_CN" and "zh_SG" simplified; a bare "zh" stays Chinese.
DeviceLanguage ChineseVariant(std::string_view rest) {
  std::string tail = Lower(rest);
  std::size_t start = 0;
  while (start < tail.size()) {
    std::size_t end = tail.find_first_of("_-", start);
    if (end == std::string::npos) end = tail.size();
    std::string_view part = std::string_view(tail).substr(start, end - start);
    // The first recognised part decides, so a script written before the region wins: "Hans_HK"
    // gives simplified at "hans" and never reaches "hk". Here "mo" is a region; as a language code
    // it stands for Romanian in kLanguageCodes.
    if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return DeviceLanguage::ChineseTraditional;
    if (part == "hans" || part == "cn" || part == "sg") return DeviceLanguage::ChineseSimplified;
    // Steps over the separator. After the last part `end` is the length, so `start` passes it and
    // the loop ends.
    start = end + 1;
  }
  return DeviceLanguage::Chinese;
}

}  // namespace

std::string_view DeviceLanguageName(DeviceLanguage language) {
  auto index = static_cast<std::size_t>(language);
  // A value outside the table, including a negative one that the cast turns into a huge index,
  // reads as "Unknown". The returned view refers to static storage and stays valid for the whole
  // run.
  return index < kLanguageNames.size() ? kLanguageNames[index] : std::string_view("Unknown");
}

// The match is exact and case-sensitive, so "english" finds nothing. The name "Unknown" is itself
// in the table and returns DeviceLanguage::Unknown, which callers can tell apart from the empty
// result for a name that is not listed.
std::optional<DeviceLanguage> DeviceLanguageFromName(std::string_view name) {
  for (std::size_t i = 0; i < kLanguageNames.size(); ++i) {
    if (kLanguageNames[i] == name) return static_cast<DeviceLanguage>(i);
  }
  return std::nullopt;
}

DeviceLanguage DeviceLanguageFromLocale(std::string_view locale) {
  // Drop the encoding and modifier: "sr_RS.UTF-8@latin" -> "sr_RS".
  locale = locale.substr(0, locale.find_first_of(".@"));
  // The suffix has to be gone before this search: in "en.UTF-8" the first separator would be the
  // hyphen of "UTF-8", and the code would come out as "en.utf", which matches no entry.
  std::size_t codeEnd = locale.find_first_of("_-");
  std::string code = Lower(locale.substr(0, codeEnd));
  // Without the npos case, npos + 1 would wrap to 0 and pass the whole locale on as the rest. A
  // trailing separator, as in "zh_", gives a legal empty rest.
  std::string_view rest = codeEnd == std::string_view::npos ? std::string_view() : locale.substr(codeEnd + 1);
  for (const LanguageCode& entry : kLanguageCodes) {
    // Whole codes are compared, not prefixes, so "fil" does not match "fi" and ends as Unknown.
    if (entry.code != code) continue;
    // Only Chinese looks at the rest: "zh-Hant_HK.UTF-8" arrives here as "zh" and "Hant_HK" and
    // gives ChineseTraditional, whereas "pt_BR" and "pt_PT" both give Portuguese.
    return entry.language == DeviceLanguage::Chinese ? ChineseVariant(rest) : entry.language;
  }
  return DeviceLanguage::Unknown;
}

}  // namespace ps
