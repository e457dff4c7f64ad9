// The room server's command-line options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roomserver/room_server.h"

namespace ps::server {

// Where Redis is, as given by --directory or --players redis://HOST:PORT[/DB].
struct RedisAddress {
  std::string host;
  int port = 6379;
  int db = 0;
};

struct ServerOptions {
  std::string bind = "0.0.0.0";
  std::uint16_t port = 7777;  // 0: any free port; the bound one is printed
  std::size_t maxConnections = 10000;
  std::size_t maxRooms = 100000;
  rooms::LogLevel logLevel = rooms::LogLevel::Info;
  std::string tlsCert;  // with tlsKey: wss:// instead of ws://
  std::string tlsKey;
  std::string webRoot;                    // non-empty: also serve this folder's files over HTTP on the same port
  std::string dataDir;                    // non-empty: lasting identities and ratings in DIR/players.sqlite
  std::uint32_t clockStart = 0;           // the service clock's first value (2147473647 wraps after 10 s)
  std::optional<RedisAddress> directory;  // rooms shared with other servers through Redis; none: this process only
  std::string nodeId;                     // this server's name in the shared directory; empty: a random one
  std::string publicUrl;                  // where clients reach this server; empty: ws://BIND-OR-127.0.0.1:PORT/
  int leaseMs = 15000;                    // a server silent this long is taken for dead by the others
  std::optional<RedisAddress> players;    // lasting players shared with other servers through Redis
  bool reusePort = false;                 // share the port with other processes; the kernel spreads connections
  int pingAfterMs = 25000;                // a connection silent this long is pinged, and cut 10 s later
};

struct ParsedOptions {
  ServerOptions options;
  bool help = false;
  std::string error;  // non-empty: the arguments were wrong
};

// The address of a redis://HOST[:PORT][/DB] URL; empty, with `error` saying why, for anything else.
std::optional<RedisAddress> ParseRedisUrl(std::string_view url, std::string& error);
// Whether `url` is a ws:// or wss:// address with a host: what a redirect may send clients to.
bool IsPublicUrl(std::string_view url);

// Where the lasting players are kept in Redis: --players, else the directory's Redis for a server without --data;
// none when they are kept in DIR/players.sqlite or not at all.
std::optional<RedisAddress> RedisPlayersOf(const ServerOptions& options);

// Reads the arguments after the program name.
ParsedOptions ParseServerOptions(const std::vector<std::string>& args);
// The text --help prints.
std::string ServerUsage();

}  // namespace ps::server
