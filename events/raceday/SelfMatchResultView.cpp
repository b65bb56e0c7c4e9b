/*
 * Leads the rider from the finish through the own result by switching between a top strip and a
 * data card, with the buttons following later. ShowMyTopRank fills the strip, waits, and hands
 * over to the rank panel or the podium; closing the rank panel while the podium is active leads to
 * ShowMyData, which fills the card and slides its rows in. Strip and card share the own rank and
 * entry that InitMyData reads from the rank store. Two generation counters let a newer run of the
 * strip or of the slide end the routines of an older one.
 */
#include "events/raceday/SelfMatchResultView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "engine/ui/Ease.h"
#include "engine/ui/Mask.h"
#include "events/raceday/MatchRankResult.h"
#include "events/raceday/RankOrnament.h"
#include "events/store/EventManager.h"
#include "foundation/UtilText.h"
#include "net/pictures/AvatarDownload.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/RideQuit.h"
#include "ride/hud/map/MapIcons.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "services/InputMan.h"

namespace quorin {

SelfMatchResultView* SelfMatchResultView::instance = nullptr;

namespace {

constexpr float kCardWidth = 360, kRowHeight = 30;

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name, float x,
                               const std::string& label) {
  auto* go = panels::MakeBox(parent, name, {x, 0}, {110, 36}, {0.16f, 0.18f, 0.23f, 1});
  go->GetComponent<engine::ui::Image>()->raycastTarget = true;
  auto* b = go->AddComponent<engine::ui::Button>();
  panels::MakeText(go, "Text", {0, 0}, {110, 36}, 16)->text = Tr(label);
  return b;
}

}  // namespace

SelfMatchResultView* SelfMatchResultView::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("SelfMatchResultView", parent);
  // At the display's left, under its top row of buttons and the trainer switch.
  panels::Place(go.get(), {0, 0}, {24, 140}, {kCardWidth, 420});
  return go->AddComponent<SelfMatchResultView>();
}

// Parts already assigned are kept and the missing ones are built. An assigned buttonsGo needs its
// three buttons assigned too, as the listeners are added in either case.
void SelfMatchResultView::Awake() {
  instance = this;
  auto* go = gameObject();
  if (!topGo) {
    topGo = panels::MakeBox(go, "Top", {0, 0}, {kCardWidth, 40}, {0.06f, 0.07f, 0.1f, 1});
    topRank = panels::MakeText(topGo, "Rank", {0, 0}, {100, 40}, 22);
    topRank->gameObject()->AddComponent<RankOrnament>();  // "A3B": the rank between laurels
    topTime = panels::MakeText(topGo, "Time", {100, 0}, {260, 40}, 18);
  }
  if (!dataGo) {
    dataGo = panels::MakeBox(go, "Data", {0, 60}, {kCardWidth, 300}, {0.06f, 0.07f, 0.1f, 1});
    // The rows slide in from the card's left side: they are drawn within the card only.
    dataGo->AddComponent<engine::ui::RectMask2D>();
    // The avatar centred over the rider's name, rank and time (centred lines too).
    avatar = panels::MakeBox(dataGo, "Avatar", {(kCardWidth - 60) / 2, 10}, {60, 60}, {1, 1, 1, 1})
                 ->GetComponent<engine::ui::Image>();
    // Paired index by index with `captions`; a null caption gives a centred line over the row's
    // whole width. This is also the order of the rows in moveItems, on which the staggered slide
    // depends.
    engine::ui::Text** fields[] = {&nickname, &rank, &score, &wkg, &distance, &climb, &calorie};
    // The ride's figures stand right of their captions.
    const char* captions[] = {nullptr, nullptr, nullptr, "W/kg", "Distance (km)", "Climb (m)", "Calories (kcal)"};
    // The avatar ends at 10 + 60 = 70; seven rows of 30 starting at 80 end at 290, inside the 300
    // high card.
    float y = 80;
    int i = 0;
    for (engine::ui::Text** f : fields) {
      auto* row = panels::MakeNode(dataGo, "Row", {0, 0}, {10, y}, {kCardWidth - 20, kRowHeight});
      if (const char* caption = captions[i++]) {
        engine::ui::Text* c = panels::MakeText(row, "Caption", {20, 0}, {180, kRowHeight}, 16,
                                               engine::ui::TextAnchor::MiddleLeft);
        c->text = Tr(caption);
        c->color = {0.72f, 0.75f, 0.8f, 1};
        *f = panels::MakeText(row, "Text", {200, 0}, {kCardWidth - 240, kRowHeight}, 16,
                              engine::ui::TextAnchor::MiddleRight);
      } else {
        *f = panels::MakeText(row, "Text", {0, 0}, {kCardWidth - 20, kRowHeight}, 16);
      }
      moveItems.push_back(row);
      y += kRowHeight;
    }
  }
  if (!buttonsGo) {
    buttonsGo = panels::MakeNode(go, "Buttons", {0, 0}, {0, 370}, {kCardWidth, 40});
    exitBtn = MakeButton(buttonsGo, "Exit", 0, "QUIT GAME");
    rankBtn = MakeButton(buttonsGo, "Rank", 120, "Ranking");
    viewGameBtn = MakeButton(buttonsGo, "ViewGame", 240, "Watch");
  }
  exitBtn->onClick.AddListener([] {
    if (hooks.quitRide) return hooks.quitRide();
    Util::StartToQuitGame();
  });
  rankBtn->onClick.AddListener([this] { ShowRanksThenHide(); });
  viewGameBtn->onClick.AddListener([this] {
    if (MatchRankResult* panel = MatchRankResult::instance) panel->CloseRankObj();
    if (hooks.viewGame) {
      hooks.viewGame();
    } else if (auto* gc = GameController::manager) {
      if (auto* in = gc->Get<InputMan>()) in->InvokeInput(KeyCode::Alpha1);
      gc->tinyMsgHub.Publish(ClosePodiumView{});
    }
    // Comes last, so that a data card opened by the panel's close callback does not stay on view.
    Show(0);
  });
  buttonsGo->SetActive(false);
}

