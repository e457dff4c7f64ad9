// The page's files served over HTTP next to the rooms: plain GET and HEAD requests for files under one folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ps::server {

// The largest request head accepted; a request may carry no body.
inline constexpr std::size_t kWebHeaderLimit = 8 * 1024;

struct WebResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;          // empty for HEAD, 304 and errors without a text
  std::uint64_t length = 0;  // the body's length as announced (also for HEAD)
};

class WebRoot {
 public:
  // The folder `folder` as the root; empty with `error` set when it is not a readable folder.
  static std::optional<WebRoot> Open(const std::filesystem::path& folder, std::string& error);

  // The answer to `method` for `target` (the request line's path with any query); `acceptEncoding` and
  // `ifNoneMatch` are the request's headers of those names.
  WebResponse Answer(std::string_view method, std::string_view target, std::string_view acceptEncoding,
                     std::string_view ifNoneMatch) const;

  const std::filesystem::path& folder() const { return root_; }

 private:
  explicit WebRoot(std::filesystem::path root) : root_(std::move(root)) {}
  // The file a target names, inside the root after every link is followed; empty when it names none.
  std::optional<std::filesystem::path> Resolve(std::string_view target) const;

  std::filesystem::path root_;  // canonical
};

// The content type served for a file name.
std::string_view ContentTypeOf(const std::filesystem::path& file);

// An error answer: `status` with a one-line text.
WebResponse WebError(int status, std::string_view text);

}  // namespace ps::server
