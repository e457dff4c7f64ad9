// The real server process on a free port with real network clients.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/native/net_rooms.h"
#include "tests/server/server_process.h"

namespace ps {
namespace {

// Starts the server as a separate process and talks to it over local sockets, mostly through two
// network clients. The fixture's SetUp starts the server and makes the clients, ConnectBoth brings
// them to the ready state, and WaitFor dispatches both until a condition holds. Since answers take
// real time, each step that depends on one waits for its visible effect before the next is sent.
// The tests outside the fixture need other server arguments, a bare transport or no server at all,
// and run their own waiting loops.
class NetRooms : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, which port() then reports. The clock starts 2000 ms
    // below 2147483647, so it wraps about two seconds into the server's life.
    server = std::make_unique<ServerProcess>(std::vector<std::string>{
        "--bind", "127.0.0.1", "--port", "0", "--log-level", "error", "--clock-start", "2147481647"});
    ASSERT_GT(server->port(), 0);
    a = CreateNetworkRoomService();
    b = CreateNetworkRoomService();
  }
  // Dispatches both clients until `done` holds; false after 10 s.
  bool WaitFor(const std::function<bool()>& done) {
    // A steady clock, so that a change of the system's time can neither cut the wait short nor
    // stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      a->DispatchNotifications();
      b->DispatchNotifications();
      // Checked after the dispatch, because the listeners and the clients' view of the room change
      // there.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // By default in a version the server does not referee, whose rooms carry any event in any order.
  void ConnectBoth(const std::string& version = "transport") {
    ConnectSettings settings;
    settings.serverUrl = server->url();
    settings.gameVersion = version;
    a->SetNickName("Ann");
    b->SetNickName("Bob");
    ASSERT_TRUE(a->ConnectUsingSettings(settings));
    ASSERT_TRUE(b->ConnectUsingSettings(settings));
    // A client is ready after its welcome has been dispatched; a join sent sooner would have no
    // connection to use.
    ASSERT_TRUE(WaitFor([&] { return a->IsConnectedAndReady() && b->IsConnectedAndReady(); }));
  }

  // Declared before the clients, so it is destroyed after them and they never outlive their
  // server.
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<RoomService> a;
  std::unique_ptr<RoomService> b;
};

TEST_F(NetRooms, TwoClientsMeetExchangeEverythingAndAgreeOnTheClock) {
  ConnectBoth();
  const RoomOptions privateRoom{2, 5000, false};
  ASSERT_TRUE(a->JoinOrCreateRoom("Friends", privateRoom));
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinOrCreateRoom("Friends", privateRoom));
  // Both sides are awaited: b's own join and a's news of it travel over different sockets and may
  // come in either order.
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && a->PlayerCount() == 2; }));
  EXPECT_EQ(a->FindPlayer(2)->nickName, "Bob");

  std::vector<std::string> got;
  a->onEvent.AddListener([&](std::uint8_t code, const RoomValue& content, int from) {
    got.push_back("event " + std::to_string(code) + content.dump() + std::to_string(from));
  });
  b->onRemoteCall.AddListener([&](int view, const std::string& method, const RoomValue& args, int from) {
    got.push_back("call " + std::to_string(view) + method + args.dump() + std::to_string(from));
  });
  a->SetRoomProperties({{"Turn", 3}});
  b->SetLocalPlayerProperties({{"country", "Brazil"}, {"ready", true}});
  b->RaiseEvent(1, {{"turn", 3}, {"move", {2, 5}}}, EventReceivers::Others);
  a->SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({1}));
  // Four messages are under way at once: two end up in `got`, and the two property changes are
  // read from the other client's copy of the room.
  ASSERT_TRUE(WaitFor([&] {
    return got.size() == 2 && b->CurrentRoom()->customProperties.value("Turn", 0) == 3 &&
           a->FindPlayer(2)->customProperties.value("ready", false);
  }));
  // The two entries come over separate connections in no fixed order; sorted, the call stands
  // before the event.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"call 1SetStartingPlayer[1]1", R"(event 1{"move":[2,5],"turn":3}2)"}));

  // The clock: the samples taken since connecting let both clients read the same service time.
  const std::int32_t ta = a->ServerTimestamp();
  const std::int32_t tb = b->ServerTimestamp();
  // Taken as unsigned and read back as signed, the difference is right even when the wrap lies
  // between the readings: 2147483647 and -2147483648 are 1 apart. Up to 5 ms is allowed for the
  // estimate and the time between the two calls.
  EXPECT_LE(std::abs(static_cast<std::int32_t>(static_cast<std::uint32_t>(ta) - static_cast<std::uint32_t>(tb))), 5);

  // Random play: none open, so a creates one; b finds it.
  a->LeaveRoom(false);
  b->LeaveRoom(false);
  // Leaving has to be complete on both sides before a new matchmaking request can start.
  ASSERT_TRUE(WaitFor([&] { return a->IsConnectedAndReady() && b->IsConnectedAndReady(); }));
  // The room is listed, unlike the first one, so b's random join can find it.
  a->onJoinRandomFailed.AddListener([&](const ServiceError&) { a->CreateRoom("", {2, 5000, true}); });
  ASSERT_TRUE(a->JoinRandomRoom());
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRandomRoom());
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && a->PlayerCount() == 2; }));
  EXPECT_EQ(a->CurrentRoom()->name, b->CurrentRoom()->name);
}

