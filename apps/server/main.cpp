// paper-soccer-server: the room server of the online game.
#include <iostream>
#include <string>
#include <vector>

#include "apps/server/server_options.h"
#include "apps/server/ws_server.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ps::server::ParsedOptions parsed = ps::server::ParseServerOptions(args);
  // Parsing stops at the first error, so "--help --port x" prints the help and returns 0, while
  // "--port x --help" reports the bad port and returns 2.
  if (parsed.help) {
    std::cout << ps::server::ServerUsage();
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "paper-soccer-server: " << parsed.error << "\n" << ps::server::ServerUsage();
    return 2;
  }
  return ps::server::RunServer(parsed.options);
}
