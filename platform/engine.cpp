/*
 * Runs the game loop and looks after the scenes, components and services it works on. RunFrame
 * steps through fixed phases: input, updates, routines, late updates, tweens, end-of-frame
 * routines, cleanup and drawing. LoadScene only records a request, which RunFrame applies before
 * the input phase or during cleanup. Lifecycle takes components through their hooks, guided by
 * their awoken, live, started and destroyed flags. Destroying an object first marks it and
 * disables its components; RemoveDestroyed frees it later. An open BuildScope holds back waking
 * until the outermost scope closes.
 */
#include "platform/engine.h"

#include <algorithm>
#include <random>

#include "base/log.h"
#include "base/random.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/draw_list.h"
#include "platform/drawing.h"
#include "platform/engine_internal.h"
#include "platform/engine_local.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/simulated_audio_source.h"
#include "platform/ui.h"

namespace ps {

namespace {

// Do-nothing services for engines made without them.
class NullSettings final : public TableSettings {
 public:
  bool Save() override { return true; }
};

class NullResources final : public Resources {
 public:
  std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
  PictureHandle LoadPicture(std::string_view) override { return nullptr; }
  std::vector<PictureHandle> LoadAllPictures(std::string_view) override { return {}; }
  FontHandle LoadFont(std::string_view) override { return nullptr; }
  ClipHandle LoadClip(std::string_view) override { return nullptr; }
};

class NullAudio final : public AudioDevice {
 public:
  // Sources keep their settings and play as told; no clock moves them, so a played clip plays until stopped.
  std::unique_ptr<AudioSource> CreateSource() override { return std::make_unique<SimulatedAudioSource>(); }
  void SetMasterVolume(float volume) override { volume_ = std::clamp(volume, 0.0F, 1.0F); }
  float masterVolume() const override { return volume_; }

