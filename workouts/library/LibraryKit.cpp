/*
 * Gives the library pages their shared plumbing: machine state with fallbacks, token-bearing GETs,
 * the busy overlay, pictures and small widget builders. Requests and downloads finish later
 * through callbacks and are tied to a game object, so a page's results end with it. Two tables
 * live for the whole run without a lock, the newest picture request of an image and the colours
 * already read, which is why calls must stay on one thread.
 */
#include "workouts/library/LibraryKit.h"

#include <unordered_map>

#include "devices/bridge/BLEBridge.h"
#include "engine/text/Texts.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "net/http/SmartHTTP.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "workouts/page/PageStyle.h"

namespace quorin::library {

ConnectMode Machine() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

DeviceFlywheel Flywheel() {
  return BLEBridge::manager ? BLEBridge::manager->deviceFlywheel : DeviceFlywheel::Empty;
}

// Only the first "{0}" is replaced. A text without one gets the argument appended after a space,
// so "Level" with "3" gives "Level 3" and the figure is not lost.
std::string Format(const std::string& key, const std::string& arg) {
  std::string t = Tr(key);
  if (auto at = t.find("{0}"); at != std::string::npos) return t.replace(at, 3, arg);
  return t + " " + arg;
}

bool Get(const std::string& path, std::weak_ptr<engine::GameObject> host,
         std::function<void(const nlohmann::json& data)> succ, std::function<void(int64_t code)> fail) {
  auto* gc = GameController::manager;
  auto request = SmartHTTP::GET(
      NetworkController::HttpReqUrl() + path, gc ? gc->serverToken : "",
      [succ](const nlohmann::json& data) {
        if (succ) succ(data);
      },
      [fail, path](int64_t code) {
        engine::Log::Warning("[Library] ", path, " code : ", code);
        if (fail) fail(code);
      });
  if (!request) return false;
  // An empty weak pointer also counts as expired, so passing {} as host leaves the request
  // unbound.
  if (!host.expired()) request->BindTo(std::move(host));
  return true;
}

void Busy(bool show) {
  auto* gc = GameController::manager;
  if (!gc || !gc->loadingUI) return;
  if (show)
    gc->loadingUI->ShowWithText("");
  else
    gc->loadingUI->Hide();
}

bool ShowPicture(const std::string& url, engine::ui::Image* image, std::function<void()> done) {
  if (!image || !ImageCache::IsWebAddress(url)) return false;
  // The download ends with the image's object (destroyed or hidden); only the picture asked for
  // last lands.
  static std::unordered_map<const engine::ui::Image*, uint64_t> latest;
  // Tickets order the requests of an image. If A takes ticket 1 and B takes 2, `latest` holds 2: A
  // finishing first finds a mismatch and stops, and A finishing after B finds the entry already
  // erased.
  static uint64_t tickets = 0;
  const uint64_t ticket = ++tickets;
  latest[image] = ticket;
  ImageTarget target = ImageTarget::Of(image);
  // The download gets an empty target, so drawing is left to the callback, which can compare
  // tickets first.
  auto task = ImageCache::DownloadImage(url, ImageTarget{}, [target, url, ticket, done] {
    auto* img = target.Get();
    auto it = img ? latest.find(img) : latest.end();
    if (it == latest.end() || it->second != ticket) return;
    // Erased before showing, so `done` may ask for another picture in the same image without its
    // new ticket being removed here.
    latest.erase(it);
    if (!target.Show(ImageCache::Find(url))) return;
    if (done) done();
  });
  engine::StartRoutine(std::move(task), image->gameObject()->weak_from_this());
  return true;
}

engine::GameObject* Rect(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h) {
  return page::MakeRect(parent, name, {x, y}, {w, h});
}

engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                        int fontSize) {
  auto* t = page::MakeText(parent, name, {x, y}, {w, h}, fontSize);
  t->raycastTarget = false;  // taps go to the control under the label
  return t;
}

engine::ui::Image* Box(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                       const std::string& colour) {
  return page::MakeImage(parent, name, {x, y}, {w, h}, Colour(colour));
}

engine::ui::Button* Press(engine::GameObject* parent, const std::string& name, float x, float y, float w, float h,
                          const std::string& colour) {
  auto* img = Box(parent, name, x, y, w, h, colour);
  auto* b = img->gameObject()->AddComponent<engine::ui::Button>();
  return b;
}

engine::Color Colour(const std::string& hex, float alpha) {
  // The pages use a handful of colours; each is read once.
  static std::unordered_map<std::string, engine::Color> known;
  auto it = known.find(hex);
  if (it == known.end()) it = known.emplace(hex, page::Hex(hex)).first;
  // A copy, so the alpha of one call does not leak into the stored colour.
  engine::Color c = it->second;
  c.a = alpha;
  return c;
}

}  // namespace quorin::library
