#include "account/pages/ServerListUI.h"

#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilTables.h"

namespace quorin {

ServerListUI* ServerListUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "ServerListUI")->AddComponent<ServerListUI>();
}

engine::ui::Button* ServerListUI::Row(size_t index) const { return index < rows_.size() ? rows_[index] : nullptr; }

std::string ServerListUI::RowText(size_t index) const { return index < labels_.size() ? labels_[index]->text : ""; }

int ServerListUI::DelayLevel(bool enable, float delay) {
  if (!enable) return 3;
  const auto& t = Util::delayList;
  if (t.empty() || delay < static_cast<float>(t[0])) return 0;
  if (t.size() < 2 || delay < static_cast<float>(t[1])) return 1;
  return 2;
}

void ServerListUI::Awake() {
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  FreshView();
}

void ServerListUI::OnDestroy() { LoginData::RemoveFreshEvent(freshId_); }

void ServerListUI::FreshView() {
  const auto& list = LoginData::status().serverList;
  while (rows_.size() < list.size()) {
    size_t i = rows_.size();
    auto [btn, label] = DialogKit::MakeButton(gameObject(), "ServerItem" + std::to_string(i), {0, 0}, {300, 40}, "");
    btn->onClick.AddListener([i] {
      const auto& l = LoginData::status().serverList;
      if (i >= l.size()) return;
      LoginData::SelectServer(l[i]);
      LoginData::ChangeServerPanelStatus(false);
    });
    rows_.push_back(btn);
    labels_.push_back(label);
  }
  for (size_t i = 0; i < rows_.size(); ++i) {
    bool used = i < list.size();
    if (rows_[i]->gameObject()->activeSelf() != used) rows_[i]->gameObject()->SetActive(used);
    if (!used) continue;
    const auto& s = list[i];
    labels_[i]->SetText(s.name + " " + (s.enable ? std::to_string(static_cast<int>(s.delay)) + "ms" : std::string("--")));
  }
}

}  // namespace quorin
