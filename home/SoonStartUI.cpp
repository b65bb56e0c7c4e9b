/*
 * Lists the activities the rider signed up for, one row each, with a countdown and a click that
 * opens the event. FreshUI takes the orders from HomepageMsgMan and SetContent spreads them over
 * the rows, making new ones only when there are too few. Each row notes the clock when it gets its
 * entry and from then on counts down by itself in Update. Clicks leave through SoonStartUI::hooks,
 * which all rows share.
 */
#include "home/SoonStartUI.h"
#include "engine/text/Texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/MainLoop.h"

#include "foundation/ConfirmAlertType.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomeKit.h"
#include "home/HomepageMsgMan.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

// --- SoonStartItem -------------------------------------------------------------------------------

std::string SoonStartItem::GetI18NTimeStr(int64_t sec) {
  // Divisions round down, so 3599 gives 59 min, 3630 gives 1 h and 3660 gives 1 h 1 min.
  if (sec < 60) return Tr("{0} s", sec);
  if (sec < 3600) return Tr("{0} min", sec / 60);
  const int64_t minutes = sec % 3600 / 60;
  if (minutes >= 1) return Tr("{0} h {1} min", sec / 3600, minutes);
  return Tr("{0} h", sec / 3600);
}

int64_t SoonStartItem::SecondsLeft() const {
  // data.time is the number of seconds left at receipt, not a time of day. With 90 received 2.7 s
  // ago, 88 are left. The result goes below zero after the start, so callers clamp it.
  const double since = engine::MainLoop::Get().UnscaledTime() - receivedAt_;
  return data.time - static_cast<int64_t>(std::floor(std::max(0.0, since)));
}

void SoonStartItem::Update() {
  // Compares the clamped value, as ShowTime stores it. An unclamped one would differ from 0 on
  // each frame after the start and rewrite the text every time.
  if (hasData && std::max<int64_t>(0, SecondsLeft()) != shownLeft_) ShowTime();
}

void SoonStartItem::ShowTime() {
  const int64_t left = std::max<int64_t>(0, SecondsLeft());
  shownLeft_ = left;
  if (left < 1) {
    tipMsg->SetText(data.type == 0 ? Tr("The competition you signed up for has started")
                                   : Tr("The group practice you signed up for has begun"));
    return;
  }
  // One text per shape of the time, its figures in the slots: a language switch fills it anew.
  const bool race = data.type == 0;
  const int64_t s = left, minutes = s % 3600 / 60;
  if (s < 60)
    tipMsg->SetText(race ? Tr("The competition you signed up for will begin in {0} s", s)
                         : Tr("The group practice you signed up for will begin in {0} s", s));
  else if (s < 3600)
    tipMsg->SetText(race ? Tr("The competition you signed up for will begin in {0} min", s / 60)
                         : Tr("The group practice you signed up for will begin in {0} min", s / 60));
  else if (minutes < 1)
    tipMsg->SetText(race ? Tr("The competition you signed up for will begin in {0} h", s / 3600)
                         : Tr("The group practice you signed up for will begin in {0} h", s / 3600));
  else
    tipMsg->SetText(race ? Tr("The competition you signed up for will begin in {0} h {1} min", s / 3600, minutes)
                         : Tr("The group practice you signed up for will begin in {0} h {1} min", s / 3600, minutes));
}

void SoonStartItem::SetContent(const api::OrderActivityItem& info, bool showUnderline) {
  data = info;
  hasData = true;
  // Has to be set before ShowTime, which works out the seconds left from it.
  receivedAt_ = engine::MainLoop::Get().UnscaledTime();
  engine::SetActiveFast(underline, showUnderline);
  ShowTime();
}

void SoonStartItem::OnClick() {
  auto& h = SoonStartUI::hooks;
  if (h.resetDeviceCheck) h.resetDeviceCheck();
  auto* gc = GameController::manager;
  if (!hasData || (gc && gc->CheckShowGuestLogin())) return;
  // Without a rower hook the machine counts as fitting and the click goes on.
  if (h.rower && h.rower()) {
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText("Tips", Tr("ChangeToBicyleOrSpinbike"), {}, {}, Tr("I GOT IT"), "NO",
                                         ConfirmAlertType::Single);
    return;
  }
  if (data.type != 0 && data.type != 1) return;
  int eid = 0;
  try {
    // stoi throws on text that does not start with a number and on values beyond int; either way
    // the click ends without a message.
    eid = std::stoi(data.id);
  } catch (...) {
    return;  // not an event id
  }
  if (h.openEvent) h.openEvent(data.type, eid);
}

// --- SoonStartUI ---------------------------------------------------------------------------------

SoonStartUI* SoonStartUI::Create(engine::GameObject* page) {
  auto* strip = HomeKit::MakeRect(page, "soonStartUI", {-380, -170}, {600, 200})->AddComponent<SoonStartUI>();
  // Hidden until the home page shows it.
  strip->gameObject()->SetActive(false);
  return strip;
}

void SoonStartUI::OnEnable() {
  if (gameObject()->activeInHierarchy()) FreshUI();
}

// Hours appear only when there are any and are not padded: 59 gives 00:59, 3599 gives 59:59 and
// 4000 gives 1:06:40.
std::string SoonStartUI::StartsIn(int64_t s) {
  if (s < 1) return Tr("started");
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
  return buf;
}

void SoonStartUI::FreshUI() {
  const auto& list = HomepageMsgMan::Get().homepageNoticeData().orderActivity;
  if (list.empty()) {
    engine::SetActiveFast(gameObject(), false);
    return;
  }
  mData = list;
  SetContent();
}

void SoonStartUI::SetContent() {
  for (size_t i = 0; i < mData.size(); ++i) {
    if (i >= items.size()) {
      // Rows sit at 80, 40, 0 and so on down. Five fit the 200-high strip, the fifth at -80; a
      // sixth would lie at -120, below it.
      const float y = 80.0f - 40.0f * static_cast<float>(i);
      auto* row = HomeKit::MakeRect(gameObject(), "row" + std::to_string(i), {0, y}, {580, 36});
      auto* item = row->AddComponent<SoonStartItem>();
      item->tipMsg = HomeKit::MakeText(row, "tipMsg", {0, 0}, {580, 36});
      item->tipMsg->alignment = engine::ui::TextAnchor::MiddleLeft;  // a link line, on its underline
      item->bt = row->AddComponent<engine::ui::Button>();
      item->bt->onClick.AddListener([item] { item->OnClick(); });
      item->underline = HomeKit::MakeImage(row, "underline", {0, -18}, {560, 1})->gameObject();
      items.push_back(item);
      rows.push_back(item->tipMsg);
    }
    engine::SetActiveFast(items[i]->gameObject(), true);
    engine::SetActiveFast(items[i]->tipMsg->gameObject(), true);
    // The last row gets no underline, so the lines only part neighbouring rows.
    items[i]->SetContent(mData[i], i + 1 < mData.size());
  }
  // Rows beyond the list are hidden and kept for a later, longer one.
  for (size_t i = mData.size(); i < items.size(); ++i) {
    engine::SetActiveFast(items[i]->gameObject(), false);
    engine::SetActiveFast(items[i]->tipMsg->gameObject(), false);
  }
}

}  // namespace quorin
