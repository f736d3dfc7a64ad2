/*
 * Drives coroutines one step at a time. Start takes the handle out of a Routine and Run resumes it
 * until it ends or an awaitable files it in waiting_ again. Each frame, ResumeDue moves the
 * waiters that are due into due_ and runs them in order. An entry with an empty handle was stopped
 * or already taken, and the loops skip it.
 */
#include "platform/routines.h"

#include <cstdio>
#include <exception>
#include "platform/block_pool.h"

namespace eng {

namespace {
// Scene time is a sum of frame steps; allow for the rounding of that sum so a
// 3 s wait at 0.02 s frames resumes at frame 150, not 151.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return PoolNew(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { PoolDelete(frame, size); }

void Routine::promise_type::unhandled_exception() {
  std::fputs("routine: unhandled exception, terminating\n", stderr);
  std::terminate();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->WaitFor(h, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitFrame(h); }

Scheduler::Scheduler() {
  waiting_.reserve(64);
  due_.reserve(64);
  keep_.reserve(64);
  running_.reserve(8);
}

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  // Must be set before the first resume, because the awaitables reach the scheduler through the
  // promise.
  h.promise().scheduler = this;
  h.promise().owner = owner;
  Run(h);
}

void Scheduler::Run(Routine::Handle h) {
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // The final suspend keeps a finished frame alive, so done() can be read here and the frame has
  // to be destroyed by hand.
  if (h.done()) {
    h.destroy();
    return;
  }
  if (h.promise().cancelled) {
    // It was stopped while running and has just registered its next wait.
    for (auto& w : waiting_) {
      if (w.h == h) w.h = {};
    }
    h.destroy();
  }
}

void Scheduler::WaitFor(Routine::Handle h, double seconds) {
  waiting_.push_back({h, time_ + seconds, frame_, false});
}

void Scheduler::WaitFrame(Routine::Handle h) { waiting_.push_back({h, 0, frame_, true}); }

void Scheduler::StopAll(Component* owner) {
  auto stop = [owner](std::vector<Waiter>& list, size_t from) {
    for (size_t i = from; i < list.size(); ++i) {
      auto& w = list[i];
      if (w.h && w.h.promise().owner == owner) {
        w.h.destroy();
        w.h = {};
      }
    }
  };
  // Waiting entries whose handles are running must not be destroyed here:
  // a running routine is marked and ends at its next wait.
  for (auto h : running_) {
    if (h.promise().owner == owner) h.promise().cancelled = true;
  }
  auto isRunning = [this](Routine::Handle h) {
    for (auto r : running_)
      if (r == h) return true;
    return false;
  };
  for (auto& w : waiting_) {
    if (w.h && w.h.promise().owner == owner && !isRunning(w.h)) {
      w.h.destroy();
      w.h = {};
    }
  }
  // Entries before dueCursor_ are already taken. The rest are emptied in place, which keeps the
  // index in ResumeDue valid.
  stop(due_, dueCursor_);
}

size_t Scheduler::waitingCount() const {
  size_t n = 0;
  for (const auto& w : waiting_)
    if (w.h) ++n;
  return n;
}

size_t Scheduler::CountOwnedBy(const Component* owner) const {
  size_t n = 0;
  for (const auto& w : waiting_)
    if (w.h && w.h.promise().owner == owner) ++n;
  for (size_t i = dueCursor_; i < due_.size(); ++i)
    if (due_[i].h && due_[i].h.promise().owner == owner) ++n;
  return n;
}

void Scheduler::ResumeDue(uint64_t frame, double time) {
  frame_ = frame;
  time_ = time;
  due_.clear();
  keep_.clear();
  for (const auto& w : waiting_) {
    if (!w.h) continue;
    // A zero wait begun in frame 10 at time 0.2 is due at 0.2, yet 10 < 10 fails, so it resumes in
    // frame 11.
    bool isDue = w.frameBegun < frame && (w.frameOnly || time + kTimeSlack >= w.due);
    (isDue ? due_ : keep_).push_back(w);
  }
  // Swapped before anything runs, so waits begun by resumed routines queue behind the kept ones
  // and due_ does not grow during the loop.
  waiting_.swap(keep_);
  for (dueCursor_ = 0; dueCursor_ < due_.size(); ++dueCursor_) {
    Routine::Handle h = due_[dueCursor_].h;
    if (!h) continue;
    // Emptied before the run so that StopAll cannot destroy the frame being executed.
    due_[dueCursor_].h = {};
    Run(h);
  }
  due_.clear();
  dueCursor_ = 0;
}

void Scheduler::Clear() {
  for (auto& w : waiting_)
    if (w.h) w.h.destroy();
  // due_ holds handles only during ResumeDue, so this matters when a resumed step leads here.
  for (size_t i = dueCursor_; i < due_.size(); ++i)
    if (due_[i].h) due_[i].h.destroy();
  waiting_.clear();
  due_.clear();
  dueCursor_ = 0;
}

}  // namespace eng
