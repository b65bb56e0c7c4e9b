/*
 * Runs a strip of broadcast lines that move from right to left, fed by the message queue in
 * UserActivityMan. Update drives everything: it moves the lines, starts the next one when its wait
 * runs out, and asks for new data once the pause between rounds is over. A successful request with
 * messages leads to PlayMsg, which starts a round, and NextLine then either repeats the current
 * message or takes another from the queue. `inPlay` stays set from the request to the end of the
 * round and holds back further requests. Lines that have left the strip go into `textList` for
 * reuse.
 */
#include "rewards/activity/UserActivityBroadcastUI.h"

#include <random>

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UiUtils.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

// The space between the line's three parts (the words round the name stand apart from it).
constexpr float kPartGap = 8;

// Both bounds are included. The `random` hook, when set, replaces the generator, which makes the
// waits predictable; otherwise one generator is seeded on first use and kept.
int Random(int lo, int hi) {
  if (UserActivityBroadcastUI::random) return UserActivityBroadcastUI::random(lo, hi);
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(lo, hi)(gen);
}

}  // namespace

// The texts are set first because the layout is computed from their preferred widths. With widths
// 40, 60 and 100 the centres fall at 20, 78 and 166, so the parts cover 0 to 40, 48 to 108 and 116
// to 216, and Width() returns the same 216.
void UserActivityBroadcastItem::SetData(const UserActivityBroadcast& record) {
  data = record;
  nickname->SetText(record.user_name);
  text->SetText(Tr("恭喜"));
  content->SetText(Tr("完成任务获得{0}", record.name));
  const float a = text->PreferredWidth(), b = nickname->PreferredWidth(), c = content->PreferredWidth();
  text->gameObject()->transform().SetLocalPosition({a / 2, 0, 0});
  nicknameBtn->gameObject()->transform().SetLocalPosition({a + kPartGap + b / 2, 0, 0});
  content->gameObject()->transform().SetLocalPosition({a + b + 2 * kPartGap + c / 2, 0, 0});
  // Each part is as wide as its text, so the three stand side by side without covering each other.
  engine::ui::RectTransform::Of(text->gameObject())->sizeDelta.x = a;
  engine::ui::RectTransform::Of(nicknameBtn->gameObject())->sizeDelta.x = b;
  engine::ui::RectTransform::Of(nickname->gameObject())->sizeDelta.x = b;
  engine::ui::RectTransform::Of(content->gameObject())->sizeDelta.x = c;
}

float UserActivityBroadcastItem::Width() const {
  return text->PreferredWidth() + nickname->PreferredWidth() + content->PreferredWidth() + 2 * kPartGap;
}

void UserActivityBroadcastItem::OnNickname() {
  auto* gc = GameController::manager;
  // When the guest login check returns true the tap ends here, before the click event is sent and
  // the page is opened.
  if (gc && gc->CheckShowGuestLogin()) return;
  Telemetry::SendButtonClickEvent("BroadcastUI", "nicknameBtn", R"({"from":"BroadcastUI"})");
  UiUtils::jumpToUserMainPage(static_cast<int>(data.uid));
}

UserActivityBroadcastUI* UserActivityBroadcastUI::Build(engine::GameObject* parentObject, float width) {
  auto* go = DialogKit::MakeRect(parentObject, "UserActivityBroadcastUI", {0, 0}, {width, 40});
  auto* t = go->AddComponent<UserActivityBroadcastUI>();
  t->panel = DialogKit::MakeRect(go, "panel", {0, 0}, {width, 40});
  // Lines come in and go out at the strip's ends, over the strip's own ground.
  t->panel->AddComponent<engine::ui::RectMask2D>();
  DialogKit::MakeImage(t->panel, "ground", {0, 0}, {width, 40}, {0.145f, 0.16f, 0.21f, 1});
  t->parent = DialogKit::MakeRect(t->panel, "parent", {0, 0}, {width, 40});
  // Stays inactive and serves as the starting point: NextLine copies its position, the right end
  // of the strip, to each line it starts.
  t->lineTemplate = DialogKit::MakeRect(t->parent, "line", {width / 2, 0}, {10, 40});
  t->lineTemplate->SetActive(false);
  t->parentWith = width;
  t->Init();
  return t;
}

void UserActivityBroadcastUI::Init() {
  if (inited) return;
  // Only the child panel is hidden, not the object that carries this component, so Update can keep
  // counting towards the first request.
  panel->SetActive(false);
  cdTime = static_cast<float>(Random(1, 14));
  inited = true;
}

// Takes a finished line from `textList` if there is one and builds a new line otherwise.
// `itemList` keeps every built line, in use or not, so that OnDisable can destroy them.
UserActivityBroadcastItem* UserActivityBroadcastUI::GetAText() {
  if (!textList.empty()) {
    auto* line = textList.front();
    textList.pop_front();
    return line;
  }
  auto* go = DialogKit::MakeRect(parent, "line", {0, 0}, {10, 40});
  auto* line = go->AddComponent<UserActivityBroadcastItem>();
  line->text = DialogKit::MakeText(go, "text", {0, 0}, {60, 40}, "", 18);
  auto [btn, name] = DialogKit::MakeButton(go, "nicknameBtn", {0, 0}, {120, 40}, "");
  // The name reads as a name in the sentence (in the accent colour, no plate), still a tap away
  // from the rider's page.
  btn->gameObject()->GetComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
  name->color = {0.75f, 1.0f, 0.21f, 1};
  name->fontSize = 18;
  line->nicknameBtn = btn;
  line->nickname = name;
  line->content = DialogKit::MakeText(go, "content", {0, 0}, {300, 40}, "", 18);
  btn->onClick.AddListener([line] { line->OnNickname(); });
  itemList.push_back(line);
  return line;
}

