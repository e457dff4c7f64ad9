/*
 * Shows what happened to the stored settings at start-up as a closable panel on the given canvas.
 * The notice's kind picks one of two translated messages, and the file's path stands below it as
 * plain, untranslated text. When there is no notice, nothing is built.
 */
#include "menus/settings_notice.h"

#include "localization/string_keys.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/resources.h"
#include "platform/settings.h"

namespace ps {

std::string PathOnTwoLines(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path with no slash, or with just a leading one, stays whole: "/a.cfg" is returned as it is,
  // while "/data/x/a.cfg" becomes "/data/x/" and "a.cfg".
  if (slash == std::string::npos || slash == 0) return path;
  return path.substr(0, slash + 1) + "\n" + path.substr(slash + 1);
}

GameObject* AddSettingsNotice(GameObject& canvas) {
  const SettingsNotice notice = canvas.engine().settings().TakeStartupNotice();
  if (notice.kind == SettingsNotice::Kind::None) return nullptr;
  const std::string_view message =
      notice.kind == SettingsNotice::Kind::MovedAside ? keys::kMenuSettingsCopyKept : keys::kMenuSettingsLeftAlone;

  // At the bottom of the menu, above everything else, until the player closes it.
  const RectPlacement bottom{{0.5F, 0.0F}, {0.5F, 0.0F}, {0.5F, 0.0F}, {1000.0F, 400.0F}, {0.0F, 40.0F}};
  GameObject& panel = MakeImage(canvas, kSettingsNoticeName, bottom, nullptr, kPanelColor).gameObject();
  // The rows are measured from the panel's top edge: the message spans 20 to 150 and the path 155
  // to 265. The button, 90 high and 25 above the bottom, starts at 285 of 400, so the three do not
  // overlap.
  const RectPlacement top{{0.0F, 1.0F}, {1.0F, 1.0F}, {0.5F, 1.0F}, {-60.0F, 130.0F}, {0.0F, -20.0F}};
  Translate(MakeLabel(panel, "SettingsNoticeText", top, "", 38), message);
  const RectPlacement middle{{0.0F, 1.0F}, {1.0F, 1.0F}, {0.5F, 1.0F}, {-60.0F, 110.0F}, {0.0F, -155.0F}};
  MakeLabel(panel, "SettingsNoticeFile", middle, PathOnTwoLines(notice.file), 30);
  const RectPlacement low{{0.5F, 0.0F}, {0.5F, 0.0F}, {0.5F, 0.0F}, {320.0F, 90.0F}, {0.0F, 25.0F}};
  // The click comes after this function has returned, so the callback carries its own pointer to
  // the panel.
  GameObject* target = &panel;
  Translated(MakeButton(panel, "SettingsNoticeClose", low, canvas.engine().resources().LoadPicture("Pictures/button"),
                        "", 40, [target] { target->Destroy(); }),
             keys::kMenuNoticeClose);
  return &panel;
}

}  // namespace ps
