// The menu's list of past matches, newest first: each row shows the two flags, the result and the date, and a
// press opens its replay; Paste opens a match shared as a notation or a link from the clipboard.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/server_archive.h"
#include "platform/game_object.h"
#include "services/match_archive.h"

namespace ps {

class Button;
class Image;
class Text;

// One row of the list.
struct MatchListRow {
  Button* button = nullptr;
  Image* flag1 = nullptr;
  Image* flag2 = nullptr;
  Text* result = nullptr;  // "Italy 1 : 0 Spain"
  Text* date = nullptr;    // "2027-01-03 02:10"
};

// Fills its rows from the engine's match archive each time the panel is shown; while connected it also brings in
// the player's matches the room server keeps and this device does not (played elsewhere with the same identity).
class MatchList : public Component {
 public:
  std::vector<MatchListRow> rows;
  GameObject* emptyNote = nullptr;      // shown while there is no match to list
  GameObject* refusedNotice = nullptr;  // shown while it tells why a shared match was not opened
  Text* refusedText = nullptr;          // its text

  // The matches listed now, newest first.
  const std::vector<ArchivedMatch>& matches() const { return matches_; }
  // Opens the replay of listed match `index`.
  void Open(int index);
  // Reads the archive again and redraws the rows.
  void Refresh();
  // Asks the device for the clipboard's text, opened as a shared match when the answer comes.
  void Paste();
  // Opens the replay of a shared match (a notation or a link to one); else shows why not. True when opened.
  bool OpenShared(std::string_view text);
  // Shows why a shared match was not opened (the notation reader's words under a translated line); empty hides it.
  void ShowRefused(const std::string& reason);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Asks the server for its matches once per showing, as soon as the game is connected.
  void AskServer();

  std::vector<ArchivedMatch> matches_;
  ServerArchiveSync server_;
  bool askedServer_ = false;
  // The clipboard's answer, handled in a frame; an answer arriving after the list went finds it gone.
  std::shared_ptr<std::optional<std::string>> pasted_;
};

// The result line of `match`: each side's country (or player) with the score between them, "1 : 0", or "-"
// when the match was left undecided.
std::string MatchResultLine(const ArchivedMatch& match, const std::string& name1, const std::string& name2);
// The date of `match` as the list shows it: "2027-01-03 02:10" from "2027-01-03T02:10:00Z".
std::string MatchListDate(const ArchivedMatch& match);

}  // namespace ps
