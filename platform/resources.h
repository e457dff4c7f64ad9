// Packaged resources loaded by name relative to the game's asset folder: texts, pictures, picture folders, fonts,
// clips.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace ps {

// A picture known by name; drawing backends decode it from `path` or `bytes` when they need the pixels.
struct Picture {
  std::string name;                          // the base name without folder or extension, e.g. "de" for "Flags/de"
  std::string path;                          // the file it comes from; empty for pictures made in memory
  std::shared_ptr<const std::string> bytes;  // the encoded file when it was loaded into memory, else null
  int width = 0;                             // pixels; 0 when unknown
  int height = 0;                            // pixels; 0 when unknown
};
using PictureHandle = std::shared_ptr<const Picture>;

// A font file; text backends open it at the sizes they need.
struct Font {
  std::string name;  // the base name, e.g. "NotoSans-Regular"
  std::string path;  // the file; empty for fonts made in memory
};
using FontHandle = std::shared_ptr<const Font>;

// Names are relative ("Languages/valuesen", "Flags/de"), use "/" between folders and carry no extension.
class Resources {
 public:
  virtual ~Resources() = default;

  // The UTF-8 text of `name` (tried as "<name>.txt", then "<name>"); empty and a log line when missing.
  virtual std::optional<std::string> LoadText(std::string_view name) = 0;
  // The picture `name`; null and a log line when missing.
  virtual PictureHandle LoadPicture(std::string_view name) = 0;
  // Every picture directly inside `folder`, sorted by name; empty and a log line when there is none.
  virtual std::vector<PictureHandle> LoadAllPictures(std::string_view folder) = 0;
  // The font `name`; null and a log line when missing.
  virtual FontHandle LoadFont(std::string_view name) = 0;
  // The audio clip `name`; null and a log line when missing.
  virtual ClipHandle LoadClip(std::string_view name) = 0;
};

// Whether `name` may be looked up: non-empty, relative, no ".." part, no backslash, no NUL; outside input picks no
// path.
bool IsSafeResourceName(std::string_view name);

// IsSafeResourceName, logging "Refused unsafe resource name: <name>" when it is not; for loaders.
bool AcceptResourceName(std::string_view name);
// Logs "Resource not found: <name>"; for loaders, so every backend says it the same way.
void LogMissingResource(std::string_view name);
// A folder name without trailing "/": "Flags/" -> "Flags".
std::string_view TrimFolderName(std::string_view folder);

// The last part of a resource name, which is the name of what it loads: "Flags/de" -> "de".
std::string ResourceBaseName(std::string_view name);

}  // namespace ps
