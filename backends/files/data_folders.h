// Where the game's files live on a desktop: the user's data folder and the packaged asset folder.
#pragma once

#include <string>
#include <vector>

namespace ps {

// The folder for the player's files: $PS_DATA_DIR if set, else $XDG_DATA_HOME/paper-soccer, else
// ~/.local/share/paper-soccer; empty when none can be told. Not created here.
std::string UserDataFolder();

// The asset folder: $PS_ASSET_DIR if set, else the first existing of <exe dir>/assets,
// <exe dir>/../share/paper-soccer/assets and the source tree's assets/; empty when none exists (also when
// $PS_ASSET_DIR names no folder).
std::string FindAssetFolder();

// Where the asset folder was looked for and what was found.
struct AssetFolderSearch {
  std::string folder;                 // the folder to use; empty when none of the searched ones exists
  std::vector<std::string> searched;  // every folder tried, in order
};
// `given` alone when not empty (a folder the player named), else the folders FindAssetFolder tries.
AssetFolderSearch LocateAssetFolder(const std::string& given);

// The folder of the running executable; empty when the system does not tell.
std::string ExecutableFolder();

}  // namespace ps
