/*
 * Runs a scrolling strip of rider announcements. Update waits out a random delay, asks for fresh
 * announcements through a hook and, when the reply arrives, starts the coroutine Pass. Pass takes
 * messages from the queue kept in ContentApi, words them with BroadcastText and sends rows across
 * the masked panel by tweens. Finished rows go back to textList for reuse, and the completion of
 * the last one hides the panel and clears inPlay. That flag is raised before the request and holds
 * back the next one meanwhile.
 */
#include "social/Broadcast.h"
#include "foundation/Shown.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/text/Texts.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DateUtils.h"
#include "foundation/UiUtils.h"
#include "foundation/UtilText.h"
#include "home/HomeKit.h"
#include "net/api/ContentApi.h"
#include "net/http/Telemetry.h"
#include "results/history/HistoryKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace ui = engine::ui;
using json = nlohmann::json;

BroadcastUI* BroadcastUI::instance = nullptr;

namespace {

// The text with {0}, {1}, ... replaced by the arguments.
std::string Fill(std::string text, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted value, so an argument that contains its own mark does
    // not loop forever.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + args[i].size()))
      text.replace(at, mark.size(), args[i]);
  }
  return text;
}

// A number as it is usually written: no decimals when whole, else the shortest form.
std::string Number(double v) {
  // The bound keeps the cast within long long. 250.0 gives "250", while 12.5 goes to %g and gives
  // "12.5".
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

// The templates number their slots differently: ScoreWinTip2 gets time, name and rank as {0} to
// {2}, the other two get time, achievement, name and rank as {0} to {3}. Type 4 shows its
// achievement as a time when achievementType is 2 and as a plain number otherwise.
std::string BroadcastText(const api::BroadcastData& d) {
  const std::string when = Shown::DateTime(d.time * 1000);
  const std::string r = std::to_string(d.rank);
  if (d.type == 2) return Fill(Tr("ScoreWinTip2"), {when, d.name, r});
  if (d.type == 5 || (d.type == 4 && d.achievementType == 2))
    return Fill(Tr("TimeWinTip"), {when, Util::GetI18NTimeStr(static_cast<int>(d.achievement)), d.name, r});
  if (d.type == 8) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", d.useElectric * 0.997);
    return Tr("使用自发电骑行台<color=#00FF06>减少碳排放{0}g</color>", buf);
  }
  return Fill(Tr("ScoreWinTip"), {when, Number(d.achievement), d.name, r});
}

// --- store ----------------------------------------------------------------------------------

BroadcastMan* BroadcastMan::Instance() {
  // Null while there is no game controller; Update's reply handler and Pass both check for it.
  auto* gc = GameController::manager;
  return gc ? gc->Get<BroadcastMan>() : nullptr;
}

void BroadcastMan::Install() {
  ManagerSlots::Install(kSlot, "broadcastMan", [] { return std::make_unique<BroadcastMan>(); });
}

// The list lives in ContentApi, not in the manager, so a refill there is seen here without any
// copying.
std::deque<api::BroadcastData>& BroadcastMan::broadcastList() { return ContentApi::contentData.broadcastList; }

std::optional<api::BroadcastData> BroadcastMan::GetAMsgFromQueue() {
  auto& q = broadcastList();
  if (q.empty()) return std::nullopt;
  api::BroadcastData d = std::move(q.front());
  q.pop_front();
  return d;
}

// --- rows -----------------------------------------------------------------------------------

BroadcastItem* BroadcastItem::Build(engine::GameObject* parent) {
  // These sizes are starting values; LayOut replaces the widths and x positions once the texts are
  // set.
  auto* go = HomeKit::MakeRect(parent, "BroadcastItem", {0, 0}, {600, 40});
  auto* row = go->AddComponent<BroadcastItem>();
  row->icon = HomeKit::MakeImage(go, "icon", {-280, 0}, {30, 30});
  row->nicknameBtn = HomeKit::MakeButton(go, "nicknameBtn", {-180, 0}, {160, 40});
  row->nickname = HomeKit::MakeText(row->nicknameBtn->gameObject(), "nickname", {0, 0}, {160, 40});
  row->nickname->alignment = engine::ui::TextAnchor::MiddleLeft;  // one line read across the strip
  row->contentBtn = HomeKit::MakeButton(go, "contentBtn", {120, 0}, {420, 40});
  row->content = HomeKit::MakeText(row->contentBtn->gameObject(), "content", {0, 0}, {420, 40});
  row->content->alignment = engine::ui::TextAnchor::MiddleLeft;
  row->nicknameBtn->onClick.AddListener([row] { row->OnNickname(); });
  row->contentBtn->onClick.AddListener([row] { row->OnContent(); });
  return row;
}

