/*
 * Connects the social pages (user page, evaluation, survey, questionnaire, ticker) to the app by
 * filling callback slots on the finish page, the home page, the settings, the boot configuration
 * and the ride composition. InstallAppSocial is the single entry; the other functions run from it
 * or from the lambdas it stores. Handlers that show an overlay page call MakeOverlays first, which
 * builds the shared canvas on demand, and then use the page's static instance. A ride's survey
 * record lives in CSRCode: it starts when the ride is built, takes its id from the accepted
 * summary, and is then offered or cleared by the page hooks.
 */
#include "app/AppSocial.h"

#include "account/pages/DetailInfoUI.h"
#include "app/AppRide.h"
#include "devices/bridge/BLEBridge.h"
#include "engine/Task.h"
#include "home/HomeKit.h"
#include "home/HomeMessages.h"
#include "home/HomepageUI.h"
#include "services/SystemCopyBuffer.h"
#include "net/session/NetworkController.h"
#include "records/upload/RideUploads.h"
#include "results/finish/GameResultUI.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"
#include "social/Broadcast.h"
#include "social/CSRCode.h"
#include "social/ContactCustomer.h"
#include "net/api/BootConfigApi.h"
#include "settings/SettingsUI.h"
#include "social/CSRUI.h"
#include "social/QuestionUI.h"
#include "records/upload/UnfinishedRideCheck.h"
#include "results/history/GameResultUIForRec.h"
#include "rowing/solo/RowingRecords.h"
#include "workouts/library/SportsAbilityUI.h"
#include "social/EvaluationManager.h"
#include "social/EvaluationUI.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "foundation/UiUtils.h"
#include "shell/Resources.h"
#include "shell/SceneFlow.h"
#include "shell/UIManager.h"
#include "social/MyPageUI.h"
#include "social/SocialStore.h"
#include "social/UserPageUI.h"
#include "workouts/launch/JoinEventManager.h"

#include <nlohmann/json.hpp>

