// Stands in for a real hash in tests: the salt and the secret side by side.
#pragma once

#include <string>
#include <string_view>

#include "roomserver/player_store.h"

namespace ps::rooms::testing {

class PlainHasher final : public SecretHasher {
 public:
  std::string Hash(std::string_view salt, std::string_view secret) const override {
    return std::string(salt) + ":" + std::string(secret);
  }
  bool Matches(std::string_view salt, std::string_view secret, std::string_view hash) const override {
    return Hash(salt, secret) == hash;
  }
};

}  // namespace ps::rooms::testing
