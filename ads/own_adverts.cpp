/*
 * Parses a card catalogue and serves its cards in turn as an advert source. A request starts a
 * real-time delay, after which the pending card counts as loaded; showing it clears the request
 * and steps to the next card, wrapping at the end. Readiness is worked out from the clock when
 * asked, so no per-frame call is needed.
 */
#include "ads/own_adverts.h"

#include <utility>

#include "base/log.h"
#include "platform/engine.h"

namespace ps {

namespace {

// Empty fields are kept: "a||b" gives "a", "" and "b", and an empty value gives one empty field.
std::vector<std::string> SplitFields(std::string_view value) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t bar = value.find('|', begin);
    parts.emplace_back(value.substr(begin, bar == std::string_view::npos ? std::string_view::npos : bar - begin));
    if (bar == std::string_view::npos) return parts;
    begin = bar + 1;
  }
}

}  // namespace

std::vector<AdvertCard> ParseAdvertCatalogue(std::string_view text) {
  std::vector<AdvertCard> cards;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    // Stepping past the newline, or past the end of the text on the last line, is what ends the
    // loop.
    begin = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos) continue;
    const std::vector<std::string> fields = SplitFields(line.substr(equals + 1));
    if (fields.size() < 3 || fields[0].empty()) {
      Log("Advert catalogue: the card \"" + std::string(line.substr(0, equals)) +
          "\" needs a picture, a title key and a text key");
      continue;
    }
    cards.push_back({std::string(line.substr(0, equals)), fields[0], fields[1], fields[2],
                     fields.size() > 3 ? fields[3] : std::string()});
  }
  return cards;
}

OwnAdverts::OwnAdverts(const Engine& engine, OwnAdvertsParams params) : engine_(engine), params_(std::move(params)) {}

void OwnAdverts::Initialise(std::function<void()> onReady) {
  if (onReady) onReady();
}

bool OwnAdverts::IsLoaded() const { return pending_ && engine_.time().unscaledTime >= readyAt_; }

void OwnAdverts::RequestAd() {
  if (params_.catalogue.empty() || pending_) return;
  pending_ = true;
  readyAt_ = engine_.time().unscaledTime + params_.loadSeconds;
}

void OwnAdverts::ShowAd() {
  if (!IsLoaded()) return;
  // Returning here leaves the card pending, so it can still be shown after the match.
  if (params_.matchInPlay && params_.matchInPlay()) {
    Log("Adverts: not during a match");
    return;
  }
  const AdvertCard& card = params_.catalogue[next_];
  next_ = (next_ + 1) % params_.catalogue.size();
  // Cleared before present is called, so present can already request the next advert.
  pending_ = false;
  if (params_.present) params_.present(card);
}

}  // namespace ps
