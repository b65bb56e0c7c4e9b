/*
 * Fetches the sponsor record of a ride, keeps it parsed in adInfo and answers with the addresses
 * it holds. Request empties the record, and ParseAdInfo fills it when the reply arrives;
 * HandleLoadingImage finds nothing to download before that. A downloaded picture goes into a
 * static cache keyed by its address, from which GetLoadingSprite reads. The loading and result
 * page pictures also depend on the current mode, while the other accessors look at the record
 * alone.
 */
#include "rewards/sponsor/AdSpaceManager.h"

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/image/Image.h"
#include "events/store/EventManager.h"
#include "net/api/ApiCall.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {

namespace {

// Turns an empty text into "no value", so callers have one case to test for a missing picture.
std::optional<std::string> NonEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// A missing key and a value of another type both give "", so one bad field does not cost the whole
// record.
std::string Text(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// rfind from position 0 can match only at the start, so "javascript:alert(1)" is refused. The
// comparison is case-sensitive.
bool WebAddress(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

}  // namespace

void AdSpaceManager::Install() {
  ManagerSlots::Install(kSlot, "adSpaceManager", [] { return std::make_unique<AdSpaceManager>(); });
}

// Null until the root exists, so callers must check the result.
AdSpaceManager* AdSpaceManager::Instance() {
  return GameController::manager ? GameController::manager->Get<AdSpaceManager>() : nullptr;
}

// The fallback, Relax, is not among the modes of NeedDownloadLoadingImage, so with neither hook
// nor root no loading picture is wanted.
MatchType AdSpaceManager::Mode() const {
  if (hooks.mode) return hooks.mode();
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax;
}

// One list gates three things: the download, the loading sprite and the result page picture. A
// mode added here turns on all of them.
bool AdSpaceManager::NeedDownloadLoadingImage() const {
  switch (Mode()) {
    case MatchType::Match:
    case MatchType::Competition:
    case MatchType::DateRidingMatch:
    case MatchType::DateRidingWorkout:
    case MatchType::RowerRoomMatch:
      return true;
    default:
      return false;
  }
}

// An empty sid still leaves "&sid=" at the end, so the parameter is present in every request.
std::string AdSpaceManager::RequestPath(int type, int64_t mapId, const std::string& sid) {
  return "/api/v2/match/ad?type=" + std::to_string(type) + "&mapid=" + std::to_string(mapId) + "&sid=" + sid;
}

void AdSpaceManager::Request() {
  // Dropped before the request goes out, so the previous ride's record is not shown while the
  // reply is pending or after a failure.
  adInfo.reset();
  const MatchType mode = Mode();
  std::string sid;
  if (hooks.sid) {
    sid = hooks.sid(mode);
  } else if (mode == MatchType::Match) {
    if (auto* em = EventManager::Instance(); em && em->selectedInfo) sid = std::to_string(em->selectedInfo->eid);
  }
  const bool spinning = hooks.spinning && hooks.spinning();
  const int64_t mapId = hooks.mapId ? hooks.mapId() : NetworkController::manager ? NetworkController::manager->roomMan.mapId : 0;
  api::ApiCall::Get(
      RequestPath(Util::GetGameType(spinning, mode), mapId, sid),
      [this](const nlohmann::json& data) -> std::string {
        engine::Log::Info("AdSpaceManager RETURN--->", data.dump());
        if (!ParseAdInfo(data)) return "sponsor record: not an object";
        return "";
      },
      [](int64_t code) { engine::Log::Warning("AdSpaceManager Server Returned ad code: ", code); });
}

// The new record is built aside and moved in at the end, so it replaces the old one whole and no
// field of an earlier reply survives. Data that is not an object drops the old record too.
bool AdSpaceManager::ParseAdInfo(const nlohmann::json& data) {
  if (!data.is_object()) {
    adInfo.reset();
    return false;
  }
  AdInfo a;
  a.daily = Text(data, "daily");
  a.act = Text(data, "act");
  a.ground = Text(data, "ground");
  a.arch = Text(data, "arch");
  a.roll = Text(data, "roll");
  a.podium = Text(data, "podium");
  a.leading = Text(data, "leading");
  a.backup = Text(data, "backup");
  a.naming = Text(data, "naming");
  a.stat_link = Text(data, "stat_link");
  // Keeps "no such object" apart from "object with texts missing": without "loading" the result is
  // nullopt, while {"mob":"u"} gives an empty pc and mob "u".
  auto pair = [&](const char* key) -> std::optional<AdInfo::Pair> {
    auto it = data.find(key);
    if (it == data.end() || !it->is_object()) return std::nullopt;
    return AdInfo::Pair{Text(*it, "pc"), Text(*it, "mob")};
  };
  a.loading = pair("loading");
  a.stat = pair("stat");
  if (auto it = data.find("tip"); it != data.end() && it->is_object())
    a.tip = AdInfo::Tip{Text(*it, "half"), Text(*it, "last1000"), Text(*it, "slope"), Text(*it, "steep"), Text(*it, "hide30")};
  adInfo = std::move(a);
  return true;
}

engine::Task<bool> AdSpaceManager::HandleLoadingImage() {
  // The order of the tests matters: each optional is checked before it is read. An address already
  // in the cache ends here without a request.
  if (!NeedDownloadLoadingImage() || !adInfo || !adInfo->loading || adInfo->loading->mob.empty() ||
      cachedImageDic.count(adInfo->loading->mob))
    co_return true;
  // Copied, because adInfo may be reset or replaced while the download is suspended.
  const std::string url = adInfo->loading->mob;
  engine::WebRequest::Request req;
  req.url = url;
  req.timeoutSeconds = kLoadingTimeout;
  req.headers.emplace_back("Version", hooks.appVersion ? hooks.appVersion() : GameController::appVersion);
  auto r = co_await engine::WebRequest::SendAsync(std::move(req));
  // Failures are logged but not remembered, so the next call tries the address again. The true
  // result means "go on", not "picture loaded"; GetLoadingSprite tells whether there is one.
  if (!r.Ok()) {
    engine::Log::Warning("[Ad] loading picture not fetched (", r.status, r.timedOut ? ", timed out" : "", ")");
    co_return true;
  }
  auto tex = engine::Texture2D::FromBytes(r.body, url);
  if (!tex) {
    engine::Log::Warning("[Ad] loading picture unreadable");
    co_return true;
  }
  cachedImageDic[url] = engine::Sprite::Create(tex, "Ad/" + url);
  co_return true;
}

// Looks up the current record's address, so a cached picture of another address is not shown by
// mistake.
std::shared_ptr<engine::Sprite> AdSpaceManager::GetLoadingSprite() const {
  if (!NeedDownloadLoadingImage() || !adInfo || !adInfo->loading || adInfo->loading->mob.empty()) return nullptr;
  auto it = cachedImageDic.find(adInfo->loading->mob);
  return it == cachedImageDic.end() ? nullptr : it->second;
}

std::optional<std::string> AdSpaceManager::GetResultPageImageUrl() const {
  if (!NeedDownloadLoadingImage() || !adInfo || !adInfo->stat) return std::nullopt;
  return NonEmpty(adInfo->stat->mob);
}

std::optional<std::string> AdSpaceManager::GetStatLink() const {
  if (!adInfo || adInfo->stat_link.empty()) return std::nullopt;
  // The link comes from outside and is opened in the browser: web addresses only.
  if (!WebAddress(adInfo->stat_link)) {
    engine::Log::Warning("[Ad] sponsor link refused: not a web address");
    return std::nullopt;
  }
  return adInfo->stat_link;
}

void AdSpaceManager::ClearData() {
  adInfo.reset();
  // The cache is static, so this empties it for every instance.
  cachedImageDic.clear();
  isLoadedAdPage = false;
}

std::optional<std::string> AdSpaceManager::GetTopImageUrl() const { return adInfo ? NonEmpty(adInfo->naming) : std::nullopt; }
std::optional<std::string> AdSpaceManager::GetHalfHourImageUrl() const {
  return adInfo && adInfo->tip ? NonEmpty(adInfo->tip->hide30) : std::nullopt;
}
std::optional<std::string> AdSpaceManager::GetHalfImageUrl() const {
  return adInfo && adInfo->tip ? NonEmpty(adInfo->tip->half) : std::nullopt;
}
std::optional<std::string> AdSpaceManager::GetLast1000ImageUrl() const {
  return adInfo && adInfo->tip ? NonEmpty(adInfo->tip->last1000) : std::nullopt;
}
std::optional<std::string> AdSpaceManager::GetTipSlope() const {
  return adInfo && adInfo->tip ? NonEmpty(adInfo->tip->slope) : std::nullopt;
}
std::optional<std::string> AdSpaceManager::GetTipSteep() const {
  return adInfo && adInfo->tip ? NonEmpty(adInfo->tip->steep) : std::nullopt;
}

// An unknown type, a record without tips and an empty text all end as "". Type 7, for example,
// reaches the default case and leaves `u` without a value.
std::string AdSpaceManager::TipUrl(int type) const {
  std::optional<std::string> u;
  switch (type) {
    case 0: u = GetHalfHourImageUrl(); break;
    case 1: u = GetHalfImageUrl(); break;
    case 2: u = GetLast1000ImageUrl(); break;
    case 3: u = GetTipSlope(); break;
    case 4: u = GetTipSteep(); break;
    default: break;
  }
  return u.value_or("");
}

}  // namespace quorin
