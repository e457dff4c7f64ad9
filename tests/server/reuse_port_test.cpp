// Several server processes on one port: only when all of them ask for it, and then each takes connections.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/server/server_process.h"

namespace ps {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A page folder whose front page names `who`, so an answer tells which process gave it.
fs::path PageNamed(const fs::path& base, const std::string& who) {
  const fs::path folder = base / who;
  fs::create_directories(folder);
  std::ofstream(folder / "index.html") << who;
  return folder;
}

std::vector<std::string> Args(int port, bool reusePort, const fs::path& page) {
  std::vector<std::string> args{"--bind",      "127.0.0.1", "--port",     std::to_string(port),
                                "--log-level", "error",     "--web-root", page.string()};
  if (reusePort) args.emplace_back("--reuse-port");
  return args;
}

// The front page's body from 127.0.0.1:port, on a new connection.
std::string FrontPage(int port) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  asio::write(socket, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")));
  std::string raw;
  boost::system::error_code ec;
  char chunk[4096];
  while (!ec) raw.append(chunk, socket.read_some(asio::buffer(chunk), ec));
  const auto body = raw.find("\r\n\r\n");
  return body == std::string::npos ? "" : raw.substr(body + 4);
}

class ReusePortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("ps-reuse-port-" + std::to_string(getpid()));
    fs::remove_all(base);
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
};

TEST_F(ReusePortTest, ASecondServerSharesThePortOnlyWhenBothAskForIt) {
  struct Case {
    bool first;
    bool second;
    bool shared;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
    ServerProcess first(Args(0, c.first, PageNamed(base, "first")));
    ASSERT_GT(first.port(), 0);
    ServerProcess second(Args(first.port(), c.second, PageNamed(base, "second")));
    if (!c.shared) {
      EXPECT_EQ(second.port(), 0);
      EXPECT_EQ(second.Stop(), 1) << "a port held by another process is an error at start";
      EXPECT_EQ(FrontPage(first.port()), "first");
      continue;
    }
    ASSERT_EQ(second.port(), first.port());
    // The kernel spreads connections by their source port: 64 of them all landing on one process would mean it
    // does not share.
    std::set<std::string> answered;
    for (int i = 0; i < 64 && answered.size() < 2; ++i) answered.insert(FrontPage(first.port()));
    EXPECT_EQ(answered, (std::set<std::string>{"first", "second"}));
    // The one left keeps the port.
    EXPECT_EQ(second.Stop(), 0);
    EXPECT_EQ(FrontPage(first.port()), "first");
  }
}

}  // namespace
}  // namespace ps
