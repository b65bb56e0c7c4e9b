#include "spectator/ObserverMainNearByUI.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "foundation/WarningAlert.h"
#include "shell/GameController.h"
#include "spectator/SearchHelper.h"

namespace quorin {

namespace {
using DialogKit::MakeRect;
using DialogKit::MakeText;

void Toast(const std::string& text) {
  auto* gc = GameController::manager;
  if (gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(text, {}, 16);
  else engine::Log::Warning("[OB] ", text);
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
}  // namespace

// --- row ------------------------------------------------------------------------------------

ObserverMainNearByItem* ObserverMainNearByItem::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverMainNearByItem", {0, 0}, {360, 20});
  auto* row = go->AddComponent<ObserverMainNearByItem>();
  row->bg = go->AddComponent<engine::ui::Image>();  // the row's own picture takes the taps
  row->btn = go->AddComponent<engine::ui::Button>();
  row->rankTxt = MakeText(go, "rankTxt", {-160, 0}, {30, 20}, "", 12);
  row->nameTxt = MakeText(go, "nameTxt", {-60, 0}, {140, 20}, "", 12);
  row->secondObj = MakeRect(go, "secondObj", {0, -14}, {360, 24});
  row->distanceTxt = MakeText(row->secondObj, "distanceTxt", {-120, 0}, {100, 20}, "", 12);
  row->wkgTxt = MakeText(row->secondObj, "wkgTxt", {0, 0}, {100, 20}, "", 12);
  row->timeTxt = MakeText(row->secondObj, "timeTxt", {120, 0}, {100, 20}, "", 12);
  row->infoCardBtn = DialogKit::MakeButton(go, "infoCardBtn", {160, 0}, {30, 20}, "i").first;
  row->btn->onClick.AddListener([row] { row->OnClick(); });
  row->infoCardBtn->onClick.AddListener([row] { row->OnInfoCardBtnClicked(); });
  return row;
}

OBNearByItemData* ObserverMainNearByItem::Record() const {
  auto* ob = ObserverManager::Existing();
  if (!ob) return nullptr;
  for (auto& r : ob->displayedNearByList)
    if (r.uid == uid) return &r;
  return nullptr;
}

void ObserverMainNearByItem::SetItemData(uint32_t riderId, int itemIndex) {
  uid = riderId;
  mItemDataIndex = itemIndex;
  OBNearByItemData* r = Record();
  if (!r) return;
  mIsExpand = r->mIsExpand;
  OnExpandChanged();
  rankTxt->text = std::to_string(r->rank);
  rankTxt->fontSize = r->rank < 100 ? 12 : 10;
  nameTxt->text = r->nickname;
}

std::string ObserverMainNearByItem::GapToLeader(uint32_t riderId) {
  auto* ob = ObserverManager::Existing();
  const ObserverNearByDataFromHTTP* me = ob ? ob->GetRidingState(riderId) : nullptr;
  if (!me || me->rank == 1 || me->speed <= 0 || !ob->firstRidingState) return "00:00";
  const double seconds =
      static_cast<double>(ob->firstRidingState->totalDistance - me->totalDistance) / me->speed * 100.0;
  return Util::SecondToStringWithFormat(seconds, "m:s");
}

void ObserverMainNearByItem::OnExpandChanged() {
  engine::SetActiveFast(secondObj, mIsExpand);
  engine::SetActiveFast(infoCardBtn->gameObject(), mIsExpand);
  bg->color = mIsExpand ? Util::GetColorFromString("#008DFF") : Util::GetColorFromString("#000000", 0.5f);
  if (!mIsExpand) {
    timeTxt->text = "";
    height = 20;
  } else {
    height = 45;
    OBNearByItemData* r = Record();
    if (r) {
      char b[32];
      if (r->totalDistance < 1000) std::snprintf(b, sizeof b, "%um", r->totalDistance);
      else std::snprintf(b, sizeof b, "%.1fkm", r->totalDistance / 1000.0);
      distanceTxt->text = b;
      std::snprintf(b, sizeof b, "%.1fw/kg", static_cast<double>(r->wkg));
      wkgTxt->text = b;
    }
    timeTxt->text = GapToLeader(uid);
  }
  engine::ui::RectTransform::Of(gameObject())->sizeDelta = {360, height};
}

void ObserverMainNearByItem::SetExpand(bool on) {
  OBNearByItemData* r = Record();
  if (!r) return;
  mIsExpand = on;
  r->mIsExpand = on;
  OnExpandChanged();
}

void ObserverMainNearByItem::Update() {
  auto* ob = ObserverManager::Existing();
  if (!ob) return;
  const bool target = static_cast<int64_t>(uid) == ob->targetObserverUid;
  if (!target && mIsExpand) SetExpand(false);
  else if (target && !mIsExpand) SetExpand(true);
}

void ObserverMainNearByItem::OnClick() {
  auto* ob = ObserverManager::Instance();
  ob->targetObserverUid = static_cast<int32_t>(uid);
  SetExpand(!mIsExpand);
  ob->Publish(ObserverUIMessageType::NEAR_BY_SELECT_USER);
  ob->Publish(ObserverUIMessageType::CLEAR_SEARCH_DATA);
  ob->Publish(ObserverUIMessageType::COMPARE_USER_OVER);
}

void ObserverMainNearByItem::OnInfoCardBtnClicked() {
  if (auto* gc = GameController::manager) {
    ChangeShowUserMsg m(static_cast<int32_t>(uid));
    m.sender = this;
    gc->tinyMsgHub.Publish(m);
  }
}

// --- panel ----------------------------------------------------------------------------------

ObserverMainNearByUI* ObserverMainNearByUI::Build(engine::GameObject* parent) {
  auto* go = MakeRect(parent, "ObserverMainNearByUI", {0, 0}, {380, 700});
  auto* p = go->AddComponent<ObserverMainNearByUI>();
  p->matchNameTxt = MakeText(go, "matchNameTxt", {0, 330}, {360, 30});
  p->mapTypeTxt = MakeText(go, "mapTypeTxt", {0, 300}, {360, 24}, "", 14);
  p->time2EndTxt = MakeText(go, "time2EndTxt", {-90, 270}, {170, 24}, "--km", 14);
  p->timePassedTxt = MakeText(go, "timePassedTxt", {90, 270}, {170, 24}, "--km", 14);
  auto* field = MakeRect(go, "searchInputField", {-40, 235}, {280, 30});
  p->searchInputField = field->AddComponent<engine::ui::InputField>();
  p->searchBtn = DialogKit::MakeButton(go, "searchBtn", {150, 235}, {60, 30}, "search").first;
  p->clearSearchBtn = DialogKit::MakeButton(go, "clearSearchBtn", {150, 235}, {60, 30}, "x").first;
  p->content = MakeRect(go, "content", {0, -20}, {360, 480});
  p->searchBtn->onClick.AddListener([p] { p->Search(); });
  p->clearSearchBtn->onClick.AddListener([p] { p->ClearSearch(); });
  return p;
}

void ObserverMainNearByUI::Awake() {
  if (auto* gc = GameController::manager)
    tokens_.push_back(gc->tinyMsgHub.Subscribe<ObserverUIMsg>([this](const ObserverUIMsg& m) { OnMessage(m); }));
}

void ObserverMainNearByUI::OnDestroy() {
  if (auto* gc = GameController::manager)
    for (auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
}

void ObserverMainNearByUI::Start() {
  searchInputField->SetTextWithoutNotify("");
  engine::SetActiveFast(searchBtn->gameObject(), true);
  engine::SetActiveFast(clearSearchBtn->gameObject(), false);
  auto* gc = GameController::manager;
  if (!dataProvider) dataProvider = std::make_unique<RaceDataProvider>();
  curMatchInfo = dataProvider->GetMatchInfo(gc ? static_cast<int>(gc->CurMatchType()) : 0);
  matchNameTxt->text = curMatchInfo->stage();
  mapTypeTxt->text = curMatchInfo->label();
  time2EndTxt->text = timePassedTxt->text = "--km";
  auto* ob = ObserverManager::Instance();
  ob->displayedNearByList = ob->nearByItemDataList;
  Rebuild();
}

std::string ObserverMainNearByUI::SetDistanceShow(float d) {
  char b[32];
  if (d <= 0) return "0m";
  if (d >= 1000) std::snprintf(b, sizeof b, "%.1fkm", d / 1000.0);
  else std::snprintf(b, sizeof b, "%dm", static_cast<int>(d));
  return b;
}

void ObserverMainNearByUI::Rebuild() {
  auto* ob = ObserverManager::Instance();
  std::vector<ObserverMainNearByItem*> rows = Rows();
  // Rows are reused; missing ones are made and surplus ones hidden.
  for (size_t i = 0; i < ob->displayedNearByList.size(); ++i) {
    ObserverMainNearByItem* row = i < rows.size() ? rows[i] : ObserverMainNearByItem::Build(content);
    engine::SetActiveFast(row->gameObject(), true);
    row->SetItemData(ob->displayedNearByList[i].uid, static_cast<int>(i));
  }
  for (size_t i = ob->displayedNearByList.size(); i < rows.size(); ++i) engine::SetActiveFast(rows[i]->gameObject(), false);
  LayOut();
}

std::vector<ObserverMainNearByItem*> ObserverMainNearByUI::Rows() const {
  std::vector<ObserverMainNearByItem*> out;
  for (int i = 0; content && i < content->ChildCount(); ++i)
    if (auto* r = content->Child(i)->GetComponent<ObserverMainNearByItem>()) out.push_back(r);
  return out;
}

int ObserverMainNearByUI::TargetIndex() const {
  auto* ob = ObserverManager::Existing();
  if (!ob || ob->targetObserverUid == -1) return -1;
  for (size_t i = 0; i < ob->displayedNearByList.size(); ++i)
    if (static_cast<int64_t>(ob->displayedNearByList[i].uid) == ob->targetObserverUid) return static_cast<int>(i);
  return -1;
}

void ObserverMainNearByUI::OnMessage(const ObserverUIMsg& m) {
  auto* ob = ObserverManager::Instance();
  switch (m.Type()) {
    case ObserverUIMessageType::NEAR_BY_UPDATE:
      if (inSearchMode || inCD) return;
      ob->displayedNearByList = ob->nearByItemDataList;
      Rebuild();
      break;
    case ObserverUIMessageType::JUMP_2_TARGET_USER: {
      const int i = TargetIndex();
      if (ob->targetObserverUid != -1 && i < 0) engine::Log::Info("没有找到目标用户 ", ob->targetObserverUid.load());
      else if (i >= 0) cutIndex = i;
      break;
    }
    case ObserverUIMessageType::CLEAR_SEARCH_DATA: ClearSearch(); break;
    default: break;
  }
}

void ObserverMainNearByUI::ClearSearch() {
  inCD = true;
  cdTime = 0;
  cdTimeMax = 1;
  inSearchMode = false;
  searchInputField->SetTextWithoutNotify("");
  auto* ob = ObserverManager::Instance();
  ob->displayedNearByList = ob->nearByItemDataList;
  Rebuild();
  engine::SetActiveFast(searchBtn->gameObject(), true);
  engine::SetActiveFast(clearSearchBtn->gameObject(), false);
  ob->Publish(ObserverUIMessageType::JUMP_2_TARGET_USER);
}

void ObserverMainNearByUI::Search() {
  const std::string text = Trim(searchInputField->text());
  // A blank query, the rank keyword or a query without riders leave the list as it is and
  // following the live list (search mode begins only with a result to show).
  if (text.empty()) {
    searchInputField->ActivateInputField();
    return;
  }
  if (text == "排名") return;
  auto* ob = ObserverManager::Instance();
  auto matches = SearchHelper::Instance().SearchByNameAndNumber(ob->nearByDataList4Search, text);
  if (matches.empty()) {
    Toast("没有该参赛用户");
    searchInputField->SetTextWithoutNotify("");
    return;
  }
  std::vector<OBNearByItemData> shown;
  for (const ObserverNearByData* p : matches)
    if (const OBNearByItemData* r = ob->GetTargetItemData(static_cast<int32_t>(p->uid))) shown.push_back(*r);
  if (shown.empty()) {
    Toast("没有该参赛用户");
    return;
  }
  inSearchMode = true;
  ob->displayedNearByList = std::move(shown);
  engine::SetActiveFast(searchBtn->gameObject(), false);
  engine::SetActiveFast(clearSearchBtn->gameObject(), true);
  Rebuild();
}

void ObserverMainNearByUI::LayOut() {
  // Rows one under the other from the top of the list, each at its own height.
  float y = 240;
  for (ObserverMainNearByItem* r : Rows()) {
    if (!r->gameObject()->activeSelf()) continue;
    engine::ui::RectTransform::Of(r->gameObject())->SetAnchoredPosition({0, y - r->height / 2});
    y -= r->height;
  }
}

void ObserverMainNearByUI::LateUpdate() { LayOut(); }

void ObserverMainNearByUI::Update() {
  const float dt = static_cast<float>(engine::MainLoop::Get().DeltaTime());
  timeDiff += dt;
  while (timeDiff >= 1) {
    timeDiff -= 1;
    auto* ob = ObserverManager::Existing();
    if (ob && ob->focusUser && ob->targetObserverUid != -1) {
      if (const auto* r = ob->GetRidingState(ob->focusUser->id)) {
        time2EndTxt->text = SetDistanceShow(static_cast<float>(r->totalDistance));
        timePassedTxt->text = SetDistanceShow(curMatchInfo ? curMatchInfo->Distance() - static_cast<float>(r->totalDistance) : 0);
      }
    } else {
      time2EndTxt->text = timePassedTxt->text = "--km";
    }
  }
  if (inCD) {
    cdTime += dt;
    if (cdTime >= cdTimeMax) {
      cdTime = 0;
      inCD = false;
    }
  }
}

}  // namespace quorin
