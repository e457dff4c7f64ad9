// The page's files over HTTP from the real server process, next to the rooms on the same port.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/server_process.h"

namespace ps {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Starts a real server process over a folder built on disk and checks the raw HTTP it answers. The
// suite setup writes the files and then starts the server; the file tests go through Get and Send,
// which open a new connection, read it to its end and split the text into a Reply. Folder and
// process are shared by the fixture's tests, so a file one test adds stays for the later ones. The
// secret text lies outside the page folder and in a hidden file inside it, and refusals are
// checked by status and by its absence from the body.
constexpr const char* kSecret = "TOP SECRET";

// A status of 0 means the answer could not be read as HTTP/1.1, so a test expecting any real
// status fails on it.
struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // An absent header and an empty one both give "", which is how the tests state that a header
  // must not be there.
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// Makes the missing parent folders first, as opening the stream would not. The temporary stream
// closes at the end of the statement, so the bytes are in the file before the next step reads its
// time or serves it.
void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A page folder with one file of every kind, a compressed twin, a stale twin and links in and out of it, next to
// a secret the server must never hand out.
class WebRootTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test runs at the same time apart; remove_all then clears what an
    // earlier run with the same id may have left, since creating a link over an existing one would
    // throw.
    base = fs::temp_directory_path() / ("ps-web-root-" + std::to_string(getpid()));
    fs::remove_all(base);
    const fs::path page = base / "page";
    Write(base / "secret.txt", kSecret);
    Write(page / "index.html", "<html>the page</html>");
    Write(page / "index.js", "var game = 1;");
    Write(page / "index.js.gz", "compressed script");
    // The length is given because the bytes contain zeros: built from the bare literal, the string
    // would end before its first byte.
    Write(page / "index.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(page / "index.data", "data package");
    Write(page / "index.data.gz", "stale twin");
    Write(page / "manifest.webmanifest", "{}");
    Write(page / "table.json", "[]");
    Write(page / "icon.png", "\x89PNG");
    Write(page / "icon.svg", "<svg/>");
    Write(page / "sounds" / "kick.ogg", "OggS");
    Write(page / "sub" / "page.html", "<html>below</html>");
    Write(page / ".hidden", kSecret);
    // The twin older than its file is not served in its place.
    fs::last_write_time(page / "index.data.gz", fs::last_write_time(page / "index.data") - std::chrono::hours(1));
    // Two links lead out of the page folder, one to a file and one to a folder, and the third
    // stays inside. The tests expect the first two to be refused and the third to be served like
    // its target.
    fs::create_symlink(base / "secret.txt", page / "leak.txt");
    fs::create_directory_symlink(base, page / "outside");
    fs::create_symlink(page / "index.html", page / "inside.html");
    // Port 0 lets the system choose a free port, which the tests then read from port(). The server
    // starts last, when the folder it is given is complete.
    server =
        new ServerProcess({"--bind", "127.0.0.1", "--port", "0", "--log-level", "error", "--web-root", page.string()});
  }
  // The server object goes before the folder it serves from.
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
    fs::remove_all(base);
  }

  // Sends `request` as it stands and reads the whole answer (the server closes after it).
  static Reply Send(const std::string& request) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server->port())});
    asio::write(socket, asio::buffer(request));
    std::string raw;
    boost::system::error_code ec;
    char chunk[4096];
    // The bytes are appended before the error is looked at, because the read that reports the end
    // may still count some. Any error ends the loop, not just the orderly close.
    for (;;) {
      const std::size_t n = socket.read_some(asio::buffer(chunk), ec);
      raw.append(chunk, n);
      if (ec) break;
    }
    Reply reply;
    const auto headEnd = raw.find("\r\n\r\n");
    // Without the version prefix or the blank line after the head, the default Reply with status 0
    // goes back.
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return reply;
    // "HTTP/1.1 " is nine characters long, so the three digits of the code start at index 9.
    reply.status = std::stoi(raw.substr(9, 3));
    // Header lines start after the status line. The last one ends exactly at headEnd, so the
    // search for its line end still succeeds; a head without headers puts `at` past headEnd and
    // skips the loop.
    std::size_t at = raw.find("\r\n") + 2;
    while (at < headEnd) {
      const auto end = raw.find("\r\n", at);
      const std::string line = raw.substr(at, end - at);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      // Header names ignore case in HTTP, so lower case gives the tests one spelling to ask for.
      // The cast to unsigned char matters because tolower is undefined for negative values.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // A header sent twice keeps its last value.
      reply.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = end + 2;
    }
    // The body is whatever follows the blank line, taken as it came, without regard to
    // Content-Length.
    reply.body = raw.substr(headEnd + 4);
    return reply;
  }
  // `extra` must be whole header lines, each ending in "\r\n", since the blank line is put right
  // after it. "Connection: close" is what lets Send read to the end. The target goes out
  // unchanged, so dots and percent signs reach the server as written.
  static Reply Get(const std::string& target, const std::string& extra = "", const std::string& method = "GET") {
    return Send(method + " " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + extra + "\r\n");
  }

  // The framework builds a new fixture object for each test, so what the suite setup makes has to
  // be static.
  static inline fs::path base;
  static inline ServerProcess* server = nullptr;
};