// Keeps a copy, since the message has left the queue by the time of a tap and both tap handlers
// read it. Widths stay as they were, so LayOut has to follow.
void BroadcastItem::SetData(const api::BroadcastData& d, const std::string& contnet) {
  data = d;
  const engine::Color c = HomeKit::HexColor(d.type == 8 ? "#00FF06" : "#C0FF35");
  icon->color = c;
  nickname->color = c;
  nickname->SetText(d.userName);
  content->SetText(contnet);
}

// 40 covers the 30 wide icon and a gap of 10; the other 10 separates name and text.
float BroadcastItem::Width() const { return 40 + nickname->PreferredWidth() + 10 + content->PreferredWidth(); }

void BroadcastItem::LayOut() {
  const float nw = nickname->PreferredWidth(), cw = content->PreferredWidth(), w = Width();
  ui::RectTransform::Of(gameObject())->SetWidth(w);
  auto place = [](engine::GameObject* go, float x, float width) {
    auto* rt = ui::RectTransform::Of(go);
    rt->SetWidth(width);
    rt->SetAnchoredPosition({x, 0});
  };
  // Positions are centres measured from the row's middle. With nw 100 and cw 300, w is 450 and
  // left is -225: the icon sits at -210, the name at -135 and the text at 75, ending at 225, the
  // row's right edge.
  const float left = -w / 2;
  place(icon->gameObject(), left + 15, 30);
  place(nicknameBtn->gameObject(), left + 40 + nw / 2, nw);
  place(nickname->gameObject(), 0, nw);
  place(contentBtn->gameObject(), left + 40 + nw + 10 + cw / 2, cw);
  place(content->gameObject(), 0, cw);
}

void BroadcastItem::OnNickname() {
  auto& h = BroadcastUI::hooks;
  if (h.isGuest && h.isGuest()) return;
  Telemetry::SendButtonClickEvent("BroadcastUI", "nicknameBtn", R"({"from":"BroadcastUI"})");
  UiUtils::jumpToUserMainPage(static_cast<int>(data.uid));
}

// The checks run in order: guest, withdrawn content (status 2), rower, then opening. Each of the
// first three returns early, so the click event is sent just for taps that reach the switch,
// including types that open nothing.
void BroadcastItem::OnContent() {
  auto& h = BroadcastUI::hooks;
  if (h.isGuest && h.isGuest()) return;
  if (data.status == 2) {
    const char* key = data.type == 1 ? "The course is off the shelf" : data.type == 2 ? "The game is off the shelf"
                      : data.type == 4 ? "The match is over" : data.type == 5 ? "The riding route has been offline" : nullptr;
    if (key) HistoryKit::Toast(Tr(key));
    return;
  }
  if (h.isRower && h.isRower()) {
    HistoryKit::Confirm(Tr("Tips"), Tr("ChangeToBicyleOrSpinbike"), Tr("I GOT IT"), "", {}, {}, true);
    return;
  }
  switch (data.type) {
    case 1: if (h.openClass) h.openClass(static_cast<int>(data.cid)); break;
    case 2: if (h.openEvent) h.openEvent(data.id); break;
    case 4: if (h.openSeries) h.openSeries(std::atoi(data.id.c_str())); break;
    case 5: if (h.openFreeRideLine) h.openFreeRideLine(data.id); break;
    default: break;
  }
  Telemetry::SendButtonClickEvent("BroadcastUI", "contentBtn",
                                  json{{"type", data.type}, {"id", data.id}, {"from", "BroadcastUI"}}.dump());
}

// --- ticker ---------------------------------------------------------------------------------

BroadcastUI* BroadcastUI::Build(engine::GameObject* frame) {
  auto* container = HomeKit::MakeRect(frame, "BroadcastUI", {0, 0}, {800, 40});
  return container->AddComponent<BroadcastUI>();
}

int BroadcastUI::RandomWhole(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }

void BroadcastUI::Awake() {
  instance = this;
  parent = gameObject();
  // Read once; start position, speed and spacing of the rows all derive from this width.
  parentWith = ui::RectTransform::Of(parent)->rect().width;
  panel = HomeKit::MakeRect(parent, "panel", {0, 0}, {parentWith, 40});
  panel->AddComponent<engine::ui::RectMask2D>();  // rows come in and go out at the strip's ends
  // The strip's own ground: a row cut at its ends reads as news running through it.
  HomeKit::MakeImage(panel, "ground", {0, 0}, {parentWith, 40}, HomeKit::HexColor("#252935"));
  panel->SetActive(false);
  cdTime = static_cast<float>(RandomWhole(1, 14));
}

