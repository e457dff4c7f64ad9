/*
 * Turns resource names into files on disk and describes them from their first bytes, without
 * decoding pictures or sound. A load checks the name, lists the folders it may refer to, takes the
 * first fitting file and builds a handle with its path. Sizes and durations come from the three
 * header readers, which work on bytes in memory and touch no files. The parameters, completed once
 * by the constructor, are the only state, so nothing is cached and repeated loads search the disk
 * again.
 */
#include "backends/files/file_resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "backends/files/data_folders.h"
#include "base/log.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderBytes = 64U << 10U;  // enough for any picture's root element or a WAV's chunk list
// 16 MiB; LoadText refuses a longer file instead of cutting it.
constexpr std::size_t kMaxTextBytes = 16U << 20U;

bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Up to `limit` bytes from the start of the file; false when it cannot be opened.
bool ReadStart(const std::string& path, std::size_t limit, std::string& bytes) {
  // A file shorter than the limit is no failure: the read sets the end and fail flags but not the
  // bad flag, and the buffer is cut to the bytes that arrived.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

// The caller must make sure that four bytes exist from `at`. The bytes 00 00 01 40 give 320.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Starts from the last byte, the most significant one: 10 B1 02 00 gives 176400. The result holds
// at most four bytes, and the caller checks that they are present.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A length in SVG user units: a plain number or pixels; false for percentages and other units.
bool ParseSvgLength(std::string_view text, double& value) {
  // strtod needs a terminated string, which a view does not promise. "320px" leaves the unit "px"
  // and passes; "100%" leaves "%" and fails, so ReadSvgSize turns to the viewBox.
  std::string copy(text);
  char* end = nullptr;
  value = std::strtod(copy.c_str(), &end);
  std::string_view unit(end);
  while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
  return end != copy.c_str() && (unit.empty() || unit == "px") && value > 0.0;
}

// The value of attribute `name` in the attribute text of one element; empty when absent.
std::string_view Attribute(std::string_view attributes, std::string_view name) {
  std::size_t at = 0;
  while ((at = attributes.find(name, at)) != std::string_view::npos) {
    // A match must start a word, or a search for "width" would stop at "stroke-width".
    const bool startsWord = at == 0 || std::string_view(" \t\r\n").find(attributes[at - 1]) != std::string_view::npos;
    std::size_t next = at + name.size();
    while (next < attributes.size() && std::string_view(" \t\r\n").find(attributes[next]) != std::string_view::npos)
      ++next;
    if (startsWord && next < attributes.size() && attributes[next] == '=') {
      ++next;
      while (next < attributes.size() && std::string_view(" \t\r\n").find(attributes[next]) != std::string_view::npos) {
        ++next;
      }
      if (next < attributes.size() && (attributes[next] == '"' || attributes[next] == '\'')) {
        const std::size_t close = attributes.find(attributes[next], next + 1);
        if (close != std::string_view::npos) return attributes.substr(next + 1, close - next - 1);
      }
      return {};
    }
    at = next;
  }
  return {};
}

// Rounds to the nearest whole pixel for positive input. Values too large for an int become 0,
// which ReadSvgSize then refuses, as it does lengths below 0.5.
int RoundToPixels(double value) { return value >= 2147483647.0 ? 0 : static_cast<int>(value + 0.5); }

struct FoundFile {
  fs::path path;
  std::size_t extension = 0;  // index into the extension list
};

// The file for a safe name, or empty with the log line that says why there is none.
template <typename Finder>
std::string Locate(std::string_view name, const Finder& find) {
  // The finder runs only for an accepted name, so a refused one leads to no file lookup.
  if (!AcceptResourceName(name)) return {};
  std::string path = find();
  if (path.empty()) LogMissingResource(name);
  return path;
}

// The format is told from the content, not the extension. A picture whose size cannot be read
// still gets a handle, with width and height 0.
PictureHandle MakePicture(const fs::path& path) {
  auto picture = std::make_shared<Picture>();
  picture->name = path.stem().string();
  picture->path = path.string();
  std::string header;
  if (ReadStart(picture->path, kHeaderBytes, header)) {
    if (!ReadPngSize(header, picture->width, picture->height) &&
        !ReadSvgSize(header, picture->width, picture->height)) {
      // ReadSvgSize may have stored one good side before refusing the other, so both are cleared.
      picture->width = 0;
      picture->height = 0;
    }
  }
  return picture;
}

}  // namespace