TEST_F(NetRooms, ACutClientTakesItsSeatBackAndAServerRestartIsSurvived) {
  ConnectBoth();
  ASSERT_TRUE(a->CreateRoom("pitch", {2, 5000, false}));
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("pitch"));
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && a->PlayerCount() == 2; }));

  b->Disconnect();  // the socket goes without a leave: the server sees a drop
  // FindPlayer gives null for an actor who is not in the room, so it is tested before use.
  ASSERT_TRUE(WaitFor([&] { return a->FindPlayer(2) && a->FindPlayer(2)->isInactive; }));
  ASSERT_TRUE(b->ReconnectAndRejoin());
  // Both views count: b has its room again, and a sees the same actor active.
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && !a->FindPlayer(2)->isInactive; }));
  EXPECT_EQ(b->LocalPlayer()->actorNumber, 2);

  std::vector<DisconnectCause> causes;
  a->onDisconnected.AddListener([&](DisconnectCause c) { causes.push_back(c); });
  b->onDisconnected.AddListener([&](DisconnectCause c) { causes.push_back(c); });
  // Kept before the stop, because the second server must listen on the address the clients know.
  const int port = server->port();
  // The port must be free before the next server starts: the assignment below builds the new
  // process before it destroys the old object.
  EXPECT_EQ(server->Stop(), 0);
  ASSERT_TRUE(WaitFor([&] { return causes.size() == 2; }));
  // A server that stops in order says so, and the clients can tell this from a lost connection.
  EXPECT_EQ(causes, (std::vector<DisconnectCause>{DisconnectCause::ServerShutdown, DisconnectCause::ServerShutdown}));

  server = std::make_unique<ServerProcess>(
      std::vector<std::string>{"--bind", "127.0.0.1", "--port", std::to_string(port), "--log-level", "error"});
  ASSERT_EQ(server->port(), port);
  ConnectBoth();
  // Join or create, so the test does not rely on the room having outlived the first server.
  ASSERT_TRUE(a->JoinOrCreateRoom("pitch", {2, 5000, false}));
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinOrCreateRoom("pitch", {2, 5000, false}));
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && a->PlayerCount() == 2; }));
}

TEST_F(NetRooms, MalformedAndOversizedMessagesGetErrorsWhileOthersPlayOn) {
  namespace beast = boost::beast;
  boost::asio::io_context io;
  boost::asio::ip::tcp::resolver resolver(io);
  // A bare WebSocket stream, because the room client would not send broken text.
  beast::websocket::stream<boost::asio::ip::tcp::socket> raw(io);
  boost::asio::connect(raw.next_layer(), resolver.resolve("127.0.0.1", std::to_string(server->port())));
  raw.handshake("127.0.0.1", "/");
  // One write and one read, which works as long as each message gets exactly one answer; an extra
  // one would be taken for the answer to the next.
  const auto roundTrip = [&](const std::string& text) {
    raw.write(boost::asio::buffer(text));
    beast::flat_buffer buffer;
    raw.read(buffer);
    return nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
  };
  EXPECT_EQ(roundTrip("{oops")["code"], "bad_json");
  // A well-formed request is still refused until a hello has been accepted on this connection.
  EXPECT_EQ(roundTrip(R"({"t":"join_random"})")["code"], "hello_first");
  EXPECT_EQ(roundTrip(R"({"t":"hello","v":1,"game":"1.0"})")["t"], "welcome");
  EXPECT_EQ(roundTrip(R"({"t":"time","c":"soon"})")["code"], "bad_message");
  // The text is valid JSON of 5002 bytes, so it is the length and not the content that is refused.
  EXPECT_EQ(roundTrip(std::string(5000, ' ') + "{}")["code"], "too_large");
  EXPECT_EQ(roundTrip(R"({"t":"time","c":1})")["t"], "time");  // still usable

  ConnectBoth();
  ASSERT_TRUE(a->CreateRoom("", {2, 0, true}));
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom(a->CurrentRoom()->name));
  ASSERT_TRUE(WaitFor([&] { return b->InRoom(); }));

  // Far beyond the limit: the server closes that one connection.
  beast::error_code ec;
  // With an error code and not an exception, since the server may close while the 204800 bytes are
  // still being written.
  raw.write(boost::asio::buffer(std::string(200 * 1024, 'x')), ec);
  beast::flat_buffer buffer;
  raw.read(buffer, ec);
  // The failed read is the proof that the connection is gone.
  EXPECT_TRUE(ec);

  int events = 0;
  a->onEvent.AddListener([&](std::uint8_t, const RoomValue&, int) { ++events; });
  b->RaiseEvent(1, {{"turn", 0}}, EventReceivers::Others);
  // The pair in the room shares the server with the closed connection and still exchanges events.
  EXPECT_TRUE(WaitFor([&] { return events == 1; }));
}

