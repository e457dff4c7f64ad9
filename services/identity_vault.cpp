/*
 * Keeps an online identity as two text entries of one settings table; a load with either half
 * empty counts as no identity, and a store reports the table's save.
 */
#include "services/identity_vault.h"

namespace ps {

namespace {
constexpr std::string_view kUserKey = "User";
constexpr std::string_view kSecretKey = "Secret";
}  // namespace

std::optional<AuthValues> SettingsIdentityVault::Load() const {
  AuthValues kept{table_->GetString(kUserKey), table_->GetString(kSecretKey)};
  if (kept.userId.empty() || kept.secret.empty()) return std::nullopt;
  return kept;
}

bool SettingsIdentityVault::Store(const AuthValues& identity) {
  table_->SetString(kUserKey, identity.userId);
  table_->SetString(kSecretKey, identity.secret);
  return table_->Save();
}

}  // namespace ps
