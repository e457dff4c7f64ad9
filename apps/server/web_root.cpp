/*
 * Answers GET and HEAD requests with files from one folder. WebRoot::Open fixes the canonical
 * root, and Answer then has Resolve map each request target to a real file below it before
 * anything is read. Segments rejects bad paths by their text, while the canonical path comparison
 * catches links that lead out of the folder. Answer then chooses between the file and its
 * compressed twin, builds the validator tag, and reads the bytes only when a body is to be sent.
 */
#include "apps/server/web_root.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ps::server {
namespace fs = std::filesystem;

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path's segments, percent-decoded; empty when the path is malformed or climbs, names a hidden file or holds
// characters no file of the page has (a backslash, a NUL, a control character).
std::optional<std::vector<std::string>> Segments(std::string_view path) {
  // No value means a refused path, while an empty list is a valid answer: "/" has no segments and
  // stands for the root itself.
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string> segments;
  std::string current;
  // Closes one segment. The check runs on decoded text, so "%2e%2e" is refused just like "..".
  // Empty segments are skipped, which makes "//a" the same as "/a".
  auto finish = [&]() -> bool {
    if (current == "." || current == ".." || (!current.empty() && current.front() == '.')) return false;
    if (!current.empty()) segments.push_back(current);
    current.clear();
    return true;
  };
  for (std::size_t i = 1; i < path.size(); ++i) {
    char c = path[i];
    if (c == '%') {
      // Both digits must lie inside the path, so a cut-off "%4" at its end is malformed. In
      // "/a%20b" the digits 2 and 0 give 2 * 16 + 0 = 32, a space.
      const int high = i + 2 < path.size() ? HexDigit(path[i + 1]) : -1;
      const int low = high >= 0 ? HexDigit(path[i + 2]) : -1;
      if (low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
      // An encoded slash is not a separator; no file name holds one.
      if (c == '/') return std::nullopt;
    } else if (c == '/') {
      if (!finish()) return std::nullopt;
      continue;
    }
    // Decoded characters pass through here too, so "%00" is refused like a raw NUL.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    current += c;
  }
  // The last segment has no slash after it to close it.
  if (!finish()) return std::nullopt;
  return segments;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
  std::string lower(acceptEncoding);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t at = 0;
  while ((at = lower.find("gzip", at)) != std::string::npos) {
    // Only the text up to the next comma belongs to this entry, so the q of another encoding is
    // not mistaken for gzip's. With "gzip;q=0, br;q=1" the entry is "gzip;q=0", the weight is 0
    // and the search goes on.
    const std::size_t end = lower.find(',', at);
    const std::string item = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // "gzip;q=0" refuses it.
    const auto q = item.find("q=");
    if (q == std::string::npos || std::strtod(item.c_str() + q + 2, nullptr) > 0.0) return true;
    at += 4;
  }
  return false;
}

std::optional<std::string> ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Compares whole path components, not characters: with root /srv/www, the file /srv/www2/a is
// outside, though its text begins the same way. Both paths must be canonical for this to hold.
bool IsWithin(const fs::path& file, const fs::path& root) {
  const auto mismatch = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return mismatch.first == root.end();
}

}  // namespace

std::string_view ContentTypeOf(const fs::path& file) {
  // The comparison is case-sensitive, so "A.PNG" gets the general type at the end.
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".json") return "application/json";
  if (ext == ".webmanifest") return "application/manifest+json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ogg") return "audio/ogg";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";  // the page's data package among others
}

WebResponse WebError(int status, std::string_view text) {
  WebResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}};
  response.body = std::string(text) + "\n";
  // The length includes the added newline: "not found" announces 10 bytes.
  response.length = response.body.size();
  return response;
}

std::optional<WebRoot> WebRoot::Open(const fs::path& folder, std::string& error) {
  std::error_code ec;
  // Resolve compares canonical file paths with this one, so the root must have its own links
  // resolved first.
  const fs::path root = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root, ec)) {
    error = "the web root " + folder.string() + " is not a folder";
    return std::nullopt;
  }
  return WebRoot(root);
}

std::optional<fs::path> WebRoot::Resolve(std::string_view target) const {
  // Without a query or fragment the search gives npos, and substr then keeps the whole target.
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  const auto segments = Segments(path);
  if (!segments) return std::nullopt;
  fs::path file = root_;
  for (const std::string& segment : *segments) file /= segment;
  std::error_code ec;
  // A folder gets its index page with or without the closing slash. `path` cannot be empty here,
  // since Segments has refused that.
  if (path.back() == '/' || fs::is_directory(file, ec)) file /= "index.html";
  // Links are followed, and whatever they reach must still be inside the root.
  const fs::path real = fs::canonical(file, ec);
  // canonical reports an error for a path that does not exist, so a missing file and a link
  // leading outside both end as no file.
  if (ec || !IsWithin(real, root_) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

WebResponse WebRoot::Answer(std::string_view method, std::string_view target, std::string_view acceptEncoding,
                            std::string_view ifNoneMatch) const {
  if (method != "GET" && method != "HEAD") {
    WebResponse refused = WebError(405, "only GET and HEAD");
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return refused;
  }
  const auto file = Resolve(target);
  if (!file) return WebError(404, "not found");
  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  const auto modified = fs::last_write_time(*file, ec);
  if (ec) return WebError(404, "not found");

  // A compressed twin at least as new as the file goes to clients that take gzip.
  fs::path sent = *file;
  bool gzip = false;
  if (AcceptsGzip(acceptEncoding)) {
    // The suffix is added to the full name: app.js looks for app.js.gz. The twin may be a link
    // too, so it gets the same check against the root. An older twin is passed over, as it may
    // hold an earlier content.
    fs::path twin = *file;
    twin += ".gz";
    std::error_code twinError;
    const fs::path real = fs::canonical(twin, twinError);
    if (!twinError && IsWithin(real, root_) && fs::is_regular_file(real, twinError) &&
        fs::last_write_time(real, twinError) >= modified && !twinError) {
      sent = real;
      gzip = true;
    }
  }

  // The tag joins the plain file's size and modification time in hex; a size of 4096 begins it
  // with 1000. The suffix keeps the compressed and plain forms apart in caches.
  char tag[64];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(modified.time_since_epoch().count()), gzip ? "-gz" : "");
  WebResponse response;
  // The type comes from the plain file even when the twin is sent; the twin's own extension, .gz,
  // would give the general type.
  response.headers = {{"Content-Type", std::string(ContentTypeOf(*file))},
                      // The page's file names stay the same from build to build: check before using a copy.
                      {"Cache-Control", "no-cache"},
                      {"ETag", tag},
                      {"Vary", "Accept-Encoding"},
                      {"X-Content-Type-Options", "nosniff"}};
  if (gzip) response.headers.emplace_back("Content-Encoding", "gzip");
  // A substring search also finds the tag in a list or behind a W/ prefix. The quotes are part of
  // the tag, so the plain tag does not match inside the "-gz" one.
  if (!ifNoneMatch.empty() && ifNoneMatch.find(tag) != std::string_view::npos) {
    response.status = 304;
    return response;
  }
  const std::uint64_t length = fs::file_size(sent, ec);
  if (ec) return WebError(404, "not found");
  // HEAD announces this size without reading the file. For GET the count of bytes read replaces
  // it, so length and body agree even if the file changed in between.
  response.length = length;
  if (method == "GET") {
    auto bytes = ReadWhole(sent);
    if (!bytes) return WebError(404, "not found");
    response.body = std::move(*bytes);
    response.length = response.body.size();
  }
  return response;
}

}  // namespace ps::server
