// The WebSocket session against an in-process peer: the write queue's cap, counted in bytes.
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

}  // namespace
}  // namespace ps::ws
