/*
 * Lets a rider choose a room's type, who may join, whether it can be watched and its route or
 * workout, then posts the choice as JSON to create a room or change an existing one. Click
 * handlers write to RoomManager's settingBefore, and UpdateRoomMapInfo and ShowChoices repaint
 * from it, so the buttons keep no state of their own. The page's hasMatch and hasWorkout decide
 * whether the route and the workout are shown and sent. roomShowType separates creating from
 * modifying in Init, OnSave and OnBack. Init loads the catalogue, and without one SwitchPage
 * refuses every type.
 */
#include "rooms/RoomSettingUI.h"

#include "engine/text/Texts.h"
#include "rooms/SettingRouteListUI.h"

#include <functional>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"
#include "foundation/WarningAlert.h"
#include "net/api/ApiCall.h"
#include "net/api/RoomMessages.h"
#include "net/http/RequestUrl.h"
#include "net/http/TaskableHTTP.h"
#include "net/http/Telemetry.h"
#include "home/HomeKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

// The plates of a choice: the chosen one in the accent with dark ink, the others plain.
constexpr engine::Color kChoicePlate{58 / 255.f, 63 / 255.f, 78 / 255.f, 1};
constexpr engine::Color kChosenPlate{1, 104 / 255.f, 73 / 255.f, 1};
constexpr engine::Color kChosenInk{18 / 255.f, 20 / 255.f, 27 / 255.f, 1};


// The messages carry no data: the type alone tells subscribers what happened. Without a game
// controller nothing is sent.
template <typename T>
void Publish() {
  if (GameController::manager) GameController::manager->tinyMsgHub.Publish(T{});
}

}  // namespace

RoomSettingUI* RoomSettingUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("RoomSettingUI", parent);
  auto* g = go.get();
  auto* p = g->AddComponent<RoomSettingUI>();
  // A panel over the room (or the page's own ground while a room is being made): title on
  // top, the three choices one row each, the route or workout, then back and save.
  PageGround::MakePopup(g, {1200, 900});
  p->title = DialogKit::MakeText(g, "title", {0, 380}, {1000, 60}, "", 28);
  p->title->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Lays out a caption and its buttons, and records each button with its value in `out` for
  // ShowChoices to paint. Buttons are 240 wide at a step of 260, leaving gaps of 20: three stand
  // at -160, 100 and 360, and the last ends at 480, inside the panel's half width of 600.
  auto row = [g](const char* name, float y, const char* caption, std::vector<std::pair<const char*, int>> choices,
                 std::vector<Choice>* out, std::function<void(int)> choose) {
    DialogKit::MakeText(g, std::string(name) + "Title", {-420, y}, {240, 50}, Tr(caption));
    float x = -160;
    for (const auto& [label, value] : choices) {
      auto [button, text] = DialogKit::MakeButton(g, std::string(name) + std::to_string(value), {x, y}, {240, 60},
                                                  Tr(label));
      // Both are captured by value, because `choose` is a parameter and `value` a loop binding,
      // and neither outlives this call.
      button->onClick.AddListener([choose, value = value] { choose(value); });
      out->push_back({value, button, text});
      x += 260;
    }
  };
  row("type", 260, "Room type",
      {{"Race", static_cast<int>(RoomType::Single)}, {"Training", static_cast<int>(RoomType::Group)},
       {"PK", static_cast<int>(RoomType::PK)}},
      &p->typeChoices, [p](int v) {
        // A refusal comes back as text to show. The repaint follows either way, so a refused type
        // does not stay lit.
        if (std::string refusal = p->SwitchPage(static_cast<RoomType>(v)); !refusal.empty()) p->Toast(refusal);
        p->ShowChoices();
      });
  // The result of SetOpen can be ignored: when it refuses, settingBefore is unchanged and the
  // repaint shows the old choice again. The watching row works the same way.
  row("open", 160, "Who may join", {{"Open room", 1}, {"Password room", 2}}, &p->openChoices, [p](int v) {
    p->SetOpen(v);
    p->ShowChoices();
  });
  row("watch", 60, "Watching", {{"Watchers allowed", 1}, {"No watchers", 2}}, &p->watchChoices, [p](int v) {
    p->SetWatch(v);
    p->ShowChoices();
  });
  // The chosen route or workout, under the rows' captions with its own.
  p->cardCaption = DialogKit::MakeText(g, "cardCaption", {-420, -60}, {240, 50}, Tr("RoomSettingRouteCaption"));
  p->cardText = DialogKit::MakeText(g, "cardText", {0, -60}, {440, 60}, "", 24);
  p->changeBtn = DialogKit::MakeButton(g, "changeBtn", {360, -60}, {260, 60}, Tr("Select Route")).first;
  p->saveBtn = DialogKit::MakeButton(g, "saveBtn", {200, -340}, {240, 70}, Tr("Save")).first;
  p->backBtn = DialogKit::MakeButton(g, "backBtn", {-200, -340}, {240, 70}, Tr("Back")).first;
  p->saveBtn->onClick.AddListener([p] { p->OnSave(); });
  p->backBtn->onClick.AddListener([p] { p->OnBack(); });
  p->settingRouteListUI = SettingRouteListUI::Build(
      g, [p](const BasicMatchInfo& r) { p->ChooseRoute(r); }, [p](const BasicWorkoutsInfo& w) { p->ChooseWorkout(w); });
  p->changeBtn->onClick.AddListener([p] { p->settingRouteListUI->Show(); });
  return p;
}

