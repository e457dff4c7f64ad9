#include "apps/server/ws_server.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "apps/server/player_store_redis.h"
#include "apps/server/player_store_sqlite.h"
#include "apps/server/redis_directory.h"
#include "apps/server/store_thread.h"
#include "apps/server/web_root.h"
#include "judge/match_judge.h"
#include "net/ws/ws_accept.h"
#include "protocol/protocol.h"
#include "roomserver/room_directory.h"
#include "roomserver/room_server.h"

namespace ps::server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using rooms::ConnectionId;

constexpr std::size_t kReadCap = 64 * 1024;                 // larger frames close the connection (1009)
constexpr std::size_t kWriteQueueCap = 1024 * 1024;         // a reader this far behind is dropped
constexpr std::int64_t kPongWaitMs = 10000;                 // after a ping, the silence that drops the connection
constexpr auto kRequestTimeout = std::chrono::seconds(10);  // to send a whole request head, also between requests

const char* LevelName(rooms::LogLevel level) {
  switch (level) {
    case rooms::LogLevel::Debug: return "debug";
    case rooms::LogLevel::Info: return "info";
    case rooms::LogLevel::Warning: return "warning";
    case rooms::LogLevel::Error: return "error";
  }
  return "info";
}

// Several processes listening on one port; the kernel hands each a share of the new connections.
using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

class Server;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  virtual ~Connection() = default;
  virtual void Start() = 0;
  virtual void Queue(const rooms::Text& text) = 0;
  virtual void CloseWith(std::uint16_t code, std::string reason) = 0;
  // Pings a connection that has been silent for a while; cuts one silent for too long. Returns when it next has
  // something to do (milliseconds), or -1 when never again.
  virtual std::int64_t Heartbeat(std::int64_t nowMs) = 0;
};

class Server final : public rooms::Outbox {
 public:
  Server(asio::io_context& io, const ServerOptions& options, std::optional<ssl::context> tls,
         std::optional<WebRoot> web)
      : io_(io),
        options_(options),
        tls_(std::move(tls)),
        web_(std::move(web)),
        acceptor_(io),
        ticker_(io),
        heartbeat_(io),
        wheel_(static_cast<std::size_t>((options.pingAfterMs + kPongWaitMs) / 1000 + 2)),
        signals_(io, SIGTERM, SIGINT),
        start_(std::chrono::steady_clock::now()),
        directory_(MakeDirectory()),
        rooms_(
            *this, *directory_, [this] { return NowMs(); }, SecureRandom, Config(options),
            [this](rooms::LogLevel level, std::string_view line) { Log(level, line); }) {
    // This game's rooms are refereed: the server keeps the board and decides the match.
    rooms_.SetJudge(ps::kJudgedGameVersion, ps::MatchJudgeFactory());
  }

  static rooms::RoomServerConfig Config(const ServerOptions& options) {
    rooms::RoomServerConfig config;
    config.maxRooms = options.maxRooms;
    config.clockStart = options.clockStart;
    if (!options.nodeId.empty()) config.process = options.nodeId;
    return config;
  }

  // This process's rooms only, or rooms shared through Redis, whose answers come back on the rooms' thread.
  std::unique_ptr<rooms::RoomDirectory> MakeDirectory() {
    if (!options_.directory) return std::make_unique<rooms::InProcessRoomDirectory>();
    RedisDirectoryOptions redis;
    redis.redis = *options_.directory;
    redis.node = options_.nodeId;
    redis.leaseMs = options_.leaseMs;
    auto shared = std::make_unique<RedisRoomDirectory>(
        redis, PostToRooms(), [this](rooms::LogLevel level, std::string_view line) { Log(level, line); });
    shared_ = shared.get();
    return shared;
  }

  // RAND_bytes returns 1 on success; otherwise the bytes are drawn one by one from random_device.
  static void SecureRandom(unsigned char* out, std::size_t count) {
    if (RAND_bytes(out, static_cast<int>(count)) == 1) return;
    std::random_device device;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(device() & 0xFFU);
  }