bool ReadPngSize(std::string_view bytes, int& width, int& height) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // The signature fills bytes 0 to 7, the first chunk's length 8 to 11 and its type 12 to 15;
  // width and height follow at 16 and 20, hence at least 24 bytes.
  if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return false;
  const std::uint32_t w = BigEndian32(bytes, 16);
  const std::uint32_t h = BigEndian32(bytes, 20);
  // PNG sizes are unsigned 32-bit values; those beyond the int range are refused before the casts
  // below.
  if (w == 0 || h == 0 || w > 0x7fffffffU || h > 0x7fffffffU) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ReadSvgSize(std::string_view text, int& width, int& height) {
  // The first "<svg" element outside comments.
  std::size_t open = 0;
  // Declarations such as "<?xml" and "<!DOCTYPE" are passed over one "<" at a time. Comments are
  // skipped whole, because they may contain "<svg" themselves.
  while ((open = text.find('<', open)) != std::string_view::npos) {
    if (text.substr(open, 4) == "<!--") {
      open = text.find("-->", open + 4);
      if (open == std::string_view::npos) return false;
      continue;
    }
    // The character after the name must end it, so an element such as "<svgfoo" is not taken for
    // the root.
    const std::size_t after = open + 4;
    if (text.substr(open, 4) == "<svg" && after < text.size() &&
        std::string_view(" \t\r\n>/").find(text[after]) != std::string_view::npos) {
      break;
    }
    ++open;
  }
  if (open == std::string_view::npos) return false;
  // The root element ends at the first '>' outside quotes.
  std::size_t end = open + 4;
  // Holds the quote character that opened the current value, so a ">" or the other kind of quote
  // inside the value does not end anything.
  char quote = '\0';
  for (; end < text.size(); ++end) {
    const char c = text[end];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  // The caller passes only the start of the file, so a root element that runs past it counts as
  // unreadable.
  if (end >= text.size()) return false;
  const std::string_view attributes = text.substr(open + 4, end - open - 4);
  double w = 0.0;
  double h = 0.0;
  // Both lengths must be usable, otherwise the viewBox decides. Once both parse, a side that
  // rounds to 0 fails the call without trying the viewBox.
  if (ParseSvgLength(Attribute(attributes, "width"), w) && ParseSvgLength(Attribute(attributes, "height"), h)) {
    width = RoundToPixels(w);
    height = RoundToPixels(h);
    return width > 0 && height > 0;
  }
  std::string box(Attribute(attributes, "viewBox"));
  // The viewBox may separate its numbers with commas or spaces: "0,0,640,480" and "0 0 640 480"
  // both give 640 by 480.
  std::replace(box.begin(), box.end(), ',', ' ');
  double parts[4] = {};
  const char* cursor = box.c_str();
  for (double& part : parts) {
    char* next = nullptr;
    part = std::strtod(cursor, &next);
    // strtod did not advance, so there are fewer than four numbers; a missing viewBox ends here
    // too.
    if (next == cursor) return false;
    cursor = next;
  }
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(parts[2] > 0.0 && parts[3] > 0.0)) return false;
  width = RoundToPixels(parts[2]);
  height = RoundToPixels(parts[3]);
  return width > 0 && height > 0;
}

