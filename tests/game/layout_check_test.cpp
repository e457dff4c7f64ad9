// Every screen in phone, tablet and desktop shapes and in several scripts, walked through its interface tree:
// no two controls overlap, no text leaves its box or the screen, controls and letters are big enough to hit
// and read, and the pitch takes its share of the short side. Prints the smallest target and text per shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/own_adverts.h"
#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "base/random.h"
#include "common/navigation.h"
#include "localization/language_manager.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "menus/confirm_dialog.h"
#include "menus/main_menu_manager.h"
#include "platform/draw_list.h"
#include "platform/layout.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "screens/advert_cards.h"
#include "screens/game_scenes.h"
#include "screens/match_list.h"
#include "screens/replay_analysis.h"
#include "screens/replay_scene.h"
#include "services/match_archive.h"
#include "tests/backends/sdl/sdl_test_support.h"
#include "tests/platform/scoped_environment.h"

namespace ps {
namespace {

struct Shape {
  int width;
  int height;
};

// One screen to look at: how to open it from the menu (or the match) that was just loaded.
struct View {
  std::string name;
  bool match = false;  // on the game screen rather than the menu
  std::function<void(Engine&)> open;
  // Run a few frames after `open`, before the screen is looked at.
  std::function<void(Engine&)> then = nullptr;
};

struct Problem {
  std::string text;
};

struct Figures {
  float smallestTarget = 1e9F;
  std::string smallestTargetName;
  float smallestText = 1e9F;
  std::string smallestTextName;
  float pitchShare = 0.0F;
};

bool Intersect(const Rect& a, const Rect& b, float slack) {
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
         b.y + slack < a.y + a.height;
}

bool Inside(const Rect& inner, const Rect& outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

bool IsUnder(const GameObject* object, const GameObject* ancestor) {
  for (const GameObject* o = object; o != nullptr; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

class LayoutCheck {
 public:
  LayoutCheck(Shape shape, const std::string& language, const std::string& folder) : shape_(shape) {
    const char* source = std::getenv("PS_SOURCE_DIR");
    SdlAppParams params;
    params.width = shape.width;
    params.height = shape.height;
    params.letterbox = false;
    params.minWidth = 1;
    params.minHeight = 1;
    params.restoreWindow = false;
    params.dpi = kUnitDpi;  // a pixel is a unit: the figures read in units
    params.audio.silent = true;
    params.assetFolder = std::string(source != nullptr ? source : ".") + "/assets";
    params.settingsFile = folder + "/settings.txt";
    app_ = SdlApp::Create(params);
    if (!app_) return;
    // The exact shape, even where it is larger than the offscreen display the window was fitted into.
    SDL_SetWindowSize(&app_->window(), shape.width, shape.height);
    app_->Step(1.0 / 60.0);
    app_->engine().settings().SetInt("gdprfirst", 0);
    // The same cup draw and first countries every run.
    app_->engine().SetRandom(std::make_unique<SeededRandom>(3));
    language_ = language;
  }

  bool ok() const { return app_ != nullptr; }

  // Opens `view` on a fresh scene and checks what it shows.
  void Check(const View& view, std::vector<Problem>& problems, Figures& figures) {
    Engine& engine = app_->engine();
    GameLaunch launch;
    launch.country1 = "Italy";
    launch.country2 = "Brazil";
    if (view.match) launch.mode = GameType::Hotseat;
    if (!registered_) {
      first_ = RegisterGameScenes(engine, launch);
      registered_ = true;
    }
    // A match is started from the menu, as a player starts it.
    engine.LoadScene("MainMenu");
    Run(3);
    if (view.match) {
      engine.LoadScene(std::string(kGameplaySceneName));
      Run(3);
    }
    if (auto language = LanguageManager::GetLangByName(engine, language_)) {
      LanguageManager::SetLanguage(engine, *language);
    }
    Run(2);
    if (view.open) view.open(engine);
    if (view.then) {
      Run(3);
      view.then(engine);
    }
    Run(90);
    Inspect(view.name, problems, figures);
    // PS_KEEP_PICTURES=DIR keeps what each screen looked like, to look at by eye.
    if (const char* keep = std::getenv("PS_KEEP_PICTURES")) {
      if (SurfacePtr frame = app_->StepAndCapture(1.0 / 60.0)) {
        SavePng(*frame, std::string(keep) + "/" + std::to_string(shape_.width) + "x" + std::to_string(shape_.height) +
                            "-" + language_ + "-" + view.name + ".png");
      }
    }
  }

 private:
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) app_->Step(1.0 / 60.0);
  }

  void Inspect(const std::string& where, std::vector<Problem>& problems, Figures& figures) {
    Engine& engine = app_->engine();
    const Vector2 screenSize = engine.input().screenSize();
    const Rect screen{0, 0, screenSize.x, screenSize.y};
    const DrawList list = CollectDrawList(engine, screenSize);
    const std::string at =
        std::to_string(shape_.width) + "x" + std::to_string(shape_.height) + " " + language_ + " " + where;
    const auto report = [&](const std::string& text) { problems.push_back({at + ": " + text}); };
    // The controls a press can reach: drawn, taking presses, and not covered at their centre by a later picture.
    struct Control {
      const GameObject* object;
      Rect rect;      // the part not covered
      Rect whole;     // its size
      bool scrolled;  // partly under a band: the list it is in shows the rest when scrolled
    };
    std::vector<Control> controls;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const DrawItem& item = list[i];
      if (item.kind != DrawKind::UiImage || item.object == nullptr) continue;
      const Selectable* control = item.object->GetComponent<Selectable>();
      if (control == nullptr || !control->IsInteractable()) continue;
      if (!Intersect(item.rect, screen, 0.0F)) continue;
      bool covered = false;
      Rect visible = item.rect;
      bool scrolled = false;
      for (std::size_t j = i + 1; j < list.size() && !covered; ++j) {
        const DrawItem& over = list[j];
        if (over.kind != DrawKind::UiImage || over.object == nullptr || IsUnder(over.object, item.object)) continue;
        const Graphic* graphic = over.object->GetComponent<Graphic>();
        if (graphic == nullptr || !graphic->raycastTarget) continue;
        // Another control over this one is an overlap, unless it covers it whole (a dimmed overlay that closes).
        if (over.object->GetComponent<Selectable>() != nullptr) {
          covered = Inside(visible, over.rect, 0.0F);
          continue;
        }
        covered = over.rect.Contains(visible.center());
        // A band across the whole control (a list's header or footer) hides the part beneath it.
        if (!covered && over.rect.x <= visible.x && over.rect.x + over.rect.width >= visible.x + visible.width &&
            Intersect(over.rect, visible, 0.0F)) {
          scrolled = true;
          const float top = visible.y + visible.height;
          if (over.rect.y <= visible.y) visible.y = std::min(top, over.rect.y + over.rect.height);
          if (over.rect.y + over.rect.height >= top) visible.height = std::max(0.0F, over.rect.y - visible.y);
          visible.height = std::max(0.0F, std::min(visible.height, top - visible.y));
        }
      }
      // A control partly scrolled under a band is measured by its whole size and seen by its uncovered part.
      if (!covered && visible.height > 0.0F) controls.push_back({item.object, visible, item.rect, scrolled});
    }
    const float minTarget = shape_.width <= 400 || shape_.height <= 400 ? kMinTargetUnitsSmallPhone : kMinTargetUnits;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const Control& c = controls[i];
      const float side = std::min(c.whole.width, c.whole.height);
      if (side < figures.smallestTarget) {
        figures.smallestTarget = side;
        figures.smallestTargetName = at + " " + c.object->name();
      }
      if (side + 0.5F < minTarget) report(c.object->name() + " is " + std::to_string(side) + " units across");
      if (!c.scrolled && !Inside(c.rect, screen, 1.0F)) report(c.object->name() + " is cut by the screen's edge");
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const Control& d = controls[j];
        if (IsUnder(d.object, c.object) || IsUnder(c.object, d.object)) continue;
        if (Intersect(c.rect, d.rect, 1.0F)) report(c.object->name() + " overlaps " + d.object->name());
      }
    }
    TextPainter& painter = app_->painter().text();
    // Whether a picture drawn after item `i` that takes presses lies over part of it (a list's header or footer).
    const auto underBand = [&list](std::size_t i) {
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        const DrawItem& over = list[j];
        if (over.kind != DrawKind::UiImage || over.object == nullptr || IsUnder(list[i].object, over.object)) continue;
        const Graphic* graphic = over.object->GetComponent<Graphic>();
        if (graphic != nullptr && graphic->raycastTarget && Intersect(over.rect, list[i].rect, 0.0F)) return true;
      }
      return false;
    };
    std::vector<std::pair<Rect, std::string>> texts;  // where the letters drawn so far lie
    for (std::size_t i = 0; i < list.size(); ++i) {
      const DrawItem& item = list[i];
      if (item.kind != DrawKind::UiText || item.text.empty() || item.object == nullptr) continue;
      if (item.color.a <= 0.01F || !Intersect(item.rect, screen, 0.0F)) continue;
      const bool scrolledUnder = underBand(i);
      // Drawn as the painter draws it: wrapped to the box, made smaller when its words do not fit.
      int size = static_cast<int>(std::lround(item.fontSize));
      const int wrap = static_cast<int>(std::floor(item.rect.width));
      const TextTexture* text = painter.Render(item.text, item.font, size, wrap, HorizontalAlignment::Center);
      for (int attempt = 0; attempt < 3 && text != nullptr && size > 8; ++attempt) {
        const float scale = std::min(item.rect.width / static_cast<float>(text->width),
                                     item.rect.height / static_cast<float>(text->height));
        if (scale >= 1.0F) break;
        size = std::max(8, std::min(size - 1, static_cast<int>(std::floor(static_cast<float>(size) * scale))));
        text = painter.Render(item.text, item.font, size, wrap, HorizontalAlignment::Center);
      }
      if (text == nullptr) continue;
      const std::string name = item.object->name() + " \"" + item.text.substr(0, 24) + "\"";
      if (static_cast<float>(size) < figures.smallestText) {
        figures.smallestText = static_cast<float>(size);
        figures.smallestTextName = at + " " + name;
      }
      if (static_cast<float>(size) + 0.5F < kMinTextUnits)
        report(name + " is drawn " + std::to_string(size) + " units high");
      const bool overflows = static_cast<float>(text->width) > item.rect.width + 2.0F ||
                             static_cast<float>(text->height) > item.rect.height + 2.0F;
      if (overflows) {
        report(name + " does not fit its box");
      }
      const float w = static_cast<float>(text->width);
      const float h = static_cast<float>(text->height);
      const Rect drawn = AlignedTextBox(item.rect, item.alignment, {w, h});
      if (!scrolledUnder) {
        // A line's box holds the font's spacing above and below the letters: neighbours may share a little of it.
        for (const auto& [other, otherName] : texts) {
          const float slack = 0.2F * std::min(other.height, drawn.height);
          if (Intersect(drawn, other, slack)) report(name + " runs into " + otherName);
        }
        texts.push_back({drawn, name});
      }
      if (scrolledUnder) continue;
      if (!Inside(drawn, screen, 1.0F) && Inside(item.rect, screen, 1.0F)) report(name + " leaves the screen");
      if (!Inside(item.rect, screen, 1.0F)) report(name + " is cut by the screen's edge");
    }
    // On the game screen the signs around the pitch (flags, scores, attack arrows, turn lines) keep apart from each
    // other and from the controls in the corners.
    if (where == "Match" || where == "MatchWithNames") {
      std::vector<std::pair<Rect, std::string>> signs;
      for (const auto& [drawn, name] : texts) {
        if (name.rfind("Player1Name", 0) == 0 || name.rfind("Player2Name", 0) == 0) signs.push_back({drawn, name});
      }
      for (const char* name : {"TurnTimer1", "TurnTimer2"}) {
        for (const DrawItem* clock : FindDrawItems(list, name)) signs.push_back({clock->rect, name});
      }
      for (const char* name : {"Flag1", "Flag2"}) {
        for (const DrawItem* flag : FindDrawItems(list, name)) signs.push_back({flag->rect, name});
      }
      for (const char* name : {"AttackArrow1", "AttackArrow2"}) {
        for (const DrawItem* arrow : FindDrawItems(list, name)) {
          float x0 = 1e9F, y0 = 1e9F, x1 = -1e9F, y1 = -1e9F;
          for (const Vector2& p : arrow->points) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
          }
          const float half = arrow->width / 2.0F;
          signs.push_back({{x0 - half, y0 - half, x1 - x0 + 2.0F * half, y1 - y0 + 2.0F * half}, name});
        }
      }
      for (const char* name : {"Score1", "Score2", "TurnLine1", "TurnLine2"}) {
        for (const DrawItem* text : FindDrawItems(list, name)) {
          if (text->text.empty()) continue;
          const TextTexture* drawn = painter.Render(
              text->text, text->font, static_cast<int>(std::lround(text->fontSize)), 0, HorizontalAlignment::Center);
          if (drawn == nullptr) continue;
          const Vector2 size{static_cast<float>(drawn->width), static_cast<float>(drawn->height)};
          // The line's box holds the font's spacing above and below the letters: a fifth of it may touch.
          const float inset = 0.2F * size.y;
          signs.push_back(
              {{text->rect.x - size.x / 2.0F, text->rect.y - size.y / 2.0F + inset, size.x, size.y - 2.0F * inset},
               name});
        }
      }
      for (std::size_t i = 0; i < signs.size(); ++i) {
        for (std::size_t j = i + 1; j < signs.size(); ++j) {
          if (Intersect(signs[i].first, signs[j].first, 1.0F)) report(signs[i].second + " overlaps " + signs[j].second);
        }
        for (const Control& c : controls) {
          if (Intersect(signs[i].first, c.rect, 1.0F)) report(signs[i].second + " lies under " + c.object->name());
        }
      }
    }
    for (const DrawItem* grass : FindDrawItems(list, "Grass")) {
      const bool wide = screenSize.x > screenSize.y;
      const float share = wide ? grass->rect.height / screenSize.y : grass->rect.width / screenSize.x;
      figures.pitchShare = share;
      if (share < 0.85F) report("the pitch takes " + std::to_string(share) + " of the short side");
    }
  }

  Shape shape_;
  std::string language_;
  std::unique_ptr<SdlApp> app_;
  bool registered_ = false;
  std::string first_;
};