void SelfMatchResultView::LinkRankPanel() {
  // The rank panel may be made after this view: it is linked as soon as it is there.
  MatchRankResult* panel = MatchRankResult::instance;
  if (!panel || panel == linkedPanel_) return;
  linkedPanel_ = panel;
  panel->SetCloseEventInPodium([this] {
    // Closing the ranks with no podium up, or with no hook to tell, opens no card.
    if (hooks.podiumActive && hooks.podiumActive()) ShowMyData();
  });
}

void SelfMatchResultView::Start() {
  LinkRankPanel();
  // The lambda captures nothing and takes the view as an argument: arguments are copied into the
  // coroutine's frame, while captures would be gone with the lambda object after the first
  // suspension. The weak handle ties the routine to the object.
  engine::StartRoutine(
      [](SelfMatchResultView* v) -> engine::Task<void> {
        co_await engine::NextFrame();
        v->Show(0);
      }(this),
      gameObject()->weak_from_this());
}

void SelfMatchResultView::OnDestroy() {
  // A newer view may have taken the slot since; then it is left alone.
  if (instance == this) instance = nullptr;
}

// Records where the rows rest, index for index with moveItems. AniChilds slides them back to these
// values, so this has to run while the rows are not shifted.
void SelfMatchResultView::OnEnable() {
  localXArray.clear();
  for (auto* row : moveItems) localXArray.push_back(row->transform().localPosition().x);
}

void SelfMatchResultView::Update() {
  LinkRankPanel();
  if (hooks.inObserverMode && hooks.inObserverMode()) Show(0);
}

void SelfMatchResultView::Show(int type) {
  topGo->SetActive(type == 1);
  dataGo->SetActive(type == 2);
  // Showing the card does not bring the buttons with it; AniChilds sees to them through
  // ApplyButtons.
  if (type != 2) buttonsGo->SetActive(false);
}

// With no matching row selfRank keeps its value, 0 at first, which the fills treat as no rank. An
// own id of 0 matches nothing, and should the rider appear twice the later row wins. initData is
// set in each case, so the fills do not search again.
void SelfMatchResultView::InitMyData() {
  MatchRankMan* ranks = MatchRankMan::Instance();
  const uint32_t self = panels::SelfId();
  // Every row is visited, so a rank the server skipped leaves no hole in the walk.
  if (ranks)
    for (const MatchRankInfo& r : ranks->rows)
      if (r.id == self && self != 0 && r.rank > 0) {
        selfMatchRankInfo = r;
        selfRank = r.rank;
      }
  if (MatchRankResult* panel = MatchRankResult::instance) panel->SetNearByRank(selfRank);
  initData = true;
}