// The token is kept for OnDestroy. The subscription captures this page, so it has to end before
// the page does.
void RoomSettingUI::Awake() {
  if (auto* gc = GameController::manager)
    updateRoomMapToken_ = gc->tinyMsgHub.Subscribe<RoomUpdateMap>([this](const auto&) { UpdateRoomMapInfo(); });
}

void RoomSettingUI::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(updateRoomMapToken_);
}

// Both info objects are written each time, as null when their flag is off. After a move between
// Race and Training both flags can be on and both objects go out; `type` and `id` then name the
// chosen one.
nlohmann::ordered_json RoomSettingUI::Body(const BasicRoomSettingBefore& s, bool hasMatch, bool hasWorkout) {
  nlohmann::ordered_json j;
  j["type"] = static_cast<int>(s.type);
  j["id"] = s.id;
  j["open"] = s.open;
  j["watch"] = s.watch;
  if (hasMatch) {
    const auto& m = s.basicMatchInfo;
    j["basicMatchInfo"] = {{"id", m.id}, {"name", m.name}, {"distance", m.distance}, {"elevation", m.elevation},
                           {"duration", m.duration}, {"isSteeringFeel", m.isSteeringFeel}};
  } else {
    j["basicMatchInfo"] = nullptr;
  }
  if (hasWorkout) {
    const auto& w = s.basicWorkoutsInfo;
    j["basicWorkoutsInfo"] = {{"id", w.id}, {"name", w.name}, {"IF", w.IF}, {"TSS", w.TSS}, {"duration", w.duration}};
  } else {
    j["basicWorkoutsInfo"] = nullptr;
  }
  return j;
}

void RoomSettingUI::Toast(const std::string& text) {
  // Falls back to the log while the alert is not there, so the text is not lost.
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text);
  else engine::Log::Warning("[Room] ", text);
}

void RoomSettingUI::initServerSettingPage() { engine::StartRoutine(Init(), gameObject()->Handle()); }

