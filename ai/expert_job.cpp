/*
 * Keeps a position until Poll searches it within that call; the search object is reused, so its
 * table survives while the table size stays the same.
 */
#include "ai/expert_job.h"

#include <utility>

namespace ps {

void InPlaceExpertJob::Start(ExpertBoard board, const ExpertSettings& settings) {
  pending_ = std::move(board);
  settings_ = settings;
}

std::optional<ExpertResult> InPlaceExpertJob::Poll() {
  if (!pending_) return std::nullopt;
  if (!search_) {
    search_ = std::make_unique<ExpertSearch>(settings_);
  } else {
    search_->SetSettings(settings_);
  }
  ExpertResult result = search_->Search(*pending_);
  pending_.reset();
  return result;
}

}  // namespace ps
