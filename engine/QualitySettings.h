// The engine's graphics settings: the quality preset (0 low, 1 middle, 2 high), fog, texture
// mipmap streaming, the screen resolution, the main camera's far clip plane and post-processing,
// and the device's memory sizes as the platform reports them (headless: the settings
// "system_memory_mb" and "graphics_memory_mb", else the machine's memory). The renderer draws
// by them (engine/render/RenderQuality.h): the screen resolution is the size of the drawn frame
// and of screen captures; it starts at the screen size settings "screen_width" x "screen_height".
//
//   engine::QualitySettings::SetQualityLevel(2);
//   engine::QualitySettings::SetFog(true);
//   int mb = engine::QualitySettings::SystemMemorySize();
//
// Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorin::engine {

class QualitySettings {
 public:
  struct TextureStreaming {
    bool enabled = false;
    int maxLevelReduction = 0;
    float memoryBudgetMB = 512;
    int maxFileIORequests = 1024;
  };

  // The presets' names, index = level.
  static std::vector<std::string> Names();
  static int QualityLevel();
  static void SetQualityLevel(int level);
  static bool Shadows();
  static void SetShadows(bool on);
  static bool Fog();
  static void SetFog(bool on);
  static TextureStreaming Streaming();
  static void SetStreaming(const TextureStreaming& streaming);
  // The screen's size in pixels and whether it is full screen.
  static std::pair<int, int> ScreenResolution();
  static bool FullScreen();
  static void SetResolution(int width, int height, bool fullScreen);
  static float MainCameraFarClip();
  static void SetMainCameraFarClip(float metres);
  // True once a far clip plane was set: the main camera draws up to it from then on.
  static bool MainCameraFarClipSet();
  static bool MainCameraPostProcessing();
  static void SetMainCameraPostProcessing(bool on);
  // Memory sizes in MB.
  static int SystemMemorySize();
  static int GraphicsMemorySize();
  // Grows on every change of a setting above (renderers rebuild what depends on them).
  static unsigned Revision();
  // Everything back to the start-up values.
  static void Reset();
};

}  // namespace quorin::engine