MainMenuManager& Menu(Engine& engine) { return *MainMenuManager::Instance.of(engine); }

void ShowPanel(Engine& engine, const char* panel) {
  Menu(engine).SwitchToPanel(std::string_view{panel}, false);
  if (std::string_view{panel} != "Main") Menu(engine).FindPanel("Main")->gameObject().SetActive(false);
}

void Press(Engine& engine, const char* name) {
  if (GameObject* object = engine.Find(name, true)) {
    if (auto* button = object->GetComponent<Button>()) button->Click();
  }
}

// The long-lived pop-ups (rating, privacy) outlive scene loads: the match comes first, each pop-up last.
std::vector<View> Views() {
  std::vector<View> views;
  views.push_back({"Match", true, {}});
  // Online: both players' names, long ones, and both turn clocks shown; no hint nor undo.
  views.push_back({"MatchWithNames", true,
                   [](Engine& e) {
                     for (const char* label : {"Player1Name", "Player2Name"}) {
                       GameObject* object = e.Find(label, true);
                       ASSERT_NE(object, nullptr) << label;
                       object->SetActive(true);
                       object->GetComponent<Text>()->text = "Maximiliana Wolkenstein";
                     }
                     for (const char* clock : {"TurnTimer1", "TurnTimer2"}) {
                       GameObject* object = e.Find(clock, true);
                       ASSERT_NE(object, nullptr) << clock;
                       object->SetActive(true);
                     }
                   },
                   [](Engine& e) {
                     // Nobody offers a hint online: the computer's player stands down with its button.
                     if (PlayManager* pm = PlayManager::Instance.of(e)) {
                       if (auto* computer = pm->GetComponent<ComputerPlayer>()) computer->SetEnabled(false);
                     }
                     for (const char* button : {"HintButton", "UndoButton"}) {
                       if (GameObject* object = e.Find(button, true)) object->SetActive(false);
                     }
                   }});
  views.push_back({"EndOfMatch", true, [](Engine& e) {
                     if (GameObject* end = e.Find("EndGamePanel", true)) end->SetActive(true);
                   }});
  views.push_back({"LeaveDialog", true, [](Engine& e) { Press(e, "MenuButton"); }});
  for (const char* panel : {"Main", "PlayMode", "SinglePlayer", "Hotseat", "Championship", "Online", "OnlinePrivate",
                            "Leaderboards", "SelectCountry"}) {
    views.push_back({panel, false, [panel](Engine& e) { ShowPanel(e, panel); }});
  }
  // The statistics' online tab, offline here: the line saying it needs the network.
  views.push_back({"LeaderboardsOnline", false, [](Engine& e) {
                     ShowPanel(e, "Leaderboards");
                     Press(e, "StatsTabOnline");
                   }});
  views.push_back({"Matches", false, [](Engine& e) {
                     // A full list: as many matches as it shows rows, the longest result in front.
                     if (MatchArchive* archive = e.services().Find<MatchArchive>();
                         archive != nullptr && archive->Count() == 0) {
                       for (int i = 0; i < 6; ++i) {
                         ArchivedMatch match;
                         match.kind = "two players";
                         match.country1 = i % 2 == 0 ? "Italy" : "Brazil";
                         match.country2 = i % 2 == 0 ? "Brazil" : "Italy";
                         match.notation = "ps1-9x11-1-0.2.-t1";
                         match.winner = 1;
                         match.how = "time";
                         archive->Add(match);
                       }
                     }
                     ShowPanel(e, "Matches");
                   }});
  views.push_back({"MatchesRefused", false, [](Engine& e) {
                     // The longest reason a refused match gets, over the list.
                     ShowPanel(e, "Matches");
                     ASSERT_NE(e.Find("Matches", true), nullptr);
                     MatchList* list = e.Find("Matches", true)->GetComponent<MatchList>();
                     ASSERT_NE(list, nullptr);
                     EXPECT_FALSE(list->OpenShared("ps1-9x11-1-0.2.56.4"));
                   }});
  // The replay with its analysis shown: the graph, its marks and the summary, at the end of a blunder (turn 14,
  // steps 21 and 22) with the better turn beside it.
  views.push_back({"Replay", false,
                   [](Engine& e) {
                     if (GameManager* settings = GameManager::Instance.of(e)) {
                       settings->replayMatch.notation =
                           "ps1-9x11-1-1.3.1.35.70.24.17.55.00.0.1.3.16.45.70.24.77.65.0-t2";
                       settings->replayMatch.country1 = "Italy";
                       settings->replayMatch.country2 = "Brazil";
                     }
                     e.LoadScene(kReplaySceneName);
                   },
                   [](Engine& e) {
                     GameObject* controller = e.Find("ReplayController");
                     ASSERT_NE(controller, nullptr);
                     auto* analysis = controller->GetComponent<ReplayAnalysisView>();
                     ASSERT_NE(analysis, nullptr);
                     analysis->params.thinkSeconds = 0;
                     analysis->params.maxNodes = 5000;
                     analysis->Toggle();
                     controller->GetComponent<ReplayViewer>()->SeekTo(22);
                   }});
  views.push_back({"ReplayInAPage", false, [](Engine& e) {
                     // In a browser the share button copies a link, and says so.
                     e.LoadScene(kReplaySceneName);
                     e.RunFrame(1.0 / 60.0);
                     GameObject* caption = e.Find("ShareButtonText", true);
                     ASSERT_NE(caption, nullptr);
                     auto* translated = caption->GetComponent<TranstatedText>();
                     ASSERT_NE(translated, nullptr);
                     translated->key = "replay_copy_link";
                     translated->UpdateText();
                   }});
  views.push_back({"Help", false, [](Engine& e) { Menu(e).SwitchToHelp(); }});
  // Each of the game's own advert cards, as its catalogue gives it.
  for (const char* card : {"online", "championship", "rate"}) {
    views.push_back({std::string("AdvertCard-") + card, false, [card](Engine& e) {
                       const auto text = e.resources().LoadText(kAdvertCatalogue);
                       ASSERT_TRUE(text.has_value());
                       for (const AdvertCard& c : ParseAdvertCatalogue(*text)) {
                         if (c.name == card) PresentCard(e, c);
                       }
                       ASSERT_NE(e.Find("CardDismiss", true), nullptr) << card;
                     }});
  }
  views.push_back({"QuitDialog", false, [](Engine& e) { Press(e, "QuitButton"); }});
  views.push_back({"RatePanel", false, [](Engine& e) { Press(e, "RateButton"); }});
  views.push_back({"Privacy", false, [](Engine& e) {
                     Press(e, "RateLater");
                     Press(e, "PrivacyButton");
                   }});
  return views;
}

