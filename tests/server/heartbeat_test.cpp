// The server's heartbeat through the real process: a silent connection is pinged after the set silence and cut
// 10 s after that; one that answers the ping stays.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/server/server_process.h"

namespace ps {
namespace {

using Clock = std::chrono::steady_clock;

// A WebSocket client on a bare socket, so that nothing answers a ping unless the test does.
class BareClient {
 public:
  explicit BareClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
    Write(
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto byte = ReadByte(10000);
      if (!byte) return;
      head.push_back(static_cast<char>(*byte));
    }
    open_ = head.rfind("HTTP/1.1 101", 0) == 0;
  }
  ~BareClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool open() const { return open_; }

  // The next frame's opcode, its payload skipped; empty when the server closed the connection or nothing came.
  std::optional<int> NextFrame(int timeoutMs) {
    const auto first = ReadByte(timeoutMs);
    const auto second = first ? ReadByte(timeoutMs) : std::nullopt;
    if (!second) return std::nullopt;
    std::uint64_t length = *second & 0x7FU;
    const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
    if (extra > 0) length = 0;
    for (int i = 0; i < extra; ++i) {
      const auto byte = ReadByte(timeoutMs);
      if (!byte) return std::nullopt;
      length = (length << 8U) | *byte;
    }
    for (std::uint64_t i = 0; i < length; ++i)
      if (!ReadByte(timeoutMs)) return std::nullopt;
    return *first & 0x0F;
  }
  // A masked frame (the mask is zero, so the payload goes as it is).
  void Send(int opcode, const std::string& payload) {
    std::string frame{static_cast<char>(0x80 | opcode), static_cast<char>(0x80 | payload.size())};
    frame.append(4, '\0');
    Write(frame + payload);
  }

 private:
  void Write(const std::string& bytes) {
    if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) open_ = false;
  }
  std::optional<unsigned> ReadByte(int timeoutMs) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, timeoutMs) != 1) return std::nullopt;
    unsigned char byte = 0;
    if (recv(fd_, &byte, 1, 0) != 1) return std::nullopt;
    return byte;
  }

  int fd_ = -1;
  bool open_ = false;
};

constexpr int kPing = 0x9;
constexpr int kPong = 0xA;
constexpr int kText = 0x1;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(ServerHeartbeat, ASilentConnectionIsPingedThenCutWhileOneThatAnswersStays) {
  ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--log-level", "warning", "--ping-after-ms", "3000"});
  ASSERT_GT(server.port(), 0);
  BareClient silent(server.port());
  BareClient answering(server.port());
  const auto start = Clock::now();  // both were last heard from before this
  ASSERT_TRUE(silent.open());
  ASSERT_TRUE(answering.open());

  EXPECT_EQ(answering.NextFrame(30000), kPing);
  const double pinged = SecondsSince(start);
  EXPECT_GE(pinged, 2.9);
  EXPECT_LT(pinged, 7.0);
  answering.Send(kPong, "");

  EXPECT_EQ(silent.NextFrame(30000), kPing);
  EXPECT_EQ(silent.NextFrame(30000), std::nullopt);  // cut, without a close frame
  const double cut = SecondsSince(start);
  EXPECT_GE(cut, 12.9);
  EXPECT_LT(cut, 19.0);

  // Heard from at its pong, the other one is still served.
  answering.Send(kText, R"({"t":"hello","v":1,"game":"1.0","nick":"still"})");
  std::optional<int> reply = answering.NextFrame(10000);
  while (reply == kPing) reply = answering.NextFrame(10000);
  EXPECT_EQ(reply, kText);
}

}  // namespace
}  // namespace ps