engine::Task<void> RoomSettingUI::Init() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) co_return;
  const bool create = rooms->roomShowType == RoomShowType::CreateRoom;
  // The title is set ahead of the request, so it can be read while the catalogue loads.
  if (create) {
    const std::string nick = GameController::manager ? GameController::manager->userInfo.nickname : "";
    title->SetText(Tr("RoomSettingTitleCreate", nick));
  } else {
    title->SetText(rooms->basicRoomSettingInfo.Name());
  }
  const bool ok = co_await rooms->RequestSettingData();
  // Fetched again because the manager may have gone during the wait; the pointer from before must
  // not be used after a co_await.
  rooms = RoomManager::Instance();
  if (!ok || !rooms || !rooms->roomSettingParse) co_return;
  // The type choices carry the catalogue's names.
  for (const RoomSettingType& t : rooms->roomSettingParse->type)
    for (const Choice& c : typeChoices)
      if (c.value == t.id && !t.name.empty()) c.caption->SetText(t.name);
  auto& s = rooms->settingBefore;
  if (create) {
    // Starts from a blank record, so nothing of an earlier attempt is carried into the new room.
    s = BasicRoomSettingBefore{};
    s.open = 1;
    s.watch = 1;
    // Cleared before SwitchPage, which turns hasMatch on again when it finds a route to preselect.
    hasMatch = hasWorkout = false;
    SwitchPage(RoomType::Single, true);
  } else {
    s.type = static_cast<RoomType>(rooms->basicRoomSettingInfo.type);
    s.id = static_cast<int32_t>(rooms->basicRoomSettingInfo.id);
    s.open = rooms->basicRoomSettingInfo.open;
    s.watch = rooms->basicRoomSettingInfo.watch;
    // The room carries one id for either kind, and its type decides whether that is a workout or a
    // route.
    if (s.type == RoomType::Group) {
      s.basicWorkoutsInfo.id = s.id;
      hasWorkout = true;
    } else {
      s.basicMatchInfo.id = s.id;
      hasMatch = true;
    }
  }
  UpdateRoomMapInfo();
}

// Returns an empty string when the type was switched, else the text to show. The refusals all come
// before the first write, so a refused switch leaves settingBefore as it was.
std::string RoomSettingUI::SwitchPage(RoomType type, bool force) {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms || !rooms->roomSettingParse) return "no catalogue";
  const auto& types = rooms->roomSettingParse->type;
  auto it = std::find_if(types.begin(), types.end(), [type](const RoomSettingType& t) { return t.id == static_cast<int>(type); });
  // A type has to be listed in the catalogue and have status 1.
  if (it == types.end() || it->status != 1) return Tr("Temporarily not opened");
  // `force` skips only this test; the catalogue has to allow the type even then.
  if (!force && rooms->roomShowType != RoomShowType::CreateRoom && rooms->Eid() != 0)
    return Tr("RoomModifyError");
  auto& s = rooms->settingBefore;
  s.type = type;
  // The card and the id always name the same route or workout.
  const auto& p = *rooms->roomSettingParse;
  // A new type brings a new default: the first of workouts, else the first of otm_workouts, else
  // none, with id 0. The old id cannot stay, as it may name an entry of the other kind.
  if (type == RoomType::Group) {
    if (!p.workouts.empty()) ChooseWorkout(p.workouts.front());
    else if (!p.otm_workouts.empty()) ChooseWorkout(p.otm_workouts.front());
    else {
      hasWorkout = false;
      s.id = 0;
    }
  } else {
    // Race and PK both draw on the same list of routes.
    if (!p.lines.empty()) ChooseRoute(p.lines.front());
    else {
      hasMatch = false;
      s.id = 0;
    }
  }
  // ChooseRoute and ChooseWorkout have already redrawn the card; this call serves the branches
  // that found nothing to choose.
  UpdateRoomMapInfo();
  return "";
}

// Used for the default in SwitchPage and for a pick from the list. It sets the route, the shared
// id and the flag together, since Body sends all three; setting one alone would let card and
// request disagree.
void RoomSettingUI::ChooseRoute(const BasicMatchInfo& route) {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  rooms->settingBefore.basicMatchInfo = route;
  rooms->settingBefore.id = route.id;
  hasMatch = true;
  UpdateRoomMapInfo();
}

// The workout's counterpart of ChooseRoute, with the same three values kept in step.
void RoomSettingUI::ChooseWorkout(const BasicWorkoutsInfo& workout) {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  rooms->settingBefore.basicWorkoutsInfo = workout;
  rooms->settingBefore.id = workout.id;
  hasWorkout = true;
  UpdateRoomMapInfo();
}