TEST_F(NetRooms, TheGamesRoomsAreRefereedAndAStepOutOfTurnReachesOnlyItsSender) {
  // With this version the server referees the room, unlike the default of ConnectBoth.
  ConnectBoth("1.0");
  ASSERT_TRUE(a->CreateRoom("pitch", {2, 0, false}));
  ASSERT_TRUE(WaitFor([&] { return a->InRoom(); }));
  ASSERT_TRUE(b->JoinRoom("pitch"));
  ASSERT_TRUE(WaitFor([&] { return b->InRoom() && a->PlayerCount() == 2; }));
  std::vector<std::string> refused;
  b->onError.AddListener([&](const ServiceError& e) { refused.push_back(e.code); });
  std::vector<std::string> atHost;
  a->onEvent.AddListener([&](std::uint8_t code, const RoomValue& content, int) {
    atHost.push_back(std::to_string(code) + content.dump());
  });
  int atGuest = 0;
  b->onEvent.AddListener([&](std::uint8_t, const RoomValue&, int) { ++atGuest; });
  bool started = false;
  b->onRemoteCall.AddListener([&](int, const std::string&, const RoomValue&, int) { started = true; });

  a->SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({1}));  // the host moves first
  // The guest must know who starts before it steps out of turn, or the refusal could have another
  // reason.
  ASSERT_TRUE(WaitFor([&] { return started; }));
  b->RaiseEvent(2, {{"turn", 0}, {"move", {4, 4}}}, EventReceivers::Others);
  ASSERT_TRUE(WaitFor([&] { return !refused.empty(); }));
  EXPECT_EQ(refused, std::vector<std::string>{"not_your_turn"});
  a->RaiseEvent(2, {{"turn", 1}, {"move", {4, 4}}}, EventReceivers::Others);
  // Waiting for the host's step at the guest ensures that the server has taken it, so the guest's
  // next step is in turn.
  ASSERT_TRUE(WaitFor([&] { return atGuest == 1; }));
  b->RaiseEvent(2, {{"turn", 2}, {"move", {5, 3}}}, EventReceivers::Others);
  // The host gets the guest's second step and never its refused first one.
  ASSERT_TRUE(WaitFor([&] { return !atHost.empty(); }));
  // Messages to the host arrive in the order sent, so a forwarded first step would stand here
  // before the second.
  EXPECT_EQ(atHost, std::vector<std::string>{R"(2{"move":[5,3],"turn":2})"});
}

