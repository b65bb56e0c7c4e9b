/*
 * Paints the pictures named by a server reply onto world materials and switches two sets of
 * decorations by ride mode. Start puts the defaults in place, then sends one request; the three
 * lists are matched by index, so materials[i] belongs to materialKeys[i] and defaultTextures[i].
 * Each texture set here is followed by a pass that copies textures to registered materials of the
 * same name. Replies and downloads may arrive after the world is gone, so their callbacks check a
 * weak handle before they touch the component.
 */
#include "rewards/sponsor/AdManager.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "net/api/ApiCall.h"
#include "net/pictures/ImageCache.h"
#include "net/session/NetworkController.h"
#include "rewards/sponsor/AdSpaceManager.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace {

// The cast matters because std::isspace is undefined for negative char values. For two blanks, a
// runs to 2 and meets b, so the result is "".
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// The coroutine takes the address and callback as parameters, which are copied into its frame;
// captures would die with the temporary lambda at the first suspension. A failed download calls
// `done` with nullptr.
void DefaultDownload(const std::string& url, std::function<void(std::shared_ptr<engine::Texture2D>)> done) {
  auto task = [](std::string u, std::function<void(std::shared_ptr<engine::Texture2D>)> d) -> engine::Task<void> {
    bool ok = false;
    co_await ImageCache::DownloadImage(u, {}, [&ok] { ok = true; });
    auto sprite = ok ? ImageCache::Find(u) : nullptr;
    d(sprite ? sprite->texture : nullptr);
  }(url, std::move(done));
  // The routine is bound to the root's object, not to the AdManager that asked, so `done` must
  // check for itself that its owner still lives.
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

}  // namespace

bool AdManager::IsEventMode(MatchType t) {
  return t == MatchType::Competition || t == MatchType::Match || t == MatchType::TeamWorkout || t == MatchType::MusicTeam;
}

void AdManager::Awake() {
  manager = this;
  matInAddressables.clear();
}

void AdManager::OnDestroy() {
  // Only the current instance clears the pointer, so destroying an older one does not unset a
  // newer one.
  if (manager == this) manager = nullptr;
}

void AdManager::Start() { DoWork(); }

void AdManager::DoWork() {
  // Defaults come before the request, so a space the reply leaves out, or a request that fails,
  // still shows something.
  SetToDefault();
  const MatchType mode = hooks.mode ? hooks.mode()
                         : GameController::manager ? GameController::manager->CurMatchType()
                                                   : MatchType::None;
  isActivity = IsEventMode(mode);
  SwitchOnOffObjects();
  const bool spinning = hooks.spinning && hooks.spinning();
  const int64_t mapId = hooks.mapId ? hooks.mapId() : NetworkController::manager ? NetworkController::manager->roomMan.mapId : 0;
  std::string sid = hooks.sid ? hooks.sid(mode) : "-1";
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  api::ApiCall::Get(
      AdSpaceManager::RequestPath(Util::GetGameType(spinning, mode), mapId, sid),
      [this, alive](const nlohmann::json& data) -> std::string {
        if (alive.expired()) return "";
        engine::Log::Info("AD RETURN", data.dump());
        // Counts the reply, not the painting: downloads started by HandleTextureUrls may still be
        // running.
        ++replies;
        HandleTextureUrls(data);
        return "";
      },
      [this, alive](int64_t code) {
        engine::Log::Warning("AD Server Returned ad code: ", code);
        if (!alive.expired()) ++replies;
      });
}

// The empty address sends DownLoadImage down its immediate branch, which sets the given texture
// without a download. A material beyond the end of defaultTextures gets nullptr and so is cleared.
void AdManager::SetToDefault() {
  for (size_t i = 0; i < materials.size(); ++i)
    DownLoadImage("", materials[i], kMainTex, i < defaultTextures.size() ? defaultTextures[i] : nullptr);
}

void AdManager::SwitchOnOffObjects() {
  for (auto* o : matchObjs)
    if (o) o->SetActive(isActivity);
  for (auto* o : normalObjs)
    if (o) o->SetActive(!isActivity);
}

void AdManager::HandleTextureUrls(const nlohmann::json& data) {
  if (!data.is_object()) {
    engine::Log::Warning("AD reply is no object");
    return;
  }
  // Stops at the shorter list: with four materials and three keys, the fourth material keeps its
  // default.
  for (size_t i = 0; i < materials.size() && i < materialKeys.size(); ++i) {
    const std::string& key = materialKeys[i];
    auto it = data.find(key);
    if (it == data.end()) continue;
    if (!it->is_string()) {
      engine::Log::Warning("AD ", key, " is no text");
      continue;
    }
    const std::string url = it->get<std::string>();
    engine::Log::Info(key, " url==", url);
    DownLoadImage(url, materials[i], kMainTex, nullptr);
  }
}

void AdManager::DownLoadImage(const std::string& url, const std::shared_ptr<engine::WorldMaterial>& mat,
                              const std::string& imgName, const std::shared_ptr<engine::Texture2D>& texture) {
  if (!mat) return;
  if (Trim(url).empty()) {
    mat->SetTexture(imgName, texture);
    UpdateMatInAddressable();
    return;
  }
  if (url.rfind("http", 0) != 0) return;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  // Holds the material by shared pointer, so it outlives the download. A null texture leaves the
  // present picture in place.
  auto got = [this, alive, mat, imgName](std::shared_ptr<engine::Texture2D> tex) {
    if (alive.expired() || !tex) return;
    mat->SetTexture(imgName, tex);
    UpdateMatInAddressable();
  };
  if (hooks.download) hooks.download(url, got);
  else DefaultDownload(url, got);
}

// Matches by material name, not by pointer, since a part loaded later carries its own material
// object.
void AdManager::UpdateMatInAddressable() {
  for (const auto& reg : matInAddressables)
    for (const auto& m : materials)
      if (m && reg && m->name == reg->name) reg->SetTexture(kMainTex, m->GetTexture(kMainTex));
}

// Duplicates are found by pointer, so two different materials of one name are both kept. The
// update at the end gives a late part the picture already showing.
void AdManager::RegisterMatForAddressable(const std::shared_ptr<engine::WorldMaterial>& m) {
  if (!m || std::find(matInAddressables.begin(), matInAddressables.end(), m) != matInAddressables.end()) return;
  matInAddressables.push_back(m);
  UpdateMatInAddressable();
}

void AdAddressableMatSetter::Start() {
  // Without a living AdManager the part is not registered, and nothing here tries again later.
  if (!AdManager::manager) return;
  auto* r = gameObject()->GetComponentInChildren<engine::MeshRenderer>(true);
  if (!r || !r->sharedMaterial) return;
  AdManager::manager->RegisterMatForAddressable(r->sharedMaterial);
}

}  // namespace quorin