  // Milliseconds since the server was built, on a clock that does not jump with the system time.
  // The rooms get this same clock, so ArmTicker can turn their deadlines back into time points by
  // adding start_.
  std::int64_t NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void Log(rooms::LogLevel level, std::string_view line) const {
    // Relies on LogLevel values rising with severity.
    if (level < options_.logLevel) return;
    std::cerr << "[" << LevelName(level) << "] " << line << '\n';
  }

  // Runs `task` on the rooms' thread, from any thread; the rooms' deadlines are looked at again afterwards.
  std::function<void(std::function<void()> task)> PostToRooms() {
    return [this](std::function<void()> task) {
      asio::post(io_, [this, task = std::move(task)] {
        task();
        ArmTicker();
      });
    };
  }

  // Lasting identities and ratings through `store` from now on, on a thread of its own.
  void UseStore(std::unique_ptr<rooms::PlayerStore> store) {
    static const Sha256SecretHasher hasher;
    storeThread_ = std::make_unique<ThreadedStoreRunner>(std::move(store), PostToRooms());
    rooms::RankedPlay ranked;
    ranked.hasher = &hasher;
    ranked.wallClock = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    ranked.runner = storeThread_.get();
    rooms_.SetRankedPlay(std::move(ranked));
  }

  // Waits for the store's call under way and stops its thread; the calls still queued are dropped.
  void StopStore() {
    if (!storeThread_) return;
    if (const std::size_t dropped = storeThread_->Stop(); dropped > 0)
      Log(rooms::LogLevel::Warning, std::to_string(dropped) + " player store requests were dropped at shutdown");
  }

