// Handles: references between objects and components that read as empty once
// their target is destroyed, never as a dangling pointer.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/block_pool.h"

namespace eng {

// Every object and component carries one token; destroying the target resets
// it, which empties every handle to it.
class Tracked {
 public:
  Tracked() : token_(std::allocate_shared<char>(PoolAllocator<char>(), 0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  const std::shared_ptr<char>& lifeToken() const { return token_; }
  bool alive() const { return token_ != nullptr; }

 protected:
  void Expire() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.raw()), token_(o.token()) {}

  void Reset(T* p = nullptr) {
    ptr_ = p;
    token_ = p ? std::weak_ptr<char>(TokenOf(p)) : std::weak_ptr<char>();
  }
  // The target, or nullptr once it has been destroyed.
  T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  T* raw() const { return ptr_; }
  const std::weak_ptr<char>& token() const { return token_; }

 private:
  template <class U>
  static const std::shared_ptr<char>& TokenOf(U* p) { return p->lifeToken(); }
  T* ptr_ = nullptr;
  std::weak_ptr<char> token_;
};

}  // namespace eng
