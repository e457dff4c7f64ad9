/*
 * Implements the scene tree: world placement, component routines, and the moves that keep
 * ownership in step with the hierarchy. A parent owns its children and a scene its roots, so
 * reparenting passes a unique_ptr from one list to another before scene and placement are updated.
 * World values are not cached; each query walks up the parents. Changes of enabled state, active
 * state or parent end in detail::Lifecycle, while objects and components made during a build queue
 * in toWake instead.
 */
#include "platform/game_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/log.h"
#include "platform/engine_internal.h"
#include "platform/scene.h"

namespace ps {

namespace {

Vector3 Rotate(Vector3 v, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0F;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vector3 Scale(Vector3 v, Vector3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

// A zero scale flattens an axis, so its inverse has no answer; 0 stands in for the infinity or NaN
// of the division.
float SafeDivide(float a, float b) { return b != 0.0F ? a / b : 0.0F; }

Vector3 Unscale(Vector3 v, Vector3 s) { return {SafeDivide(v.x, s.x), SafeDivide(v.y, s.y), SafeDivide(v.z, s.z)}; }

}  // namespace

// ---- Transform ----

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p != nullptr ? &p->transform() : nullptr;
}

// Scale, then rotation, then offset, then the same in each ancestor. With localScale 2,
// localRotation 90 and localPosition (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then
// (10, 2) in the parent's space.
Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 inParent = localPosition + Rotate(Scale(local, localScale), localRotation);
  const Transform* p = parent();
  return p != nullptr ? p->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint in reverse order: ancestors first, then offset, rotation and scale. An
// axis with zero scale comes back as 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Transform* p = parent();
  const Vector3 inParent = p != nullptr ? p->InverseTransformPoint(world) : world;
  return Unscale(Rotate(inParent - localPosition, -localRotation), localScale);
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p != nullptr ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  localPosition = p != nullptr ? p->InverseTransformPoint(world) : world;
}

float Transform::rotation() const {
  const Transform* p = parent();
  return localRotation + (p != nullptr ? p->rotation() : 0.0F);
}

Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p != nullptr ? Scale(localScale, p->lossyScale()) : localScale;
}

// ---- Component ----

Component::Component() = default;

Component::~Component() = default;

Transform& Component::transform() const { return gameObject().transform(); }

Engine& Component::engine() const { return gameObject().engine(); }

Engine* Component::engineIfAny() const { return owner_ != nullptr ? &owner_->engine() : nullptr; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Attach there is no owner, so the flag alone changes and no hooks are due.
  if (owner_ != nullptr) detail::Lifecycle::ReconcileComponent(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ != nullptr && owner_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine) return {};
  if (!isActiveAndEnabled()) {
    Log("StartRoutine refused: \"" + owner_->name() + "\" is inactive or its component is disabled");
    return {};
  }
  auto& scheduler = engine().impl().routines;
  auto task = std::make_unique<detail::RoutineTask>(*this, scheduler.NextId(), std::move(routine));
  detail::RoutineTask* raw = task.get();
  // Stored before Resume, so a StopAllRoutines called from the first stretch already reaches it.
  // The handle is also made first, so the return does not read a task that may have ended.
  routines_.push_back(std::move(task));
  const RoutineHandle handle(raw->id);
  raw->Resume();
  return handle;
}

void Component::StopRoutine(RoutineHandle handle) {
  for (const auto& task : routines_) {
    if (task->id != handle.id()) continue;
    // A running task cannot have its frame destroyed from inside its own call, so it is flagged;
    // an idle one is removed at once.
    if (task->running) {
      task->stopRequested = true;
    } else {
      RemoveTask(task.get());
    }
    return;
  }
}

void Component::StopAllRoutines() {
  // Loops over a copy of the pointers, since RemoveTask erases from routines_ and would invalidate
  // iterators into it.
  std::vector<detail::RoutineTask*> tasks;
  for (const auto& task : routines_) tasks.push_back(task.get());
  for (detail::RoutineTask* task : tasks) {
    if (task->running) {
      task->stopRequested = true;
    } else {
      RemoveTask(task);
    }
  }
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  for (const auto& task : routines_) {
    if (task->id == handle.id()) return !task->finished;
  }
  return false;
}

void Component::AtDestroy(std::function<void()> action) {
  if (action) atDestroy_.push_back(std::move(action));
}

void Component::RemoveTask(detail::RoutineTask* task) {
  auto it = std::find_if(routines_.begin(), routines_.end(), [task](const auto& t) { return t.get() == task; });
  if (it == routines_.end()) return;
  // Move it out first: destroying the frame may run code that touches this list.
  std::unique_ptr<detail::RoutineTask> doomed = std::move(*it);
  routines_.erase(it);
}

// ---- GameObject ----

