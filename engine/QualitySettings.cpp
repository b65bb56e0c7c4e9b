/*
 * Keeps the graphics settings in one process-wide record and counts the writes to it. Getters read
 * the record through S(); setters reach it through W(), which raises the revision first, even when
 * the value stays the same. A renderer can thus compare Revision() with the number it last saw.
 * Nothing here locks the record.
 */
#include "engine/QualitySettings.h"

#include <unistd.h>

#include <algorithm>

#include "engine/AppConfig.h"
#include "engine/media/ScreenCapture.h"

namespace quorin::engine {
namespace {
struct State {
  int level = 2;
  bool shadows = true;
  bool fog = false;
  QualitySettings::TextureStreaming streaming;
  std::pair<int, int> resolution = {0, 0};  // 0: the screen size settings
  bool fullScreen = true;
  float farClip = 1000;
  // Kept apart from farClip, since setting 1000 leaves the value as it started yet counts as set.
  bool farClipSet = false;
  bool postProcessing = false;  // the main camera starts without post-processing
};
State& S() {
  static State s;
  return s;
}
unsigned& Rev() {
  static unsigned r = 1;
  return r;
}
// Every setter goes through here, so that a renderer sees the change.
State& W() {
  ++Rev();
  return S();
}
}  // namespace

std::vector<std::string> QualitySettings::Names() { return {"Low", "Medium", "High"}; }
int QualitySettings::QualityLevel() { return S().level; }
bool QualitySettings::Shadows() { return S().shadows; }
void QualitySettings::SetShadows(bool on) { W().shadows = on; }
// Out-of-range levels go to the nearest preset: -3 becomes 0 and 7 becomes 2.
void QualitySettings::SetQualityLevel(int level) { W().level = level < 0 ? 0 : level > 2 ? 2 : level; }
bool QualitySettings::Fog() { return S().fog; }
void QualitySettings::SetFog(bool on) { W().fog = on; }
QualitySettings::TextureStreaming QualitySettings::Streaming() { return S().streaming; }
void QualitySettings::SetStreaming(const TextureStreaming& streaming) { W().streaming = streaming; }
std::pair<int, int> QualitySettings::ScreenResolution() {
  // Checking the width is enough, as SetResolution refuses a pair unless both sides are positive.
  // Otherwise the configured sides apply, each held to 16..16384, so a width of 8 reads as 16.
  if (S().resolution.first > 0) return S().resolution;
  auto side = [](const char* key, int64_t fallback) {
    return static_cast<int>(std::clamp<int64_t>(AppConfig::GetInt(key, fallback), 16, 16384));
  };
  return {side("screen_width", 1920), side("screen_height", 1080)};
}
bool QualitySettings::FullScreen() { return S().fullScreen; }
void QualitySettings::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return;
  W().resolution = {width, height};
  // S() rather than W(), so one call raises the revision once.
  S().fullScreen = fullScreen;
  ScreenCapture::SetScreenSize(width, height);  // captures are of the screen as it is drawn
}
float QualitySettings::MainCameraFarClip() { return S().farClip; }
void QualitySettings::SetMainCameraFarClip(float metres) {
  W().farClip = metres;
  S().farClipSet = true;
}
bool QualitySettings::MainCameraFarClipSet() { return S().farClipSet; }
bool QualitySettings::MainCameraPostProcessing() { return S().postProcessing; }
void QualitySettings::SetMainCameraPostProcessing(bool on) { W().postProcessing = on; }

int QualitySettings::SystemMemorySize() {
  int64_t configured = AppConfig::GetInt("system_memory_mb", 0);
  if (configured > 0) return static_cast<int>(configured);
  // The machine's memory does not change while the app runs; asking costs a system call, and
  // the ride asks every second.
  static const int machine = [] {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened before multiplying, so the byte count fits where long has 32 bits: 2097152 pages of
    // 4096 bytes give 8192 MB.
    return static_cast<int>(static_cast<int64_t>(pages) * size / (1024 * 1024));
  }();
  return machine;
}

int QualitySettings::GraphicsMemorySize() {
  int64_t configured = AppConfig::GetInt("graphics_memory_mb", 0);
  return configured > 0 ? static_cast<int>(configured) : 1024;
}

unsigned QualitySettings::Revision() { return Rev(); }

// The revision lies outside State, so it grows here too instead of restarting.
void QualitySettings::Reset() { W() = State{}; }

}  // namespace quorin::engine
