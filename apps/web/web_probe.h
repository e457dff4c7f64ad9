// What the page's browser tests read of a running game: the scene, where named things are drawn, and the match.
#pragma once

#include <string>

namespace ps {

class WebApp;

// Lets ps_web_probe answer for `app` (which must outlive the page's run).
void InstallWebProbe(WebApp& app);

// The probe's answer as JSON: {"scene", "frame", "cssPerCm", "items": {name: [x, y, w, h]} (CSS pixels from the
// canvas' top-left, for every named interface image and the ball), "match": {...} while a match screen is up}.
std::string WebProbeJson(WebApp& app);

}  // namespace ps
