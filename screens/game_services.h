// The long-lived services every scene brings along: the game settings (with countries and statistics), the
// language manager, the sound manager and the online connection. The first copy of each survives; a later
// scene's copies go at once.
#pragma once

namespace ps {

class Scene;

// Adds the services' root objects to `scene`; call from the setup of every scene that may be loaded first.
void AddGameServices(Scene& scene);

}  // namespace ps
