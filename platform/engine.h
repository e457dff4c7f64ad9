// The engine: scenes, the frame loop, game time, input, tweens, routines and the platform services.
//
// One frame (RunFrame) runs, in this order:
//   1. a scene load asked for between frames
//   2. input: the backend's events become this frame's state; interface controls get presses and clicks
//   3. update: Start of components not yet started, then Update of every live component
//   4. routines waiting for the next frame, for seconds or for a condition
//   5. LateUpdate
//   6. tweens
//   7. routines waiting for the end of the frame
//   8. objects marked by Destroy are removed; a scene load asked for in this frame is applied (the old
//      scene's objects are removed, the new scene is built and woken, sceneLoaded is raised)
//   9. drawing: the draw list is collected and handed to the backend
// Several engines may live in one process; components reach theirs through Component::engine(), and the static
// `Instance` names of long-lived components resolve to the current engine's (engine_local.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/service_registry.h"
#include "platform/tween.h"

namespace ps {

class StoredSettings;
class Resources;
class AudioDevice;
class DeviceServices;
class RandomSource;
class Camera;
struct DrawItem;
using DrawList = std::vector<DrawItem>;

// Game time of the current frame.
struct GameTime {
  double time = 0.0;               // scaled seconds since the engine started, at this frame
  float deltaTime = 0.0F;          // scaled duration of this frame
  double unscaledTime = 0.0;       // real seconds since the engine started
  float unscaledDeltaTime = 0.0F;  // real duration of this frame
  float timeScale = 1.0F;          // factor from real to game time
  std::int64_t frameCount = 0;     // frames run so far; the current frame's number while it runs
};

struct EngineParams {
  // The platform's services by type (StoredSettings, Resources, AudioDevice, DeviceServices, RandomSource, and
  // any later kind); a missing one of the first five is replaced by a do-nothing (or freshly seeded) version.
  ServiceRegistry services{};
  // Sorting layers, back to front; "Default" is added if missing. Unknown layer names sort as "Default".
  std::vector<std::string> sortingLayers = {"Default"};
  // Called at the start of every frame with the real frame time (the headless audio device's clock).
  std::function<void(double unscaledDelta)> beforeFrame{};
  // Called in the drawing step with everything visible, back to front; none: nothing is collected.
  std::function<void(DrawList drawList)> present{};
};

// The step of the frame the engine is in; Idle between frames.
enum class FramePhase { Idle, Input, Update, Routines, LateUpdate, Tweens, EndOfFrame, Cleanup, Draw };

class Engine {
 public:
  explicit Engine(EngineParams params = {});
  // Removes every object (OnDisable, OnDestroy) before the engine goes.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs one frame of `deltaSeconds` real time (negative counts as 0); refused (logged) inside a frame.
  void RunFrame(double deltaSeconds);
  FramePhase phase() const;

  // ---- time ----
  const GameTime& time() const;
  // Sets the factor from real to game time (negative counts as 0); takes effect from the next frame.
  void SetTimeScale(float scale);

  // ---- pacing: backends draw and wake only when something can change ----
  // Whether the last frame's draw list differs from the one before it (true after the first frame).
  bool lastFrameChangedPicture() const;
  // Real seconds from now until the engine has work of its own: 0 while a tween moves, a routine waits for the
  // next frame or its end, a component waits for Start or a scene load is due; else until the earliest timed
  // routine or tween delay ends; infinity when only input (or what Update and WaitUntil poll) can change anything.
  double SecondsUntilWork() const;

  // ---- input ----
  // This frame's input; valid until the next frame.
  const Input& input() const;
  // The backend's side of the input: feed events between frames.
  Input& inputFeed();
  // The drag distance in pixels after which a press on a control no longer clicks (from the first live EventSystem; 10
  // without one; never below 1).
  int dragThreshold();

  // ---- tweens ----
  Tweens& tweens();
  // Stops every tween and sequence with identity `id` without completion; returns how many.
  int KillTweens(TweenId id) { return tweens().KillTweens(id); }

  // ---- scenes ----
  // Registers a scene under `name` at the next build index (0, 1, ...), which it returns.
  int AddScene(std::string name, SceneSetup setup);
  // Asks for the scene `name` (or at `buildIndex`): applied at the end of this frame, or at the start of the
  // next frame when asked between frames; the last request of a frame wins. False (and a log line) when no
  // such scene is registered.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  // The scene of the last load (an empty unnamed scene before the first).
  Scene& activeScene();
  // The scene of the objects that survive loads.
  Scene& survivors();
  // Raised after each load, once the new scene's objects have woken.
  Event<Scene&>& sceneLoaded();
  // Number of registered scenes.
  int sceneCount() const;

  // ---- objects ----
  // A new empty active object named `name`, under `parent` or as a root of the active scene.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // A new object tree from `objectTemplate`, woken after its recipe ran.
  GameObject& Instantiate(const ObjectTemplate& objectTemplate, InstantiateParams params = {});
  // Keeps the root object `object` (with everything below it) through scene loads; false (and a log line)
  // for an object that has a parent.
  bool DontDestroyOnLoad(GameObject& object);
  // The first object named `name` in the active scene, then among the survivors; null when none.
  GameObject* Find(std::string_view name, bool includeInactive = false);
  // Every active object whose tag is `tag`, in the active scene and among the survivors.
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag);
  // The first component of type T in the active scene, then among the survivors.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    if (T* t = activeScene().FindObjectOfType<T>(includeInactive)) return t;
    return survivors().FindObjectOfType<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> found = activeScene().FindObjectsOfType<T>(includeInactive);
    for (T* t : survivors().FindObjectsOfType<T>(includeInactive)) found.push_back(t);
    return found;
  }

  // ---- routines ----
  // Whether `handle` names a routine that has not ended (on any component).
  bool IsRoutineRunning(RoutineHandle handle) const;

  // ---- services (valid for the engine's life) ----
  StoredSettings& settings();
  Resources& resources();
  AudioDevice& audio();
  DeviceServices& device();
  // The engine's uniform random source (the countries' draws, the kick pitch, the computer's choices).
  RandomSource& random();
  // Replaces the random source (a seed for screenshots and tests; null: freshly seeded); returns the previous one
  // when the engine owned it.
  std::unique_ptr<RandomSource> SetRandom(std::unique_ptr<RandomSource> source);
  // Every service by type, and the per-engine instances and notifications (see engine_local.h).
  ServiceRegistry& services();
  const ServiceRegistry& services() const;

  // ---- drawing ----
  // The sorting layers, back to front.
  const std::vector<std::string>& sortingLayers() const;
  // The position of `layer` among the sorting layers; that of "Default" for an unknown name.
  int SortingLayerIndex(std::string_view layer) const;
  // The camera that draws the scene: the first made of the enabled Cameras on active objects; null when none.
  Camera* mainCamera();

  // Engine internals, for the platform's own code.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ps
