// A shared list of lines that test components write their hooks and steps into.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace ps::testing {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  // The lines so far, then forgets them.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Writes "<label>.<Hook>" for every lifecycle hook; Update and LateUpdate only while `logTicks` is on.
class Probe : public Component {
 public:
  Probe(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  bool logTicks = true;
  int value = 0;  // set by setups, written by Awake
  std::function<void()> onUpdate;

 protected:
  void Awake() override { journal_.Add(label_ + ".Awake" + (value != 0 ? "(" + std::to_string(value) + ")" : "")); }
  void OnEnable() override { journal_.Add(label_ + ".OnEnable"); }
  void Start() override { journal_.Add(label_ + ".Start"); }
  void Update() override {
    if (logTicks) journal_.Add(label_ + ".Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (logTicks) journal_.Add(label_ + ".LateUpdate");
  }
  void OnDisable() override { journal_.Add(label_ + ".OnDisable"); }
  void OnDestroy() override { journal_.Add(label_ + ".OnDestroy"); }

 private:
  Journal& journal_;
  std::string label_;
};

}  // namespace ps::testing