float ReadWavDuration(std::string_view header, std::uint64_t fileSize) {
  if (header.size() < 12 || header.substr(0, 4) != "RIFF" || header.substr(8, 4) != "WAVE") return 0.0F;
  std::uint32_t byteRate = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  // Walks the chunks, each an id of four bytes, a size of four bytes and a body. If the data chunk
  // starts beyond the bytes passed in, the walk ends and the duration is 0.
  while (at + 8 <= header.size()) {
    const std::string_view id = header.substr(at, 4);
    const std::uint64_t size = LittleEndian(header, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > header.size()) return 0.0F;
      byteRate = LittleEndian(header, body + 8, 4);
      // Falls back to sample rate times bytes per sample frame: 44100 times 4 gives 176400 bytes
      // per second.
      if (byteRate == 0) byteRate = LittleEndian(header, body + 4, 4) * LittleEndian(header, body + 12, 2);
      haveFormat = true;
    } else if (id == "data") {
      // The format chunk must come before the data, since the duration is data bytes divided by
      // its byte rate.
      if (!haveFormat || byteRate == 0) return 0.0F;
      // A writer killed mid-file, or a streaming one, leaves a size larger than what is there.
      const std::uint64_t present = fileSize > body ? fileSize - body : 0;
      // At 176400 bytes per second, a chunk claiming 352800 bytes lasts 2 seconds; if only 176400
      // of them are in the file, the result is 1 second.
      return static_cast<float>(static_cast<double>(std::min(size, present)) / byteRate);
    }
    // A chunk of 5 bytes takes up 6, so without the added low bit the next id would be read one
    // byte too early.
    at = body + static_cast<std::size_t>(size) + (size & 1U);  // chunks are padded to even sizes
  }
  return 0.0F;
}

FileResources::FileResources(FileResourcesParams params) : params_(std::move(params)) {
  // The search runs only when the caller named no folder; a named one is kept without checking
  // that it exists. Finding none is logged but does not stop construction.
  if (params_.assetFolder.empty()) params_.assetFolder = FindAssetFolder();
  if (params_.assetFolder.empty()) Log("Resources: no asset folder found; set PS_ASSET_DIR");
}

std::vector<std::string> FileResources::FoldersFor(std::string_view folder) const {
  std::vector<std::string> folders;
  for (const ResourceSearchPath& search : params_.searchPaths) {
    // With the prefix "Flags", the folder "Flags" maps to the search folder itself and
    // "Flags/small" to its subfolder "small". "FlagsOld" does not match, because a slash must
    // follow the prefix.
    std::string_view prefix = search.prefix;
    if (folder == prefix) {
      folders.push_back(search.folder);
    } else if (folder.size() > prefix.size() && folder.substr(0, prefix.size()) == prefix &&
               folder[prefix.size()] == '/') {
      folders.push_back((fs::path(search.folder) / folder.substr(prefix.size() + 1)).string());
    }
  }
  if (!params_.assetFolder.empty()) {
    // Comes last, so files in the search paths override packaged ones of the same name.
    folders.push_back(folder.empty() ? params_.assetFolder : (fs::path(params_.assetFolder) / folder).string());
  }
  return folders;
}

std::string FileResources::FindFile(std::string_view name, const std::vector<std::string>& extensions) const {
  const std::size_t slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
  const std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
  // Folders are the outer loop, so an earlier folder wins over a preferred extension: de.svg in a
  // search path beats de.png in the asset folder.
  for (const std::string& root : FoldersFor(folder)) {
    for (const std::string& extension : extensions) {
      // The extension is appended, not substituted, so dots in the name survive. The empty entry
      // in the text list lets a name bring its own extension.
      fs::path candidate = fs::path(root) / (base + extension);
      if (IsRegularFile(candidate)) return candidate.string();
    }
  }
  return {};
}

