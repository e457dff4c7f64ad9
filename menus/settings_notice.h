// The start menu's one-time notice that the stored settings could not be read when the game started.
#pragma once

#include <string>

namespace ps {

class GameObject;

// Name of the notice's panel object.
inline constexpr const char* kSettingsNoticeName = "SettingsNotice";

// Takes the stored settings' start-up notice and, when there is one, shows it over `canvas` as a small
// panel naming the file, with a button that closes it. The panel, or null when there is nothing to tell.
GameObject* AddSettingsNotice(GameObject& canvas);

// `path` as two lines, its folder and its file name, so a long path stays readable in a narrow panel.
std::string PathOnTwoLines(const std::string& path);

}  // namespace ps
