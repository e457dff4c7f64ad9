// What the browser tests' page (not the one players load) tells its tests of a running game: the scene, where named
// things are drawn, and the match.
#pragma once

#include <string>

namespace ps {

class WebApp;

// Lets ps_web_probe answer for `app` (which must outlive the page's run).
void InstallWebProbe(WebApp& app);

// The probe's answer as JSON: {"scene", "frame" (the engine's frames so far), "painted" (the frames painted on the
// canvas), "resting" (the last frame changed nothing and nothing is due), "cssPerCm", "items": {name: {"r": [x, y, w,
// h] in CSS pixels from the canvas' top-left, "p": picture, "t": text}} for the first drawn interface image or label of
// each name and the ball, "match": {"canControl", "gameEnded", "player" (to move), "me" (the local player online, else
// 0), "winner", "steps", "legal", "ball" ([x, y]), "board" (the players' segments in order), "neighbours" (where the
// ball's eight neighbours are drawn, [x, y] in CSS pixels in direction order)} or null, "frameMs": the last frames'
// durations on the page's thread}.
std::string WebProbeJson(WebApp& app);

// `text` as a JSON string (control characters dropped).
std::string JsonText(const std::string& text);

}  // namespace ps