 private:
  float volume_ = 1.0F;
};

class NullDevice final : public DeviceServices {
 public:
  DeviceLanguage GetDeviceLanguage() const override { return DeviceLanguage::English; }
  std::string PlatformName() const override { return "None"; }
  std::string ProductName() const override { return "Paper Soccer"; }
  InternetReachability GetInternetReachability() const override { return InternetReachability::NotReachable; }
  void SetKeepScreenAwake(bool) override {}
  void Quit() override {}
  void OpenURL(std::string_view) override {}
  void ShareText(std::string_view, std::string_view) override {}
  bool SetClipboardText(std::string_view) override { return false; }
  // The callback runs before this call returns, with an empty text.
  void RequestClipboardText(std::function<void(std::string)> onText) override { onText({}); }
};

}  // namespace

// ---- Impl ----

Engine::Impl::Impl(Engine& engine, EngineParams p) : self(engine), params(std::move(p)) {
  // SortingLayerIndex falls back to "Default", so that layer has to exist. When missing it goes in
  // front: {"Back", "Front"} becomes {"Default", "Back", "Front"}, which moves "Back" to index 1.
  if (std::find(params.sortingLayers.begin(), params.sortingLayers.end(), "Default") == params.sortingLayers.end()) {
    params.sortingLayers.insert(params.sortingLayers.begin(), "Default");
  }
  // A service already registered is used as it is. A missing one is replaced by a do-nothing
  // version handed to the registry, so the pointers kept here are never null.
  ServiceRegistry& services = params.services;
  settings = services.Find<StoredSettings>();
  if (settings == nullptr) settings = &services.Own<StoredSettings>(std::make_unique<NullSettings>());
  resources = services.Find<Resources>();
  if (resources == nullptr) resources = &services.Own<Resources>(std::make_unique<NullResources>());
  audio = services.Find<AudioDevice>();
  if (audio == nullptr) audio = &services.Own<AudioDevice>(std::make_unique<NullAudio>());
  device = services.Find<DeviceServices>();
  if (device == nullptr) device = &services.Own<DeviceServices>(std::make_unique<NullDevice>());
  random = services.Find<RandomSource>();
  if (random == nullptr) {
    // Held in ownRandom rather than in the registry, which lets SetRandom swap it later and hand
    // the old one back.
    ownRandom = std::make_unique<SeededRandom>(std::random_device{}());
    random = ownRandom.get();
  }
}

namespace {

// Removes every root of `scene`, also those that OnDestroy handlers make meanwhile (a few rounds at most).
void EmptyScene(Engine& engine, Scene& scene) {
  for (int round = 0; round < 8 && !scene.rootObjects().empty(); ++round) {
    for (GameObject* root : scene.rootObjects()) root->Destroy();
    // This runs the OnDestroy handlers and takes the marked roots out of the list, so roots left
    // afterwards are newcomers for the next round.
    detail::Lifecycle::RemoveDestroyed(engine);
  }
}

}  // namespace

// The index must be valid, which LoadScene checks before recording it. Objects in the survivors
// scene are left alone.
void Engine::Impl::ApplySceneLoad(int index) {
  // The old scene goes first, so its objects' OnDestroy runs before the new scene wakes.
  EmptyScene(self, *active);
  const SceneEntry& entry = scenes[static_cast<std::size_t>(index)];
  active = std::make_unique<Scene>(detail::ObjectKey{}, self, entry.name, index);
  {
    // The inner block ends the scope before sceneLoaded fires, so listeners meet objects that have
    // had Awake and OnEnable. Start still waits for the next update phase.
    detail::BuildScope build(self);
    if (entry.setup) entry.setup(*active);
  }
  sceneLoaded.Invoke(*active);
}

// ---- Engine ----

Engine::Engine(EngineParams params) : impl_(std::make_unique<Impl>(*this, std::move(params))) {
  // Both scenes carry index -1 because neither comes from the scene table. The nameless one takes
  // new root objects until the first load replaces it.
  impl_->active = std::make_unique<Scene>(detail::ObjectKey{}, *this, "", -1);
  impl_->survivors = std::make_unique<Scene>(detail::ObjectKey{}, *this, "DontDestroyOnLoad", -1);
}

Engine::~Engine() {
  // The active roots are marked before the survivors are emptied, and a sweep handles the active
  // scene first. Its OnDestroy handlers therefore run while the survivors still exist. The last
  // call catches whatever is left or was created meanwhile.
  for (GameObject* root : impl_->active->rootObjects()) root->Destroy();
  EmptyScene(*this, *impl_->survivors);
  EmptyScene(*this, *impl_->active);
}

void Engine::RunFrame(double deltaSeconds) {
  Impl& im = *impl_;
  if (im.phase != FramePhase::Idle) {
    Log("RunFrame refused: a frame is already running");
    return;
  }
  // Negative and NaN steps both fail the comparison and count as 0, so the clocks never run
  // backwards.
  const double dt = deltaSeconds > 0.0 ? deltaSeconds : 0.0;
  if (im.params.beforeFrame) im.params.beforeFrame(dt);

  GameTime& t = im.time;
  // A scale set during a frame takes effect here, at the next one, so that a whole frame uses a
  // single value. With a step of 0.02 and a scale of 0.5, deltaTime is 0.01 while unscaledTime
  // grows by 0.02.
  t.timeScale = im.nextTimeScale;
  t.frameCount += 1;
  t.unscaledDeltaTime = static_cast<float>(dt);
  t.unscaledTime += dt;
  t.deltaTime = static_cast<float>(dt * t.timeScale);
  t.time += dt * t.timeScale;
  im.tweens.SetCurrentFrame(t.frameCount);

  if (im.pendingLoad >= 0) {
    // The request is cleared before the load runs, so a LoadScene call made by the new scene's
    // setup or hooks is kept. It is then picked up in this frame's cleanup phase.
    const int index = std::exchange(im.pendingLoad, -1);
    im.phase = FramePhase::Cleanup;
    im.ApplySceneLoad(index);
    detail::Lifecycle::RemoveDestroyed(*this);
  }

  im.phase = FramePhase::Input;
  im.input.BeginFrame();
  detail::ProcessInterfaceInput(*this);

  im.phase = FramePhase::Update;
  detail::Lifecycle::RunUpdate(*this);

  im.phase = FramePhase::Routines;
  im.routines.RunPhase(FramePhase::Routines);

  im.phase = FramePhase::LateUpdate;
  detail::Lifecycle::RunLateUpdate(*this);

  im.phase = FramePhase::Tweens;
  im.tweens.Advance(t.frameCount, t.deltaTime, t.unscaledDeltaTime);

  im.phase = FramePhase::EndOfFrame;
  im.routines.RunPhase(FramePhase::EndOfFrame);

  im.phase = FramePhase::Cleanup;
  detail::Lifecycle::RemoveDestroyed(*this);
  // Loads requested during the phases above are applied before drawing, so the frame already shows
  // the new scene, although its components have not had Start. A request made during this load
  // waits for the next frame.
  if (im.pendingLoad >= 0) {
    const int index = std::exchange(im.pendingLoad, -1);
    im.ApplySceneLoad(index);
    detail::Lifecycle::RemoveDestroyed(*this);
  }

  im.phase = FramePhase::Draw;
  // Without a presenter no list is built, and pictureChanged keeps its previous value.
  if (im.params.present) {
    DrawList list = CollectDrawList(*this, im.input.screenSize());
    // The first frame counts as changed even when its list is empty and there is nothing to tell
    // it apart by. The list is copied for the next comparison because the presenter receives the
    // original by move.
    im.pictureChanged = im.time.frameCount == 1 || list != im.lastDrawList;
    if (im.pictureChanged) im.lastDrawList = list;
    im.params.present(std::move(list));
  }
  im.phase = FramePhase::Idle;
}

FramePhase Engine::phase() const { return impl_->phase; }

const GameTime& Engine::time() const { return impl_->time; }

// Zero, negative and NaN scales all become 0, which stops scaled time but not unscaled time.
void Engine::SetTimeScale(float scale) { impl_->nextTimeScale = scale > 0.0F ? scale : 0.0F; }

bool Engine::lastFrameChangedPicture() const { return impl_->pictureChanged; }

// A result of 0 means a frame is needed now, for a pending load, a component awaiting Start or a
// routine that is due. Otherwise the nearer event wins: a routine due in 2 seconds and a tween
// changing in 0.5 give 0.5.
double Engine::SecondsUntilWork() const {
  const Impl& im = *impl_;
  if (im.pendingLoad >= 0 || detail::Lifecycle::AnyWaitingForStart(*this)) return 0.0;
  const double routines = im.routines.SecondsUntilWake(im.time, im.nextTimeScale);
  if (routines <= 0.0) return 0.0;
  return std::min(routines, im.tweens.SecondsUntilChange(im.nextTimeScale));
}

const Input& Engine::input() const { return impl_->input; }

Input& Engine::inputFeed() { return impl_->input; }

int Engine::dragThreshold() {
  const std::vector<EventSystem*> systems = detail::LiveComponents<EventSystem>(*this);
  // With several event systems the first live one decides; with none, a default-made one supplies
  // the value.
  const int threshold = systems.empty() ? EventSystem{}.pixelDragThreshold : systems.front()->pixelDragThreshold;
  // A threshold of 0 would make every press a drag, so nothing could be clicked.
  return std::max(threshold, 1);
}

Tweens& Engine::tweens() { return impl_->tweens; }

// The returned index is the one LoadScene accepts, starting at 0. Names are not checked for
// duplicates, and loading by name picks the scene added first.
int Engine::AddScene(std::string name, SceneSetup setup) {
  impl_->scenes.push_back({std::move(name), std::move(setup)});
  return static_cast<int>(impl_->scenes.size()) - 1;
}

bool Engine::LoadScene(std::string_view name) {
  const auto& scenes = impl_->scenes;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].name == name) return LoadScene(static_cast<int>(i));
  }
  Log("LoadScene: no scene named \"" + std::string(name) + "\"");
  return false;
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log("LoadScene: no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  // True means the request was accepted, not that the scene is loaded. A later call before it is
  // applied replaces this one.
  impl_->pendingLoad = buildIndex;
  return true;
}

