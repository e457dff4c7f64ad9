// Resources read from the asset folder and from extra folders mapped onto name prefixes (system flags, fonts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace ps {

// Names under `prefix` ("Flags" matches "Flags/de" and the folder "Flags") are also looked up in `folder`.
struct ResourceSearchPath {
  std::string prefix;  // a resource folder name, without trailing "/"
  std::string folder;  // a folder on disk holding what the prefix's names refer to
};

struct FileResourcesParams {
  std::string assetFolder;  // empty means FindAssetFolder()
  // Tried in order before the asset folder for names under their prefix; the first hit wins.
  std::vector<ResourceSearchPath> searchPaths;
  std::vector<std::string> textExtensions = {".txt", ""};
  std::vector<std::string> pictureExtensions = {".png", ".svg"};
  std::vector<std::string> fontExtensions = {".ttf", ".otf", ".ttc"};
  std::vector<std::string> clipExtensions = {".wav", ".ogg"};
};

class FileResources final : public Resources {
 public:
  explicit FileResources(FileResourcesParams params = {});

  std::optional<std::string> LoadText(std::string_view name) override;
  // Width and height come from the file's header (PNG) or root element (SVG), without decoding.
  PictureHandle LoadPicture(std::string_view name) override;
  // Merges the folder's pictures over every matching root (earlier roots win a name), sorted by name.
  std::vector<PictureHandle> LoadAllPictures(std::string_view folder) override;
  FontHandle LoadFont(std::string_view name) override;
  // The duration comes from a WAV file's header; 0 for other formats.
  ClipHandle LoadClip(std::string_view name) override;

  // The asset folder in use; empty when none was found (then only the search paths answer).
  const std::string& assetFolder() const { return params_.assetFolder; }

 private:
  // The first existing regular file for `name` with one of `extensions`; empty when none.
  std::string FindFile(std::string_view name, const std::vector<std::string>& extensions) const;
  // The folders on disk that `folder` may refer to, in search order.
  std::vector<std::string> FoldersFor(std::string_view folder) const;

  FileResourcesParams params_;
};

// The folders this system's packages install flags and fonts into, mapped onto "Flags" and "Fonts";
// only those that exist.
std::vector<ResourceSearchPath> SystemResourceSearchPaths();

// Size read from a PNG file's header; false when the bytes do not start a PNG image.
bool ReadPngSize(std::string_view bytes, int& width, int& height);
// Size from an SVG root element's width and height, else its viewBox; false when neither is usable.
bool ReadSvgSize(std::string_view text, int& width, int& height);
// Seconds of sound in a RIFF/WAVE file's header; 0 when the header is not a usable WAVE header.
// `fileSize` caps a data chunk that claims more than the file holds.
float ReadWavDuration(std::string_view header, std::uint64_t fileSize);

}  // namespace ps
