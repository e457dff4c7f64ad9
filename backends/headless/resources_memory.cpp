/*
 * Keeps one map per kind of resource, keyed by full name, so a text and a picture may share a
 * name. The Add methods fill the maps and return the stored handle where there is one; the Load
 * methods look names up through Find, which logs a miss and answers null.
 */
#include "backends/headless/resources_memory.h"

namespace ps {
namespace {

// The registered entry for `name`, or null with the loaders' log lines for unsafe and missing names.
template <typename Map>
const typename Map::mapped_type* Find(const Map& map, std::string_view name) {
  if (!AcceptResourceName(name)) return nullptr;
  auto it = map.find(name);
  if (it == map.end()) {
    LogMissingResource(name);
    return nullptr;
  }
  // Points into the map, so it holds only until the entry is removed; the loaders copy the value
  // before returning.
  return &it->second;
}

}  // namespace

// Names are not checked on adding: one that AcceptResourceName refuses can be registered but will
// not load.
void MemoryResources::AddText(std::string_view name, std::string_view text) {
  texts_.insert_or_assign(std::string(name), std::string(text));
}

PictureHandle MemoryResources::AddPicture(std::string_view name, int width, int height) {
  auto picture = std::make_shared<const Picture>(Picture{ResourceBaseName(name), {}, nullptr, width, height});
  // The key is the full name, while the picture itself carries the base name. Registering the name
  // again swaps the handle in the map; handles given out earlier keep the old picture.
  pictures_.insert_or_assign(std::string(name), picture);
  return picture;
}

FontHandle MemoryResources::AddFont(std::string_view name) {
  auto font = std::make_shared<const Font>(Font{ResourceBaseName(name), {}});
  fonts_.insert_or_assign(std::string(name), font);
  return font;
}

ClipHandle MemoryResources::AddClip(std::string_view name, float duration) {
  auto clip = std::make_shared<const AudioClip>(AudioClip{ResourceBaseName(name), {}, duration});
  clips_.insert_or_assign(std::string(name), clip);
  return clip;
}

void MemoryResources::Remove(std::string_view name) {
  auto erase = [name](auto& map) {
    // The maps' std::less<> lets find take the view without building a string; erasing goes
    // through the iterator because a missing name is simply skipped.
    if (auto it = map.find(name); it != map.end()) map.erase(it);
  };
  erase(texts_);
  erase(pictures_);
  erase(fonts_);
  erase(clips_);
}

std::optional<std::string> MemoryResources::LoadText(std::string_view name) {
  const std::string* text = Find(texts_, name);
  if (text == nullptr) return std::nullopt;
  return *text;
}

PictureHandle MemoryResources::LoadPicture(std::string_view name) {
  const PictureHandle* picture = Find(pictures_, name);
  return picture != nullptr ? *picture : nullptr;
}

std::vector<PictureHandle> MemoryResources::LoadAllPictures(std::string_view folder) {
  std::vector<PictureHandle> found;
  if (!AcceptResourceName(folder)) return found;
  // The closing slash keeps neighbours out: "Balls/" matches "Balls/red" but not "Balls2/red".
  const std::string prefix = std::string(TrimFolderName(folder)) + "/";
  // The map is sorted by full name, so the pictures of one folder come out sorted by base name.
  for (auto it = pictures_.lower_bound(prefix);
       it != pictures_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // A further slash means a subfolder: for "Balls", "Balls/red" is taken and "Balls/old/red" is
    // passed over.
    if (it->first.find('/', prefix.size()) == std::string::npos) found.push_back(it->second);
  }
  if (found.empty()) LogMissingResource(folder);
  return found;
}

FontHandle MemoryResources::LoadFont(std::string_view name) {
  const FontHandle* font = Find(fonts_, name);
  return font != nullptr ? *font : nullptr;
}

ClipHandle MemoryResources::LoadClip(std::string_view name) {
  const ClipHandle* clip = Find(clips_, name);
  return clip != nullptr ? *clip : nullptr;
}

}  // namespace ps
