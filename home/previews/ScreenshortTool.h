// Pictures of what is on screen for sharing: one share folder per rider
// (<data>/<uid>/shareimgs) and one file per share ("shareimgs" + local time + ".png"); a
// capture of a screen rectangle or of what one camera sees, read from the renderer's frame.
//
//   ScreenshortTool::StartAShareFollow();
//   host->StartCoroutine(ScreenshortTool::GetScreenTexture({0, 0, 800, 600}, [] { ShowButtons(); }));
//   ShareUtils::ShareImgByFileName(ScreenshortTool::FileName(), nullptr);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/render/Camera.h"
#include "foundation/UtilCallbacks.h"

namespace quorin {

class ScreenshortTool {
 public:
  static inline std::string outPath;
  static inline std::string curFileName;
  static constexpr const char* shareFloder = "shareimgs";
  static inline int32_t maxWidth = 0;
  static inline int32_t impHeight = 0;
  // The local time of the file names, as Unix milliseconds (default: the network clock).
  static inline std::function<int64_t()> clock;

  // Starts a share: width unknown, the signed-in rider's share folder made, no file name yet.
  static void StartAShareFollow();
  // The picture path of the current share, made on first read.
  static const std::string& FileName();
  // Writes the screen rectangle (screen pixels, origin top-left) to FileName; every capture of
  // one share has the first capture's width. Calls `callback` a second after writing.
  static engine::Task<void> GetScreenTexture(engine::Rect rect, Util::NoneParamFunction callback);
  // Writes what `camera` sees, cut to `rect`, to FileName, then calls `callback`.
  static engine::Task<void> ScreenCaptureCamera(engine::render::Camera* camera, engine::Rect rect,
                                                Util::NoneParamFunction callback);
};

// Hands a written picture to the phone: the share sheet (through the system plug-in) or the
// app's own activity, which shares it to chat (type 0) or Moments (type 1).
class ShareUtils {
 public:
  static constexpr const char* kActivityClass = "com.halvik.quorinMatch.MainActivity";
  // Calls the activity's "shareImage"(filePath, type).
  static void Share(int32_t type, const std::string& filePath);
  // Opens the share sheet with the file and calls `succ` at once; a missing file does nothing.
  static void ShareImgByFileName(const std::string& filePath, Util::NoneParamFunction succ);
  // Forgets the activity object (tests).
  static void Reset();
};

}  // namespace quorin