std::string SelfMatchResultView::TimeLine() const {
  if (!selfMatchRankInfo || selfMatchRankInfo->secs < 0) return Tr("Results {0}", "--");
  return Tr("Results {0}", Util::SecondToStringWithFormat(selfMatchRankInfo->secs, "h:m:s.c"));
}

void SelfMatchResultView::SetContentTopRank() {
  if (!initData) InitMyData();
  topRank->text = "A" + std::to_string(selfRank) + "B";
  // Undoes the SetActive(true) of ShowMyTopRank, so there the strip has to be shown before it is
  // filled.
  if (selfRank < 1) topGo->SetActive(false);
  topTime->text = TimeLine();
}

void SelfMatchResultView::ShowMyTopRank() {
  Show(1);
  topGo->SetActive(true);
  SetContentTopRank();
  // In the normal display, calls at 0 s and 1 s go like this: the first routine wakes at 2 s
  // holding 1 against a counter of 2 and stops; the second acts at 3 s.
  const int gen = ++generation_;
  const bool minimalist = hooks.minimalist ? hooks.minimalist()
                                           : (GameController::manager &&
                                              GameController::manager->BMinimalistState());
  engine::StartRoutine(
      [](SelfMatchResultView* v, int gen, bool minimalist) -> engine::Task<void> {
        co_await engine::WaitSeconds(minimalist ? 1.0 : 2.0);
        if (gen != v->generation_) co_return;
        if (minimalist) {
          v->ShowRanksThenHide();
          co_return;
        }
        v->Show(0);
        if (hooks.showPodium) hooks.showPodium();
      }(this, gen, minimalist),
      gameObject()->weak_from_this());
}

void SelfMatchResultView::ShowRanksThenHide() {
  // A fetch may answer after the view is destroyed, hence the weak handle tested before `this` is
  // used. Until `shown` runs, the current panel stays on view.
  auto shown = [this, alive = gameObject()->weak_from_this()] {
    if (alive.expired()) return;
    if (MatchRankResult* panel = MatchRankResult::instance) {
      panel->ShowRankObj();
      panel->SetContent();
    }
    Show(0);
  };
  if (hooks.fetchRanks) return hooks.fetchRanks(shown);
  if (MatchRankResult* panel = MatchRankResult::instance) {
    panel->OpenResultDetail();
    Show(0);
  }
}

void SelfMatchResultView::ShowMyData() {
  if (hooks.hideOtherLayers) {
    hooks.hideOtherLayers();
  } else if (auto* ui = GameUIControl::instance) {
    ui->SetOtherUIVisable(false);
  }
  Show(2);
  SetContentMyData();
  AniChilds();
}

std::optional<MatchResultData> SelfMatchResultView::ReadSummary(int64_t eventId) {
  auto& store = engine::KeyValueStore::Get();
  const std::string text = store.GetString("matchResultData", "");
  // The text counts just when the index saved beside it names the same event; otherwise another
  // race's figures would appear on the card.
  if (text.empty() || store.GetInt("curMatchResultIndex", -1) != eventId) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    engine::Log::Warning("[Event] the saved race summary is unreadable");
    return std::nullopt;
  }
  auto num = [&j](const char* key) {
    return j.contains(key) && j[key].is_number() ? j[key].get<float>() : 0.0f;
  };
  MatchResultData d;
  d.distance = num("distance");
  d.climb = num("climb");
  d.cal = num("cal");
  d.avgPower = num("avgPower");
  d.tss = j.contains("tss") && j["tss"].is_number() ? j["tss"].get<float>() : -1.0f;
  d.np = num("np");
  d.chartIndex = j.contains("chartIndex") && j["chartIndex"].is_number_integer()
                     ? j["chartIndex"].get<int32_t>()
                     : 0;
  return d;
}

