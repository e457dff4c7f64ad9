/*
 * Owns the root objects of a scene and answers lookups by walking each root's subtree at the time
 * of the call, so the returned lists are snapshots of borrowed pointers.
 */
#include "platform/scene.h"

#include "platform/engine.h"

namespace ps {

Scene::Scene(detail::ObjectKey, Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name) {
  // Each object has its own allocation, so the returned reference survives growth of roots_.
  roots_.push_back(std::make_unique<GameObject>(detail::ObjectKey{}, *engine_, *this, std::move(name)));
  return *roots_.back();
}

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> list;
  list.reserve(roots_.size());
  for (const auto& r : roots_) list.push_back(r.get());
  return list;
}

std::vector<GameObject*> Scene::AllObjects(bool includeInactive) const {
  std::vector<GameObject*> list;
  for (const auto& r : roots_) {
    for (GameObject* o : r->Subtree(includeInactive)) list.push_back(o);
  }
  return list;
}

// With duplicate names, a match deep under an earlier root wins over a later root.
GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
  for (const auto& r : roots_) {
    for (GameObject* o : r->Subtree(includeInactive)) {
      if (o->name() == name) return o;
    }
  }
  return nullptr;
}

}  // namespace ps
