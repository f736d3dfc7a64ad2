// Timed routines on C++20 coroutines.
//
// A routine is a member coroutine of a component returning `Routine`:
//
//   Routine GameControll::WaitRestart() {
//     co_await WaitSeconds(3.0f);
//     Respawn();
//   }
//   ...
//   StartRoutine(WaitRestart());
//
// Rules:
// - A routine belongs to the component it is started on. Starting it runs its
//   first step at once, up to its first wait.
// - WaitSeconds(s) waits s seconds of scaled time (frozen at time scale 0);
//   a wait begun in frame N resumes in the first later frame whose scene time
//   is at least frame N's time plus s, never in frame N itself, even for s = 0.
// - NextFrame() waits one frame and passes at time scale 0 too.
// - Routines due in the same frame resume in the order they began waiting.
// - A component can stop all of its own routines; a stopped routine never runs
//   its remaining steps. A routine that stops its own component's routines
//   finishes its current step and stops at its next wait.
// - Deactivating a component's object (or a parent) and destroying it stop the
//   component's routines; disabling only the component does not.
// - A routine's frame comes from the pool of reused blocks (block_pool.h), so
//   starting one in a frame allocates nothing from the heap.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Component;
class Scheduler;

class Routine {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    bool cancelled = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_;
};

// Waits `seconds` of scaled time.
struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits one frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Owns every waiting routine of a scene and resumes them in the frame loop.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs the routine's first step now, then keeps it until it ends or stops.
  void Start(Component* owner, Routine routine);
  // Stops every routine of `owner`, waiting or running.
  void StopAll(Component* owner);
  // Resumes the routines due in this frame.
  void ResumeDue(uint64_t frame, double time);
  // Destroys every routine (scene teardown).
  void Clear();

  size_t waitingCount() const;
  size_t CountOwnedBy(const Component* owner) const;

  // Called by the awaitables.
  void WaitFor(Routine::Handle h, double seconds);
  void WaitFrame(Routine::Handle h);
  void SetClock(uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
  }

 private:
  struct Waiter {
    Routine::Handle h;
    double due;
    uint64_t frameBegun;
    bool frameOnly;
  };
  void Run(Routine::Handle h);

  std::vector<Waiter> waiting_;
  std::vector<Waiter> due_;
  std::vector<Waiter> keep_;
  std::vector<Routine::Handle> running_;
  size_t dueCursor_ = 0;
  uint64_t frame_ = 0;
  double time_ = 0;
};

}  // namespace eng
