#include "home/SoonStartUI.h"

#include <cstdio>

#include "home/HomeKit.h"
#include "home/HomepageMsgMan.h"

namespace quorin {

SoonStartUI* SoonStartUI::Create(engine::GameObject* page) {
  return HomeKit::MakeRect(page, "soonStartUI", {-400, -300}, {600, 200})->AddComponent<SoonStartUI>();
}

void SoonStartUI::OnEnable() {
  if (gameObject()->activeInHierarchy()) FreshUI();
}

std::string SoonStartUI::StartsIn(int64_t s) {
  if (s < 1) return HomeKit::Text("started");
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
  for (size_t i = 0; i < list.size(); ++i) {
    if (i >= rows.size())
      rows.push_back(HomeKit::MakeText(gameObject(), "row" + std::to_string(i), {0, 80.0f - 40.0f * static_cast<float>(i)}, {580, 36}));
    engine::SetActiveFast(rows[i]->gameObject(), true);
    rows[i]->SetText(list[i].name + "  " + StartsIn(list[i].time));
  }
  for (size_t i = list.size(); i < rows.size(); ++i) engine::SetActiveFast(rows[i]->gameObject(), false);
}

}  // namespace quorin
