// The mode of a match and the computer's strength, shared by the menu, the match and the search.
#pragma once

namespace ps {

enum class GameType { SinglePlayer = 0, Hotseat = 1, Championship = 2, Online = 3 };

// There is no value 0. Expert is the game's own fourth level, searched by the expert search.
enum class GameDifficulty { Easy = 1, Medium = 2, Hard = 3, Expert = 4 };

}  // namespace ps
