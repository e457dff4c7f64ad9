// Resources registered by tests under their names, in memory; answers exactly like the file loader.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace ps {

class MemoryResources final : public Resources {
 public:
  // Registers (or replaces) the text `name`, e.g. "Languages/values_de".
  void AddText(std::string_view name, std::string_view text);
  // Registers (or replaces) the picture `name` with its size; returns the handle LoadPicture will give.
  PictureHandle AddPicture(std::string_view name, int width = 0, int height = 0);
  // Registers (or replaces) the font `name`.
  FontHandle AddFont(std::string_view name);
  // Registers (or replaces) the clip `name` lasting `duration` seconds at pitch 1.
  ClipHandle AddClip(std::string_view name, float duration);
  // Forgets the resource `name` of every kind.
  void Remove(std::string_view name);

  std::optional<std::string> LoadText(std::string_view name) override;
  PictureHandle LoadPicture(std::string_view name) override;
  std::vector<PictureHandle> LoadAllPictures(std::string_view folder) override;
  FontHandle LoadFont(std::string_view name) override;
  ClipHandle LoadClip(std::string_view name) override;

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, PictureHandle, std::less<>> pictures_;
  std::map<std::string, FontHandle, std::less<>> fonts_;
  std::map<std::string, ClipHandle, std::less<>> clips_;
};

}  // namespace ps
