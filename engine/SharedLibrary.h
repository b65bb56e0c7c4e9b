// A system library loaded when first needed (dlopen, for the process's life), its functions
// looked up by name into pointers of the headers' own declarations: a program built against the
// headers alone maps the library, and all it brings, only in the runs that use it.
//
//   engine::SharedLibrary so;
//   decltype(&::hb_shape) shape = nullptr;
//   if (so.Open("libharfbuzz.so.0", "HarfBuzz")) so.Find("hb_shape", shape);
//   if (!so.failure().empty()) Log::Error(so.failure());
//
// Any thread (one object on one thread at a time).
#pragma once

#include <string>

namespace quorin::engine {

class SharedLibrary {
 public:
  // Opens `soname`; false with the failure ("<what> cannot be loaded (...)").
  bool Open(const char* soname, const char* what);
  // Looks `name` up into `fn` (nullptr when missing, and the first missing name is the failure).
  template <typename F>
  void Find(const char* name, F& fn) {
    fn = reinterpret_cast<F>(Symbol(name));
  }
  // "" while everything was found.
  const std::string& failure() const { return failure_; }

 private:
  void* Symbol(const char* name);
  void* handle_ = nullptr;
  std::string what_, failure_;
};

}  // namespace quorin::engine