// Takes 1 for an open room and 2 for one with a password. Returns false and changes nothing once
// Eid is not 0; unlike in SwitchPage, that holds while creating too.
bool RoomSettingUI::SetOpen(int value) {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms || rooms->Eid() != 0) return false;
  rooms->settingBefore.open = value;
  return true;
}

bool RoomSettingUI::SetWatch(int value) {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms || rooms->Eid() != 0) return false;
  rooms->settingBefore.watch = value;
  return true;
}

void RoomSettingUI::UpdateRoomMapInfo() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  const auto& s = rooms->settingBefore;
  // Only Group rooms use a workout; every other type reads the route half.
  const bool workout = s.type == RoomType::Group;
  cardText->SetText(workout ? (hasWorkout ? s.basicWorkoutsInfo.name : "") : (hasMatch ? s.basicMatchInfo.name : ""));
  const bool chosen = workout ? hasWorkout : hasMatch;
  cardCaption->SetText(Tr(workout ? "RoomSettingWorkoutCaption" : "RoomSettingRouteCaption"));
  // Build kept only the button of the pair it got, so the label is looked up among its children.
  if (auto* caption = changeBtn->gameObject()->GetComponentInChildren<engine::ui::Text>())
    caption->SetText(Tr(workout ? (chosen ? "Change Training" : "Select Training")
                                           : (chosen ? "Change Route" : "Select Route")));
  ShowChoices();
}

void RoomSettingUI::ShowChoices() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  const auto& s = rooms->settingBefore;
  auto show = [](const std::vector<Choice>& choices, int on) {
    for (const Choice& c : choices) {
      const bool chosen = c.value == on;
      if (auto* plate = c.button->gameObject()->GetComponent<engine::ui::Image>()) plate->color = chosen ? kChosenPlate : kChoicePlate;
      c.caption->color = chosen ? kChosenInk : engine::Color::White();
    }
  };
  show(typeChoices, static_cast<int>(s.type));
  // Any value but 1 counts as 2, so one button of the row is lit even for a 0.
  show(openChoices, s.open == 1 ? 1 : 2);
  show(watchChoices, s.watch == 1 ? 1 : 2);
}

void RoomSettingUI::OnSave() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  const int64_t t = RoomManager::NowMs() / 1000;
  // Stops a double click from sending twice. The times are whole seconds, so the real gap varies:
  // clicks at 10.0 and 11.9 count as 1 apart and the second is dropped, while 10.9 and 12.0 count
  // as 2 and pass.
  if (t - clickCreateTimestamp < 2) return;
  clickCreateTimestamp = t;
  // Modifying goes straight to the server; the checks below are for a new room only.
  if (rooms->roomShowType != RoomShowType::CreateRoom) {
    engine::StartRoutine(RequestModifyRoomSetting(), gameObject()->Handle());
    return;
  }
  const auto type = rooms->settingBefore.type;
  if (type == RoomType::Single && !hasMatch) return Toast(Tr("暂无可用路线，无法创建"));
  if (type == RoomType::Group && !hasWorkout) return Toast(Tr("暂无可用训练，无法创建"));
  engine::StartRoutine(RequestCreateRoom(), gameObject()->Handle());
}

