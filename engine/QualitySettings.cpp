#include "engine/QualitySettings.h"

#include <unistd.h>

#include "engine/AppConfig.h"

namespace quorin::engine {
namespace {
struct State {
  int level = 2;
  bool fog = true;
  QualitySettings::TextureStreaming streaming;
  std::pair<int, int> resolution = {1920, 1080};
  bool fullScreen = true;
  float farClip = 1000;
  bool postProcessing = true;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

int QualitySettings::QualityLevel() { return S().level; }
void QualitySettings::SetQualityLevel(int level) { S().level = level < 0 ? 0 : level > 2 ? 2 : level; }
bool QualitySettings::Fog() { return S().fog; }
void QualitySettings::SetFog(bool on) { S().fog = on; }
QualitySettings::TextureStreaming QualitySettings::Streaming() { return S().streaming; }
void QualitySettings::SetStreaming(const TextureStreaming& streaming) { S().streaming = streaming; }
std::pair<int, int> QualitySettings::ScreenResolution() { return S().resolution; }
bool QualitySettings::FullScreen() { return S().fullScreen; }
void QualitySettings::SetResolution(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return;
  S().resolution = {width, height};
  S().fullScreen = fullScreen;
}
float QualitySettings::MainCameraFarClip() { return S().farClip; }
void QualitySettings::SetMainCameraFarClip(float metres) { S().farClip = metres; }
bool QualitySettings::MainCameraPostProcessing() { return S().postProcessing; }
void QualitySettings::SetMainCameraPostProcessing(bool on) { S().postProcessing = on; }

int QualitySettings::SystemMemorySize() {
  int64_t configured = AppConfig::GetInt("system_memory_mb", 0);
  if (configured > 0) return static_cast<int>(configured);
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<int>(static_cast<int64_t>(pages) * size / (1024 * 1024));
}

int QualitySettings::GraphicsMemorySize() {
  int64_t configured = AppConfig::GetInt("graphics_memory_mb", 0);
  return configured > 0 ? static_cast<int>(configured) : 1024;
}

void QualitySettings::Reset() { S() = State{}; }

}  // namespace quorin::engine
