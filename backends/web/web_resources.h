// Resources of the page: the packaged asset folder (pictures, texts, Ogg sounds), and fonts by name from the
// browser, which draws text with its own fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backends/files/file_resources.h"
#include "platform/resources.h"

namespace ps {

struct WebResourcesParams {
  std::string assetFolder = "/assets";  // where the page's data package puts the assets
};

class WebResources final : public Resources {
 public:
  explicit WebResources(WebResourcesParams params = {});

  std::optional<std::string> LoadText(std::string_view name) override { return files_.LoadText(name); }
  PictureHandle LoadPicture(std::string_view name) override { return files_.LoadPicture(name); }
  std::vector<PictureHandle> LoadAllPictures(std::string_view folder) override {
    return files_.LoadAllPictures(folder);
  }
  // A font without a file: the painter asks the browser for the family its name tells.
  FontHandle LoadFont(std::string_view name) override;
  // An Ogg clip with its length read from the file; the browser starts decoding it at once.
  ClipHandle LoadClip(std::string_view name) override;

 private:
  FileResources files_;
};

}  // namespace ps
