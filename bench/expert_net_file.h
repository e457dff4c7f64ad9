// The expert's weights file read from disk by the tools (the game reads it through its resources instead).
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ai/expert_net.h"

namespace ps {

// The network of the weights file at `path`; null, with the reason on the error stream, when it is unusable.
inline std::shared_ptr<const ExpertNet> ReadNetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string error = "cannot be read";
  auto net = in ? ExpertNet::FromBytes(bytes.str(), error) : nullptr;
  if (!net) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
  return net;
}

}  // namespace ps
