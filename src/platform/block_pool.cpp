/*
 * Hands out and takes back fixed-size memory blocks, so repeated small allocations reuse memory.
 * PoolNew and PoolDelete choose by size between the heap and one process-wide BlockPool, which
 * keeps a linked list of free blocks per size class. Both ends work at the list's head, so the
 * block given back last is handed out first. One mutex guards the lists and the reserved flag.
 */
#include "platform/block_pool.h"

#include <mutex>
#include <new>

namespace eng {

namespace {

class BlockPool {
 public:
  static constexpr std::size_t kSmallest = 64;  // then 128, ... up to kLargestPooledBlock
  static constexpr std::size_t kClasses = 6;
  static_assert((kSmallest << (kClasses - 1)) == kLargestPooledBlock);

  static BlockPool& Get() {
    static BlockPool* pool = new BlockPool;  // outlives every block
    return *pool;
  }

  void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_[c]) Grow(c);
    Block* b = free_[c];
    free_[c] = b->next;
    return b;
  }

  // The size must fall in the same class as the one passed to Take, or the block joins a list of
  // another block size.
  void Give(void* block, std::size_t size) noexcept {
    const std::size_t c = ClassOf(size);
    std::lock_guard<std::mutex> lock(mutex_);
    auto* b = static_cast<Block*>(block);
    b->next = free_[c];
    free_[c] = b;
  }

  void Reserve() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (reserved_) return;
    reserved_ = true;
    for (std::size_t c = 0; c < kClasses; ++c) Grow(c);
  }

 private:
  // The link lies in the free block's own first bytes, so the lists need no extra memory.
  struct Block {
    Block* next;
  };
  static constexpr std::size_t kSlabBytes = 16 * 1024;

  // Rounds up to the class that fits: 0 to 64 give class 0, 65 gives class 1 (128 bytes), 2048
  // gives class 5. A larger size would index past the lists, so callers filter those first.
  static std::size_t ClassOf(std::size_t size) {
    std::size_t c = 0;
    while ((kSmallest << c) < size) ++c;
    return c;
  }

  // Runs with the mutex held. Class 0 gets 256 blocks from a slab, class 5 gets 8.
  void Grow(std::size_t c) {
    const std::size_t block = kSmallest << c;
    auto* slab = static_cast<unsigned char*>(::operator new(kSlabBytes));
    for (std::size_t at = 0; at + block <= kSlabBytes; at += block) {
      auto* b = reinterpret_cast<Block*>(slab + at);
      b->next = free_[c];
      free_[c] = b;
    }
  }

  std::mutex mutex_;
  Block* free_[kClasses] = {};
  bool reserved_ = false;
};

}  // namespace

// The address sanitizer watches every block on its own (a use after it was
// given back shows).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* PoolNew(std::size_t size) {
  if (!kPooled || size > kLargestPooledBlock) return ::operator new(size);
  return BlockPool::Get().Take(size);
}

void PoolDelete(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > kLargestPooledBlock) return ::operator delete(block);
  BlockPool::Get().Give(block, size);
}

void ReserveBlocks() {
  if (kPooled) BlockPool::Get().Reserve();
}

}  // namespace eng
