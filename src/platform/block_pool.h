// Reused memory blocks by size class (64 bytes to 2 KiB): a freed block waits
// in its class's list for the next request of that class, and a class with
// none left takes a new slab of 16 KiB. Slabs are never given back, so a
// block may be freed at any time, a static's teardown included. Thread-safe.
// Under the address sanitizer every block is its own heap allocation.
// Routine frames and the physics library's small objects come from it, so
// starting a routine or moving a volume between the library's trees in a
// frame allocates nothing from the heap.
#pragma once

#include <cstddef>

namespace eng {

// The largest block the pools serve; larger requests go to the heap.
constexpr std::size_t kLargestPooledBlock = 2048;

// A block of at least `size` bytes (at most kLargestPooledBlock), aligned for
// any type.
void* TakeBlock(std::size_t size);
// Gives back a block TakeBlock made for the same `size`.
void GiveBlock(void* block, std::size_t size) noexcept;
// Sets aside a slab for every class (once; later calls do nothing).
void ReserveBlocks();

}  // namespace eng
