// SDL's events as the game's input: the left button or the first finger is the primary pointer in game pixels
// (y upwards, inside the letterboxed screen), Escape is the back key, and the keypad and friends are keys that
// go down and up.
#include <gtest/gtest.h>

#include <tuple>

#include <memory>
#include <optional>
#include <vector>

#include "backends/sdl/sdl_app.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

// Feeds hand-made SDL events through SDL's own queue into a running SdlApp and checks the Input
// that the frame leaves behind. Small builders zero an event and set the fields a test needs; the
// fixture's Frame pushes a batch, steps the app once and hands back the engine's input. One app
// serves a whole test, so held buttons, fingers and keys carry over from one table row to the next
// and the rows must stay in order. Mouse positions are window pixels, while finger positions are
// fractions of the window.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Sets only the scancode, the key's place on the keyboard, and leaves the keycode zero, so the
// mapping must go by scancode. SDL marks the downs it sends while a key is kept pressed with
// `repeat`.
SDL_Event KeyDown(SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event KeyUp(SDL_Scancode code) {
  SDL_Event e = KeyDown(code);
  e.type = SDL_KEYUP;
  return e;
}

// Runs a real app without sound, with its settings in a scratch folder. The folder is declared
// before the app, so it is still there while the app is destroyed.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseOffscreenDrivers();
    SdlAppParams params;
    params.width = 100;  // the game's screen is square; the 100 x 200 window gets bars above and below
    params.height = 100;
    params.audio.silent = true;
    params.settingsFile = folder_ / "settings.txt";
    app_ = SdlApp::Create(params);
    ASSERT_NE(app_, nullptr);
    // A 100 x 100 screen centred in a 100 x 200 window leaves 50 pixels above and 50 below, the
    // offset that the pointer test relies on.
    SDL_SetWindowSize(&app_->window(), 100, 200);
    // One frame with no time passing comes first, so the tests start after the resize has been
    // handled.
    app_->Step(0.0);
  }

  // Pushes the events, runs a frame and gives this frame's input.
  const Input& Frame(const std::vector<SDL_Event>& events) {
    // SDL_PushEvent takes a pointer to a changeable event and copies it into the queue, hence the
    // copy in the loop.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    app_->Step(1.0 / 60.0);
    // Refers to the engine's own input, so read it before the next Frame call.
    return app_->engine().input();
  }

  testing::ScratchFolder folder_;
  std::unique_ptr<SdlApp> app_;
};

TEST_F(SdlInputTest, ThePrimaryPointerIsInGamePixelsWithYUpwards) {
  ASSERT_EQ(app_->layout().y, 50);
  const struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    bool down, held, up;
    // Window y has the 50 pixel bar taken off and is then turned over: a press at (10, 60) is 10
    // below the screen's top, so y is 100 - 10 = 90. A finger at (0.25, 0.75) is window pixel (25,
    // 150), 100 below the top, so y is 0.
    Vector2 position;
  } cases[] = {
      {"left button down", {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 60)}, true, true, false, {10, 90}},
      {"drag", {MouseMotion(30, 140)}, false, true, false, {30, 10}},
      {"a right button does nothing",
       {MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0)},
       false,
       true,
       false,
       {30, 10}},
      {"mouse copies of touches are ignored",
       {MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0, SDL_TOUCH_MOUSEID)},
       false,
       true,
       false,
       {30, 10}},
      {"left button up", {MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 100)}, false, false, true, {40, 50}},
      {"first finger down", {Finger(SDL_FINGERDOWN, 7, 0.5F, 0.5F)}, true, true, false, {50, 50}},
      {"a second finger is ignored",
       {Finger(SDL_FINGERDOWN, 8, 0.1F, 0.1F), Finger(SDL_FINGERUP, 8, 0.1F, 0.1F)},
       false,
       true,
       false,
       {50, 50}},
      {"first finger moves", {Finger(SDL_FINGERMOTION, 7, 0.25F, 0.75F)}, false, true, false, {25, 0}},
      {"first finger up", {Finger(SDL_FINGERUP, 7, 0.25F, 0.75F)}, false, false, true, {25, 0}},
      {"a tap within one frame",
       {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 55),
        MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 55)},
       true,
       false,
       true,
       {5, 95}},
  };
  // The rows are one continuous story: the right-button row expects `held` because the left button
  // went down two rows earlier. The last row presses and releases within one frame, so down and up
  // are both true while held is already false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Input& in = Frame(c.events);
    EXPECT_EQ(in.pointerDown(), c.down);
    EXPECT_EQ(in.pointerHeld(), c.held);
    EXPECT_EQ(in.pointerUp(), c.up);
    EXPECT_EQ(in.pointerPosition(), c.position);
  }
}

