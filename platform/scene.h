// Scenes: a named set of root objects, built by a setup function registered with the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"

namespace ps {

class Scene;

// Builds a scene: creates its objects, components and their field values (the screen setup).
// Objects made here wake together after the setup returns, so Awake sees the values set here.
using SceneSetup = std::function<void(Scene& scene)>;

class Scene {
 public:
  // Engine only; scenes are made by Engine::LoadScene.
  Scene(detail::ObjectKey, Engine& engine, std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The registered name ("" for the engine's first, empty scene; "DontDestroyOnLoad" for the survivors).
  const std::string& name() const { return name_; }
  // Position in the build's scene order; -1 for the first empty scene and the survivors.
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return *engine_; }

  // A new empty active root object named `name`.
  GameObject& CreateObject(std::string name);
  // The root objects in order.
  std::vector<GameObject*> rootObjects() const;
  // The first object named `name` in the scene (depth first over the roots); null when none.
  GameObject* Find(std::string_view name, bool includeInactive = false) const;
  // Every object of the scene, depth first.
  std::vector<GameObject*> AllObjects(bool includeInactive) const;

  // The first component of type T in the scene, or null.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* o : AllObjects(includeInactive)) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // Every component of type T in the scene.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> found;
    for (GameObject* o : AllObjects(includeInactive)) {
      for (T* t : o->GetComponents<T>()) found.push_back(t);
    }
    return found;
  }

 private:
  friend class Engine;
  friend class GameObject;
  friend class detail::Lifecycle;
  Engine* engine_;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace ps