Scene& Engine::activeScene() { return *impl_->active; }

Scene& Engine::survivors() { return *impl_->survivors; }

Event<Scene&>& Engine::sceneLoaded() { return impl_->sceneLoaded; }

int Engine::sceneCount() const { return static_cast<int>(impl_->scenes.size()); }

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  if (parent == nullptr) return impl_->active->CreateObject(std::move(name));
  // A child joins its parent's scene rather than the active one, so a child of a surviving object
  // also outlives a scene load.
  auto object = std::make_unique<GameObject>(detail::ObjectKey{}, *this, *parent->scene_, std::move(name));
  GameObject& ref = *object;
  ref.parent_ = parent;
  parent->children_.push_back(std::move(object));
  return ref;
}

GameObject& Engine::Instantiate(const ObjectTemplate& objectTemplate, InstantiateParams params) {
  // Keeps the hooks waiting until the overrides below are set, so Awake sees the final position
  // and rotation. Inside an outer scope, waking waits for that one to close.
  detail::BuildScope build(*this);
  GameObject& root = CreateObject(objectTemplate.name(), params.parent);
  objectTemplate.Build(root);
  if (params.position) root.transform().localPosition = *params.position;
  if (params.rotation) root.transform().localRotation = *params.rotation;
  return root;
}