namespace quorin::app {
namespace {

// The overlay canvas of the user page (kept across scenes).
std::weak_ptr<engine::GameObject>& Overlay() {
  // Weak, so this static does not keep the canvas alive: once its owners let go, lock() gives null
  // and MakeOverlays builds a new one.
  static std::weak_ptr<engine::GameObject> overlay;
  return overlay;
}

void MakeOverlays() {
  // Cheap to call again, so handlers call it before each use. Both tests are needed: an object can
  // be marked destroyed while some shared pointer still holds it, and then lock() still succeeds.
  if (auto have = Overlay().lock(); have && !have->destroyed()) return;
  // A new run (or a reset engine) makes the pages again; earlier ones are gone with their objects.
  UserPageUI::instance = nullptr;
  EvaluationUI::instance = nullptr;
  CSRUI::instance = nullptr;
  QuestionUI::instance = nullptr;
  auto go = engine::GameObject::Create("SocialOverlay");
  Overlay() = go;
  // The ride and home scenes share this one canvas, so it has to outlive a scene change.
  go->DontDestroyOnLoad();
  // Above the pages and the finish page, below the root's dialogs and toasts.
  go->AddComponent<engine::ui::Canvas>()->sortingOrder = 90;
  UserPageUI::Create(go.get());
  EvaluationUI::Build(go.get());
  CSRUI::Create(go.get());
  QuestionUI::Create(go.get());
}

// Falls back to Bicycle while there is no bridge.
ConnectMode Mode() { return BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle; }

// The survey record of a ride starts with its scene; the summary's key names the record.
void OnRideBuilt(RideComposition& ride) {
  MakeOverlays();
  auto* gc = GameController::manager;
  CSRCode& c = CSRCode::Get();
  api::ResearchDetail d;
  d.uid = gc ? gc->userInfo.id : 0;
  // The survey's type is the enum value plus one, so a mode with value 0 is stored as 1. The
  // ticker request in JoinTicker sends the same mode without the shift.
  d.ridingType = static_cast<int>(Mode()) + 1;
  d.ridingMode = c.GetRidingMode(gc ? gc->CurMatchType() : MatchType::None);
  d.deviceJson = c.GetDeviceString();
  c.NewCSRFile(d);
  // The callback already in place is moved out and called first by the new one, so both run. It is
  // captured by value because the summary arrives after this function has returned.
  auto accepted = std::move(ride.uploads.man.hooks.onSummaryAccepted);
  ride.uploads.man.hooks.onSummaryAccepted = [accepted](const nlohmann::json& data) {
    if (accepted) accepted(data);
    // get<std::string>() throws on any other JSON type, hence the is_string test. A summary
    // without a usable key leaves recordId as it was and saves nothing.
    if (data.is_object() && data.contains("key") && data["key"].is_string()) {
      CSRCode& store = CSRCode::Get();
      store.curResearchInfo.recordId = data["key"].get<std::string>();
      if (store.createNewCSRFile) store.SaveCSRFile();
    }
  };
}

void JoinEvaluation() {
  EvaluationManager::Install();
  // An empty string means there is no current ride or it has no riding record.
  EvaluationManager::rideFileUrl = [] {
    auto* ride = RideComposition::current;
    if (!ride || !ride->uploads.man.ridingRecord) return std::string();
    return ride->uploads.man.ridingRecord->FitUrl();
  };
  GameResultUI::hooks.requestEvaluation = [](MatchType t, std::function<void(std::optional<EvaluationInfo>)> done) {
    auto* em = EvaluationManager::Instance();
    auto* gc = GameController::manager;
    // The caller waits on done, so it is answered with nullopt here too instead of being left
    // without a reply.
    if (!em || !gc) return done(std::nullopt);
    // Old data is cleared before type, cid and pid are set; the request below reads type and cid
    // back from the manager.
    em->ClearData();
    em->type = static_cast<int>(t);
    em->cid = Util::GetContentId(t, gc->rideSelections);
    em->pid = Util::GetParentId(t, gc->rideSelections, gc->isSeries);
    em->SetSt();
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied or
    // moved into the coroutine's frame, while captures would belong to the temporary lambda, which
    // is gone after this statement although the request may still be suspended.
    engine::StartDetached([](EvaluationManager* m, int type, int cid,
                             std::function<void(std::optional<EvaluationInfo>)> then) -> engine::Task<void> {
      auto info = co_await m->RequestEvaluationPattern(type, cid, "");
      then(info);
    }(em, em->type, em->cid, std::move(done)));
  };
  GameResultUI::hooks.openEvaluation = [](bool lastSuccess) {
    MakeOverlays();
    if (!EvaluationUI::instance) return;
    EvaluationUI::instance->gameObject()->SetActive(true);
    EvaluationUI::instance->Show(1, lastSuccess);
  };
  // A stored ride's page shows whether the ride was evaluated and opens the evaluation.
  GameResultUIForRec::hooks.evaluationButton = [](engine::GameObject* body, const RecordDetailInfo& info) {
    MakeOverlays();
    // A button from an earlier call on the same body is reused, so showing another record does not
    // stack a second one. With a null body nothing is built or shown.
    engine::GameObject* at = body ? body->Find("EvaluationBtn") : nullptr;
    EvaluationBtn* btn = at ? at->GetComponent<EvaluationBtn>() : nullptr;
    if (!btn && body) {
      btn = EvaluationBtn::Build(body);
      engine::ui::RectTransform::Of(btn->gameObject())->SetAnchoredPosition({700, -420});
    }
    if (btn) btn->Show(info.Key, info.evaluation);
  };
  // The stored rowing records' pages (free rowing and classes; rower-room races) have the same
  // button.
  RowingRecordHooks::evaluationButton = [](engine::GameObject* page, const std::string& key, std::optional<int> isShow) {
    if (!page) return;
    MakeOverlays();
    engine::GameObject* at = page->Find("EvaluationBtn");
    EvaluationBtn* btn = at ? at->GetComponent<EvaluationBtn>() : nullptr;
    if (!btn) {
      if (key.empty()) return;  // nothing shown yet, nothing to hide
      btn = EvaluationBtn::Build(page);
      engine::ui::RectTransform::Of(btn->gameObject())->SetAnchoredPosition({600, -400});
    }
    // An empty key gets here only when the button already exists; it is passed on so the button
    // does not stay on the previous record.
    btn->Show(key, isShow);
  };
  GameResultUI::hooks.fillInvite = [](engine::GameObject* card, const nlohmann::json&, bool resize) {
    MakeOverlays();
    auto* em = EvaluationManager::Instance();
    // The emptiness test protects the dimensions[0] access below; without a dimension no invite is
    // built on the card.
    if (!card || !em || em->dimensions.empty()) return;
    EvaluationInvite::Build(card)->SetContent(0, em->dimensions[0], resize);
  };
}

void JoinTicker() {
  BroadcastMan::Install();
  HomepageUI::hooks.makeTicker = [](engine::GameObject* frame) { BroadcastUI::Build(frame); };
  // The home page's picture viewer: the picture downloads behind the busy overlay.
  HomepageUI::hooks.makeDetailImage = [](engine::GameObject* page) { return ShowDetailImage::Build(page)->gameObject(); };
  HomepageUI::hooks.showDetailImage = [](engine::GameObject* viewer, const std::string& url) {
    auto* v = viewer ? viewer->GetComponent<ShowDetailImage>() : nullptr;
    if (!v) return;
    v->url = url;
    // Switching off and on forces a fresh activation even if the viewer is already active. The url
    // is set before this, so the activation sees the new picture.
    viewer->SetActive(false);
    viewer->SetActive(true);
  };
  auto& h = BroadcastUI::hooks;
  h.request = [](std::function<void()> success, std::function<void()> fail) {
    auto* net = NetworkController::manager;
    // Without a controller the failure callback runs at once, so the ticker still gets an answer.
    if (!net) return fail();
    net->GetBroadcastMsg(success, fail, static_cast<int>(Mode()));
  };
  h.isGuest = [] { return GameController::manager && GameController::manager->CheckShowGuestLogin(); };
  h.isRower = [] { return Mode() == ConnectMode::Rower; };
  h.openFreeRideLine = [](const std::string& lid) {
    // The page is shown before the message is published, so that it can be there to receive the
    // target line; openSeries keeps the same order.
    HomeKit::ShowPage(UIPageType::FreeRide);
    JumpToTargetFreeRideLine m;
    m.id = lid;
    HomeKit::Publish(m);
  };
  h.openSeries = [](int seriesId) {
    HomeKit::ShowPage(UIPageType::SeriesUI);
    JumpToSeriesDetailListUI m;
    m.seriesId = seriesId;
    HomeKit::Publish(m);
  };
  h.openEvent = [](const std::string& eid) {
    auto* net = NetworkController::manager;
    if (!net) return;
    // The match page opens only from the success callback. The failure callback is empty, so a
    // failed request leaves the user on the present page.
    net->GetEventInfo(std::atoi(eid.c_str()), [] { HomeKit::ShowPage(UIPageType::MatchDetailUI); }, [] {});
  };
  // A class row opens that class's page in the library.
  h.openClass = [](int cid) {
    if (auto* launcher = JoinEventManager::Instance()) launcher->OpenTargetClassDetailUI(cid);
    else engine::Log::Warning("[Social] no launcher for class ", cid, " from the ticker");
  };
}

void JoinSurvey() {
  // The survey is shown on the finish page once the ride's record was accepted; while the
  // survey is off the ride's record goes at the ride's end, so the folder does not grow.
  GameResultUI::hooks.surveyRecordId = [] {
    CSRCode& c = CSRCode::Get();
    if (!c.showCSR()) {
      // This getter also cleans up: with the survey off, a record that was started but not
      // finished is cleared here. A finished one is kept. The empty string returned next tells the
      // finish page there is no survey.
      if (c.createNewCSRFile && !c.curResearchInfo.finish) c.ClearCSRFile();
      return std::string();
    }
    return c.curResearchInfo.recordId;
  };
  GameResultUI::hooks.showSurvey = [] {
    MakeOverlays();
    if (CSRUI::instance) CSRUI::instance->Show();
  };
  auto& s = HomepageUI::hooks.survey;
  s.init = [] {
    CSRCode::Get().Init();
    // The switch is fetched with each home page.
    if (auto* net = NetworkController::manager) net->GetCSRInfo();
  };
  s.createNewFileOpen = [] {
    CSRCode& c = CSRCode::Get();
    // True only for a started, unfinished record while the survey is on. With the survey off, the
    // same record is cleared and the answer is false.
    if (!c.createNewCSRFile || c.curResearchInfo.finish) return false;
    if (!c.showCSR()) {
      c.ClearCSRFile();
      return false;
    }
    return true;
  };
  s.showCSR = [] { return CSRCode::Get().showCSR(); };
  s.showDialog = [] {
    MakeOverlays();
    if (CSRUI::instance) CSRUI::instance->Show();
  };
  // An interrupted ride, once queued for upload, asks the survey of that ride (its unfinished
  // survey file makes way for the answered one).
  UnfinishedRideCheck::afterConvert = [](const RideManifest&) {
    CSRCode& c = CSRCode::Get();
    if (!c.showCSR()) return;
    // Emptied first so that a file path found after ClearUnFinishFile can only come from that
    // call, not from an earlier interrupted ride.
    c.reconnectDetail = {};
    c.ClearUnFinishFile();
    if (c.reconnectDetail.filePath.empty()) return;  // no survey was left unfinished
    // The interrupted ride's details become the current record before the dialog opens, so the
    // answers belong to that ride.
    c.curResearchInfo = c.reconnectDetail;
    MakeOverlays();
    if (CSRUI::instance) CSRUI::instance->Show();
  };
  s.pending = [] { return CSRCode::Get().GetUnUploadFilesInfos(); };
  s.clear = [](const std::string& path) { CSRCode::Get().ClearCSRFile(path); };
}

void RegisterPages() {
  Resources::RegisterTemplate("Pages/MyPageUI", [](engine::GameObject* parent) {
    auto* page = MyPageUI::Build(parent);
    page->gameObject()->SetActive(true);
    // Hands the caller shared ownership of the page object, which works only because the object is
    // already held by a shared pointer.
    return page->gameObject()->shared_from_this();
  });
  Resources::RegisterTemplate("Pages/CommunityUI", [](engine::GameObject* parent) {
    auto* page = CommunityUI::Build(parent);
    page->gameObject()->SetActive(true);
    return page->gameObject()->shared_from_this();
  });
  Resources::AddPageNames({{"MyPageUI", "MyPageUI"}, {"CommunityUI", "CommunityUI"}});
}

}  // namespace

void InstallAppSocial() {
  RegisterPages();
  UserPageStore::Reset();
  // Reads the whole set of jumps, replaces one entry and writes the set back, so jumps installed
  // by others survive.
  UiUtils::PageJumps jumps = UiUtils::GetPageJumps();
  jumps.showUserPage = [](int userId) {
    MakeOverlays();
    UserPageUI::Open(userId);
  };
  UiUtils::SetPageJumps(std::move(jumps));
  DetailInfoUI::hooks.selectMyPageList = [](int index) { UserPageStore::myPageSelectedIndex = index; };
  JoinEvaluation();
  JoinSurvey();
  JoinTicker();
  QuestionMan::Install();
  // The sports-ability dialog's test warning and its input's cancel lead into the questionnaire.
  SportsAbilityUI::showQuestionUI = [] {
    MakeOverlays();
    if (QuestionUI::instance) QuestionUI::instance->Open();
  };
  // The customer-service pictures come with the boot configuration.
  ContactCustomerManager::Install();
  // Each wrap keeps the previous receiver inside the new one. Without this flag a second install
  // would nest them, and one boot configuration would be parsed twice.
  static bool adoptJoined = false;
  if (!adoptJoined) {
    adoptJoined = true;
    auto prior = BootConfigApi::receivers.adopt;
    BootConfigApi::receivers.adopt = [prior](const api::BootConfig& cfg) {
      if (prior) prior(cfg);
      if (auto* man = ContactCustomerManager::Instance())
        man->ParseData({{"serBikeImg", cfg.serviceBikeImg}, {"serSpinImg", cfg.serviceSpinImg}, {"serBoatImg", cfg.serviceRowerImg}});
    };
  }
  SettingsUI::contactTab = [](engine::GameObject* parent) { return ContactCustomerUI::Build(parent)->gameObject(); };
  CSRCode::Get().Reset();

  static bool rideJoined = false;
  // Wraps once, but again if the hook has since been emptied. For example, a second install with
  // the hook in place skips this, while one after the hook was cleared joins anew with an empty
  // prior.
  if (!rideJoined || !RideComposition::onBuilt) {
    rideJoined = true;
    auto prior = RideComposition::onBuilt;
    RideComposition::onBuilt = [prior](RideComposition& ride) {
      if (prior) prior(ride);
      OnRideBuilt(ride);
    };
  }

  // Holds the listener's id between installs, with -1 for none yet. The old listener is removed
  // before a new one is added, so a repeated install leaves one.
  static int listener = -1;
  if (listener >= 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
  listener = engine::SceneManager::AddSceneLoadedListener([](const engine::Scene& scene) {
    if (scene.buildIndex() == SceneFlow::kHomeScene) MakeOverlays();
  });
}

}  // namespace quorin::app
