/*
 * Cuts a rectangle out of the screen picture, writes it as the current share's file, and hands
 * files to the phone's sharing. The static fields describe one share at a time: StartAShareFollow
 * must run first, because it sets the folder and clears the width and file name that the captures
 * then fill in. Both captures are coroutines that wait for the end of a frame, so the file exists
 * only once their callback runs, provided the save succeeded.
 */
#include "home/previews/ScreenshortTool.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/media/ScreenCapture.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/system/SimSystem.h"
#include "engine/storage/Paths.h"
#include "foundation/DateUtils.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

int64_t Now() { return ScreenshortTool::clock ? ScreenshortTool::clock() : NetManager::GetTime(); }

// The part of the screen picture inside `rect`, into a w x h picture at (0, 0) (RGB: opaque).
engine::Image Cut(const engine::Image& screen, engine::Rect rect, int w, int h) {
  // The picture starts black and opaque, so whatever the rectangle does not cover stays black. A
  // 600-wide rectangle in an 800-wide picture leaves 200 black columns on the right.
  engine::Image out(w, h, {0, 0, 0, 255});
  int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
  int cw = std::min(w, static_cast<int>(rect.width)), ch = std::min(h, static_cast<int>(rect.height));
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      engine::Color32 c = screen.GetPixel(x0 + x, y0 + y);
      c.a = 255;
      out.SetPixel(x, y, c);
    }
  return out;
}

void Write(const engine::Image& img) {
  const std::string& path = ScreenshortTool::FileName();
  // A failed save is only logged; the captures go on to their callback either way.
  if (auto err = img.SaveFile(path); err != engine::ImageError::None)
    engine::Log::Warning("[ScreenshortTool] could not write ", path, ": ", engine::ToString(err));
}

}  // namespace

void ScreenshortTool::StartAShareFollow() {
  // Zero marks the width as not yet known; the first GetScreenTexture of the share sets it.
  maxWidth = 0;
  // Without a game controller the pictures go into the folder of id 0.
  uint32_t uid = GameController::manager ? GameController::manager->userInfo.id : 0;
  outPath = (std::filesystem::path(engine::Paths::PersistentDataPath()) / std::to_string(uid) / shareFloder).string();
  std::error_code ec;
  std::filesystem::create_directories(outPath, ec);
  if (ec) engine::Log::Warning("[ScreenshortTool] could not make ", outPath, ": ", ec.message());
  curFileName.clear();
}

const std::string& ScreenshortTool::FileName() {
  // The time stamp is taken once and kept until the next StartAShareFollow, so repeated captures
  // of one share write to the same path and a caller can read the name before or after capturing.
  if (curFileName.empty()) {
    std::string stamp = DateTime::FromUnixMillisecondsLocal(Now()).ToString("yyyy-MM-dd-HH-mm-ss");
    curFileName = (std::filesystem::path(outPath) / (std::string(shareFloder) + stamp + ".png")).string();
  }
  return curFileName;
}

engine::Task<void> ScreenshortTool::GetScreenTexture(engine::Rect rect, Util::NoneParamFunction callback) {
  co_await engine::WaitEndOfFrame{};
  // Later captures keep this width whatever their rectangle, while the height follows each
  // rectangle.
  if (maxWidth == 0) maxWidth = static_cast<int32_t>(rect.width);
  impHeight = static_cast<int32_t>(rect.height);
  int w = std::max(maxWidth, 1), h = std::max(impHeight, 1);
  co_await engine::WaitEndOfFrame{};
  engine::Image screen = engine::ScreenCapture::CaptureScreenshotAsImage();
  Write(Cut(screen, rect, w, h));
  co_await engine::WaitSeconds(1.0);
  if (callback) callback();
}

engine::Task<void> ScreenshortTool::ScreenCaptureCamera(engine::render::Camera* camera, engine::Rect rect,
                                                        Util::NoneParamFunction callback) {
  co_await engine::WaitEndOfFrame{};
  int w = std::max(static_cast<int>(rect.width), 1), h = std::max(static_cast<int>(rect.height), 1);
  // The camera draws the frame for this capture only, then gets its former depth back.
  int formerDepth = camera ? camera->depth : 0;
  if (camera) {
    engine::render::Camera* main = engine::render::Camera::Main();
    // One above the main camera's depth puts this camera's drawing last, on top. With no camera
    // given, or the main camera itself, no depth changes.
    if (main && main != camera) camera->depth = main->depth + 1;
  }
  engine::Image screen = engine::ScreenCapture::CaptureScreenshotAsImage();
  if (camera) camera->depth = formerDepth;
  Write(Cut(screen, rect, w, h));
  if (callback) callback();
}

namespace {
// Made on the first Share and kept for later ones; Reset drops it, and the next Share makes a new
// one.
std::unique_ptr<engine::PluginObject>& Activity() {
  static std::unique_ptr<engine::PluginObject> jo;
  return jo;
}
}  // namespace

void ShareUtils::Share(int32_t type, const std::string& filePath) {
  auto& jo = Activity();
  if (!jo) jo = std::make_unique<engine::PluginObject>(kActivityClass);
  jo->Call("shareImage", {filePath, static_cast<int64_t>(type)});
}

void ShareUtils::ShareImgByFileName(const std::string& filePath, Util::NoneParamFunction succ) {
  std::error_code ec;
  // The error code overload keeps a file system error from throwing; such an error counts as a
  // missing file, and succ is not called.
  if (filePath.empty() || !std::filesystem::is_regular_file(filePath, ec)) return;
  engine::PluginObject sys(engine::SimSystem::kClassName);
  sys.Call("shareFile", {filePath, std::string("Share")});
  if (succ) succ();
}

void ShareUtils::Reset() { Activity().reset(); }

}  // namespace quorin
