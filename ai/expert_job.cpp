#include "ai/expert_job.h"

#include <utility>

namespace ps {

void InPlaceExpertJob::Start(ExpertBoard board, const ExpertSettings& settings) {
  pending_ = std::move(board);
  settings_ = settings;
}

std::optional<ExpertResult> InPlaceExpertJob::Poll() {
  if (!pending_) return std::nullopt;
  // A fresh table each time, as on the worker: a position gets the same answer whatever was searched before.
  ExpertSearch search(settings_);
  ExpertResult result = search.Search(*pending_);
  pending_.reset();
  return result;
}

}  // namespace ps
