/*
 * Turns the server's argument list into a ParsedOptions, checking values as it goes.
 * ParseServerOptions walks the arguments in one loop, taking an option and its value together
 * except for the few flags that stand alone, and returns at the first failure with a message in
 * `error`. Rules that tie two options together run after the loop, because the options may come in
 * any order. RedisPlayersOf later works out from the finished options which Redis, if any, holds
 * the lasting players.
 */
#include "apps/server/server_options.h"

#include <cctype>
#include <optional>

#include "base/parse_int.h"

namespace ps::server {
namespace {

// Stores a parsed number in `out`; false (and `out` untouched) when there is none.
template <class T>
bool Store(std::optional<T> parsed, T& out) {
  // A failed parse leaves the option at its earlier value, so only the returned false tells the
  // caller that the argument was bad.
  if (parsed) out = *parsed;
  return parsed.has_value();
}

// Node names: letters, digits, '.', '_' and '-'.
bool IsNodeId(std::string_view id) {
  // An empty name is refused here even though an empty `nodeId` stands for a random one: that
  // default applies only when the option is not given.
  if (id.empty() || id.size() > 64) return false;
  // The cast matters: a plain char above 0x7F may be negative, and isalnum is undefined for such
  // values.
  for (const char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

std::optional<RedisAddress> ParseRedisUrl(std::string_view url, std::string& error) {
  constexpr std::string_view kScheme = "redis://";
  // substr stops at the end of a shorter text, so an argument of a few letters simply compares
  // unequal.
  if (url.substr(0, kScheme.size()) != kScheme) {
    error = "not a redis://HOST:PORT[/DB] address";
    return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  RedisAddress address;
  // The slash has to be cut off before the colon is looked for, or the port text of cache:6380/2
  // would be "6380/2".
  if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
    const std::string_view db = rest.substr(slash + 1);
    rest = rest.substr(0, slash);
    if (!db.empty()) {
      const auto number = ParseInteger<int>(db, 0, 15);
      if (!number) {
        error = "bad database number '" + std::string(db) + "' in " + std::string(url);
        return std::nullopt;
      }
      address.db = *number;
    }
  }
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    const auto port = ParseInteger<int>(rest.substr(colon + 1), 1, 65535);
    if (!port) {
      error = "bad port '" + std::string(rest.substr(colon + 1)) + "' in " + std::string(url);
      return std::nullopt;
    }
    address.port = *port;
    rest = rest.substr(0, colon);
  }
  if (rest.empty() || rest.find_first_of("@?# ") != std::string_view::npos) {
    error = "no usable host in " + std::string(url);
    return std::nullopt;
  }
  address.host = std::string(rest);
  return address;
}

bool IsPublicUrl(std::string_view url) {
  std::string_view rest;
  if (url.substr(0, 5) == "ws://")
    rest = url.substr(5);
  else if (url.substr(0, 6) == "wss://")
    rest = url.substr(6);
  else
    return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' || rest.size() > 200) return false;
  // Leaves printable ASCII without spaces, quotes or backslashes.
  for (const char c : rest)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  return true;
}

// The defaults in this text are written out by hand, so a change to a default in ServerOptions has
// to be repeated here.
std::string ServerUsage() {
  return "Usage: paper-soccer-server [options]\n"
         "The room server of the online game: WebSocket with JSON text messages, and the page over HTTP.\n"
         "  --bind ADDR             address to listen on (default 0.0.0.0)\n"
         "  --port N                port (default 7777; 0 picks a free one, printed at start)\n"
         "  --max-connections N     largest number of open connections (default 10000)\n"
         "  --max-rooms N           largest number of rooms (default 100000)\n"
         "  --log-level LEVEL       debug, info, warning or error (default info)\n"
         "  --tls-cert FILE         certificate chain (PEM); with --tls-key serves wss://\n"
         "  --tls-key FILE          private key (PEM)\n"
         "  --web-root DIR          also serve the page's files from DIR over HTTP on the same port\n"
         "  --data DIR              keep players and rated matches in DIR/players.sqlite (several servers of\n"
         "                          one machine may share DIR)\n"
         "  --clock-start MS        first value of the service clock (default 0)\n"
         "  --directory URL         share rooms with other servers through Redis at redis://HOST:PORT[/DB]\n"
         "                          (default: this server's rooms only)\n"
         "  --node-id ID            this server's name in the shared directory (default: a random one)\n"
         "  --public-url URL        where clients reach this server, sent to clients of rooms held here\n"
         "                          (default ws://BIND:PORT/, 127.0.0.1 for an address of all interfaces)\n"
         "  --lease-ms N            a server silent this long is taken for dead (default 15000)\n"
         "  --ping-after-ms N       ping a connection silent this long and cut it 10 s later (default 25000)\n"
         "  --players URL           keep players and rated matches in Redis at redis://HOST:PORT[/DB], shared\n"
         "                          with other servers (default: --directory's Redis when there is no --data)\n"
         "  --reuse-port            share the port with other servers on this host (each takes a share of the\n"
         "                          connections)\n"
         "  --help                  this text\n";
}

// When `error` is set, `options` holds whatever was read up to then and must not be used as a
// configuration.
ParsedOptions ParseServerOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  ServerOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help does not end the loop, so a wrong argument after it still sets `error`, and the caller
    // can see both.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg == "--reuse-port") {
      o.reusePort = true;
      continue;
    }
    // Every option handled below takes a value, so a last argument standing alone is an error. The
    // message depends on its look: a final "--port" needs a value, a final "port" is an unknown
    // argument.
    if (i + 1 >= args.size()) {
      parsed.error = arg.rfind("--", 0) == 0 ? "option " + arg + " needs a value" : "unknown argument " + arg;
      return parsed;
    }
    // The next argument is taken as the value whatever it looks like, and the index moves past it
    // so that it is not read as an option.
    const std::string& value = args[++i];
    bool ok = true;
    if (arg == "--bind") {
      o.bind = value;
    } else if (arg == "--port") {
      // With "--port 70000" the range check fails, `port` stays 7777 and `ok` turns false, which
      // ends in the shared "bad value" message below the chain.
      ok = Store(ParseInteger<std::uint16_t>(value, 0, 65535), o.port);
    } else if (arg == "--max-connections") {
      ok = Store(ParseInteger<std::size_t>(value, 1, 1000000), o.maxConnections);
    } else if (arg == "--max-rooms") {
      ok = Store(ParseInteger<std::size_t>(value, 1, 10000000), o.maxRooms);
    } else if (arg == "--log-level") {
      if (value == "debug")
        o.logLevel = rooms::LogLevel::Debug;
      else if (value == "info")
        o.logLevel = rooms::LogLevel::Info;
      else if (value == "warning")
        o.logLevel = rooms::LogLevel::Warning;
      else if (value == "error")
        o.logLevel = rooms::LogLevel::Error;
      else
        ok = false;
    } else if (arg == "--tls-cert") {
      o.tlsCert = value;
    } else if (arg == "--tls-key") {
      o.tlsKey = value;
    } else if (arg == "--web-root") {
      o.webRoot = value;
      ok = !value.empty();
    } else if (arg == "--data") {
      o.dataDir = value;
      ok = !value.empty();
    } else if (arg == "--clock-start") {
      ok = Store(ParseInteger<std::uint32_t>(value, 0, UINT32_MAX), o.clockStart);
    } else if (arg == "--directory" || arg == "--players") {
      std::string why;
      // Both options share the parsing and differ only in where the address is stored.
      std::optional<RedisAddress>& address = arg == "--directory" ? o.directory : o.players;
      address = ParseRedisUrl(value, why);
      if (!address) {
        parsed.error = arg + ": " + why;
        return parsed;
      }
    } else if (arg == "--node-id") {
      o.nodeId = value;
      ok = IsNodeId(value);
    } else if (arg == "--public-url") {
      o.publicUrl = value;
      ok = IsPublicUrl(value);
    } else if (arg == "--lease-ms") {
      // The lease is renewed every third of its length, so the lower bound of 300 still leaves 100
      // ms between renewals.
      ok = Store(ParseInteger<int>(value, 300, 3600000), o.leaseMs);
    } else if (arg == "--ping-after-ms") {
      ok = Store(ParseInteger<int>(value, 1000, 600000), o.pingAfterMs);
    } else {
      parsed.error = "unknown option " + arg;
      return parsed;
    }
    if (!ok) {
      parsed.error = "bad value '" + value + "' for " + arg;
      return parsed;
    }
  }
  if (o.tlsCert.empty() != o.tlsKey.empty()) parsed.error = "--tls-cert and --tls-key go together";
  // If both pairs are wrong, this message replaces the one about TLS.
  if (!o.dataDir.empty() && o.players)
    parsed.error = "--data and --players are two homes for the same players: give one of them";
  return parsed;
}

std::optional<RedisAddress> RedisPlayersOf(const ServerOptions& options) {
  // The order decides: an explicit address wins, then a data folder rules Redis out, and only
  // without either does the directory's address serve, which may itself be empty.
  if (options.players) return options.players;
  if (options.dataDir.empty()) return options.directory;
  return std::nullopt;
}

}  // namespace ps::server
