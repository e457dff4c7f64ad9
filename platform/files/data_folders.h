// Where the game's files live on a desktop: the user's data folder and the packaged asset folder.
#pragma once

#include <string>

namespace ps {

// The folder for the player's files: $PS_DATA_DIR if set, else $XDG_DATA_HOME/paper-soccer, else
// ~/.local/share/paper-soccer; empty when none can be told. Not created here.
std::string UserDataFolder();

// The asset folder: $PS_ASSET_DIR if set, else the first existing of <exe dir>/assets,
// <exe dir>/../share/paper-soccer/assets and the source tree's assets/; empty when none exists.
std::string FindAssetFolder();

// The folder of the running executable; empty when the system does not tell.
std::string ExecutableFolder();

}  // namespace ps