GameObject::GameObject(detail::ObjectKey, Engine& engine, Scene& scene, std::string name)
    : engine_(&engine), scene_(&scene), name_(std::move(name)), transform_(*this) {
  auto& impl = engine.impl();
  if (impl.building()) impl.toWake.push_back(this);
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (!o->activeSelf_ || o->destroyed_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  detail::Lifecycle::Reconcile(*this);
}

std::vector<GameObject*> GameObject::children() const {
  std::vector<GameObject*> list;
  list.reserve(children_.size());
  for (const auto& c : children_) {
    if (!c->destroyed_) list.push_back(c.get());
  }
  return list;
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_) {
    SetAsLastSibling();
    return;
  }
  // The walk starts at `parent` itself, so an object cannot become its own parent either. A cycle
  // would make the upward walks endless.
  for (const GameObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      Log("SetParent refused: \"" + parent->name() + "\" lies below \"" + name_ + "\"");
      return;
    }
  }
  // Read before parent_ changes, because these values are computed through the old ancestors.
  const Vector3 worldPosition = transform_.position();
  const float worldRotation = transform_.rotation();
  const Vector3 worldScale = transform_.lossyScale();

  auto& from = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](const auto& o) { return o.get() == this; });
  // Ownership is taken out before the erase; erasing a filled slot would delete this object in the
  // middle of its own method.
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(std::move(self));
    if (parent->scene_ != scene_) SetSceneRecursive(*parent->scene_);
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorldPosition) {
    // From here the new parent applies. A world rotation of 90 under a parent turned by 30 gives a
    // localRotation of 60.
    const Transform* p = transform_.parent();
    transform_.localPosition = p != nullptr ? p->InverseTransformPoint(worldPosition) : worldPosition;
    transform_.localRotation = worldRotation - (p != nullptr ? p->rotation() : 0.0F);
    transform_.localScale = p != nullptr ? Unscale(worldScale, p->lossyScale()) : worldScale;
  }
  // The new ancestors may be hidden where the old ones were not, or the reverse, so the hooks are
  // settled last, once tree and placement are final.
  detail::Lifecycle::Reconcile(*this);
}

// Counts places in the stored list, where children marked by Destroy still take one until removed,
// so it can differ from the index in children().
int GameObject::siblingIndex() const {
  const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
  const int current = siblingIndex();
  if (current < 0) return;
  const int last = static_cast<int>(list.size()) - 1;
  // The target is the index after the move. In a list of 4, moving index 1 to 3 leaves 3 entries,
  // and inserting at 3 appends.
  const int target = std::clamp(index, 0, last);
  std::unique_ptr<GameObject> self = std::move(list[static_cast<std::size_t>(current)]);
  list.erase(list.begin() + current);
  list.insert(list.begin() + target, std::move(self));
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return *o;
}

GameObject& GameObject::CreateChild(std::string name) { return engine_->CreateObject(std::move(name), this); }

// Splits at the first slash and recurses: "a/b" tries each child "a" in turn, so one without a "b"
// does not end the search.
GameObject* GameObject::FindChild(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->destroyed_ || c->name_ != head) continue;
    if (slash == std::string_view::npos) return c.get();
    if (GameObject* found = c->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

GameObject* GameObject::FindInChildren(std::string_view name, bool includeInactive) const {
  for (GameObject* o : Subtree(includeInactive)) {
    if (o != this && o->name_ == name) return o;
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::Subtree(bool includeInactive) const {
  std::vector<GameObject*> list;
  if (destroyed_ || (!includeInactive && !activeInHierarchy())) return list;
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* o = stack.back();
    stack.pop_back();
    list.push_back(const_cast<GameObject*>(o));
    // Pushed in reverse so the first child is popped first. A skipped child takes its whole branch
    // with it, and its activeSelf_ is test enough because its ancestors have already passed.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      const GameObject* c = it->get();
      if (c->destroyed_ || (!includeInactive && !c->activeSelf_)) continue;
      stack.push_back(c);
    }
  }
  return list;
}

void GameObject::Destroy() { detail::Lifecycle::MarkDestroyed(*this); }

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.owner_ = this;
  detail::Lifecycle::Classify(ref);
  // Both lists hold the component before ReconcileComponent may run hooks, so a hook can already
  // find it with GetComponent.
  components_.push_back(std::move(component));
  auto& impl = engine_->impl();
  impl.components.push_back(&ref);
  if (destroyed_) {
    ref.destroyed_ = true;
  } else if (impl.building()) {
    impl.toWake.push_back(this);
  } else {
    detail::Lifecycle::ReconcileComponent(ref);
  }
  return ref;
}

void GameObject::SetSceneRecursive(Scene& scene) {
  scene_ = &scene;
  for (const auto& c : children_) c->SetSceneRecursive(scene);
}

}  // namespace ps
