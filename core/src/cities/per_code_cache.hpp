#pragma once
// Values kept per language code for the life of the process: each is built
// the first time its code is asked for, exactly once whatever the threads,
// and never freed, so nothing depends on static destruction order.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tav {

template <class T>
class PerCodeCache {
 public:
  // The value for the code, from build() on the first call for that code.
  template <class Build>
  const T& get(std::string_view code, Build build) {
    Slot* slot = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      Slot*& entry = slots_[std::string(code)];
      if (!entry) entry = new Slot;
      slot = entry;
    }
    std::call_once(slot->once, [&] { slot->value = new T(build()); });
    return *slot->value;
  }

 private:
  struct Slot {
    std::once_flag once;
    const T* value = nullptr;
  };
  std::mutex lock_;
  std::unordered_map<std::string, Slot*> slots_;
};

}  // namespace tav