// The time grows with the distance, so long and short lines move at the same speed. For a line of
// 100 on a strip of 400 with 8 seconds, the distance is 510 and the time 10.2 seconds, which is 50
// per second. Starting at 200 it stops at -310, with its right end at -210, just beyond the
// strip's left end at -200.
std::pair<float, float> UserActivityBroadcastUI::Travel(float w, float width, float seconds) {
  const float d = 1.1f * w + width;
  return {d, seconds * d / width};
}

void UserActivityBroadcastUI::PlayMsg() {
  panel->SetActive(true);
  curEndIndex = 0;
  auto* uam = UserActivityMan::Instance();
  // Counted before NextLine takes the first message, because Update compares the finished lines
  // with this number times the repeats.
  curWaitMsgNum = uam ? uam->MsgCount() : 0;
  playing_ = true;
  ++plays;
  NextLine();
}

void UserActivityBroadcastUI::NextLine() {
  auto* uam = UserActivityMan::Instance();
  const int repet = uam ? uam->repetTime : 1;
  // Nothing is left to take and the last message has had its repeats. Lines still moving are not
  // touched; Update hides the panel when they are through.
  if ((!uam || uam->MsgCount() == 0) && curPlayTime >= repet) {
    playing_ = false;
    nextIn_ = -1;
    return;
  }
  // With a repeat count of 2, a message is taken with curPlayTime 1, shown again with 2, and the
  // next call takes a new message. A count of 1 or less takes a new one each time.
  if (!currentBroadcastData || repet <= 1 || curPlayTime >= repet) {
    auto next = uam ? uam->GetAMsgFromQueue() : std::nullopt;
    if (!next) {
      playing_ = false;
      nextIn_ = -1;
      return;
    }
    currentBroadcastData = next;
    curPlayTime = 1;
  } else {
    ++curPlayTime;
  }
  auto* line = GetAText();
  line->SetData(*currentBroadcastData);
  line->gameObject()->SetActive(true);
  const engine::Vector3 start = lineTemplate->transform().localPosition();
  line->gameObject()->transform().SetLocalPosition(start);
  const float w = line->Width();
  auto [distance, seconds] = Travel(w, parentWith, moveTime);
  moving_.push_back({line, start.x, distance, seconds, 0});
  nextIn_ = Gap(w, parentWith, moveTime);
}

void UserActivityBroadcastUI::Update() {
  const float dt = static_cast<float>(engine::Time::deltaTime());
  for (size_t i = 0; i < moving_.size();) {
    Moving& m = moving_[i];
    m.elapsed += dt;
    const float k = std::min(1.0f, m.elapsed / m.seconds);
    engine::Transform& t = m.line->gameObject()->transform();
    engine::Vector3 p = t.localPosition();
    p.x = m.from - m.distance * k;
    t.SetLocalPosition(p);
    if (k < 1) {
      ++i;
      continue;
    }
    ++curEndIndex;
    m.line->gameObject()->SetActive(false);
    textList.push_back(m.line);
    // `i` is not advanced, because the erase moves the next entry into this slot. `m` must not be
    // used after this.
    moving_.erase(moving_.begin() + static_cast<long>(i));
    auto* uam = UserActivityMan::Instance();
    const int repet = uam ? uam->repetTime : 1;
    // Three messages with two repeats end the round at the sixth finished line. Clearing timeCount
    // makes the full pause run from here.
    if ((!uam || uam->MsgCount() == 0) && curEndIndex == curWaitMsgNum * repet) {
      panel->SetActive(false);
      inPlay = false;
      timeCount = 0;
    }
  }
  // A negative nextIn_ means that no line is due.
  if (playing_ && nextIn_ >= 0) {
    nextIn_ -= dt;
    if (nextIn_ <= 0) NextLine();
  }
  timeCount += dt;
  if (timeCount <= cdTime || inPlay) return;
  timeCount = 0;
  inPlay = true;
  cdTime = static_cast<float>(Random(10, 14));
  auto* uam = UserActivityMan::Instance();
  if (!uam) {
    inPlay = false;
    return;
  }
  // The answer may come after this object is destroyed, so both callbacks test the handle before
  // they touch `this`.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  uam->RequestBroadcastData(
      [this, alive] {
        if (alive.expired()) return;
        auto* m = UserActivityMan::Instance();
        if (m && m->MsgCount() > 0) PlayMsg();
        else inPlay = false;
      },
      [this, alive] {
        if (!alive.expired()) inPlay = false;
      },
      isCenterUI ? uam->currentActivityId : 0);
}

// `moving_` and `textList` hold plain pointers to the lines destroyed here, so they are emptied
// too; the next round builds new lines.
void UserActivityBroadcastUI::OnDisable() {
  if (panel) panel->SetActive(false);
  playing_ = false;
  nextIn_ = -1;
  moving_.clear();
  for (auto* line : itemList) engine::GameObject::Destroy(line->gameObject());
  itemList.clear();
  textList.clear();
  inPlay = false;
}

}  // namespace quorin