TEST(NetRoomsLimits, AFullServerRefusesTheNextConnectionWithAReason) {
  ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--log-level", "error", "--max-connections", "1"});
  ASSERT_GT(server.port(), 0);
  auto first = CreateNetworkRoomService();
  auto second = CreateNetworkRoomService();
  ConnectSettings settings;
  settings.serverUrl = server.url();
  std::vector<std::string> refusals;
  second->onError.AddListener([&](const ServiceError& e) { refusals.push_back(e.code); });
  second->onConnectFailed.AddListener([&](const ServiceError& e) { refusals.push_back(e.code); });
  ASSERT_TRUE(first->ConnectUsingSettings(settings));
  // One deadline serves both loops, so the whole test waits ten seconds at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!first->IsConnectedAndReady() && std::chrono::steady_clock::now() < deadline) {
    first->DispatchNotifications();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(first->IsConnectedAndReady());
  ASSERT_TRUE(second->ConnectUsingSettings(settings));
  // Two reports are awaited: the server's reason through onError, then the failed attempt through
  // onConnectFailed.
  while (refusals.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    second->DispatchNotifications();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(refusals, (std::vector<std::string>{"server_full", "refused"}));
  EXPECT_EQ(second->State(), ClientState::Disconnected);
}

TEST(NetRoomsTransport, ClosingWhileAWriteIsStuckFinishesTheWriteThenSendsTheClose) {
  namespace asio = boost::asio;
  namespace websocket = boost::beast::websocket;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  // Far more than the socket buffers hold: the write is still in flight when the close is asked for.
  const std::size_t size = 32U * 1024U * 1024U;
  // Holds the peer back from reading until the close has been asked for, which keeps the write
  // stuck.
  std::promise<void> readNow;
  std::size_t received = 0;
  boost::beast::error_code after;
  int closeCode = 0;
  // The peer is a blocking server on its own thread, as the main thread has to send and close
  // meanwhile.
  std::thread peer([&, go = readNow.get_future()]() mutable {
    websocket::stream<asio::ip::tcp::socket> ws(io);
    acceptor.accept(ws.next_layer());
    ws.accept();
    // Raised because the stream's default limit of 16 MiB would reject this message of 32 MiB.
    ws.read_message_max(2 * size);
    go.wait();
    boost::beast::flat_buffer buffer;
    ws.read(buffer);
    received = buffer.size();
    // No second message follows, so this read ends with the close frame, whose code is then in
    // reason().
    ws.read(buffer, after);
    closeCode = ws.reason().code;
  });
  auto transport = OpenWebSocketTransport("ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
  TransportEvent event;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!transport->Poll(event) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(event.kind, TransportEvent::Kind::Opened);
  transport->Send(std::string(size, 'x'));
  // Asked for before readNow is set; the other way round the write could finish first and the case
  // would not arise.
  transport->Close();
  readNow.set_value();
  // The join also makes the values written by the peer thread ready to be read here.
  peer.join();
  EXPECT_EQ(received, size);
  EXPECT_EQ(after, websocket::error::closed);
  // 1000 is the WebSocket code for a normal closure.
  EXPECT_EQ(closeCode, 1000);
}

// A server with its test certificate (self-signed, for localhost and 127.0.0.1).
std::vector<std::string> TlsServerArgs() {
  // The certificate files are found from the source folder, or from the working directory when the
  // variable is not set.
  const char* source = std::getenv("PS_SOURCE_DIR");
  const std::string folder = std::string(source != nullptr ? source : ".") + "/tests/server/";
  // The order matters: the TLS test takes the certificate's path from position 7.
  return {"--bind",      "127.0.0.1",
          "--port",      "0",
          "--log-level", "error",
          "--tls-cert",  folder + "tls_test_cert.pem",
          "--tls-key",   folder + "tls_test_key.pem"};
}

// The first event of a transport to `url`: Opened, or Closed when it could not open.
TransportEvent FirstEvent(const std::string& url) {
  auto transport = OpenWebSocketTransport(url);
  TransportEvent event;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!transport->Poll(event) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // If ten seconds pass without an event, this is still the default-made one.
  return event;
}

TEST(NetRoomsTls, TheClientOpensWssToAServerWhoseCertificateItTrustsAndRefusesOthers) {
  const std::vector<std::string> args = TlsServerArgs();
  ServerProcess server(args);
  ASSERT_GT(server.port(), 0);
  const std::string url = "wss://127.0.0.1:" + std::to_string(server.port());
  // The system's authorities do not know the test certificate.
  unsetenv("SSL_CERT_FILE");
  const TransportEvent refused = FirstEvent(url);
  EXPECT_EQ(refused.kind, TransportEvent::Kind::Closed);
  // Not open at any time: the certificate is turned down during the handshake, before the game
  // could send anything.
  EXPECT_FALSE(refused.wasOpen);
  // Trusted as an authority, it opens (its name is the address the client asked for).
  setenv("SSL_CERT_FILE", args[7].c_str(), 1);
  // This opens in the same process that was just refused, so the trusted certificates must be read
  // anew for each transport.
  const TransportEvent opened = FirstEvent(url);
  // Taken back so that later tests in this process do not trust the test certificate.
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(opened.kind, TransportEvent::Kind::Opened);
  // A plain connection to the TLS server does not open.
  EXPECT_EQ(FirstEvent("ws://127.0.0.1:" + std::to_string(server.port())).kind, TransportEvent::Kind::Closed);
}

TEST(RoomServerUrl, OptionThenEnvironmentThenDefault) {
  // A value from the caller's environment would hide the default.
  unsetenv(kRoomServerEnv);
  EXPECT_EQ(ResolveRoomServerUrl(""), "ws://127.0.0.1:7777");
  setenv(kRoomServerEnv, "wss://rooms.example:443", 1);
  EXPECT_EQ(ResolveRoomServerUrl(""), "wss://rooms.example:443");
  // The variable is still set here, so this shows the option winning over it.
  EXPECT_EQ(ResolveRoomServerUrl("ws://10.0.0.2:9000"), "ws://10.0.0.2:9000");
  unsetenv(kRoomServerEnv);
}

}  // namespace
}  // namespace ps
