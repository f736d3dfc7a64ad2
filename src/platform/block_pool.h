// Reused memory blocks by size class (64 bytes to 2 KiB): a freed block waits
// in its class's list for the next request of that class, and a class with
// none left takes a new slab of 16 KiB. Slabs are never given back, so a
// block may be freed at any time, a static's teardown included. Thread-safe.
// Under the address sanitizer every block is its own heap allocation.
// Objects, components and their life tokens, routine frames and the physics
// library's small objects come from it, so what a frame makes and destroys
// (a sound played at a point, a routine, a volume moved between the
// library's trees) takes back blocks instead of allocating from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace eng {

// The largest block the pool serves; larger requests go to the heap.
constexpr std::size_t kLargestPooledBlock = 2048;

// At least `size` bytes aligned for any type: a pooled block, or from the
// heap when larger than kLargestPooledBlock.
void* PoolNew(std::size_t size);
// Gives back what PoolNew made for the same `size`.
void PoolDelete(void* block, std::size_t size) noexcept;
// Sets aside a slab for every class (once; later calls do nothing).
void ReserveBlocks();

// A standard allocator over the pool, for containers and shared pointers.
template <class T>
struct PoolAllocator {
  static_assert(alignof(T) <= alignof(std::max_align_t));
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(PoolNew(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { PoolDelete(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// Class-level operators for a type whose objects come from the pool (an
// over-aligned subclass goes to the heap).
#define ENG_POOLED_OBJECTS                                                                             \
  static void* operator new(std::size_t size) { return ::eng::PoolNew(size); }                         \
  static void operator delete(void* p, std::size_t size) noexcept { ::eng::PoolDelete(p, size); }      \
  static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); } \
  static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

}  // namespace eng
