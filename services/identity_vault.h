// Where the game keeps its online identity (the user id and its secret) between runs, apart from the settings:
// the secret is a credential, so it never goes into the settings file or a log.
#pragma once

#include <memory>
#include <optional>

#include "net/room_service.h"
#include "platform/settings.h"

namespace ps {

class IdentityVault {
 public:
  virtual ~IdentityVault() = default;
  // The kept identity; empty when none was kept (or only half of one).
  virtual std::optional<AuthValues> Load() const = 0;
  // Keeps `identity` for later runs; false when it could not be written (the backend logs why).
  virtual bool Store(const AuthValues& identity) = 0;
};

// An identity kept in a settings table of its own: a file readable by its owner only, the page's local storage,
// or memory.
class SettingsIdentityVault final : public IdentityVault {
 public:
  explicit SettingsIdentityVault(std::unique_ptr<StoredSettings> table) : table_(std::move(table)) {}

  std::optional<AuthValues> Load() const override;
  bool Store(const AuthValues& identity) override;

  // The table the identity lives in, for tests.
  StoredSettings& table() { return *table_; }

 private:
  std::unique_ptr<StoredSettings> table_;
};

}  // namespace ps