TEST_F(WebRootTest, ServesEachKindOfFileWithItsType) {
  ASSERT_GT(server->port(), 0);
  struct Case {
    // A null type marks a target that must answer 404.
    const char* target;
    const char* type;
    // A string rather than a pointer, because the wasm body contains zero bytes.
    std::string body;
  };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<html>the page</html>"},
      {"/index.html?v=2", "text/html; charset=utf-8", "<html>the page</html>"},
      {"/index.js", "text/javascript; charset=utf-8", "var game = 1;"},
      {"/index.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/index.data", "application/octet-stream", "data package"},
      {"/manifest.webmanifest", "application/manifest+json", "{}"},
      {"/table.json", "application/json", "[]"},
      {"/icon.png", "image/png", "\x89PNG"},
      {"/icon.svg", "image/svg+xml", "<svg/>"},
      {"/sounds/kick.ogg", "audio/ogg", "OggS"},
      {"/sub/page.html", "text/html; charset=utf-8", "<html>below</html>"},
      {"/sub%2Fpage.html", nullptr, ""},
      {"/inside.html", "text/html; charset=utf-8", "<html>the page</html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Reply reply = Get(c.target);
    if (c.type == nullptr) {
      EXPECT_EQ(reply.status, 404);
      continue;
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-type"), c.type);
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
    // Get sends no Accept-Encoding here, so /index.js must come plain although a current
    // compressed twin lies beside it.
    EXPECT_EQ(reply.header("content-encoding"), "");
    EXPECT_EQ(reply.body, c.body);
  }
}

TEST_F(WebRootTest, RefusesEveryPathOutOfTheRoot) {
  // Some of these name files that do exist: "/sub/./page.html" would be /sub/page.html once
  // simplified, and it is refused rather than tidied up.
  const char* attempts[] = {
      "/../secret.txt",
      "/sub/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/..%5csecret.txt",
      "/sub/..%2f..%2fsecret.txt",
      "/leak.txt",            // a link to a file outside
      "/outside/secret.txt",  // a link to a folder outside
      "/.hidden",
      "/sub/./page.html",
      "//secret.txt",
      "/etc/passwd",
      "http://localhost/../secret.txt",
      "/index.html%00.png",
      "/%",
      "/sub/",
  };
  for (const char* target : attempts) {
    SCOPED_TRACE(target);
    const Reply reply = Get(target);
    EXPECT_EQ(reply.status, 404);
    // Looked at apart from the status, as a 404 that carried the secret would still give it away.
    EXPECT_EQ(reply.body.find(kSecret), std::string::npos);
  }
}

TEST_F(WebRootTest, CompressedTwinGoesToClientsThatTakeGzipWhenItIsCurrent) {
  struct Case {
    const char* target;
    const char* acceptEncoding;
    // Empty where the plain file is expected.
    const char* encoding;
    const char* body;
  };
  // "gzip;q=0" names gzip in order to refuse it, so finding the word in the header is not enough.
  const Case cases[] = {
      {"/index.js", "gzip, deflate, br", "gzip", "compressed script"},
      {"/index.js", "br", "", "var game = 1;"},
      {"/index.js", "gzip;q=0", "", "var game = 1;"},
      {"/index.data", "gzip", "", "data package"},  // the twin is older than the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.acceptEncoding);
    const Reply reply = Get(c.target, std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-encoding"), c.encoding);
    // Expected on the plain answers too: a cache that stored one must know that another client's
    // header could have changed it.
    EXPECT_EQ(reply.header("vary"), "Accept-Encoding");
    EXPECT_EQ(reply.body, c.body);
  }
  // The type is the file's, not the twin's.
  EXPECT_EQ(Get("/index.js", "Accept-Encoding: gzip\r\n").header("content-type"), "text/javascript; charset=utf-8");
}

TEST_F(WebRootTest, CachedCopiesAreCheckedAndConfirmedWithoutTheBody) {
  const Reply first = Get("/index.wasm");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.header("cache-control"), "no-cache");
  const std::string tag = first.header("etag");
  ASSERT_FALSE(tag.empty());
  // Sending the tag back asks whether the copy is still good; 304 says so and carries no body.
  const Reply again = Get("/index.wasm", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(Get("/index.wasm", "If-None-Match: \"other\"\r\n").status, 200);
  // The compressed answer has a tag of its own.
  EXPECT_NE(Get("/index.js", "Accept-Encoding: gzip\r\n").header("etag"), Get("/index.js").header("etag"));
}

TEST_F(WebRootTest, TheServiceWorkerIsCheckedOnEveryVisitSoANewBuildReplacesIt) {
  // The file is written while the server runs, so it is found only if the folder is read after the
  // start.
  const fs::path worker = base / "page" / "service-worker.js";
  Write(worker, "const build = 'one';");
  const Reply first = Get("/service-worker.js");
  ASSERT_EQ(first.status, 200);
  // Browsers refuse a worker of any other type.
  EXPECT_EQ(first.header("content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(first.header("cache-control"), "no-cache");
  EXPECT_EQ(Get("/service-worker.js", "If-None-Match: " + first.header("etag") + "\r\n").status, 304);
  // The next build's worker, of the same length.
  Write(worker, "const build = 'two';");
  // Both builds have the same length, so size cannot tell them apart. The time is pushed on by a
  // second because two quick writes may get the same one.
  fs::last_write_time(worker, fs::last_write_time(worker) + std::chrono::seconds(1));
  const Reply next = Get("/service-worker.js", "If-None-Match: " + first.header("etag") + "\r\n");
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body, "const build = 'two';");
}

TEST_F(WebRootTest, AnswersOnlyGetAndHeadAndRefusesLargeRequests) {
  const Reply head = Get("/index.data", "", "HEAD");
  EXPECT_EQ(head.status, 200);
  // HEAD reports the length the body would have: "data package" is 12 bytes.
  EXPECT_EQ(head.header("content-length"), "12");
  EXPECT_EQ(head.body, "");
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
    SCOPED_TRACE(method);
    // The empty body is declared, so the refusal is down to the method and not to the size.
    const Reply refused = Get("/index.html", "Content-Length: 0\r\n", method);
    EXPECT_EQ(refused.status, 405);
    EXPECT_EQ(refused.header("allow"), "GET, HEAD");
  }
  // Five bytes of body on a GET are already too large, while below it is a 9000-byte header that
  // passes the limit.
  EXPECT_EQ(Send("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello").status, 413);
  EXPECT_EQ(Get("/", "X-Filler: " + std::string(9000, 'a') + "\r\n").status, 413);
  EXPECT_EQ(Send("NOT HTTP AT ALL\r\n\r\n").status, 400);
}

TEST_F(WebRootTest, RoomsAnswerOnTheSamePort) {
  namespace websocket = boost::beast::websocket;
  asio::io_context io;
  websocket::stream<tcp::socket> ws(io);
  ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server->port())});
  // The upgrade is asked for at "/", the same target that gives the page to a plain GET.
  ws.handshake("127.0.0.1", "/");
  ws.text(true);
  ws.write(asio::buffer(std::string(R"({"t":"hello","v":1,"game":"1.0","nick":"a"})")));
  boost::beast::flat_buffer buffer;
  ws.read(buffer);
  EXPECT_NE(boost::beast::buffers_to_string(buffer.data()).find(R"("t":"welcome")"), std::string::npos);
  ws.close(websocket::close_code::normal);
}

TEST(WebRootOptionTest, WithoutAWebRootPlainRequestsAreToldToUpgradeAndAMissingRootStopsTheStart) {
  {
    ServerProcess rooms({"--bind", "127.0.0.1", "--port", "0", "--log-level", "error"});
    ASSERT_GT(rooms.port(), 0);
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(rooms.port())});
    asio::write(socket, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")));
    // Twelve characters hold the version and the status code. The read returns once they are
    // filled and leaves the rest of the answer unread.
    std::string raw(12, '\0');
    asio::read(socket, asio::buffer(raw));
    EXPECT_EQ(raw, "HTTP/1.1 426");
  }
  ServerProcess missing({"--port", "0", "--web-root", "/nonexistent-page-folder"});
  // A start that fails shows as port 0, and Stop() then gives 2.
  EXPECT_EQ(missing.port(), 0);
  EXPECT_EQ(missing.Stop(), 2);
}

}  // namespace
}  // namespace ps
