// Shared ownership for the run's values: a count kept in the object and
// changed without atomic operations, since values live on one thread.
#pragma once
#include <cstdint>
#include <utility>

// T has a `mutable uint32_t refs` that starts at 1 when it is made.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(const Handle& other) : object_(other.object_) { Retain(object_); }
  Handle(Handle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Handle() { Release(object_); }

  // Takes over the count of a new object, or of one released by Give_up.
  static Handle Adopt(T* object) {
    Handle h;
    h.object_ = object;
    return h;
  }
  // Holds an object that something else holds too.
  static Handle Share(T* object) {
    Retain(object);
    return Adopt(object);
  }
  // Hands the object and its count over to the caller.
  T* Give_up() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Nothing else holds the object.
  bool Sole() const { return object_->refs == 1; }

  static void Retain(T* object) {
    if (object) ++object->refs;
  }
  static void Release(T* object) {
    if (object && --object->refs == 0) delete object;
  }

 private:
  T* object_ = nullptr;
};

template <class T, class... Arguments>
Handle<T> Make_handle(Arguments&&... arguments) {
  return Handle<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}
