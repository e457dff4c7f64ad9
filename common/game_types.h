// The mode of a match and the computer's strength, shared by the menu, the match and the search.
#pragma once

namespace ps {

enum class GameType { SinglePlayer = 0, Hotseat = 1, Championship = 2, Online = 3 };

// There is no value 0.
enum class GameDifficulty { Easy = 1, Medium = 2, Hard = 3 };

}  // namespace ps
