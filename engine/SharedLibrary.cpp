#include "engine/SharedLibrary.h"

#include <dlfcn.h>

namespace quorin::engine {

bool SharedLibrary::Open(const char* soname, const char* what) {
  what_ = what;
  // Never closed: the libraries loaded this way keep threads, types or faces for the process.
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_) return true;
  const char* e = ::dlerror();
  failure_ = what_ + " cannot be loaded (" + (e ? e : "unknown error") + ")";
  return false;
}

void* SharedLibrary::Symbol(const char* name) {
  void* f = handle_ ? ::dlsym(handle_, name) : nullptr;
  if (!f && failure_.empty()) failure_ = "the installed " + what_ + " has no " + name;
  return f;
}

}  // namespace quorin::engine
