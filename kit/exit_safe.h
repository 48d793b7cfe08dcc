#pragma once
// Process-wide state that a host may still reach while the process exits. A host that keeps
// its instances in a global object of its own deinstantiates them from that object's
// destructor, which can run after the library's static objects are destroyed. get() answers
// null from then on, so callers skip the state instead of touching freed memory; the state
// itself is a normal static and is freed when the process ends or the library is unloaded.

namespace kit {

template <typename T>
class ExitSafe {
 public:
  // The object (made on first use), or null once it has been destroyed.
  static T* get() {
    static Holder holder;
    return gone() ? nullptr : &holder.value;
  }

 private:
  struct Holder {
    T value{};
    ~Holder() { gone() = true; }
  };
  // A plain flag: nothing destroys it, so it can still be read after the holder is gone.
  static bool& gone() {
    static bool flag = false;
    return flag;
  }
};

}  // namespace kit
