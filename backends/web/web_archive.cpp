/*
 * Keeps matches as encoded text in the browser's storage, numbered from 1 up to a stored count,
 * with one match in progress under a separate key. Opening reads the count first, then turns a
 * leftover unfinished match into a numbered one through the ordinary Add. Text that cannot be
 * decoded is copied to a ".damaged" key, and the original is removed only once that copy is
 * written.
 */
#include "backends/web/web_archive.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "backends/files/file_settings.h"
#include "backends/web/web_bridge.h"
#include "base/log.h"
#include "base/parse_int.h"

namespace ps {

namespace {

using StoredText = std::unique_ptr<char, decltype(&std::free)>;

StoredText Read(const std::string& key) { return StoredText(ps_web_storage_read(key.c_str()), &std::free); }

}  // namespace

WebArchive::WebArchive(WebArchiveParams params) : params_(std::move(params)) {
  const StoredText stored = Read(params_.key);
  // A missing count means an empty archive, so only text that fails to parse leaves this empty.
  // The upper bound of 1 << 30 leaves room for count_ + 1 in an int.
  const std::optional<int> count =
      stored ? ParseInteger(std::string_view(stored.get()), 0, 1 << 30) : std::optional<int>(0);
  if (count) {
    count_ = *count;
  } else {
    Log("Match archive count in the browser is unreadable; kept as " + params_.key + ".damaged, starting empty");
    if (ps_web_storage_write((params_.key + ".damaged").c_str(), stored.get()))
      ps_web_storage_remove(params_.key.c_str());
  }
  // Must come after count_ is set: with a count of 4, the adopted match is written as number 5.
  AdoptUnfinished();
}

void WebArchive::AdoptUnfinished() {
  const std::string key = UnfinishedKey();
  const StoredText stored = Read(key);
  if (!stored) return;
  SettingsValues values;
  std::string error;
  ArchivedMatch match;
  if (DecodeSettingsFile(stored.get(), values, error) && ArchivedMatchFromValues(values, match, error)) {
    // Add drops the unfinished entry itself when it succeeds; when it fails, the entry stays for
    // the next opening.
    if (Add(match)) Log("Match archive: the match left unfinished on the last visit is kept");
    return;
  }
  Log("Match archive: " + key + " is unreadable (" + error + "); kept as " + key + ".damaged");
  if (ps_web_storage_write((key + ".damaged").c_str(), stored.get())) ps_web_storage_remove(key.c_str());
}

void WebArchive::KeepUnfinished(const ArchivedMatch& match) {
  ArchivedMatch kept = match;
  if (kept.finishedAt.empty()) kept.finishedAt = ArchiveTimeNow();
  if (!ps_web_storage_write(UnfinishedKey().c_str(), EncodeSettingsFile(ArchivedMatchValues(kept)).c_str())) {
    Log("Match archive: the browser refused to keep the match being played");
  }
}

void WebArchive::DropUnfinished() { ps_web_storage_remove(UnfinishedKey().c_str()); }

std::string WebArchive::MatchKey(int number) const { return params_.key + "-" + std::to_string(number); }

bool WebArchive::Add(const ArchivedMatch& match) {
  ArchivedMatch kept = match;
  if (kept.finishedAt.empty()) kept.finishedAt = ArchiveTimeNow();
  const int number = count_ + 1;
  const std::string text = EncodeSettingsFile(ArchivedMatchValues(kept));
  // If either write fails, count_ stays as it was, so the next Add takes the same number and
  // writes over what was left there.
  if (!ps_web_storage_write(MatchKey(number).c_str(), text.c_str()) ||
      !ps_web_storage_write(params_.key.c_str(), std::to_string(number).c_str())) {
    Log("Match archive: the browser refused to store a match");
    return false;
  }
  count_ = number;
  DropUnfinished();
  return true;
}

std::vector<ArchivedMatch> WebArchive::Recent(int limit) const {
  std::vector<ArchivedMatch> found;
  // Newest first; missing and unreadable numbers do not use up the limit. With a count of 5, a
  // limit of 2 and no entry for 4, the result is 5 and 3.
  for (int number = count_; number >= 1 && static_cast<int>(found.size()) < limit; --number) {
    const std::string key = MatchKey(number);
    const StoredText stored = Read(key);
    if (!stored) continue;
    SettingsValues values;
    std::string error;
    ArchivedMatch m;
    m.id = number;
    if (DecodeSettingsFile(stored.get(), values, error) && ArchivedMatchFromValues(values, m, error)) {
      found.push_back(std::move(m));
      continue;
    }
    Log("Match archive: " + key + " is unreadable (" + error + "); kept as " + key + ".damaged");
    if (ps_web_storage_write((key + ".damaged").c_str(), stored.get())) ps_web_storage_remove(key.c_str());
  }
  return found;
}

}  // namespace ps