bool Engine::DontDestroyOnLoad(GameObject& object) {
  if (object.parent() != nullptr) {
    Log("DontDestroyOnLoad needs a root object: \"" + object.name() + "\"");
    return false;
  }
  Scene& from = object.scene();
  Scene& to = *impl_->survivors;
  // Besides answering repeated calls, this keeps the move below between two different lists;
  // appending to the searched one could invalidate the iterator.
  if (&from == &to) return true;
  auto it = std::find_if(from.roots_.begin(), from.roots_.end(), [&](const auto& o) { return o.get() == &object; });
  if (it == from.roots_.end()) return false;
  to.roots_.push_back(std::move(*it));
  from.roots_.erase(it);
  object.SetSceneRecursive(to);
  return true;
}

// The active scene is searched first, so its object hides a survivor of the same name.
GameObject* Engine::Find(std::string_view name, bool includeInactive) {
  if (GameObject* o = impl_->active->Find(name, includeInactive)) return o;
  return impl_->survivors->Find(name, includeInactive);
}

std::vector<GameObject*> Engine::FindObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> found;
  for (Scene* scene : {impl_->active.get(), impl_->survivors.get()}) {
    for (GameObject* o : scene->AllObjects(false)) {
      if (o->tag() == tag) found.push_back(o);
    }
  }
  return found;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const { return impl_->routines.IsRunning(handle.id()); }

StoredSettings& Engine::settings() { return *impl_->settings; }
Resources& Engine::resources() { return *impl_->resources; }
AudioDevice& Engine::audio() { return *impl_->audio; }
DeviceServices& Engine::device() { return *impl_->device; }
RandomSource& Engine::random() { return *impl_->random; }
ServiceRegistry& Engine::services() { return impl_->params.services; }
const ServiceRegistry& Engine::services() const { return impl_->params.services; }

// Returns the source the engine owned before, or null if the previous one came from the registry.
// References obtained from random() to an owned source stay valid only while the caller keeps the
// returned pointer.
std::unique_ptr<RandomSource> Engine::SetRandom(std::unique_ptr<RandomSource> source) {
  if (!source) source = std::make_unique<SeededRandom>(std::random_device{}());
  impl_->random = source.get();
  return std::exchange(impl_->ownRandom, std::move(source));
}

const std::vector<std::string>& Engine::sortingLayers() const { return impl_->params.sortingLayers; }

// An unknown name gets the index of "Default": with {"Back", "Default", "Front"}, asking for "Sky"
// gives 1.
int Engine::SortingLayerIndex(std::string_view layer) const {
  const auto& layers = impl_->params.sortingLayers;
  int defaultIndex = 0;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i] == layer) return static_cast<int>(i);
    if (layers[i] == "Default") defaultIndex = static_cast<int>(i);
  }
  return defaultIndex;
}

