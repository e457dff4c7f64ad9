/*
 * Plays single tweens and timed sequences of tweens and callbacks. Play wraps either in an Active
 * entry with its own clock; Advance adds the frame's time to that clock, and TweenPlayer turns it
 * into an eased value for the spec to apply. Ended or killed entries are only marked dead and are
 * erased at the end of Advance, so callbacks can start and kill tweens while the list is walked.
 * Handles keep a serial number and look their entry up when used. A process-wide slot pool
 * supplies the identities of objects and components.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

#include <tweeny/easing.h>

#include "platform/game_object.h"

namespace ps {

namespace {

// Frame-time sums like 3 x 0.1 land a hair below the exact total; a microsecond of slack absorbs it.
constexpr double kTimeSlack = 1e-6;

// Runs a tweeny curve from 0 to 1, which gives the eased fraction. It is a template because the
// curves are distinct types.
template <class Curve>
float Run(const Curve& curve, float t) {
  return curve.run(t, 0.0F, 1.0F);
}

// One tween on its own clock.
struct TweenPlayer {
  TweenSpec spec;
  // The start value is captured at the first move after the delay, not when the tween is made, so
  // changes made in between are respected.
  bool started = false;
  bool completed = false;

  // Loops to play: the tween's own count, or `fallback` for an endless tween that must end (inside a sequence).
  int LoopCount(int fallback) const { return spec.params().loops > 0 ? spec.params().loops : fallback; }

  // Splits the time into a loop number and a fraction of that loop. With duration 2, t = 3.5 is
  // loop 1 at 0.75; a Yoyo tween runs odd loops backwards and so evaluates 0.25. A zero duration
  // gives the end value, avoiding a division by zero.
  float EasedAt(double t) const {
    const float duration = spec.duration();
    if (duration <= 0.0F) return Evaluate(spec.params().ease, 1.0F);
    const double loopIndex = std::floor(t / duration);
    const float u = static_cast<float>((t - loopIndex * duration) / duration);
    const bool backwards = spec.params().loopType == LoopType::Yoyo && static_cast<std::int64_t>(loopIndex) % 2 == 1;
    return Evaluate(spec.params().ease, backwards ? 1.0F - u : u);
  }

  // Jumps to the end of loop `loops` and runs the completion callback.
  void Complete(int loops) {
    if (completed) return;
    // A tween completed before it ever moved still needs its start value before an end value can
    // be applied.
    if (!started) {
      started = true;
      spec.CaptureStart();
    }
    // A Yoyo tween of two loops ends with loop 1, which runs backwards, so it finishes at its
    // start value.
    const bool backwards = spec.params().loopType == LoopType::Yoyo && (loops - 1) % 2 == 1;
    spec.ApplyEased(Evaluate(spec.params().ease, backwards ? 0.0F : 1.0F));
    // Set before the callback, so a callback that reaches this tween again does not complete it
    // twice.
    completed = true;
    if (spec.params().onComplete) spec.params().onComplete();
  }

  // Moves to `clock` seconds since it was made (its delay included); `loops` < 0 plays without end.
  void Drive(double clock, int loops) {
    if (completed) return;
    const double t = clock - spec.params().delay;
    if (t + kTimeSlack < 0.0) return;
    if (!started) {
      started = true;
      spec.CaptureStart();
    }
    // Three loops of 2 seconds complete at t = 6. An infinite clock, as Finish passes down, needs
    // a positive loop count: it then ends here and does not reach EasedAt, where infinity has no
    // usable fraction.
    if (loops > 0 && t + kTimeSlack >= static_cast<double>(spec.duration()) * loops) {
      Complete(loops);
      return;
    }
    spec.ApplyEased(EasedAt(std::max(t, 0.0)));
  }
};

// The identity slots of every object and component alive, in all engines of the process.
struct SlotPool {
  std::mutex mutex;
  std::vector<std::uint32_t> generations;  // by slot index
  std::vector<std::uint32_t> free;         // slots handed back, reused last-in first
};

// Never destroyed: objects held by a static may go after every other static, and still hand their slot back.
SlotPool& Slots() {
  static SlotPool* const pool = new SlotPool();
  return *pool;
}

}  // namespace

// Takes the slot handed back last, or adds a new one at generation 0. The lock covers the whole
// choice because all engines of the process share the pool.
TweenSlot::TweenSlot() {
  SlotPool& pool = Slots();
  const std::lock_guard lock(pool.mutex);
  if (pool.free.empty()) {
    index_ = static_cast<std::uint32_t>(pool.generations.size());
    pool.generations.push_back(0);
  } else {
    index_ = pool.free.back();
    pool.free.pop_back();
  }
  generation_ = pool.generations[index_];
}

TweenSlot::~TweenSlot() {
  SlotPool& pool = Slots();
  const std::lock_guard lock(pool.mutex);
  // The new generation tells the next holder from the old one: after slot 5 at generation 0 is
  // freed, its next holder gets 5 at generation 1, and an id kept from before does not match.
  pool.generations[index_] += 1;
  pool.free.push_back(index_);
}

TweenId::TweenId(const GameObject* object) {
  if (object != nullptr) *this = object->tweenId();
}

TweenId::TweenId(const Component* component) {
  if (component != nullptr) *this = component->tweenId();
}

float Evaluate(Ease ease, float t) {
  // Limits the input only; OutBack still returns values above 1 on its way to the end.
  t = std::clamp(t, 0.0F, 1.0F);
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return Run(E::quadraticIn, t);
    case Ease::OutQuad: return Run(E::quadraticOut, t);
    case Ease::InOutQuad: return Run(E::quadraticInOut, t);
    case Ease::InCubic: return Run(E::cubicIn, t);
    case Ease::OutCubic: return Run(E::cubicOut, t);
    case Ease::InOutCubic: return Run(E::cubicInOut, t);
    case Ease::InSine: return Run(E::sinusoidalIn, t);
    case Ease::OutSine: return Run(E::sinusoidalOut, t);
    case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
    case Ease::OutBack: return Run(E::backOut, t);
  }
  return t;
}

// ---- TweenSpec / Sequence ----

float TweenSpec::totalDuration() const {
  // An endless tween counts as one loop, as it does when a sequence plays it. Delay 0.5 and three
  // loops of 2 seconds give 6.5.
  const int loops = params_.loops > 0 ? params_.loops : 1;
  return params_.delay + duration_ * static_cast<float>(loops);
}

// Starts the tween at the sequence's current end: a 1-second tween, an interval of 0.5 and a
// 2-second tween put the last one at 1.5 and the end at 3.5.
Sequence& Sequence::Append(TweenSpec tween) {
  const float at = duration_;
  return Insert(at, std::move(tween));
}

Sequence& Sequence::AppendInterval(float seconds) {
  duration_ += std::max(seconds, 0.0F);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  return InsertCallback(duration_, std::move(callback));
}

Sequence& Sequence::Insert(float atTime, TweenSpec tween) {
  atTime = std::max(atTime, 0.0F);
  // The length only grows: a 1-second tween inserted at 0.5 leaves a 3-second sequence at 3.
  duration_ = std::max(duration_, atTime + tween.totalDuration());
  steps_.push_back(Step{atTime, std::move(tween), {}});
  return *this;
}

Sequence& Sequence::InsertCallback(float atTime, std::function<void()> callback) {
  atTime = std::max(atTime, 0.0F);
  duration_ = std::max(duration_, atTime);
  // An empty callback still extends the sequence but adds no step, since Play would take a step
  // without a callback for a tween.
  if (callback) steps_.push_back(Step{atTime, TweenSpec{}, std::move(callback)});
  return *this;
}

// ---- the manager ----

struct Tweens::Active {
  std::uint64_t serial = 0;
  std::int64_t createdFrame = 0;
  // A dead entry stays in the list until Advance erases it, so walks over the list have to skip
  // it.
  bool dead = false;
  bool paused = false;
  TweenId id;
  const GameObject* link = nullptr;
  bool ignoreTimeScale = false;
  double elapsed = 0.0;

  std::optional<TweenPlayer> tween;  // a single tween, or else a sequence:
  struct SequenceStep {
    float at = 0.0F;
    std::optional<TweenPlayer> tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::vector<SequenceStep> steps;
  float delay = 0.0F;
  float duration = 0.0F;
  std::function<void()> onComplete;  // the sequence's

  // Own-clock seconds until it next sets a value or calls back: 0 while a tween of it moves.
  double SecondsUntilChange() const {
    const double t = elapsed - (tween ? tween->spec.params().delay : delay);
    // Still in the delay: with a delay of 2 and 0.5 elapsed, 1.5 seconds remain.
    if (t + kTimeSlack < 0.0) return -t;
    if (tween) return 0.0;
    // The end counts as a change even when no step is left, because the sequence completes there.
    double next = std::max(static_cast<double>(duration) - t, 0.0);
    for (const auto& step : steps) {
      if (step.callback) {
        if (!step.fired) next = std::min(next, std::max(step.at - t, 0.0));
      } else if (step.tween && !step.tween->completed) {
        // A step at 1 whose tween has a delay of 0.5 starts moving at 1.5.
        const double start = step.at + step.tween->spec.params().delay;
        if (t + kTimeSlack >= start) return 0.0;
        next = std::min(next, start - t);
      }
    }
    return next;
  }

  // Moves the sequence to `clock`; true when it reached its end.
  bool DriveSequence(double clock) {
    const double t = clock - delay;
    if (t + kTimeSlack < 0.0) return false;
    for (auto& step : steps) {
      // A step's callback may kill this sequence; the steps after it must then not run.
      if (dead) return false;
      if (step.callback) {
        if (!step.fired && t + kTimeSlack >= step.at) {
          // Marked before the call, so a callback that drives the sequence again, for instance by
          // completing it, does not run twice.
          step.fired = true;
          step.callback();
        }
      } else if (step.tween) {
        // The tween gets a clock counted from its own step, negative until the step is due, which
        // Drive ignores. Endless tweens play once here, or the sequence could not end.
        step.tween->Drive(t - step.at, step.tween->LoopCount(1));
      }
    }
    return !dead && t + kTimeSlack >= duration;
  }
};

Tweens::Tweens() = default;

Tweens::~Tweens() = default;

TweenHandle Tweens::Start(std::unique_ptr<Active> active) {
  active->serial = ++lastSerial_;
  // currentFrame_ is the frame last advanced, so a tween made in a callback of frame 7, or between
  // frames 7 and 8, first moves in frame 8.
  active->createdFrame = currentFrame_;
  const std::uint64_t serial = active->serial;
  active_.push_back(std::move(active));
  return TweenHandle(this, serial);
}

TweenHandle Tweens::Play(TweenSpec tween) {
  auto active = std::make_unique<Active>();
  // The settings are read before the spec is moved into the player below.
  active->id = tween.params().id;
  active->link = tween.params().link;
  active->ignoreTimeScale = tween.params().ignoreTimeScale;
  active->tween = TweenPlayer{std::move(tween)};
  return Start(std::move(active));
}

TweenHandle Tweens::Play(Sequence sequence) {
  auto active = std::make_unique<Active>();
  active->id = sequence.params_.id;
  active->link = sequence.params_.link;
  active->ignoreTimeScale = sequence.params_.ignoreTimeScale;
  active->delay = sequence.params_.delay;
  active->duration = sequence.duration_;
  active->onComplete = std::move(sequence.params_.onComplete);
  // Steps at the same time keep their insertion order.
  std::stable_sort(sequence.steps_.begin(), sequence.steps_.end(),
                   [](const Sequence::Step& a, const Sequence::Step& b) { return a.at < b.at; });
  for (auto& step : sequence.steps_) {
    Active::SequenceStep s;
    s.at = step.at;
    // Each step becomes either a callback or a tween; DriveSequence tells them apart by whether
    // the callback is set.
    if (step.callback) {
      s.callback = std::move(step.callback);
    } else {
      s.tween = TweenPlayer{std::move(step.tween)};
    }
    active->steps.push_back(std::move(s));
  }
  return Start(std::move(active));
}

void Tweens::Finish(Active& active, bool complete) {
  if (active.dead) return;
  if (!complete) {
    // Without completion the value stays where it is and no callback runs.
    active.dead = true;
    return;
  }
  if (active.tween) {
    // Marked dead first, so a completion callback that kills the same id finds nothing left to
    // finish.
    active.dead = true;
    active.tween->Complete(active.tween->LoopCount(1));
    return;
  }
  // An infinite clock makes every step due: callbacks not yet fired run in time order and
  // unfinished tweens jump to their ends.
  active.DriveSequence(std::numeric_limits<double>::infinity());
  // A step's callback may have killed or finished the sequence itself; its onComplete must not
  // follow then.
  if (active.dead) return;
  active.dead = true;
  if (active.onComplete) active.onComplete();
}

void Tweens::Advance(std::int64_t frame, float scaledDelta, float unscaledDelta) {
  currentFrame_ = frame;
  // Only what exists now moves; tweens made by callbacks below wait for the next frame.
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The reference stays valid when a callback adds a tween, because the list holds pointers and
    // only these move when it grows.
    Active& a = *active_[i];
    if (a.dead || a.paused || a.createdFrame >= frame) continue;
    a.elapsed += a.ignoreTimeScale ? unscaledDelta : scaledDelta;
    if (a.tween) {
      const int loops = a.tween->spec.params().loops;
      // A count of 0 plays once; a negative one plays without end.
      a.tween->Drive(a.elapsed, loops == 0 ? 1 : loops);
      if (a.tween->completed) a.dead = true;
    } else if (a.DriveSequence(a.elapsed)) {
      a.dead = true;
      if (a.onComplete) a.onComplete();
    }
  }
  // Erasing waits until the loop is over, because indices and references into the list are in use
  // while callbacks run.
  active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& a) { return a->dead; }), active_.end());
}

double Tweens::SecondsUntilChange(float timeScale) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const auto& a : active_) {
    if (a->dead || a->paused) continue;
    const double own = a->SecondsUntilChange();
    if (own <= 0.0) return 0.0;
    if (a->ignoreTimeScale) {
      soonest = std::min(soonest, own);
    } else if (timeScale > 0.0F) {
      // Turns scaled time into real time: 3 seconds at time scale 0.5 take 6. At scale 0 these
      // tweens do not move and are left out.
      soonest = std::min(soonest, own / timeScale);
    }
  }
  return soonest;
}

int Tweens::KillTweens(TweenId id, bool complete) {
  if (id.empty()) return 0;
  int count = 0;
  // Indexed because completion callbacks may add tweens; those added with the same id are reached
  // and killed too.
  for (std::size_t i = 0; i < active_.size(); ++i) {
    Active& a = *active_[i];
    if (a.dead || !(a.id == id)) continue;
    Finish(a, complete);
    ++count;
  }
  return count;
}

int Tweens::KillLinked(const GameObject* object) {
  if (object == nullptr) return 0;
  int count = 0;
  for (auto& a : active_) {
    if (a->dead || a->link != object) continue;
    // Linked tweens are dropped without completing, so no callback runs and the object is not
    // touched.
    a->dead = true;
    ++count;
  }
  return count;
}

bool Tweens::IsTweening(TweenId id) const {
  if (id.empty()) return false;
  return std::any_of(active_.begin(), active_.end(), [&](const auto& a) { return !a->dead && a->id == id; });
}

int Tweens::activeCount() const {
  return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](const auto& a) { return !a->dead; }));
}

Tweens::Active* Tweens::FindActive(std::uint64_t serial) const {
  for (const auto& a : active_) {
    if (!a->dead && a->serial == serial) return a.get();
  }
  return nullptr;
}

void Tweens::Kill(std::uint64_t serial, bool complete) {
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (active_[i]->serial == serial) {
      // The entry may already be dead, in which case Finish does nothing.
      Finish(*active_[i], complete);
      return;
    }
  }
}

bool TweenHandle::IsActive() const { return owner_ != nullptr && owner_->FindActive(serial_) != nullptr; }

void TweenHandle::Pause() {
  // Advance skips a paused entry without adding to its clock, so Play continues from the same
  // point. Once the tween has ended, the lookup gives null and the call does nothing.
  if (auto* a = owner_ != nullptr ? owner_->FindActive(serial_) : nullptr) a->paused = true;
}

void TweenHandle::Play() {
  if (auto* a = owner_ != nullptr ? owner_->FindActive(serial_) : nullptr) a->paused = false;
}

bool TweenHandle::IsPlaying() const {
  const auto* a = owner_ != nullptr ? owner_->FindActive(serial_) : nullptr;
  return a != nullptr && !a->paused;
}

void TweenHandle::Kill(bool complete) {
  if (owner_ != nullptr) owner_->Kill(serial_, complete);
}

}  // namespace ps