void SelfMatchResultView::SetContentMyData() {
  if (!initData) InitMyData();
  auto* gc = GameController::manager;
  if (gc) {
    avatar->sprite.clear();
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), gc->userInfo.avatar);
    nickname->text = gc->userInfo.nickname;
  }
  rank->text = selfRank < 1 ? "--" : "<size=16>No.</size>" + std::to_string(selfRank);
  score->text = TimeLine();
  int64_t eid = -1;
  if (hooks.currentEventId) {
    eid = hooks.currentEventId();
  } else if (EventManager* em = EventManager::Instance(); em && em->selectedInfo) {
    eid = em->selectedInfo->eid;
  }
  // Only this race's summary; another race's (or none) shows dashes.
  std::optional<MatchResultData> d = ReadSummary(eid);
  const float weight = gc ? gc->userInfo.weight : 0;
  if (!d) {
    wkg->text = distance->text = climb->text = calorie->text = "--";
    return;
  }
  // Average watts over body weight: 210 W at 70 kg gives 3.0. The weight is 0 when there is no
  // controller, and the test keeps that from becoming a divisor.
  wkg->text = weight > 0 ? panels::Fixed(d->avgPower / weight, 1) : "--";
  distance->text = panels::Fixed(d->distance / 1000.0, 1);
  climb->text = panels::Fixed(d->climb, 1);
  calorie->text = panels::Fixed(d->cal, 1);
}

void SelfMatchResultView::AniChilds() {
  // Has to come before the shift below, or the shifted places would be taken for the resting ones.
  if (localXArray.size() != moveItems.size()) OnEnable();
  const int gen = ++aniGeneration_;
  for (auto* row : moveItems) {
    auto& tf = row->transform();
    auto p = tf.localPosition();
    p.x -= kCardRowShift;
    tf.SetLocalPosition(p);
  }
  auto alive = gameObject()->weak_from_this();
  for (size_t i = 0; i < moveItems.size(); ++i) {
    engine::StartRoutine(
        [](SelfMatchResultView* v, size_t i, int gen) -> engine::Task<void> {
          // Row 0 runs from 0 to 0.2 s and row 6 from 0.3 to 1.1 s, so each row ends later than
          // the one above it.
          const double delay = 0.05 * static_cast<double>(i);
          const double length = 0.2 + 0.1 * static_cast<double>(i);
          if (delay > 0) co_await engine::WaitSeconds(delay);
          engine::GameObject* row = v->moveItems[i];
          const float from = row->transform().localPosition().x, to = v->localXArray[i];
          const double start = engine::MainLoop::Get().Time();
          for (;;) {
            // Tested before each move, so an older slide stops pulling at the rows once a newer
            // one has shifted them.
            if (gen != v->aniGeneration_) co_return;
            const double t = std::min(1.0, (engine::MainLoop::Get().Time() - start) / length);
            const float e = engine::ui::Evaluate(engine::ui::Ease::InOutCubic, static_cast<float>(t));
            {
              auto& tf = row->transform();
              auto p = tf.localPosition();
              p.x = from + (to - from) * e;
              tf.SetLocalPosition(p);
            }
            if (t >= 1.0) break;
            co_await engine::NextFrame();
          }
          // The last row is the last to finish, so at this point all rows can be set to their
          // exact resting x, free of rounding.
          if (i + 1 == v->moveItems.size())
            for (size_t k = 0; k < v->moveItems.size(); ++k)
              {
                auto& tf = v->moveItems[k]->transform();
                auto p = tf.localPosition();
                p.x = v->localXArray[k];
                tf.SetLocalPosition(p);
              }
        }(this, i, gen),
        alive);
  }
  // The first slide holds the buttons back for 3 s, well past its end at about 1.1 s; once that
  // wait is over, later slides settle them at once.
  if (aniBts) return ApplyButtons();
  engine::StartRoutine(
      [](SelfMatchResultView* v) -> engine::Task<void> {
        co_await engine::WaitSeconds(3.0);
        v->aniBts = true;
        v->ApplyButtons();
      }(this),
      alive);
}

void SelfMatchResultView::ApplyButtons() {
  // Asked when the buttons are due, so a podium closed during the wait keeps them hidden; so does
  // a missing hook.
  buttonsGo->SetActive(hooks.podiumActive && hooks.podiumActive());
}

}  // namespace quorin
