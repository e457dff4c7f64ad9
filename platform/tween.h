// Value animations (tweens): a float, vector or colour moved through a setter over time with an easing curve.
//
// A tween made in a frame starts counting in the next frame's tween step, so its completion comes in the first
// frame whose game time reached (time of the frame it was made in) + delay + duration. The start value is read
// through the getter when the tween starts (after its delay), unless a FromTo tween gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/geometry.h"

namespace ps {

class Component;
class GameObject;

// Easing curves; `kDefaultEase` (out-quad) is what a tween uses when none is given.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack,
};
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for linear progress `t` (clamped to 0..1); 0 maps to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

// How a looping tween starts each further loop.
enum class LoopType {
  Restart,  // jumps back to the start value
  Yoyo,     // plays backwards to the start value, then forwards again
};

// Groups tweens so they can be killed together: an object's or a component's own identity, or an integer.
// An object's identity is a slot and its generation, so an id kept after the object is gone names nothing later.
class TweenId {
 public:
  TweenId() = default;
  // The identity of `object` or `component`; empty for null.
  TweenId(const GameObject* object);    // NOLINT
  TweenId(const Component* component);  // NOLINT
  template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
  TweenId(I number) : value_(static_cast<std::uint64_t>(number)), kind_(Kind::Number) {}  // NOLINT
  // Whether this is the empty identity (no object, no number).
  bool empty() const { return kind_ == Kind::None; }
  friend bool operator==(const TweenId&, const TweenId&) = default;

 private:
  friend class TweenSlot;
  enum class Kind : std::uint8_t { None, Number, Slot };
  TweenId(std::uint32_t index, std::uint32_t generation)
      : value_(static_cast<std::uint64_t>(generation) << 32 | index), kind_(Kind::Slot) {}
  std::uint64_t value_ = 0;
  Kind kind_ = Kind::None;
};

// The identity an object or component holds for its life: a slot of a shared pool, handed back with a new
// generation when the holder goes, so no later holder of the slot shares an id with an earlier one.
class TweenSlot {
 public:
  TweenSlot();
  ~TweenSlot();
  TweenSlot(const TweenSlot&) = delete;
  TweenSlot& operator=(const TweenSlot&) = delete;
  TweenId id() const { return TweenId(index_, generation_); }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// Settings of one tween; every field has the usual default.
struct TweenParams {
  Ease ease = kDefaultEase;
  float delay = 0.0F;  // seconds before it starts moving
  int loops = 1;       // how many times it plays; -1 plays without end (and never completes)
  LoopType loopType = LoopType::Restart;
  TweenId id{};                        // identity for KillTweens/IsTweening
  const GameObject* link = nullptr;    // killed (without completion) when this object is destroyed
  bool ignoreTimeScale = false;        // runs on unscaled time
  std::function<void()> onComplete{};  // after the last loop; not on Kill
};

template <class T>
struct TweenValueType {
  static constexpr bool supported =
      std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Color>;
};
// Keeps the getter and setter out of template deduction, so the end value alone fixes the type.
template <class T>
struct NonDeducedHolder {
  using type = T;
};
template <class T>
using NonDeduced = typename NonDeducedHolder<T>::type;
template <class T>
using TweenGetter = NonDeduced<std::function<T()>>;
template <class T>
using TweenSetter = NonDeduced<std::function<void(T)>>;

// One tween described but not started: played by Tweens::Play, or placed into a Sequence.
class TweenSpec {
 public:
  // Moves from the value read at start to `end`.
  template <class T>
  static TweenSpec To(TweenGetter<T> getter, TweenSetter<T> setter, T end, float duration, TweenParams params = {});
  // Moves from `from` to `end`.
  template <class T>
  static TweenSpec FromTo(TweenSetter<T> setter, T from, T end, float duration, TweenParams params = {});

  // The seconds it takes including its delay and all loops; endless tweens count one loop.
  float totalDuration() const;
  // The seconds of one loop.
  float duration() const { return duration_; }
  const TweenParams& params() const { return params_; }
  // The tween manager's side: read the start value, and set the value at an eased progress.
  void CaptureStart() const {
    if (capture_) capture_();
  }
  void ApplyEased(float eased) const {
    if (apply_) apply_(eased);
  }

 private:
  TweenParams params_;
  float duration_ = 0.0F;
  std::function<void()> capture_;           // reads the start value
  std::function<void(float eased)> apply_;  // sets the value at eased progress
};

// A timeline of tweens, pauses and callbacks that plays as one tween.
struct SequenceParams {
  float delay = 0.0F;
  TweenId id{};
  const GameObject* link = nullptr;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete{};
};

class Sequence {
 public:
  explicit Sequence(SequenceParams params = {}) : params_(std::move(params)) {}

  // Places `tween` at the current end of the timeline; an endless tween plays one loop here.
  Sequence& Append(TweenSpec tween);
  // Lengthens the timeline by `seconds` of nothing.
  Sequence& AppendInterval(float seconds);
  // Runs `callback` at the current end of the timeline.
  Sequence& AppendCallback(std::function<void()> callback);
  // Places `tween` at `atTime` seconds from the start, beside whatever is there; may lengthen the timeline.
  Sequence& Insert(float atTime, TweenSpec tween);
  // Runs `callback` at `atTime` seconds from the start.
  Sequence& InsertCallback(float atTime, std::function<void()> callback);

