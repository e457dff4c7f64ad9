// The WebSocket session against an in-process peer: the write queue's cap, counted in bytes; the source address.
#include "net/ws/ws_session.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <string>
#include <thread>
#include <vector>

namespace ps::ws {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;

TEST(WsSession, AQueuePastItsCapCutsTheConnectionAndReportsItsEnd) {
  asio::io_context peerIo;
  asio::ip::tcp::acceptor acceptor(peerIo, {asio::ip::make_address("127.0.0.1"), 0});
  std::thread peer([&] {
    websocket::stream<asio::ip::tcp::socket> ws(peerIo);
    acceptor.accept(ws.next_layer());
    ws.accept();
    boost::beast::flat_buffer buffer;
    boost::beast::error_code ec;
    while (!ec) ws.read(buffer, ec);
  });

  asio::io_context io;
  SessionOptions options;
  options.writeQueueCap = 1024 * 1024;
  std::vector<bool> accepted;
  bool ended = false;
  SessionEvents events;
  events.onOpen = [&](const std::shared_ptr<Session>& session) {
    // All at once, before any write can finish: 16 messages of 64 KiB fill the cap exactly, the 17th passes it.
    const auto message = std::make_shared<const std::string>(64 * 1024, 'x');
    for (int i = 0; i < 18; ++i) accepted.push_back(session->Send(message));
  };
  events.onEnd = [&](std::uint16_t, const std::string&, bool wasOpen) {
    ended = true;
    EXPECT_TRUE(wasOpen);
  };
  auto session = Connect(io, {"127.0.0.1", std::to_string(acceptor.local_endpoint().port())}, options, events);
  io.run();  // until the session has nothing left to do
  peer.join();
  EXPECT_TRUE(ended);
  std::vector<bool> expected(16, true);
  expected.push_back(false);
  expected.push_back(true);  // once cut, later messages are dropped quietly
  EXPECT_EQ(accepted, expected);
}

TEST(WsSession, AClientConnectsFromTheSourceAddressItNamesAndABadOneEndsIt) {
  struct Case {
    std::string source;
    bool opens;
    std::string seen;  // the address the peer sees
  };
  // Any of 127.0.0.0/8 is this machine's; the first cases tell a bound source from the default 127.0.0.1.
  const Case cases[] = {{"127.0.0.3", true, "127.0.0.3"},
                        {"127.0.0.9", true, "127.0.0.9"},
                        {"", true, "127.0.0.1"},
                        {"not an address", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    asio::io_context peerIo;
    asio::ip::tcp::acceptor acceptor(peerIo, {asio::ip::make_address("127.0.0.1"), 0});
    std::string seen;
    std::thread peer;
    if (c.opens) {
      peer = std::thread([&] {
        websocket::stream<asio::ip::tcp::socket> ws(peerIo);
        acceptor.accept(ws.next_layer());
        seen = ws.next_layer().remote_endpoint().address().to_string();
        ws.accept();
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        while (!ec) ws.read(buffer, ec);
      });
    }
    asio::io_context io;
    bool opened = false;
    bool ended = false;
    SessionEvents events;
    events.onOpen = [&](const std::shared_ptr<Session>& session) {
      opened = true;
      session->Close(1000, "");
    };
    events.onEnd = [&](std::uint16_t, const std::string&, bool) { ended = true; };
    ClientTarget target{"127.0.0.1", std::to_string(acceptor.local_endpoint().port())};
    target.source = c.source;
    auto session = Connect(io, target, {}, events);
    io.run();
    if (peer.joinable()) peer.join();
    EXPECT_EQ(opened, c.opens);
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen, c.seen);
  }
}

}  // namespace
}  // namespace ps::ws
