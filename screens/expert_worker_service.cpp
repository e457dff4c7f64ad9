/*
 * Registers the job maker that ComputerPlayer looks up when it wakes, so call this before the
 * match screen loads.
 */
#include "screens/expert_worker_service.h"

#include <memory>

#include "ai/expert_worker.h"
#include "platform/engine.h"
#include "platform/service_registry.h"

namespace ps {

void OfferExpertWorker(Engine& engine, int threads) {
  engine.services().Own<ExpertJobMaker>(std::make_unique<ThreadedExpertJobMaker>(threads));
}

}  // namespace ps