TEST(LayoutCheckTest, EveryScreenFitsEveryShapeInEveryScript) {
  testing::UseOffscreenDrivers();
  ASSERT_NE(std::getenv("PS_SOURCE_DIR"), nullptr) << "the tests are run with the source folder in PS_SOURCE_DIR";
  ScopedLogCapture log;
  const Shape shapes[] = {{390, 844}, {844, 390}, {820, 1180}, {1280, 800}, {1920, 1080}, {640, 480}};
  // The game's language, and the device's, which the rating and privacy pop-ups follow. None of the game's own
  // languages is written in Arabic script; the pop-ups are, on a device set to Arabic, over the menu in English.
  struct Language {
    const char* name;
    const char* locale;
    bool popUpsOnly = false;
  };
  const Language languages[] = {{"English", "en_GB.UTF-8"},
                                {"German", "de_DE.UTF-8"},
                                {"Russian", "ru_RU.UTF-8"},
                                {"Japanese", "ja_JP.UTF-8"},
                                {"Arabic", "ar_EG.UTF-8", true}};
  const std::vector<View> views = Views();
  std::vector<Problem> problems;
  for (const Shape& shape : shapes) {
    Figures figures;
    for (const Language& language : languages) {
      testing::ScopedEnvironment locale("LC_ALL", language.locale);
      testing::ScratchFolder folder;
      LayoutCheck check(shape, language.name, folder.path().string());
      ASSERT_TRUE(check.ok());
      for (const View& view : views) {
        if (!language.popUpsOnly || view.name == "RatePanel" || view.name == "Privacy")
          check.Check(view, problems, figures);
      }
    }
    std::printf("%dx%d %s: smallest target %.0f (%s), smallest text %.0f (%s), pitch %.0f%% of the short side\n",
                shape.width, shape.height,
                LayoutName(ChooseLayout({static_cast<float>(shape.width), static_cast<float>(shape.height)}, kUnitDpi)),
                figures.smallestTarget, figures.smallestTargetName.c_str(), figures.smallestText,
                figures.smallestTextName.c_str(), figures.pitchShare * 100.0F);
  }
  for (const Problem& p : problems) ADD_FAILURE() << p.text;
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems";
}

}  // namespace
}  // namespace ps