Camera* Engine::mainCamera() {
  const std::vector<Camera*> cameras = detail::LiveComponents<Camera>(*this);
  return cameras.empty() ? nullptr : cameras.front();
}

// ---- Lifecycle ----

namespace detail {

std::vector<GameObject*> Lifecycle::AllBelow(GameObject& object) {
  std::vector<GameObject*> list{&object};
  // The list grows while it is walked, so it is indexed rather than iterated. Parents precede
  // their children: A with children B and C, where B holds D, gives A, B, C, D.
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const auto& c : list[i]->children_) list.push_back(c.get());
  }
  return list;
}

void Lifecycle::Disable(Component& c) {
  // Cleared before the hook runs, so an OnDisable that destroys its own object does not get a
  // second OnDisable.
  c.live_ = false;
  c.StopAllRoutines();
  c.OnDisable();
}

// Brings a component in line with its flags and its object's activity, calling hooks only on a
// change. Awake runs once, when the object is first active, even if the component itself is
// disabled; OnEnable also needs the component enabled.
void Lifecycle::ReconcileComponent(Component& c) {
  GameObject& o = *c.owner_;
  if (o.engine().impl().building()) return;
  if (!c.awoken_ && !c.destroyed_ && o.activeInHierarchy()) {
    c.awoken_ = true;
    c.Awake();
  }
  // Worked out after Awake, because Awake may disable the component or destroy its object.
  const bool shouldLive = c.enabled_ && !c.destroyed_ && o.activeInHierarchy();
  if (shouldLive && !c.live_) {
    c.live_ = true;
    c.OnEnable();
  } else if (!shouldLive && c.live_) {
    Disable(c);
  }
}

void Lifecycle::Reconcile(GameObject& object) {
  if (object.engine().impl().building()) return;
  for (GameObject* o : object.Subtree(true)) {
    // Hooks may add components; index so that those are seen too.
    for (std::size_t i = 0; i < o->components_.size(); ++i) ReconcileComponent(*o->components_[i]);
  }
}

void Lifecycle::MarkDestroyed(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> doomed = object.Subtree(true);
  Engine& engine = object.engine();
  auto& impl = engine.impl();
  // The whole subtree is flagged before any hook runs, so an OnDisable below sees its parents and
  // children as destroyed too, and cannot wake them again.
  for (GameObject* o : doomed) {
    o->destroyed_ = true;
    for (const auto& c : o->components_) c->destroyed_ = true;
  }
  impl.anyDestroyed = true;
  for (GameObject* o : doomed) {
    // Tweens tied to the object or to one of its components end here, before the memory they may
    // refer to is freed.
    impl.tweens.KillLinked(o);
    impl.tweens.KillTweens(TweenId(o));
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      impl.tweens.KillTweens(TweenId(&c));
      ForgetInterfaceComponent(engine, &c);
      if (c.live_) Disable(c);
    }
  }
}

void Lifecycle::CallOnDestroy(GameObject& object) {
  for (GameObject* o : AllBelow(object)) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.live_) Disable(c);
      c.StopAllRoutines();
      // A component that never woke gets no OnDestroy, but its atDestroy_ actions still run.
      if (c.awoken_) c.OnDestroy();
      for (auto& action : c.atDestroy_) action();
      c.atDestroy_.clear();
    }
  }
}