  bool Listen() {
    beast::error_code ec;
    const auto address = asio::ip::make_address(options_.bind, ec);
    if (ec) {
      Log(rooms::LogLevel::Error, "bad bind address " + options_.bind);
      return false;
    }
    const tcp::endpoint endpoint(address, options_.port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec && options_.reusePort) acceptor_.set_option(ReusePort(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      Log(rooms::LogLevel::Error,
          "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) + ": " + ec.message());
      return false;
    }
    const auto bound = acceptor_.local_endpoint();
    std::printf("paper-soccer-server listening on %s:%u (%s)\n", bound.address().to_string().c_str(),
                static_cast<unsigned>(bound.port()), tls_ ? "wss" : "ws");
    std::fflush(stdout);
    if (web_) {
      Log(rooms::LogLevel::Info, "serving the page from " + web_->folder().string() + " at http" + (tls_ ? "s" : "") +
                                     "://" + (address.is_unspecified() ? std::string("127.0.0.1") : options_.bind) +
                                     ":" + std::to_string(bound.port()) + "/");
    }
    if (shared_ != nullptr) {
      const std::string host = address.is_unspecified() ? std::string("127.0.0.1")
                               : address.is_v6()        ? "[" + options_.bind + "]"
                                                        : options_.bind;
      shared_->Start(!options_.publicUrl.empty()
                         ? options_.publicUrl
                         : std::string(tls_ ? "wss://" : "ws://") + host + ":" + std::to_string(bound.port()) + "/");
    }
    signals_.async_wait([this](const beast::error_code& error, int) {
      if (!error) Shutdown();
    });
    Accept();
    Heartbeat();
    return true;
  }

  // Called by connections.
  bool Admit(ConnectionId id, const std::shared_ptr<Connection>& connection) {
    if (stopping_) return false;
    if (connections_.size() >= options_.maxConnections) {
      Log(rooms::LogLevel::Warning, "connection refused: the server holds its largest number of connections");
      return false;
    }
    connections_[id] = connection;
    LookAgain(id, NowMs() + pingAfterMs());
    rooms_.Connect(id);
    return true;
  }
  void Received(ConnectionId id, std::string_view text) {
    rooms_.Receive(id, text);
    ArmTicker();
  }
  void Gone(ConnectionId id) {
    connections_.erase(id);
    rooms_.Disconnect(id);
    ArmTicker();
    if (stopping_ && connections_.empty()) io_.stop();
  }
  rooms::RoomServer& rooms() { return rooms_; }
  std::int64_t pingAfterMs() const { return options_.pingAfterMs; }
  std::int64_t dropAfterMs() const { return options_.pingAfterMs + kPongWaitMs; }
  // The page's files, when the server serves them; null when it does not.
  const WebRoot* web() const { return web_ ? &*web_ : nullptr; }
  ConnectionId NextId() { return ++lastId_; }

  // rooms::Outbox
  void Send(ConnectionId connection, const rooms::Text& text) override {
    const auto it = connections_.find(connection);
    if (it != connections_.end()) it->second->Queue(text);
  }
  void Close(ConnectionId connection, std::uint16_t code, std::string_view reason) override {
    const auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    // Erasing drops the map's reference, so this copy keeps the object alive for CloseWith. Once
    // erased, later sends to the id go nowhere.
    auto keep = it->second;
    connections_.erase(it);
    keep->CloseWith(code, std::string(reason));
  }

 private:
  void Accept();

  // One timer ticking each second instead of one per connection; each tick looks only at the connections filed
  // under its second, so a connection is looked at about once per ping interval, not once a second.
  void Heartbeat() {
    heartbeat_.expires_at(start_ + std::chrono::seconds(wheelSecond_));
    heartbeat_.async_wait([this](const beast::error_code& error) {
      if (error || stopping_) return;
      const std::int64_t now = NowMs();
      std::vector<ConnectionId> due;
      for (; wheelSecond_ <= now / 1000; ++wheelSecond_) {
        due.swap(wheel_[static_cast<std::size_t>(wheelSecond_) % wheel_.size()]);
        for (const ConnectionId id : due) {
          const auto it = connections_.find(id);
          if (it == connections_.end()) continue;
          if (const std::int64_t next = it->second->Heartbeat(now); next >= 0) LookAgain(id, next);
        }
        due.clear();
      }
      Heartbeat();
    });
  }

  // Files `id` under the first tick at or after `atMs`; a look before its time only files it again.
  void LookAgain(ConnectionId id, std::int64_t atMs) {
    const std::int64_t second = std::max((atMs + 999) / 1000, wheelSecond_);
    wheel_[static_cast<std::size_t>(second) % wheel_.size()].push_back(id);
  }

  // Keeps one timer for the earliest room deadline. With 5000 armed, a new deadline of 3000 moves
  // the timer, and the replaced wait ends with an error and returns. A deadline of 8000 changes
  // nothing: the tick at 5000 arms the timer again. Call it after anything that may change the
  // deadlines.
  void ArmTicker() {
    const auto deadline = rooms_.NextDeadline();
    if (!deadline || (tickerArmed_ && *deadline >= armedAt_)) return;
    tickerArmed_ = true;
    armedAt_ = *deadline;
    ticker_.expires_at(start_ + std::chrono::milliseconds(*deadline));
    ticker_.async_wait([this](const beast::error_code& error) {
      if (error) return;
      tickerArmed_ = false;
      rooms_.Tick();
      ArmTicker();
    });
  }

  void Shutdown() {
    Log(rooms::LogLevel::Info, "shutting down: closing " + std::to_string(connections_.size()) + " connections");
    stopping_ = true;
    beast::error_code ec;
    acceptor_.close(ec);
    ticker_.cancel();
    heartbeat_.cancel();
    const auto all = connections_;
    for (const auto& [id, connection] : all)
      connection->CloseWith(rooms::close_codes::kGoingAway, "server shutting down");
    if (connections_.empty()) {
      io_.stop();
      return;
    }
    // Peers that do not answer the close in time are cut.
    auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::seconds(3));
    timer->async_wait([this, timer](const beast::error_code&) { io_.stop(); });
  }

  asio::io_context& io_;
  ServerOptions options_;
  std::optional<ssl::context> tls_;
  std::optional<WebRoot> web_;
  tcp::acceptor acceptor_;
  asio::steady_timer ticker_;
  asio::steady_timer heartbeat_;
  // Connections by the second of their next heartbeat; a connection heard from meanwhile moves on when looked at.
  std::vector<std::vector<ConnectionId>> wheel_;  // a slot a second, beyond the longest silence
  std::int64_t wheelSecond_ = 0;                  // the next second to look at, counted from `start_`
  asio::signal_set signals_;
  std::chrono::steady_clock::time_point start_;
  RedisRoomDirectory* shared_ = nullptr;             // the directory when it is shared, to start it once listening
  std::unique_ptr<rooms::RoomDirectory> directory_;  // outlives the rooms, which release their names into it
  rooms::RoomServer rooms_;
  std::unique_ptr<ThreadedStoreRunner> storeThread_;  // stopped before the rooms go
  std::unordered_map<ConnectionId, std::shared_ptr<Connection>> connections_;
  ConnectionId lastId_ = 0;
  bool tickerArmed_ = false;
  // Means something only while tickerArmed_ is true.
  std::int64_t armedAt_ = 0;
  bool stopping_ = false;
};

template <class Stream>
class StreamConnection final : public Connection {
 public:
  template <class... Args>
  StreamConnection(Server& server, Args&&... args) : server_(server), stream_(std::forward<Args>(args)...) {}