  // The timeline's length in seconds, without the sequence's own delay.
  float duration() const { return duration_; }

 private:
  friend class Tweens;
  struct Step {
    float at = 0.0F;
    TweenSpec tween;                 // used when `callback` is empty
    std::function<void()> callback;  // a callback step
  };
  SequenceParams params_;
  std::vector<Step> steps_;
  float duration_ = 0.0F;
};

class Tweens;

// Names a playing tween or sequence; safe to keep after it ended.
class TweenHandle {
 public:
  TweenHandle() = default;
  // Whether it is still playing (not completed, not killed).
  bool IsActive() const;
  // Stops it; with `complete` it first jumps to the end values and runs the completion callbacks.
  void Kill(bool complete = false);
  // Holds it where it is (it stays active); Play continues from there.
  void Pause();
  void Play();
  // Whether it is active and not paused.
  bool IsPlaying() const;

 private:
  friend class Tweens;
  TweenHandle(Tweens* owner, std::uint64_t serial) : owner_(owner), serial_(serial) {}
  Tweens* owner_ = nullptr;
  std::uint64_t serial_ = 0;
};

// The engine's tween manager; reach it through Engine::tweens().
class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Starts `tween`; see TweenSpec::To.
  template <class T>
  TweenHandle To(TweenGetter<T> getter, TweenSetter<T> setter, T end, float duration, TweenParams params = {}) {
    return Play(TweenSpec::To<T>(std::move(getter), std::move(setter), end, duration, std::move(params)));
  }
  // Starts `tween`; see TweenSpec::FromTo.
  template <class T>
  TweenHandle FromTo(TweenSetter<T> setter, T from, T end, float duration, TweenParams params = {}) {
    return Play(TweenSpec::FromTo<T>(std::move(setter), from, end, duration, std::move(params)));
  }
  // Starts a described tween.
  TweenHandle Play(TweenSpec tween);
  // Starts a sequence.
  TweenHandle Play(Sequence sequence);

  // Stops every tween and sequence with identity `id` (none for an empty id); completion callbacks run only
  // with `complete`, after jumping to the end values. Returns how many were stopped.
  int KillTweens(TweenId id, bool complete = false);
  // Stops everything linked to `object` without completion (the engine calls it when an object is destroyed).
  int KillLinked(const GameObject* object);
  // Whether a tween or sequence with identity `id` is playing.
  bool IsTweening(TweenId id) const;
  // How many tweens and sequences are playing.
  int activeCount() const;

  // Real seconds until some tween next sets a value, with `timeScale` from game to real time: 0 while one
  // moves, the rest of the earliest delay or sequence pause otherwise; infinity when none plays.
  double SecondsUntilChange(float timeScale) const;

  // Moves every tween on by one frame; `frame` is the frame number, so tweens made in it wait for the next one.
  void Advance(std::int64_t frame, float scaledDelta, float unscaledDelta);
  // The frame number new tweens are stamped with; the engine sets it at the start of each frame.
  void SetCurrentFrame(std::int64_t frame) { currentFrame_ = frame; }

 private:
  friend class TweenHandle;
  struct Active;
  Active* FindActive(std::uint64_t serial) const;
  void Kill(std::uint64_t serial, bool complete);
  TweenHandle Start(std::unique_ptr<Active> active);
  void Finish(Active& active, bool complete);

  std::vector<std::unique_ptr<Active>> active_;
  std::uint64_t lastSerial_ = 0;
  std::int64_t currentFrame_ = 0;
};

template <class T>
TweenSpec TweenSpec::To(TweenGetter<T> getter, TweenSetter<T> setter, T end, float duration, TweenParams params) {
  static_assert(TweenValueType<T>::supported, "tweens move float, Vector2, Vector3 or Color values");
  struct State {
    TweenGetter<T> getter;
    TweenSetter<T> setter;
    T from{};
    T end{};
  };
  auto state = std::make_shared<State>(State{std::move(getter), std::move(setter), T{}, end});
  TweenSpec spec;
  spec.params_ = std::move(params);
  spec.duration_ = duration;
  spec.capture_ = [state] {
    if (state->getter) state->from = state->getter();
  };
  spec.apply_ = [state](float eased) {
    if (state->setter) state->setter(Lerp(state->from, state->end, eased));
  };
  return spec;
}

template <class T>
TweenSpec TweenSpec::FromTo(TweenSetter<T> setter, T from, T end, float duration, TweenParams params) {
  static_assert(TweenValueType<T>::supported, "tweens move float, Vector2, Vector3 or Color values");
  TweenSpec spec;
  spec.params_ = std::move(params);
  spec.duration_ = duration;
  spec.capture_ = [] {};
  spec.apply_ = [setter = std::move(setter), from, end](float eased) {
    if (setter) setter(Lerp(from, end, eased));
  };
  return spec;
}

}  // namespace ps
