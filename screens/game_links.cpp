/*
 * Reads one resource into a local string table, then copies each field of GameLinks out of it by a
 * fixed key.
 */
#include "screens/game_links.h"

#include "base/log.h"
#include "localization/language_manager.h"
#include "localization/string_table.h"
#include "platform/resources.h"

namespace ps {

GameLinks LoadGameLinks(Resources& resources) {
  StringTable table;
  if (const std::optional<std::string> text = LoadTableText(resources, kGameLinksResource)) {
    ReadTableInto(table, *text, kGameLinksResource);
  }
  // An unloaded file leaves the table empty, so all seven lookups below log a line; a key present
  // with an empty value logs none.
  const auto value = [&table](const char* key) {
    const auto found = table.find(key);
    if (found != table.end()) return found->second;
    Log(std::string(kGameLinksResource) + ": no value for \"" + key + "\"");
    return std::string();
  };
  GameLinks links;
  links.gameTitle = value("game_title");
  // GamePage() appends package_name directly to this, so any separator must already end the value.
  links.storeLink = value("store_link");
  links.packageName = value("package_name");
  links.developerPage = value("developer_page");
  links.supportEmail = value("support_email");
  links.privacyPolicy = value("privacy_policy");
  links.privacyDocument = value("privacy_document");
  return links;
}

}  // namespace ps
