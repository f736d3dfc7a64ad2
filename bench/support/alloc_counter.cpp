#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

// The replacement operators pair malloc with free; GCC cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// glibc's own entry points, under the names it exports them by: the C
// functions below stand in front of them, so the libraries' allocations
// (Bullet's and Detour's go through malloc) are counted too.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
std::atomic<long long> gAllocations{0};

std::atomic<bool> gTracing{false};
thread_local bool gInTrace = false;  // backtrace() may allocate itself

void Count() {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (!gTracing.load(std::memory_order_relaxed) || gInTrace) return;
  gInTrace = true;
  void* frames[32];
  const int n = backtrace(frames, 32);
  static const char kHead[] = "--- heap allocation\n";
  if (write(2, kHead, sizeof kHead - 1) > 0) backtrace_symbols_fd(frames, n, 2);
  gInTrace = false;
}

void* Counted(std::size_t n) {
  Count();
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace bench {
long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
void TraceAllocations(bool on) { gTracing.store(on, std::memory_order_relaxed); }
}  // namespace bench

extern "C" {
void* malloc(std::size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
