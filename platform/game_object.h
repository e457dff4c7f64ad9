// Scene objects: a tree of named objects with a transform, each carrying components that the frame loop drives.
//
// Lifecycle of a component (see platform/README.md for the whole frame):
//   Awake      once, when its object is first active in the hierarchy (even if the component is disabled);
//              objects made by a scene setup or a template wake together after the whole tree is built
//   OnEnable   right after Awake and whenever it becomes enabled and active again
//   Start      once, before its first Update, in the update step of the next frame that finds it enabled
//   Update     every frame while enabled and active in the hierarchy; LateUpdate after the routines
//   OnDisable  when it stops being enabled and active (disabled, object hidden, or destroyed)
//   OnDestroy  when its object is removed at the end of the frame (only if it woke)
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/contract.h"
#include "base/geometry.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace ps {

class Engine;
class Scene;
class GameObject;

namespace detail {
class Lifecycle;
class RoutineTask;
// Lets only the engine's own code make objects.
class ObjectKey {
  friend class ps::Engine;
  friend class ps::Scene;
  friend class ps::GameObject;
  ObjectKey() = default;
};
}  // namespace detail

// Local position, rotation (degrees anticlockwise about z) and scale of an object, relative to its parent.
class Transform {
 public:
  Vector3 localPosition;
  float localRotation = 0.0F;
  Vector3 localScale{1.0F, 1.0F, 1.0F};

  // The position in the scene (world space).
  Vector3 position() const;
  // Moves the object so its world position becomes `world`.
  void SetPosition(Vector3 world);
  // The world rotation in degrees (the sum of the rotations up the tree).
  float rotation() const;
  // The world scale (the product of the scales up the tree; exact without rotated non-uniform parents).
  Vector3 lossyScale() const;
  // A point of this object's local space in world space.
  Vector3 TransformPoint(Vector3 local) const;
  // A world point in this object's local space.
  Vector3 InverseTransformPoint(Vector3 world) const;
  // The parent's transform, or null for a root object.
  Transform* parent() const;
  // The object this transform belongs to.
  GameObject& gameObject() const { return *owner_; }

  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

 private:
  friend class GameObject;
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  GameObject* owner_;
};

// Base of every behaviour and every piece of an object (controls, renderers, game components).
// Components are made only through GameObject::AddComponent; the object owns them.
class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The object carrying this component; valid for the component's whole life (not in its constructor).
  GameObject& gameObject() const {
    PS_ASSERT(owner_ != nullptr, "a component attached to its object (not in its constructor)");
    return *owner_;
  }
  // The carrying object's transform.
  Transform& transform() const;
  // The engine the object lives in.
  Engine& engine() const;
  // The engine the object lives in; null for a component made without an object (tests of its own rules).
  Engine* engineIfAny() const;

  // The component's own switch; a disabled component gets no Update and runs no routines.
  bool enabled() const { return enabled_; }
  // Switches it; calls OnEnable/OnDisable at once when that changes whether it is live.
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy (and not being destroyed).
  bool isActiveAndEnabled() const;
  // This component's tween identity; no component made later shares it.
  TweenId tweenId() const { return tweenSlot_.id(); }

  // The first component of type T on the same object, or null.
  template <class T>
  T* GetComponent() const;
  // The first T on this object or below (depth first); inactive objects only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  // Every T on this object and below (depth first).
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The first T on this object or its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  // Starts `routine`, owned by this component, running its first stretch at once; an inactive or disabled
  // component refuses (logs, returns an empty handle). The routine stops when the component is disabled,
  // its object becomes inactive, or it is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  // Stops one routine of this component (a routine stopping itself ends at its next wait).
  void StopRoutine(RoutineHandle handle);
  // Stops every routine of this component.
  void StopAllRoutines();
  // Whether `handle` names a routine of this component that has not ended.
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Runs `action` once right after OnDestroy when this component is destroyed (even if it never woke).
  void AtDestroy(std::function<void()> action);

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class detail::Lifecycle;
  friend class detail::RoutineTask;
  void RemoveTask(detail::RoutineTask* task);

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran without its OnDisable yet
  bool started_ = false;
  bool destroyed_ = false;
  unsigned kinds_ = 0;  // which engine-known bases it has (set once when attached)
  std::vector<std::unique_ptr<detail::RoutineTask>> routines_;
  std::vector<std::function<void()>> atDestroy_;
  TweenSlot tweenSlot_;
};

