/*
 * Shows finishers one after another, each for its own time, and hides the banner when none are
 * left. Show writes the text at once and queues the entry; Update then takes entries from the
 * front, rewrites the text, counts the time down and runs the entry's callback. running_ says that
 * there is work, waiting_ that an entry's time is being counted.
 */
#include "rowing/race/ParvoRankAlert.h"

#include "engine/MainLoop.h"
#include "engine/text/Texts.h"

namespace quorin {

ParvoRankAlert* ParvoRankAlert::instance = nullptr;

std::string PlainInRichText(const std::string& text) {
  // A zero-width space after each '<' keeps the toolkit from reading a tag; it draws nothing.
  std::string out;
  // Going byte by byte is fine for UTF-8, as '<' never occurs inside a multi-byte character.
  for (char c : text) {
    out += c;
    if (c == '<') out += "\xE2\x80\x8B";
  }
  return out;
}

ParvoRankAlert* ParvoRankAlert::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("ParvoRankAlert", parent);
  auto* a = go->AddComponent<ParvoRankAlert>();
  a->warningText = engine::GameObject::Create("WarningText", go.get())->AddComponent<engine::ui::Text>();
  a->rankObj = engine::GameObject::Create("RankObj", go.get()).get();
  a->rankText = engine::GameObject::Create("RankText", a->rankObj)->AddComponent<engine::ui::Text>();
  go->SetActive(false);
  instance = a;
  return a;
}

void ParvoRankAlert::OnDestroy() {
  // An older banner destroyed after a newer one was created must not clear the newer one's
  // pointer.
  if (instance == this) instance = nullptr;
}

void ParvoRankAlert::Write(const WarningAlertInfo& e) {
  // With selfId unset, each finisher gets the text for other rowers and the badge stays hidden.
  const bool own = selfId && e.id == selfId();
  if (own) {
    warningText->SetText("<color=#FFD900>" + Tr("恭喜完赛") + "</color>");
    rankText->SetText(Tr("第{0}名", e.rank));
  } else {
    warningText->SetText(Tr("恭喜<color=#FFD900>{0}</color>获得第<color=#FFD900>{1}</color>名", PlainInRichText(e.name), e.rank));
  }
  engine::SetActiveFast(rankObj, own);
}

void ParvoRankAlert::Show(uint32_t id, int rank, const std::string& name, std::function<void()> callback) {
  WarningAlertInfo e{id, rank, name, 2, std::move(callback)};
  // Write has to come before the push, which moves the name out of e.
  Write(e);
  queue_.push_back(std::move(e));
  gameObject()->SetActive(true);
  running_ = true;
}

void ParvoRankAlert::Hide() {
  gameObject()->SetActive(false);
  warningText->SetText("");
}

void ParvoRankAlert::Update() {
  if (!running_) return;
  if (waiting_) {
    left_ -= engine::MainLoop::Get().DeltaTime();
    if (left_ > 0) return;
    waiting_ = false;
    // The callback runs before the queue is checked, so a Show made inside it keeps the banner up
    // for the new entry.
    if (currentEntry_.callback) currentEntry_.callback();
  }
  if (queue_.empty()) {
    running_ = false;
    Hide();
    return;
  }
  currentEntry_ = std::move(queue_.front());
  queue_.pop_front();
  Write(currentEntry_);
  left_ = currentEntry_.time;
  waiting_ = true;
}

}  // namespace quorin
