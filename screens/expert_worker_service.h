// Offers the expert's worker thread to every game screen of an engine (desktop builds).
#pragma once

namespace ps {

class Engine;

// Sets a maker of threaded expert jobs on the engine's services; the game screen then thinks off its frame.
void OfferExpertWorker(Engine& engine);

}  // namespace ps
