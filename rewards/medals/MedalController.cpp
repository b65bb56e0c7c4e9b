/*
 * Compares a ride's values and a finished race with the medal rules, asks for the release of
 * medals that are due, and presents released medals as a spinning disc. Requests leave through
 * `confirm`; released medals enter through ShowMedals, which feeds an in-ride or a result queue
 * whose head loads its art, spins and then makes way for the next. Both styles share one model,
 * yaw and picture, so a result stops a running banner. Art arrives by callback, and an epoch
 * counter per style tells a load that a reset has overtaken. Where a hook is set, it replaces the
 * matching default.
 */
#include "rewards/medals/MedalController.h"

#include <cmath>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/text/Texts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tweens.h"
#include "events/store/EventManager.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "rewards/medals/MedalManager.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/assets/AddressableManager.h"

namespace quorin {

using engine::Log;
namespace ui = engine::ui;

MedalController* MedalController::instance = nullptr;

namespace {

constexpr const char* kBannerKey = "You have received the medal \n{0}";

// Having no value is different from zeros: without a bike manager that has finished its setup, the
// in-ride check is skipped for that frame.
std::optional<MedalRideValues> DefaultRideValues() {
  BikeManager* bm = BikeManager::manager;
  if (!bm || !bm->finishInit) return std::nullopt;
  return MedalRideValues{bm->statsData.calorie, bm->statsData.AccumulateDistance(), bm->statsData.totalElevation};
}

bool DefaultIsRower() { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }

MatchType DefaultMatchType() {
  return GameController::manager ? GameController::manager->CurMatchType() : MatchType::Relax;
}

void DefaultConfirm(api::MedalType type, double value) {
  if (auto* net = NetworkController::manager) net->ConfimShowMedal(type, value, {});
}

// `done` gets nullptr when there is no asset manager, the load failed or the asset has no texture,
// so the caller has one failure case to handle.
void DefaultLoadArt(const std::string& rid, std::function<void(std::shared_ptr<engine::Sprite>)> done) {
  auto* am = AddressableManager::Instance();
  if (!am) {
    done(nullptr);
    return;
  }
  am->GetMedalResource(rid, [rid, done](AddressableManager::AssetHandle h) {
    std::shared_ptr<engine::Texture2D> tex;
    if (h.Succeeded() && h.Result()) tex = h.Result()->Texture();
    done(tex ? engine::Sprite::Create(tex, "Medal/" + rid) : nullptr);
  });
}

// The detail is read from the shared social data when the answer arrives. Without a network
// controller `done` is not called, and no share card opens.
void DefaultShareDetail(const std::string& mid, std::function<void(const api::MedalInfo&)> done) {
  auto* net = NetworkController::manager;
  if (!net) return;
  net->RequestShareMedal(mid, [done] {
    if (done) done(SocialApi::socialData.shareMedal);
  });
}

}  // namespace

// Calling this again returns the existing presenter, so its queues and panels are kept.
MedalController* MedalController::Create() {
  if (instance) return instance;
  auto go = engine::GameObject::Create("MedalController");
  go->DontDestroyOnLoad();
  go->AddComponent<ui::Canvas>()->sortingOrder = 60;
  auto* mc = go->AddComponent<MedalController>();
  mc->Build();
  return mc;
}

void MedalController::Awake() { instance = this; }

void MedalController::OnDestroy() {
  // The sequences' callbacks hold `this`, so they have to stop before the object goes away.
  for (auto* s : {&gamingSequence, &resultSequence, &rotateSequence})
    if (*s) (*s)->Kill();
  // The check keeps a presenter on its way out from clearing the pointer to another one that has
  // since taken its place.
  if (instance == this) instance = nullptr;
}

void MedalController::Build() {
  // `gamingUI` doubles as the "already built" mark, so a second call adds no second set of panels
  // or click listeners.
  if (gamingUI) return;
  auto* root = gameObject();
  medalScene = engine::GameObject::Create("MedalScene", root).get();
  medalPos = engine::GameObject::Create("MedalPos", medalScene).get();
  gamingUI = DialogKit::MakeRect(root, "GamingUI", {0, 300}, {900, 160});
  gamingBg = DialogKit::MakeImage(gamingUI, "GamingBg", {0, 0}, {900, 160}, {0.1f, 0.1f, 0.1f, 0.8f});
  // A horizontally filled image can be wiped in: InitGamingAnim sets the fill to 0 and the
  // banner's sequence runs it up to 1.
  gamingBg->type = ui::ImageType::Filled;
  gamingBg->fillMethod = ui::FillMethod::Horizontal;
  gamingRaw = DialogKit::MakeImage(gamingUI, "GamingRaw", startPos, {200, 200});
  gamingMedalName = DialogKit::MakeText(gamingUI, "GamingMedalName", {80, 0}, {560, 120}, "", 28);
  gamingUI->SetActive(false);
  resultUI = DialogKit::MakePanel(root, "ResultUI");
  DialogKit::MakeImage(resultUI, "Shade", {0, 0}, {1920, 1080}, {0, 0, 0, 0.7f});
  resultRaw = DialogKit::MakeImage(resultUI, "ResultRaw", {0, 80}, {360, 360});
  resultName = DialogKit::MakeText(resultUI, "ResultName", {0, -160}, {600, 60}, "", 32);
  shareBtn = DialogKit::MakeButton(resultUI, "shareBtn", {-120, -300}, {200, 64}, Tr("Share")).first;
  closeResultBtn = DialogKit::MakeButton(resultUI, "closeResultBtn", {120, -300}, {200, 64}, Tr("Close")).first;
  shareBtn->onClick.AddListener([this] { OnShareResult(); });
  closeResultBtn->onClick.AddListener([this] { OnCloseResult(); });
  resultUI->SetActive(false);
}

// --- checks --------------------------------------------------------------------------------------

void MedalController::CheckGamingPopMedal() {
  MedalManager* mm = MedalManager::Instance();
  // This runs every ride frame, so the cheap exits come first: no rules loaded, then a rower, then
  // no ride set up.
  if (!mm || mm->currentRuleDic.empty()) return;
  if (hooks.isRower ? hooks.isRower() : DefaultIsRower()) return;
  auto values = hooks.rideValues ? hooks.rideValues() : DefaultRideValues();
  if (!values) return;
  auto confirm = [](api::MedalType t, double v) {
    if (hooks.confirm) hooks.confirm(t, v);
    else DefaultConfirm(t, v);
  };
  struct Check {
    api::MedalType type;
    float value;
  };
  for (const Check& c : {Check{api::MedalType::cal, values->calorie}, Check{api::MedalType::distance, values->distance},
                         Check{api::MedalType::elevation, values->elevation}}) {
    MedalRule* r = mm->Rule(c.type);
    // A target of 0 means there is nothing to reach. Otherwise the ride's value is added to what
    // the rule already counted: with target 1000 and current 800, a ride value of 199 is skipped
    // and 200 is due.
    if (!r || r->target == 0 || r->target > c.value + r->current) continue;
    // The target is replaced before the request goes out; left as it was, the next frame would
    // find it reached again and post once more.
    r->target = MedalManager::kDisabled;
    // The request carries the ride's own value plus 3, without the rule's `current`: a ride value
    // of 200 is sent as 203.
    confirm(c.type, static_cast<double>(c.value) + 3);
  }
  MatchType mode = hooks.matchType ? hooks.matchType() : DefaultMatchType();
  if (mode != MatchType::ExploreFreeRide) return;
  MedalRule* r = mm->Rule(api::MedalType::explore);
  if (!r || r->target == 0) return;
  // With no coverage hook there is no rate, and the explore medal is not checked. A rate below 1
  // means that part of the map is still unexplored.
  std::optional<float> rate = hooks.adventuredRate ? hooks.adventuredRate() : std::nullopt;
  if (!rate || *rate < 1) return;
  // Zero is the value the test above exits on, so the explore medal is requested once per loaded
  // rule.
  r->target = 0;
  confirm(api::MedalType::explore, r->current);
}

void MedalController::CheckMatchOverPopMedal(bool isChampion) {
  MedalManager* mm = MedalManager::Instance();
  if (!mm) return;
  // The race just finished is not yet in `current`, hence the + 1: with target 10 and current 9
  // the medal is due now.
  auto due = [mm](api::MedalType t) {
    MedalRule* r = mm->Rule(t);
    return r && r->target != 0 && r->target <= r->current + 1;
  };
  // The champion count matters only for a winner; another rider's race can be due through the
  // match count alone.
  if (!due(api::MedalType::match_num) && !(isChampion && due(api::MedalType::champion_num))) return;
  // The callback captures nothing but the flag and looks the manager up again, because it may be
  // gone or hold other rules three seconds later.
  Util::DelayExecuteWithSecond(3.0f, [isChampion] {
    MedalManager* mm = MedalManager::Instance();
    if (!mm) return;
    // The table as it is now: a rank answer read twice posts once.
    auto dueNow = [mm](api::MedalType t) {
      MedalRule* r = mm->Rule(t);
      return r && r->target != 0 && r->target <= r->current + 1;
    };
    if (!dueNow(api::MedalType::match_num) && !(isChampion && dueNow(api::MedalType::champion_num))) return;
    // Both rules are switched off although a single match_num request is posted, so one race leads
    // to one request even when both counts are due.
    for (auto t : {api::MedalType::match_num, api::MedalType::champion_num})
      if (MedalRule* r = mm->Rule(t)) r->target = MedalManager::kDisabled;
    MatchType mode = hooks.matchType ? hooks.matchType() : DefaultMatchType();
    // The request's value is an id here, not a count: the selected event's id in a match, the
    // room's id from the hook in other modes, and 0 when neither is known.
    int64_t id = 0;
    if (mode == MatchType::Match) {
      EventManager* em = EventManager::Instance();
      if (em && em->selectedInfo) id = em->selectedInfo->eid;
    } else if (hooks.roomEid) {
      id = hooks.roomEid();
    }
    if (hooks.confirm) hooks.confirm(api::MedalType::match_num, static_cast<double>(id));
    else DefaultConfirm(api::MedalType::match_num, static_cast<double>(id));
  });
}

// --- showing ---------------------------------------------------------------------------------------

void MedalController::ShowMedals(const nlohmann::json& data, bool isGaming) {
  if (!data.is_array()) return;
  for (const auto& e : data) {
    // The types are checked before `get`, which would throw on a mismatch. The first unreadable
    // entry ends the loop and the whole answer is reported, but the medals ahead of it are already
    // queued.
    if (!e.is_object() || !e.contains("mid") || !e["mid"].is_string() || !e.contains("rid") ||
        !e["rid"].is_string() || !e.contains("name") || !e["name"].is_string()) {
      const std::string body = data.dump();
      Log::Warning("[Medal] unreadable medal in ", body);
      if (hooks.dataEvent) hooks.dataEvent("MedalController", "ShowMedalsError", body);
      else Telemetry::SendEventToDataCollection("MedalController", "ShowMedalsError", body);
      return;
    }
    api::MedalInfo info;
    info.mid = e["mid"].get<std::string>();
    info.rid = e["rid"].get<std::string>();
    info.name = e["name"].get<std::string>();
    // `emplace` keeps an existing entry, so the first medal seen with an art id stays the one that
    // is shared for it.
    shareMedalDic.emplace(info.rid, info);
    if (isGaming) PlayGamingAnim(info.rid, info.name);
    else PlayResultAnim(info.rid, info.name);
  }
}

void MedalController::SetAnisoLevel(int level) {
  int mb = hooks.memoryMB ? hooks.memoryMB() : engine::QualitySettings::SystemMemorySize();
  // On a device with more than 2299 MB the call ends here: the level keeps its value and a bad
  // argument is not even logged.
  if (mb > 2299) return;
  if (level < 0 || level > 9) {
    Log::Warning("Invalid anisoLevel: ", level, ". Must be 0-9.");
    return;
  }
  resultAnisoLevel = level;
}

// Turning and drawing belong together: the panels show a picture of the model, so a yaw set
// without a redraw would not be seen. The yaw is stored even without a model, and the next draw
// uses it.
void MedalController::SetMedalYaw(float degrees) {
  yaw_ = degrees;
  if (medal) medal->transform().SetLocalRotation(engine::Quaternion::Euler(0, degrees, 0));
  DrawMedal();
}

void MedalController::DrawMedal() {
  if (!medalPicture) {
    medalPicture = std::make_shared<engine::render::RenderTexture>(kMedalPictureSize, kMedalPictureSize, 16);
    if (!medalPicture->Create()) return;
  }
  // Shown under its name (again after the sprite table was cleared).
  auto shown = engine::render::Renderer::FindSprite(kMedalPicture);
  // Registers the sprite again only when the name is missing or points to another texture, since
  // this runs on every step of a spin.
  if (!shown || shown->texture != medalPicture->texture())
    engine::render::Renderer::RegisterSprite(kMedalPicture, engine::Sprite::Create(medalPicture->texture(), kMedalPicture));
  const MedalField* field = medal ? medal->GetComponent<MedalField>() : nullptr;
  const std::shared_ptr<engine::Sprite> art = field ? field->icon : nullptr;
  medalPicture->Render([&](engine::render::Painter& p, engine::Rect box) {
    // `art` is null whenever `medal` is, so testing it first protects the `activeSelf` call.
    // Returning without painting is how a hidden medal leaves the picture.
    if (!art || !art->texture || !medal->activeSelf()) return;
    // A thin disc seen from in front: its width shrinks with the cosine of the turn.
    const float c = std::cos(yaw_ * 3.14159265f / 180.0f);
    // At 60 degrees the cosine is 0.5, so the face is 0.45 of the box wide and 0.9 high. Past 90
    // degrees the cosine is negative: its size still gives the width, its sign selects the darker
    // back.
    const float w = box.width * 0.9f * std::fabs(c), h = box.height * 0.9f;
    const engine::Rect face{box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
    p.DrawImage(art->texture->image(), face, c >= 0 ? engine::Color::White() : engine::Color{0.55f, 0.55f, 0.55f, 1});
  });
}

void MedalController::ChangeMedal(const std::string& rid, Util::NoneParamFunction succ, Util::NoneParamFunction fail) {
  // The id becomes an asset address: only a plain name may.
  if (!AvatarDownload::IsSafeAid(rid)) {
    Log::Warning("[Medal] art id refused: ", rid);
    if (fail) fail();
    return;
  }
  auto loaded = [this, rid, succ, fail](std::shared_ptr<engine::Sprite> icon) {
    if (!icon) {
      Log::Warning("[Medal] the art of ", rid, " cannot be loaded");
      if (fail) fail();
      return;
    }
    // The old model is replaced only once the new art is here, so a failed load leaves it in
    // place.
    if (medal) engine::GameObject::Destroy(medal.get());
    medal = engine::GameObject::Create("Medal_" + rid, medalPos->parent());
    medal->transform().SetLocalPosition(medalPos->transform().localPosition());
    auto* field = medal->AddComponent<MedalField>();
    field->rid = rid;
    field->icon = icon;
    // Resets the turn left by the previous medal and draws the new one before `succ` runs.
    SetMedalYaw(0);
    if (succ) succ();
  };
  LoadArt(rid, loaded);
}

void MedalController::LoadArt(const std::string& rid, std::function<void(std::shared_ptr<engine::Sprite>)> done) {
  // Checked here as well as in ChangeMedal because the medal cells call this directly. A refused
  // id answers at once, before the call returns, so callers must have their state ready
  // beforehand.
  if (!AvatarDownload::IsSafeAid(rid)) {
    Log::Warning("[Medal] art id refused: ", rid);
    done(nullptr);
    return;
  }
  if (hooks.loadArt) hooks.loadArt(rid, std::move(done));
  else DefaultLoadArt(rid, std::move(done));
}

// Builds the spin: 0.6 s up to 745 degrees, two full turns plus 25, then seven swings that die
// down to 0 over 1.7 s. It ends 2.3 s after `turnAt`. The caller owns the sequence and has to keep
// it to be able to stop it.
ui::SequencePtr MedalController::Spin(double turnAt) {
  auto seq = ui::Sequence::Create();
  auto yaw = [this] { return yaw_; };
  auto set = [this](float v) { SetMedalYaw(v); };
  seq->Insert(turnAt, ui::Tween::To(yaw, set, 745.0f, 0.6)->SetEase(ui::Ease::OutCubic));
  double at = turnAt + 0.6;
  struct Swing {
    float to;
    double t;
  };
  bool first = true;
  for (Swing s : {Swing{-70, 0.2}, Swing{50, 0.2}, Swing{-40, 0.15}, Swing{35, 0.15}, Swing{-25, 0.1}, Swing{25, 0.1},
                  Swing{0, 0.8}}) {
    // A plain rotation to the angle: the turn's 745 degrees read as 25.
    if (first) seq->InsertCallback(at, [this] { SetMedalYaw(std::fmod(yaw_, 360.0f)); });
    first = false;
    seq->Insert(at, ui::Tween::To(yaw, set, s.to, s.t)->SetEase(ui::Ease::InCubic));
    at += s.t;
  }
  return seq;
}

void MedalController::InitGamingAnim() {
  // Outdates a load still under way, so its callbacks return without touching the banner.
  ++gamingEpoch_;
  // The model is hidden before the yaw is reset, because SetMedalYaw redraws and the picture
  // should come out empty.
  if (medal) medal->SetActive(false);
  SetMedalYaw(0);
  gamingRaw->gameObject()->transform().SetLocalScale({0, 0, 0});
  ui::RectTransform::Of(gamingRaw->gameObject())->SetAnchoredPosition(startPos);
  gamingUI->SetActive(false);
  gamingBg->SetFillAmount(0);
}

void MedalController::InitResultAnim() {
  ++resultEpoch_;
  resultUI->SetActive(false);
  if (medal) medal->SetActive(false);
  SetMedalYaw(0);
}

void MedalController::StopGamingAnim() {
  if (gamingSequence) gamingSequence->Kill();
  gamingSequence.reset();
}

void MedalController::StopResultAnim() {
  if (resultSequence) resultSequence->Kill();
  resultSequence.reset();
}

void MedalController::PlayGamingAnim(const std::string& rid, const std::string& name) {
  // The art id is the queue key, so a medal already waiting or showing is not queued twice, and
  // its first name is kept.
  if (std::find(gamingQueue.begin(), gamingQueue.end(), rid) == gamingQueue.end()) gamingQueue.push_back(rid);
  showNameDic.emplace(rid, name);
  // A medal behind the head just waits; GamingDone starts it when its turn comes. The loading flag
  // covers the gap in which the head has no sequence yet.
  if (gamingQueue.front() != rid || GamingPlaying() || gamingLoading_) return;
  PlayGamingHead();
}

void MedalController::PlayGamingHead() {
  if (gamingQueue.empty()) return;
  const std::string rid = gamingQueue.front();
  InitGamingAnim();
  gamingUI->SetActive(true);
  // Set before ChangeMedal, whose callbacks may run before it returns. The epoch is read after
  // InitGamingAnim for a similar reason: that call raises it, and an earlier copy would already be
  // stale.
  gamingLoading_ = true;
  const int epoch = gamingEpoch_;
  ChangeMedal(
      rid,
      [this, rid, epoch] {
        // A stale load leaves the loading flag alone, since a newer load may own it by now.
        if (epoch != gamingEpoch_) return;
        gamingLoading_ = false;
        medal->SetActive(true);
        DrawMedal();
        gamingRaw->sprite = kMedalPicture;
        gamingRaw->color = engine::Color::White();
        std::string text = I18N::GetText(kBannerKey);
        if (text.empty()) text = kBannerKey;  // no language text: the key reads as English
        if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, showNameDic[rid]);
        gamingMedalName->SetText(text);
        auto* pic = gamingRaw->gameObject();
        auto seq = ui::Sequence::Create();
        seq->Insert(0, ui::ScaleTo(pic, 1, 0.4)->SetEase(ui::Ease::InCubic));
        // Started at 0.2 s, the spin ends at 2.5 s, just as the picture moves aside and shrinks.
        // The background fills from 2.8 to 3.1 s and the banner then stands until 5.7 s. A change
        // to the spin's length has to be carried into these times.
        seq->Insert(0, Spin(0.2));
        seq->Insert(2.5, ui::MoveTo(ui::RectTransform::Of(pic), endPos, 0.3)->SetEase(ui::Ease::InCubic));
        seq->Insert(2.5, ui::ScaleTo(pic, 0.55f, 0.3)->SetEase(ui::Ease::InCubic));
        auto* bg = gamingBg;
        seq->Insert(2.8, ui::FillTo(bg, 1.0f, 0.3)->SetEase(ui::Ease::InCubic));
        seq->InsertCallback(5.7, [this] { GamingDone(); });
        gamingSequence = seq;
      },
      [this, epoch] {
        // Art that cannot load is skipped, so the medals behind it still show.
        if (epoch != gamingEpoch_) return;
        gamingLoading_ = false;
        GamingDone();
      });
}

// Shared end of a banner, whether it was shown or its art failed. The finished head is popped
// before the next one starts; otherwise PlayGamingHead would load the same medal again.
void MedalController::GamingDone() {
  gamingSequence.reset();
  InitGamingAnim();
  if (!gamingQueue.empty()) gamingQueue.pop_front();
  if (!gamingQueue.empty()) PlayGamingHead();
}

void MedalController::PlayResultAnim(const std::string& rid, const std::string& name) {
  // Both styles draw the same model, so a result takes over: the banner stops, its waiting medals
  // are dropped, and the reset makes a load in progress stale.
  if (GamingPlaying() || gamingLoading_) {
    StopGamingAnim();
    gamingLoading_ = false;
    gamingQueue.clear();
    InitGamingAnim();
  }
  if (std::find(resultQueue.begin(), resultQueue.end(), rid) == resultQueue.end()) resultQueue.push_back(rid);
  showNameDic.emplace(rid, name);
  // Later medals wait behind the open panel until OnCloseResult moves the queue on.
  if (resultQueue.front() != rid) return;
  PlayResultHead();
}

void MedalController::PlayResultHead() {
  if (resultQueue.empty()) return;
  const std::string rid = resultQueue.front();
  resultUI->SetActive(true);
  // Unlike the banner, this start does no reset of its own; closing the previous panel did it and
  // raised the epoch.
  const int epoch = resultEpoch_;
  ChangeMedal(
      rid,
      [this, rid, epoch] {
        if (epoch != resultEpoch_) return;
        medal->SetActive(true);
        DrawMedal();
        resultRaw->sprite = kMedalPicture;
        resultRaw->color = engine::Color::White();
        resultName->SetText(showNameDic[rid]);
        resultSequence = Spin(0.2);
      },
      [this, epoch] {
        if (epoch != resultEpoch_) return;
        // Art that fails closes the panel as the button would, which also brings up the next
        // medal.
        OnCloseResult();
      });
}

// Stops the spin before the reset, so that no tween turns the hidden model afterwards, then drops
// the shown medal and opens the next one, if there is one.
void MedalController::OnCloseResult() {
  StopResultAnim();
  InitResultAnim();
  if (!resultQueue.empty()) resultQueue.pop_front();
  if (!resultQueue.empty()) PlayResultHead();
}

void MedalController::OnShareResult() {
  if (resultQueue.empty()) return;
  // The queue holds art ids, while sharing needs the medal id, so the dictionary filled by
  // ShowMedals translates. A medal queued without passing through there has no entry and is not
  // shared.
  auto it = shareMedalDic.find(resultQueue.front());
  if (it == shareMedalDic.end()) return;
  const std::string mid = it->second.mid;
  auto open = [](const api::MedalInfo& detail) {
    if (hooks.openShare) hooks.openShare(detail);
  };
  if (hooks.shareDetail) hooks.shareDetail(mid, open);
  else DefaultShareDetail(mid, open);
  if (hooks.settingClick) hooks.settingClick("GameResultUI", "shareBtn", "MedalId", mid);
  else Telemetry::SentRidingSettingClickMsg("GameResultUI", "shareBtn", "MedalId", mid);
}

// Spins the model already in place; the id is not used, so the caller loads the medal first with
// ChangeMedal. `finish` is called at the end of the spin, after 2.3 s.
void MedalController::PlayRotateAnim(const std::string&, Util::NoneParamFunction finish) {
  if (rotateSequence) rotateSequence->Kill();
  SetMedalYaw(0);
  if (medal) medal->SetActive(true);
  rotateSequence = Spin(0);
  rotateSequence->AppendCallback([this, finish] {
    SetMedalYaw(0);
    if (finish) finish();
  });
}

// --- touch spin ------------------------------------------------------------------------------------

float MedalControl::CheckAngle(float angle) {
  // An angle of 180 or less comes back unchanged and a larger one loses 360: 270 gives -90.
  float a = angle - 180;
  if (a <= 0) return a + 180;
  return a - 180;
}

// The sign of the travel does not matter: 45 degrees either way take 2 s.
float MedalControl::GetMoveTime(float travel) { return std::abs(travel) / 90.0f * 4.0f; }

void MedalControl::OnEnable() {
  // `isInit` means there is nothing to settle, so a page that has just been shown stays still
  // until a finger drags the medal.
  isInit = true;
  Speed = {0, 0, 0};
}

void MedalControl::Update() {
  if (!canTouch || !MedalController::instance || !MedalController::instance->medal) return;
  bool down = false;
  float dx = 0;
  if (finger) {
    std::tie(down, dx) = finger();
  } else if (ui::Input::touchCount() > 0) {
    down = true;
    dx = ui::Input::GetTouch(0).deltaPosition.x;
  }
  Step(static_cast<float>(engine::Time::deltaTime()), down, dx);
}

void MedalControl::Step(float dt, bool down, float dx) {
  MedalController* mc = MedalController::instance;
  if (!mc || !mc->medal) return;
  clickDown = down;
  mouseX = dx;
  if (clickDown && isTouch) {
    // The drag takes over the yaw: a settle or spin still running would write its own angle in the
    // same frames.
    if (settle) settle->Kill();
    if (mc->rotateSequence) mc->rotateSequence->Kill();
    isInit = false;
    offSet.x = -mouseX;
    // A paused frame (no time) keeps the speed it had.
    if (dt > 0) Speed = {-mouseX / dt, offSet.y / dt, offSet.z / dt};
  } else {
    // The power of `dt` makes the slowdown independent of the frame rate: at 0.01 a speed of 500
    // is down to 5 after one second. Below 2 it is cut to 0, as a decay like this would not reach
    // it by itself.
    float k = std::pow(decelerationRate, dt);
    Speed = {Speed.x * k, Speed.y * k, Speed.z * k};
    if (std::sqrt(Speed.x * Speed.x + Speed.y * Speed.y + Speed.z * Speed.z) < 2) Speed = {0, 0, 0};
  }
  bool moving = Speed.x != 0 || Speed.y != 0 || Speed.z != 0;
  if (moving || clickDown) {
    mc->SetMedalYaw(mc->MedalYaw() + Speed.x * dt * 0.5f);
    // A finger that rests on the screen also returns here, so settling waits until it is lifted
    // and the medal has stopped.
    return;
  }
  if (isInit) return;
  // Set before the settle starts, so that the following idle frames do not start it again.
  isInit = true;
  float from = CheckAngle(std::fmod(mc->MedalYaw(), 360.0f));
  // Picks the nearer face: 60 goes back to 0, while 120 goes on to 180, which is 60 degrees of
  // travel and takes about 2.7 s.
  float to = (from > -90 && from <= 90) ? 0.0f : (from > 0 ? 180.0f : -180.0f);
  // Writes the folded angle first, so that the tween starts from `from`; from the unfolded yaw it
  // could run through whole extra turns.
  mc->SetMedalYaw(from);
  float travel = to - from;
  settle = ui::Sequence::Create();
  settle->Append(ui::Tween::To([mc] { return mc->MedalYaw(); }, [mc](float v) { mc->SetMedalYaw(v); }, to,
                               GetMoveTime(travel))
                     ->SetEase(ui::Ease::InOutQuart));
}

// --- slide-in --------------------------------------------------------------------------------------

void MedalAnim::Awake() {
  if (!targetInfo) targetInfo = gameObject();
}

void MedalAnim::OnEnable() {
  auto* rt = ui::RectTransform::Of(targetInfo);
  // The resting place is read on the first showing only. On a later one the panel may have been
  // hidden in mid-slide, and its position then would become a wrong end point.
  if (!rest_) {
    rest_ = true;
    infoEndPos = rt->anchoredPosition().x;
  }
  // The offset is negative, so the start lies to the left: a panel resting at x = 100 starts at
  // -560.
  infoStartPos = infoEndPos + infoTargetX;
  const float y = rt->anchoredPosition().y;
  rt->SetAnchoredPosition({infoStartPos, y});
  // Ends a slide left over from an earlier showing, which would compete for the same x. The new
  // one waits 0.1 s and leaves y as it is.
  if (seq_) seq_->Kill();
  seq_ = ui::Sequence::Create();
  seq_->AppendInterval(0.1);
  seq_->Append(ui::Tween::To([rt] { return rt->anchoredPosition().x; },
                             [rt, y](float v) { rt->SetAnchoredPosition({v, y}); }, infoEndPos, moveTime)
                   ->SetEase(ui::Ease::InOutCubic));
}

}  // namespace quorin
