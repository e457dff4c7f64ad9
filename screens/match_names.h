// How the list of matches and the replay name the two sides of an archived match.
#pragma once

#include <string>

#include "services/match_archive.h"

namespace ps {

class Engine;

// The name of player 1 or 2 of `match`: the nickname of an online player, else the country in the current
// language, else the player's role ("Player 1" translated for two players).
std::string ArchivedSideName(Engine& engine, const ArchivedMatch& match, int player);

}  // namespace ps
