/*
 * Fills a fixed set of rows with the archive's recent matches and hands a chosen match to the
 * replay scene through GameManager's replayMatch. Showing the panel draws what the device's
 * archive holds; after that Update starts the server sync, redraws when it brought matches in, and
 * takes up a clipboard answer. A pressed row and a pasted text end alike: replayMatch is set first
 * and the scene loaded second, because the replay scene reads that record while it is built.
 */
#include "screens/match_list.h"

#include "base/log.h"
#include "common/navigation.h"
#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "online/tarvix_connect.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "screens/launch_reader.h"
#include "screens/match_names.h"

namespace ps {

std::string MatchResultLine(const ArchivedMatch& match, const std::string& name1, const std::string& name2) {
  std::string score = "-";
  if (match.winner == 1) score = "1 : 0";
  if (match.winner == 2) score = "0 : 1";
  return name1 + "  " + score + "  " + name2;
}

std::string MatchListDate(const ArchivedMatch& match) {
  // substr from 0 accepts a text shorter than 16 characters, an empty one included, and the size
  // test keeps index 10 in range, so a date in another form is shown as it stands, cut at 16.
  std::string date = match.finishedAt.substr(0, 16);
  if (date.size() > 10 && date[10] == 'T') date[10] = ' ';
  return date;
}

void MatchList::Open(int index) {
  if (index < 0 || index >= static_cast<int>(matches_.size())) return;
  GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  settings->replayMatch = matches_[static_cast<std::size_t>(index)];
  engine().LoadScene(kReplaySceneName);
}

void MatchList::Refresh() {
  const MatchArchive* archive = engine().services().Find<MatchArchive>();
  matches_ = archive != nullptr ? archive->Recent(static_cast<int>(rows.size())) : std::vector<ArchivedMatch>{};
  CountryManager* countries = CountryManager::Instance.of(engine());
  // Gives back the side's name and sets its flag on the way; an unnamed or unknown country hides
  // the flag object, so no picture from an earlier match is left.
  const auto side = [&](const ArchivedMatch& match, int player, Image* flag) {
    const std::string& country = player == 1 ? match.country1 : match.country2;
    CountryInfo* info = countries != nullptr && !country.empty() ? countries->GetCountryByName(country) : nullptr;
    if (flag != nullptr) {
      flag->sprite = info != nullptr ? info->sprite : nullptr;
      flag->gameObject().SetActive(flag->sprite != nullptr);
    }
    return ArchivedSideName(engine(), match, player);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MatchListRow& row = rows[i];
    const bool shown = i < matches_.size();
    if (row.button != nullptr) row.button->gameObject().SetActive(shown);
    if (!shown) continue;
    const ArchivedMatch& match = matches_[i];
    const std::string name1 = side(match, 1, row.flag1);
    const std::string name2 = side(match, 2, row.flag2);
    if (row.result != nullptr) row.result->text = MatchResultLine(match, name1, name2);
    if (row.date != nullptr) row.date->text = MatchListDate(match);
  }
  if (emptyNote != nullptr) emptyNote->SetActive(matches_.empty());
}

void MatchList::OnEnable() {
  Refresh();
  // Asked from the first frame shown: the menu enables its panels for a moment while it builds them.
  askedServer_ = false;
}

void MatchList::OnDisable() {
  ShowRefused({});
  server_.Stop();
}

void MatchList::AskServer() {
  if (askedServer_) return;
  // Start's answer is kept, so Update asks again in each frame until it is true, and then not
  // until the panel is next shown.
  askedServer_ = server_.Start(FindRoomService(engine()), engine().services().Find<MatchArchive>());
}

void MatchList::Paste() {
  if (!pasted_) pasted_ = std::make_shared<std::optional<std::string>>();
  const std::weak_ptr<std::optional<std::string>> slot = pasted_;
  // The callback holds the slot weakly and merely stores the text; Update opens it later, so the
  // scene is not loaded from inside the device's callback.
  engine().device().RequestClipboardText([slot](std::string text) {
    if (const auto answer = slot.lock()) *answer = std::move(text);
  });
}

void MatchList::Update() {
  AskServer();
  if (server_.TakeAdded()) Refresh();
  if (!pasted_ || !pasted_->has_value()) return;
  // Taken out and reset before it is handled, so one paste is opened or refused once.
  const std::string text = std::move(**pasted_);
  pasted_->reset();
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    ShowRefused("the clipboard holds no text");
    return;
  }
  OpenShared(text);
}

bool MatchList::OpenShared(std::string_view text) {
  const SharedMatch shared = ReadSharedMatch(text);
  GameManager* settings = GameManager::Instance.of(engine());
  if (!shared.error.empty() || settings == nullptr) {
    Log("A shared match was refused: " + shared.error);
    ShowRefused(shared.error);
    return false;
  }
  ShowRefused({});
  settings->replayMatch = SharedMatchRecord(shared.notation);
  engine().LoadScene(kReplaySceneName);
  return true;
}

void MatchList::ShowRefused(const std::string& reason) {
  if (refusedNotice != nullptr) refusedNotice->SetActive(!reason.empty());
  if (refusedText != nullptr && !reason.empty()) {
    refusedText->text = LanguageManager::GetS(engine(), keys::kMatchesRefused) + "\n" + reason;
  }
}

}  // namespace ps
