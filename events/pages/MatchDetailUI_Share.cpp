// Poster sharing from the event page: the poster is fetched without the rider's token into the
// rider's folder under a plain name, then handed to the share sheet; a completed share is logged.
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/storage/Paths.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "events/store/EventManager.h"
#include "events/store/EventUtil.h"
#include "foundation/UtilFiles.h"
#include "home/previews/ScreenshortTool.h"
#include "net/api/ApiCall.h"
#include "net/http/Telemetry.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "shell/RideModeUtil.h"

namespace quorin {

std::string MatchDetailUI::PosterFileName(const std::string& posterUrl) {
  auto parts = Util::HandlePosterName(posterUrl);
  if (!parts) return "";
  // Only letters, digits, "-" and "_" reach the file system: the server's text names no folder.
  std::string name;
  for (char c : parts->first)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') name += c;
  if (name.empty()) name = "poster";
  return name + "." + parts->second;
}

void MatchDetailUI::OnShareClick() {
  auto* gc = GameController::manager;
  EventManager* em = EventManager::Instance();
  const bool spinning = api::ApiCall::Machine() == ConnectMode::SpinningBike;
  const nlohmann::json click = {
      {"id", em && em->selectedInfo && gc && gc->CurMatchType() == MatchType::Match ? std::to_string(em->selectedInfo->eid) : ""},
      {"type", Util::GetGameType(spinning, gc ? gc->CurMatchType() : MatchType::Relax)}};
  Telemetry::SendButtonClickEvent("MatchDetailUI", "shareButton", click.dump());
  if (!em || !em->selectedInfo || !gc) return;
  const std::string url = em->selectedInfo->poster_img;
  const std::string file = PosterFileName(url);
  if (url.empty() || file.empty()) return;
  const auto folder = std::filesystem::path(engine::Paths::PersistentDataPath()) / std::to_string(gc->userInfo.id);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / file).string();
  std::filesystem::remove(path, ec);
  shareButton->SetInteractable(false);
  if (gc->loadingUI) gc->loadingUI->ShowWithText(Tr("Downloading"), 0);
  engine::WebRequest::Request req;
  req.url = url;  // no token: the poster may live on any host
  req.downloadPath = path;
  const int eid = em->selectedInfo->eid;
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  engine::WebRequest::Send(req, [this, alive, path, url, eid](const engine::WebRequest::Response& r) {
    // The overlay goes whatever became of the page; the button only while the page exists.
    api::ApiCall::HideOverlay();
    if (!alive.expired()) shareButton->SetInteractable(true);
    if (!r.Ok()) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      engine::Log::Warning("[Event] poster download failed: ", r.error.empty() ? std::to_string(r.status) : r.error);
      return api::ApiCall::Toast(Tr("Download fail"));
    }
    ShareUtils::ShareImgByFileName(path, [] {
      Telemetry::SendButtonClickEvent("NSShareResultCallback", "OnShareCompleted",
                                      nlohmann::json({{"ui", "MatchDetailUI"}, {"channel", "system"}}).dump());
    });
    EventUtil::PostShareLog(eid, url);
  });
}

}  // namespace quorin