  void Start() override {
    if constexpr (std::is_same_v<Stream, ws::TlsStream>) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
      stream_.async_handshake(ssl::stream_base::server,
                              [self = Self()](const beast::error_code& ec) { self->OnTls(ec); });
    } else {
      OnTls({});
    }
  }

  void Queue(const rooms::Text& text) override {
    const auto session = session_.lock();
    if (session && !session->Send(text)) {
      closing_ = true;
      server_.Log(rooms::LogLevel::Warning, "connection " + std::to_string(id_) + " cut: it does not read");
    }
  }

  std::int64_t Heartbeat(std::int64_t nowMs) override {
    const auto session = session_.lock();
    if (!session) return -1;
    const std::int64_t silent = nowMs - lastHeard_;
    if (silent >= server_.dropAfterMs()) {
      server_.Log(rooms::LogLevel::Info, "connection " + std::to_string(id_) + " dropped: silent for " +
                                             std::to_string(server_.dropAfterMs() / 1000) + " s");
      session->Cut();
      return -1;
    }
    if (silent >= server_.pingAfterMs() && !pingSent_) {
      pingSent_ = true;
      session->Ping();
    }
    return lastHeard_ + (pingSent_ ? server_.dropAfterMs() : server_.pingAfterMs());
  }

  void CloseWith(std::uint16_t code, std::string reason) override {
    closing_ = true;
    if (const auto session = session_.lock()) session->Close(code, std::move(reason));
  }

 private:
  std::shared_ptr<StreamConnection> Self() { return std::static_pointer_cast<StreamConnection>(shared_from_this()); }

  void OnTls(const beast::error_code& ec) {
    // Returning without a new operation releases the last shared pointer, which destroys the
    // connection and closes its socket.
    if (ec) return;
    ReadRequest();
  }

