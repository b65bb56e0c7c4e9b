// The loader names the functions themselves.
#define QUORIN_FFMPEG_LOADER
#include "engine/media/FfmpegLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/Log.h"

namespace quorin::engine::ffmpeg {

namespace {

#define QUORIN_FFMPEG_TEXT(x) #x
// The major number goes through a second macro so that it is expanded before # turns it into text:
// a major defined as 61 gives "libavcodec.so.61", not the macro's name.
#define QUORIN_FFMPEG_SONAME(lib, major) "lib" lib ".so." QUORIN_FFMPEG_TEXT(major)

struct State {
  std::once_flag once;
  bool ok = false;
  std::string error;
  Functions functions;
};

State& Shared() {
  static State state;
  return state;
}

void LoadOnce(State& s) {
  // In the order they need each other; the versions are the ones this build was compiled with.
  static const char* const kLibraries[] = {
      QUORIN_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
      QUORIN_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
      QUORIN_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
      QUORIN_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
      QUORIN_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
  void* handles[std::size(kLibraries)] = {};
  for (size_t i = 0; i < std::size(kLibraries); ++i) {
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // names out of the global scope, so they are looked up through these handles.
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      s.error = std::string("cannot load ") + kLibraries[i] + (why ? std::string(": ") + why : "");
      Log::Error("[FFmpeg] ", s.error);
      return;
    }
  }
  auto find = [&](const char* name) -> void* {
    for (void* h : handles)
      if (void* f = dlsym(h, name)) return f;
    return nullptr;
  };
  // Filled locally and copied only when complete, so a missing function leaves the shared table
  // all null.
  Functions f;
#define QUORIN_FFMPEG_RESOLVE(name)                                     \
  f.name = reinterpret_cast<decltype(f.name)>(find(#name));            \
  if (!f.name) {                                                        \
    s.error = "the FFmpeg libraries have no function " #name;           \
    Log::Error("[FFmpeg] ", s.error);                                   \
    return;                                                             \
  }
  QUORIN_FFMPEG_FUNCTIONS(QUORIN_FFMPEG_RESOLVE)
#undef QUORIN_FFMPEG_RESOLVE
  // The libraries stay loaded for the rest of the process.
  s.functions = f;
  s.ok = true;
}

}  // namespace

bool Load(std::string* error) {
  State& s = Shared();
  // A failed LoadOnce returns normally, so call_once counts it as done and it is not retried.
  // Threads arriving meanwhile wait here, which makes the unlocked reads of ok and error below
  // sound.
  std::call_once(s.once, [&s] { LoadOnce(s); });
  if (!s.ok && error) *error = s.error;
  return s.ok;
}

// Does not load anything itself: before a successful Load the pointers are null.
const Functions& Loaded() { return Shared().functions; }

}  // namespace quorin::engine::ffmpeg