// Living objects are searched for destroyed children, while a destroyed object goes with
// everything below it. The index stays put after an erase, since the next entry has moved into its
// slot.
void Lifecycle::RemoveFrom(Engine& engine, std::vector<std::unique_ptr<GameObject>>& list) {
  for (std::size_t i = 0; i < list.size();) {
    GameObject& o = *list[i];
    if (!o.destroyed_) {
      RemoveFrom(engine, o.children_);
      ++i;
      continue;
    }
    CallOnDestroy(o);
    // Entries are blanked rather than erased, so the list keeps its length and positions during
    // the sweep. RemoveDestroyed closes the gaps at the end.
    auto& components = engine.impl().components;
    for (GameObject* d : AllBelow(o)) {
      for (const auto& c : d->components_)
        std::replace(components.begin(), components.end(), c.get(), static_cast<Component*>(nullptr));
    }
    // Move it out first: its destructors may look at the list.
    std::unique_ptr<GameObject> doomed = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void Lifecycle::RemoveDestroyed(Engine& engine) {
  auto& impl = engine.impl();
  // OnDestroy may destroy more objects; repeat until none is left.
  while (impl.anyDestroyed) {
    // Cleared before the sweep, so an object destroyed by an OnDestroy handler sets it again and
    // brings another pass.
    impl.anyDestroyed = false;
    RemoveFrom(engine, impl.active->roots_);
    RemoveFrom(engine, impl.survivors->roots_);
  }
  auto& components = impl.components;
  components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
}

bool Lifecycle::IsLive(const Component& component) { return component.live_; }

unsigned Lifecycle::Kinds(const Component& component) { return component.kinds_; }

// Records the kinds as bits, 0 for a component of none of them; a SpriteRenderer gets the Renderer
// bit. It needs a fully constructed component, because dynamic_cast inside a base constructor does
// not see the derived type.
void Lifecycle::Classify(Component& c) {
  c.kinds_ = (dynamic_cast<Renderer*>(&c) != nullptr ? KindBit<Renderer>() : 0U) |
             (dynamic_cast<Camera*>(&c) != nullptr ? KindBit<Camera>() : 0U) |
             (dynamic_cast<Canvas*>(&c) != nullptr ? KindBit<Canvas>() : 0U) |
             (dynamic_cast<Dropdown*>(&c) != nullptr ? KindBit<Dropdown>() : 0U) |
             (dynamic_cast<EventSystem*>(&c) != nullptr ? KindBit<EventSystem>() : 0U);
}

void Lifecycle::Wake(const std::vector<GameObject*>& objects) {
  for (GameObject* o : objects) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) ReconcileComponent(*o->components_[i]);
  }
}

void Lifecycle::RunUpdate(Engine& engine) {
  // Hooks may add components, so a copy is walked, and newcomers wait for the next frame. Removal
  // is left to the cleanup steps, and the live_ test skips components disabled along the way.
  const std::vector<Component*> snapshot = engine.impl().components;
  for (Component* c : snapshot) {
    if (c != nullptr && c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
  // A separate pass, so each Start due in this snapshot has run before the first Update. A
  // component enabled after its turn above has not started and is skipped until the next frame.
  for (Component* c : snapshot) {
    if (c != nullptr && c->live_ && c->started_) c->Update();
  }
}

bool Lifecycle::AnyWaitingForStart(const Engine& engine) {
  const auto& components = const_cast<Engine&>(engine).impl().components;
  return std::any_of(components.begin(), components.end(),
                     [](const Component* c) { return c != nullptr && c->live_ && !c->started_; });
}

void Lifecycle::RunLateUpdate(Engine& engine) {
  const std::vector<Component*> snapshot = engine.impl().components;
  for (Component* c : snapshot) {
    // This snapshot can include components created during Update; they have not had Start yet, so
    // they get no LateUpdate this frame.
    if (c != nullptr && c->live_ && c->started_) c->LateUpdate();
  }
}

BuildScope::BuildScope(Engine& engine) : engine_(engine) { ++engine.impl().buildDepth; }

BuildScope::~BuildScope() {
  auto& impl = engine_.impl();
  // Inner scopes only lower the count. With two nested scopes, closing the first takes it from 2
  // to 1 and wakes nothing.
  if (--impl.buildDepth > 0) return;
  // Wake in creation order; objects made while waking wake on their own.
  std::vector<GameObject*> toWake = std::move(impl.toWake);
  // Emptied before waking, because a hook may open a scope of its own and fill this list again.
  impl.toWake.clear();
  Lifecycle::Wake(toWake);
}

}  // namespace detail

}  // namespace ps