class GameObject {
 public:
  // Engine only; make objects with Scene::CreateObject, Engine::CreateObject, CreateChild or Instantiate.
  GameObject(detail::ObjectKey, Engine& engine, Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // A free label for finding groups of objects ("" by default).
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // The object's own switch.
  bool activeSelf() const { return activeSelf_; }
  // Active itself and all its ancestors (and not being destroyed).
  bool activeInHierarchy() const;
  // Shows or hides the object and thus everything below it; wakes, enables and disables components at once.
  void SetActive(bool active);

  // The parent, or null for a root object of its scene.
  GameObject* parent() const { return parent_; }
  // Number of children and the child at `index` (0 <= index < childCount()); children marked by Destroy
  // no longer count.
  int childCount() const { return static_cast<int>(children().size()); }
  GameObject& child(int index) const { return *children().at(static_cast<std::size_t>(index)); }
  // The children in order (later children draw on top), without those marked by Destroy.
  std::vector<GameObject*> children() const;
  // Moves the object under `parent` (null: a root of its scene), as its last child, keeping its local values
  // or, with `keepWorldPosition`, its world position. Refuses (logs) a parent below the object itself.
  void SetParent(GameObject* parent, bool keepWorldPosition = false);
  // Position among its siblings (or among the scene's roots).
  int siblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // The topmost ancestor (this object for a root).
  GameObject& root();

  // A new empty active child named `name`.
  GameObject& CreateChild(std::string name);
  // The direct child named `path`, or a "child/grandchild" path; inactive ones included; null when none.
  GameObject* FindChild(std::string_view path) const;
  // The first object named `name` below this one (depth first, not this one).
  GameObject* FindInChildren(std::string_view name, bool includeInactive = true) const;

  // Adds a component made from `args`; it wakes (and is enabled) at once if the object is active, except while
  // a scene or a template is being built. Components named in T::RequiredComponent are added first if missing.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // The first component of type T on this object, or null.
  template <class T>
  T* GetComponent() const;
  // Every component of type T on this object.
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // All components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Marks this object and everything below it for removal at the end of the frame: from now on they are
  // inactive, their components get OnDisable at once, no further hooks, routines or linked tweens, and
  // searches skip them; OnDestroy runs when they are removed.
  void Destroy();
  // Whether Destroy was called on this object or an ancestor.
  bool isDestroyed() const { return destroyed_; }

  // The scene holding this object (the survivors' scene after DontDestroyOnLoad).
  Scene& scene() const { return *scene_; }
  Engine& engine() const { return *engine_; }

  // This object and everything below it, depth first; inactive ones only with `includeInactive`.
  std::vector<GameObject*> Subtree(bool includeInactive) const;
  // This object's tween identity; no object made later shares it.
  TweenId tweenId() const { return tweenSlot_.id(); }

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  friend class detail::Lifecycle;
  Component& Attach(std::unique_ptr<Component> component);
  void SetSceneRecursive(Scene& scene);

  Engine* engine_;
  Scene* scene_;
  std::string name_;
  std::string tag_;
  Transform transform_;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  TweenSlot tweenSlot_;
};

// A recipe for an object tree, instantiated many times (Engine::Instantiate). The recipe receives a fresh
// root object (already named) and adds components, children and values; the values it captures are its
// parameters. The tree wakes after the recipe returns.
class ObjectTemplate {
 public:
  using Recipe = std::function<void(GameObject& root)>;

  ObjectTemplate() = default;
  ObjectTemplate(std::string name, Recipe recipe)
      : name_(std::move(name)), recipe_(std::make_shared<const Recipe>(std::move(recipe))) {}

  // The name each instance's root gets.
  const std::string& name() const { return name_; }
  // Whether this template has a recipe.
  explicit operator bool() const { return recipe_ && *recipe_; }
  // Runs the recipe on `root`; the engine calls it.
  void Build(GameObject& root) const {
    if (*this) (*recipe_)(root);
  }

 private:
  std::string name_;
  std::shared_ptr<const Recipe> recipe_;
};

// Where an instance of a template goes.
struct InstantiateParams {
  GameObject* parent = nullptr;       // null: a root of the active scene
  std::optional<Vector3> position{};  // local to the parent (world for a root); none keeps the recipe's
  std::optional<float> rotation{};    // degrees, as position
};

// ---- templates ----

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent makes components");
  if constexpr (requires { typename T::RequiredComponent; }) {
    if (GetComponent<typename T::RequiredComponent>() == nullptr) AddComponent<typename T::RequiredComponent>();
  }
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  Attach(std::move(component));
  return ref;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> found;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
  }
  return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  for (GameObject* o : Subtree(includeInactive)) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  for (GameObject* o : Subtree(includeInactive)) {
    for (T* t : o->GetComponents<T>()) found.push_back(t);
  }
  return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace ps