engine::Task<void> RoomSettingUI::RequestCreateRoom() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) co_return;
  // Written out before the wait, so a click made meanwhile does not alter what is sent.
  const std::string body = Body(rooms->settingBefore, hasMatch, hasWorkout).dump();
  engine::Log::Info("[Room] create ", body);
  auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::roomCreateRoom), api::ApiCall::Token(), body);
  auto r = co_await std::move(task);
  rooms = RoomManager::Instance();
  if (!rooms) co_return;
  // Comes first, since the codes below mean something only when an answer has arrived.
  if (r.hasError() || r.serverCode < 0) co_return Toast(Tr("RoomCreateErrorNet"));
  if (r.serverCode == 200 && !r.serverData.is_null()) {
    // ParseRoomInfo returns an error text, empty on success. On an error the page stays open and
    // the room state is left alone.
    if (auto err = rooms->ParseRoomInfo(r.serverData); !err.empty()) {
      engine::Log::Warning("[Room] create answer unreadable: ", err);
      co_return Toast(Tr("Error on the server side. Please try again later."));
    }
    // State and page are settled before the message goes out, so a subscriber that runs during
    // Publish already finds the new state.
    rooms->roomState = RoomRoomState::WaitingStart;
    rooms->roomShowType = RoomShowType::HomePage;
    gameObject()->SetActive(false);
    Publish<ShowRoomRoomMsg>();
    Telemetry::SendButtonClickEvent("DateRiding", "createRoom");
    co_return;
  }
  engine::Log::Warning("[Room] create code ", r.serverCode, " ", r.error);
  if (r.serverCode == 422) co_return Toast(Tr("RoomCreateFull"));
  if (r.serverCode == 423) {
    // Read before the reload, because Init resets settingBefore when a room is being created.
    const bool race = rooms->settingBefore.type == RoomType::Single;
    initServerSettingPage();
    co_return Toast(race ? Tr("线路不存在，请确认") : Tr("训练不存在，请确认"));
  }
  Toast(Tr("Error on the server side. Please try again later."));
}

engine::Task<void> RoomSettingUI::RequestModifyRoomSetting() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) co_return;
  const std::string body = Body(rooms->settingBefore, hasMatch, hasWorkout).dump();
  engine::Log::Info("[Room] modify ", body);
  auto task = TaskableHTTP::Post(api::ApiCall::Url(RequestUrl::Format(RequestUrl::roomSettingModify, rooms->roomID)),
                                 api::ApiCall::Token(), body);
  auto r = co_await std::move(task);
  rooms = RoomManager::Instance();
  if (!rooms) co_return;
  // A failed connection is only logged here, and the page stays open with the rider's choices.
  if (r.hasError() || r.serverCode < 0) {
    engine::Log::Warning("[Room] modify failed: ", r.exception.value_or("unreadable answer"));
    co_return;
  }
  if (r.serverCode == 200) {
    // Unlike on creation, an unreadable answer does not stop the steps below: the page closes and
    // the update is published all the same.
    if (auto err = rooms->ParseRoomInfo(r.serverData); !err.empty()) engine::Log::Warning("[Room] modify answer: ", err);
    rooms->roomShowType = RoomShowType::HomePage;
    gameObject()->SetActive(false);
    Publish<UpdateRoomRoomMsg>();
    Telemetry::SendEventToDataCollection("RoomMatch", "modifySetting");
    co_return;
  }
  // The room no longer exists, so the page closes and subscribers are told.
  if (r.serverCode == 420) {
    Toast(Tr("RoomDissolved"));
    gameObject()->SetActive(false);
    Publish<CloseRoomRoomMsg>();
  } else if (r.serverCode == 421) {
    Toast(Tr("RoomModifyOwner"));
  } else if (r.serverCode == 422) {
    Toast(Tr("RoomModifyError"));
    // Loads the page again, which puts the room's own settings back over the refused ones.
    initServerSettingPage();
  } else {
    Toast(Tr("Error on the server side. Please try again later."));
  }
}

void RoomSettingUI::OnBack() {
  RoomManager* rooms = RoomManager::Instance();
  if (!rooms) return;
  // Backing out of a creation leaves the room UI altogether and drops the choices. Backing out of
  // a change only hides this page.
  if (rooms->roomShowType == RoomShowType::CreateRoom) {
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::RoomUI);
    Publish<RoomHallStatus>();
    rooms->settingBefore.Reset();
  }
  gameObject()->SetActive(false);
  // Set after the branch above, which still needs the old value.
  rooms->roomShowType = RoomShowType::HomePage;
}

}  // namespace quorin