std::optional<std::string> FileResources::LoadText(std::string_view name) {
  const std::string path = Locate(name, [&] { return FindFile(name, params_.textExtensions); });
  if (path.empty()) return std::nullopt;
  std::string text;
  // Asking for one byte more than allowed tells a file of exactly the maximum size from one that
  // is too long.
  if (!ReadStart(path, kMaxTextBytes + 1, text) || text.size() > kMaxTextBytes) {
    Log("Resource could not be read: " + std::string(name));
    return std::nullopt;
  }
  // A byte-order mark is not part of the text.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

PictureHandle FileResources::LoadPicture(std::string_view name) {
  const std::string path = Locate(name, [&] { return FindFile(name, params_.pictureExtensions); });
  return path.empty() ? nullptr : MakePicture(path);
}

// Returns an empty list for a refused name as well as for a folder without pictures; only the
// latter reaches the log call at the end.
std::vector<PictureHandle> FileResources::LoadAllPictures(std::string_view folder) {
  std::vector<PictureHandle> pictures;
  if (!AcceptResourceName(folder)) return pictures;
  folder = TrimFolderName(folder);
  std::map<std::string, FoundFile> found;  // by base name; earlier roots and extensions win
  for (const std::string& root : FoldersFor(folder)) {
    std::error_code error;
    // A root that is missing or cannot be opened sets the error and is passed over, so the
    // remaining roots still count.
    for (fs::directory_iterator it(root, error); !error && it != fs::directory_iterator(); it.increment(error)) {
      if (!IsRegularFile(it->path())) continue;
      const std::string extension = it->path().extension().string();
      auto known = std::find(params_.pictureExtensions.begin(), params_.pictureExtensions.end(), extension);
      if (extension.empty() || known == params_.pictureExtensions.end()) continue;
      const std::size_t rank = static_cast<std::size_t>(known - params_.pictureExtensions.begin());
      auto [entry, inserted] = found.try_emplace(it->path().stem().string(), FoundFile{it->path(), rank});
      // Directory order is unspecified, so de.svg may turn up before de.png; the lower rank then
      // replaces it, but only within the same folder. A file from a later root leaves the earlier
      // entry alone.
      if (!inserted && entry->second.path.parent_path() == it->path().parent_path() && rank < entry->second.extension) {
        entry->second = FoundFile{it->path(), rank};
      }
    }
  }
  // Headers are read only for the winners, and the map's key order gives the sorting by name.
  for (const auto& entry : found) pictures.push_back(MakePicture(entry.second.path));
  if (pictures.empty()) LogMissingResource(folder);
  return pictures;
}

FontHandle FileResources::LoadFont(std::string_view name) {
  const std::string path = Locate(name, [&] { return FindFile(name, params_.fontExtensions); });
  if (path.empty()) return nullptr;
  // The font file is not opened here; the handle carries just its base name and path.
  return std::make_shared<const Font>(Font{fs::path(path).stem().string(), path});
}

ClipHandle FileResources::LoadClip(std::string_view name) {
  const std::string path = Locate(name, [&] { return FindFile(name, params_.clipExtensions); });
  if (path.empty()) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = fs::path(path).stem().string();
  clip->path = path;
  std::string header;
  std::error_code error;
  // Only the start of the file is read below, so the real size is needed to cap what the data
  // chunk claims. If the size or the header cannot be read, the clip is still returned, without a
  // duration from the file.
  const std::uint64_t size = fs::file_size(path, error);
  if (!error && ReadStart(path, kHeaderBytes, header)) clip->duration = ReadWavDuration(header, size);
  return clip;
}

// The result keeps the order of the table, so the PNG flags are tried before the SVG ones.
// FileResources does not add these folders itself; they take effect when passed as its
// searchPaths.
std::vector<ResourceSearchPath> SystemResourceSearchPaths() {
  static const ResourceSearchPath kCandidates[] = {
      {"Flags", "/usr/share/iso-flags-png-320x240"},
      {"Flags", "/usr/share/iso-flags-svg/country-4x3"},
      {"Fonts", "/usr/share/fonts/truetype/noto"},
      {"Fonts", "/usr/share/fonts/opentype/noto"},
  };
  std::vector<ResourceSearchPath> existing;
  for (const ResourceSearchPath& candidate : kCandidates) {
    std::error_code error;
    if (fs::is_directory(candidate.folder, error)) existing.push_back(candidate);
  }
  return existing;
}

}  // namespace ps