  // An HTTP request: an upgrade joins the rooms, anything else is answered from the web root.
  void ReadRequest() {
    request_.emplace();
    request_->header_limit(kWebHeaderLimit);
    request_->body_limit(0);  // the page's requests carry no body
    beast::get_lowest_layer(stream_).expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *request_,
                     [self = Self()](const beast::error_code& error, std::size_t) { self->OnRequest(error); });
  }

  void OnRequest(const beast::error_code& ec) {
    if (ec == http::error::header_limit || ec == http::error::body_limit) {
      return Respond(WebError(413, "request too large"), 11, false);
    }
    // The peer left or ran out of time, so there is nobody to answer and the connection is let go.
    // Other errors get an answer with version 11, HTTP/1.1, since the request's own version cannot
    // be relied on.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted) return;
    if (ec) return Respond(WebError(400, "bad request"), 11, false);
    const auto& request = request_->get();
    if (websocket::is_upgrade(request)) return Upgrade();
    const WebRoot* web = server_.web();
    const auto view = [](beast::string_view text) { return std::string_view(text.data(), text.size()); };
    WebResponse answer = web != nullptr ? web->Answer(view(request.method_string()), view(request.target()),
                                                      view(request[http::field::accept_encoding]),
                                                      view(request[http::field::if_none_match]))
                                        : WebError(426, "this server speaks WebSocket only");
    // Error answers carry a text whatever the method was; a HEAD reply drops it, while length
    // still announces it.
    if (request.method() == http::verb::head) answer.body.clear();
    server_.Log(rooms::LogLevel::Debug, std::string(request.method_string()) + " " + std::string(request.target()) +
                                            " " + std::to_string(answer.status));
    Respond(std::move(answer), request.version(), request.keep_alive());
  }

  void Respond(WebResponse answer, unsigned version, bool keepAlive) {
    auto response =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), version);
    response->set(http::field::server, "paper-soccer-server");
    for (const auto& [name, value] : answer.headers) response->set(name, value);
    response->body() = std::move(answer.body);
    response->keep_alive(keepAlive);
    if (answer.status != 304) response->content_length(answer.length);
    http::async_write(stream_, *response,
                      [self = Self(), response, keepAlive](const beast::error_code& error, std::size_t) {
                        if (!error && keepAlive) return self->ReadRequest();
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  // The stream moves into the session, which holds this connection until it ends (and until then, the rooms hear
  // of it); the connection only looks at the session.
  void Upgrade() {
    beast::get_lowest_layer(stream_).expires_never();
    ws::SessionOptions options;
    options.readCap = kReadCap;
    options.writeQueueCap = kWriteQueueCap;
    options.handshakeTimeoutMs = 10000;
    options.closeTimeoutMs = 10000;
    ws::SessionEvents events;
    events.onOpen = [self = Self()](std::shared_ptr<ws::Session> session) { self->OnAccept(session); };
    events.onHeard = [self = Self()] { self->Heard(); };
    events.onMessage = [self = Self()](std::string_view text, bool isText) { self->OnMessage(text, isText); };
    events.onEnd = [self = Self()](std::uint16_t, const std::string&, bool) { self->Die(); };
    ws::Accept(std::move(stream_), request_->get(), options, std::move(events));
    request_.reset();
  }

  void OnAccept(const std::shared_ptr<ws::Session>& session) {
    Heard();
    id_ = server_.NextId();
    if (!server_.Admit(id_, Self())) {
      // Told why, then closed; the rooms never saw it.
      session->Send(std::make_shared<const std::string>(
          R"({"code":"server_full","message":"the server holds its largest number of connections","t":"error"})"));
      session->Close(rooms::close_codes::kTryLater, "server full");
      return;
    }
    admitted_ = true;
    session_ = session;
  }

  // Also clears pingSent_, which allows one ping per stretch of silence.
  void Heard() {
    lastHeard_ = server_.NowMs();
    pingSent_ = false;
  }

  void OnMessage(std::string_view text, bool isText) {
    Heard();
    if (closing_) return;
    // Not JSON: answered with bad_json, like any other garbage.
    server_.Received(id_, isText ? text : std::string_view("binary"));
  }

  void Die() {
    if (dead_ || !admitted_) return;
    dead_ = true;
    server_.Gone(id_);
  }

  Server& server_;
  Stream stream_;  // until the upgrade
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> request_;
  std::weak_ptr<ws::Session> session_;
  ConnectionId id_ = 0;
  std::int64_t lastHeard_ = 0;
  bool pingSent_ = false;
  bool closing_ = false;
  bool dead_ = false;
  bool admitted_ = false;
};

void Server::Accept() {
  acceptor_.async_accept(io_, [this](const beast::error_code& ec, ws::Socket socket) {
    if (ec) {
      if (!stopping_ && ec != asio::error::operation_aborted) {
        Log(rooms::LogLevel::Warning, "accept failed: " + ec.message());
        // Out of file descriptors or similar: try again shortly instead of spinning.
        auto timer = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
        timer->async_wait([this, timer](const beast::error_code&) { Accept(); });
      }
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<Connection> connection;
    if (tls_) {
      connection = std::make_shared<StreamConnection<ws::TlsStream>>(*this, std::move(socket), *tls_);
    } else {
      connection = std::make_shared<StreamConnection<ws::PlainStream>>(*this, std::move(socket));
    }
    connection->Start();
    Accept();
  });
}

// Each connection takes a file descriptor, so the soft limit is raised to the hard one. If that
// fails, the server goes on with the limit it has.
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// A process with threads waits out a kernel grace period (10 to 45 ms) each time its table of descriptors grows,
// and every room waits with it: the table is grown once, here, before any thread starts, to what the connections
// may take.
void ReserveDescriptors(std::size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const auto wanted = static_cast<rlim_t>(connections) + 256;  // and the listener, stores, timers and the like
  const int highest = static_cast<int>(std::min<rlim_t>(std::min(wanted, limit.rlim_cur), 1 << 20)) - 1;
  const int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (base < 0) return;
  const int high = highest > base ? fcntl(base, F_DUPFD_CLOEXEC, highest) : -1;
  if (high >= 0) close(high);
  close(base);
}

}  // namespace

int RunServer(const ServerOptions& options) {
  RaiseFileLimit();
  ReserveDescriptors(options.maxConnections);
  std::optional<ssl::context> tls;
  if (!options.tlsCert.empty()) {
    tls.emplace(ssl::context::tls_server);
    tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    tls->use_certificate_chain_file(options.tlsCert, ec);
    if (!ec) tls->use_private_key_file(options.tlsKey, ssl::context::pem, ec);
    if (ec) {
      std::cerr << "paper-soccer-server: cannot load the TLS certificate or key: " << ec.message() << '\n';
      return 2;
    }
  }
  std::optional<WebRoot> web;
  if (!options.webRoot.empty()) {
    std::string error;
    web = WebRoot::Open(options.webRoot, error);
    if (!web) {
      std::cerr << "paper-soccer-server: " << error << '\n';
      return 2;
    }
  }
  std::unique_ptr<rooms::PlayerStore> store;
  if (!options.dataDir.empty()) {
    std::string error;
    store = SqlitePlayerStore::Open(options.dataDir + "/players.sqlite", error);
    if (!store) {
      std::cerr << "paper-soccer-server: " << error << '\n';
      return 2;
    }
  }
  ServerOptions chosen = options;
  if (chosen.directory && chosen.nodeId.empty()) {
    unsigned char raw[6];
    Server::SecureRandom(raw, sizeof raw);
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const unsigned char b : raw) chosen.nodeId += {kDigits[b >> 4U], kDigits[b & 0x0FU]};
  }
  // One thread for the rooms: they are not shared between threads (a shared directory and the player store speak
  // from their own).
  asio::io_context io(1);
  Server server(io, chosen, std::move(tls), std::move(web));
  if (const std::optional<RedisAddress> players = RedisPlayersOf(chosen)) {
    RedisPlayerStoreOptions shared;
    shared.redis = *players;
    // Said on the rooms' thread, as the store speaks from its own.
    shared.log = [&server, post = server.PostToRooms()](rooms::LogLevel level, std::string_view line) {
      post([&server, level, line = std::string(line)] { server.Log(level, line); });
    };
    store = std::make_unique<RedisPlayerStore>(std::move(shared));
  }
  if (store) server.UseStore(std::move(store));
  if (!server.Listen()) return 1;
  io.run();
  server.StopStore();
  server.Log(rooms::LogLevel::Info, "stopped");
  return 0;
}

}  // namespace ps::server