TEST_F(SdlInputTest, EscapeIsTheBackKeyAndTheGameKeysAreMapped) {
  const struct Case {
    SDL_Scancode code;
    bool repeat;
    bool back;
    // Empty when the event must not reach any game key, as for letters, the top row's digits and
    // repeated downs.
    std::optional<Key> key;
    bool up = false;  // the key goes up instead of down
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, false, false, std::nullopt},       // down: nothing yet
      {SDL_SCANCODE_ESCAPE, false, true, std::nullopt, true},  // up: the back key
      {SDL_SCANCODE_ESCAPE, true, false, std::nullopt},
      {SDL_SCANCODE_KP_1, false, false, Key::Keypad1},
      {SDL_SCANCODE_KP_5, false, false, Key::Keypad5},
      {SDL_SCANCODE_KP_9, false, false, Key::Keypad9},
      {SDL_SCANCODE_UP, false, false, Key::Up},
      {SDL_SCANCODE_UP, true, false, std::nullopt},
      {SDL_SCANCODE_UP, false, false, Key::Up, true},
      {SDL_SCANCODE_LEFT, false, false, Key::Left},
      {SDL_SCANCODE_RETURN, false, false, Key::Enter},
      {SDL_SCANCODE_KP_ENTER, false, false, Key::Enter},
      {SDL_SCANCODE_SPACE, false, false, Key::Space},
      {SDL_SCANCODE_BACKSPACE, false, false, Key::Backspace},
      {SDL_SCANCODE_TAB, false, false, Key::Tab},
      {SDL_SCANCODE_A, false, false, std::nullopt},
      {SDL_SCANCODE_1, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    const Input& in = Frame({c.up ? KeyUp(c.code) : KeyDown(c.code, c.repeat)});
    EXPECT_EQ(in.backPressed(), c.back);
    // Goes through every key, so an event that also set a wrong one would fail. An empty optional
    // equals no key, so such rows expect false throughout.
    for (int k = 0; k < kKeyCount; ++k) {
      const Key key = static_cast<Key>(k);
      EXPECT_EQ(in.keyPressed(key), !c.up && c.key == key) << "key " << k;
      EXPECT_EQ(in.keyReleased(key), c.up && c.key == key) << "key " << k;
    }
    if (c.key) {
      EXPECT_EQ(in.keyHeld(*c.key), !c.up) << "held from its down until its up";
    }
  }
  const Input& next = Frame({});
  EXPECT_FALSE(next.backPressed()) << "a key counts in one frame only";
}

TEST_F(SdlInputTest, WheelScrollsTowardsTheUserAsPositiveLines) {
  // SDL counts y as positive away from the user, so -2 gives 2 lines and 1 gives -1. A flipped
  // wheel reports the opposite sign, so there 1 stays 1.
  for (const auto& [y, direction, lines] :
       {std::tuple{-2, SDL_MOUSEWHEEL_NORMAL, 2.0F}, std::tuple{1, SDL_MOUSEWHEEL_NORMAL, -1.0F},
        std::tuple{1, SDL_MOUSEWHEEL_FLIPPED, 1.0F}}) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = static_cast<Uint32>(direction);
    EXPECT_FLOAT_EQ(Frame({e}).scrollLines(), lines) << y;
  }
  EXPECT_FLOAT_EQ(Frame({}).scrollLines(), 0.0F) << "one frame only";
}

TEST_F(SdlInputTest, TypedTextReachesTheGame) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array; the bounded copy keeps it terminated. The two
  // characters take 6 bytes in UTF-8.
  SDL_strlcpy(e.text.text, "日本", sizeof e.text.text);
  EXPECT_EQ(Frame({e}).typedText(), "日本");
}

}  // namespace
}  // namespace ps
