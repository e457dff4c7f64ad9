// Offers the expert's worker thread to every game screen of an engine (desktop builds).
#pragma once

namespace ps {

class Engine;

// Sets a maker of threaded expert jobs on the engine's services; the game screen then thinks off its frame, its
// search on `threads` threads (at most kMaxExpertThreads).
void OfferExpertWorker(Engine& engine, int threads = 1);

}  // namespace ps