void BroadcastUI::Update() {
  timeCount += static_cast<float>(engine::MainLoop::Get().DeltaTime());
  if (timeCount <= cdTime || inPlay) return;
  timeCount = 0;
  // Raised before the hook runs, because the reply may come many frames later or at once, and
  // Update must not ask again in between.
  inPlay = true;
  cdTime = static_cast<float>(RandomWhole(10, 14));
  ++requests;
  // The reply can outlive this component, so the callbacks test the handle before they touch any
  // member.
  auto alive = gameObject()->Handle();
  auto success = [this, alive] {
    auto* man = BroadcastMan::Instance();
    if (alive.expired() || !man || man->MsgCount() == 0 || !gameObject()->activeInHierarchy()) {
      if (!alive.expired()) inPlay = false;
      return;
    }
    pass_ = engine::StartRoutine(Pass(), gameObject()->Handle());
  };
  auto fail = [this, alive] {
    if (!alive.expired()) inPlay = false;
  };
  if (hooks.request) hooks.request(success, fail); else fail();
}

engine::Task<void> BroadcastUI::Pass() {
  auto* man = BroadcastMan::Instance();
  if (!man) co_return;
  ++passes;
  panel->SetActive(true);
  curEndIndex = 0;
  // Counted before the first message is taken; the last row is recognised by this number, so the
  // queue must not be refilled during a pass.
  curWaitMsgNum = man->MsgCount();
  // Starting at the limit makes the first turn of the loop fetch a message instead of repeating an
  // old one.
  curPlayTime = man->repetTime;
  auto& loop = engine::MainLoop::Get();
  while (!(man->MsgCount() == 0 && curPlayTime >= man->repetTime)) {
    // With repetTime 2 and messages A and B the rows are A, A, B, B: curPlayTime goes 1, 2, then
    // back to 1 with the next message.
    if (man->repetTime <= 1 || !curBraodcastData || curPlayTime >= man->repetTime) {
      curBraodcastData = man->GetAMsgFromQueue();
      curPlayTime = 1;
    } else {
      ++curPlayTime;
    }
    if (!curBraodcastData) break;
    BroadcastItem* row;
    // textList holds the idle rows and itemList all rows built, so a new one is made just when the
    // others are still moving.
    if (!textList.empty()) {
      row = textList.back();
      textList.pop_back();
    } else {
      row = BroadcastItem::Build(panel);
      itemList.push_back(row);
    }
    row->gameObject()->SetActive(true);
    row->SetData(*curBraodcastData, BroadcastText(*curBraodcastData));
    // Starts just right of the frame.
    auto* rt = ui::RectTransform::Of(row->gameObject());
    co_await engine::WaitEndOfFrame{};
    row->LayOut();
    const float w = row->Width();
    const float startX = parentWith / 2 + w / 2;
    rt->SetAnchoredPosition({startX, 0});
    // The extra tenth carries the row clear of the left end. For a strip of 800 and a row of 400,
    // startX is 600 and d is 1240, so the centre stops at -640 and the right edge at -440, past
    // -400.
    const float d = 1.1f * w + parentWith;
    // Duration grows with distance, so long and short rows share one speed, parentWith / moveTime,
    // and cannot catch up with each other.
    const double duration = moveTime * d / parentWith;
    rowStarts.push_back(loop.UnscaledTime());
    ++rowsStarted;
    auto alive = gameObject()->Handle();
    auto move = ui::Tween::Float(0, 1, duration, [rt, startX, d](float t) { rt->SetAnchoredPosition({startX - d * t, 0}); });
    move->SetEase(ui::Ease::Linear)->SetLink(row->gameObject())->OnComplete([this, alive, row, man] {
      if (alive.expired()) return;
      ++curEndIndex;
      row->gameObject()->SetActive(false);
      textList.push_back(row);
      // An empty queue is not enough, as earlier rows may still be moving; the count of finished
      // rows must reach messages times repeats.
      if (man->MsgCount() == 0 && curEndIndex == curWaitMsgNum * man->repetTime) {
        panel->SetActive(false);
        inPlay = false;
        timeCount = 0;
      }
    });
    moves_.push_back(move);
    // Time for the row to travel its own width plus 130: for a width of 400 on a strip of 800 that
    // is 530 * 10 / 800 = 6.625 s.
    co_await engine::WaitSeconds((w + 130) * moveTime / parentWith);
  }
}

// The routine and the tweens are stopped before the rows are destroyed, because both hold raw
// pointers to them. Clearing inPlay lets Update ask again after the strip is enabled.
void BroadcastUI::OnDisable() {
  if (panel) panel->SetActive(false);
  pass_.Stop();
  for (auto& m : moves_) if (m) m->Kill();
  moves_.clear();
  for (auto* row : itemList) engine::GameObject::Destroy(row->gameObject());
  itemList.clear();
  textList.clear();
  inPlay = false;
}

void BroadcastUI::OnDestroy() {
  // A newer ticker may have taken the slot already and must keep it.
  if (instance == this) instance = nullptr;
}

}  // namespace quorin
