#include "account/pages/ServerItem.h"

#include "account/login/LoginData.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilTables.h"

namespace quorin {

namespace {
bool SameNode(const ServerStatus& a, const ServerStatus& b) {
  return a.nid == b.nid && a.name == b.name && a.domain == b.domain && a.port == b.port;
}
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace

ServerItem* ServerItem::Create(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {300, 40});
  auto* row = go->AddComponent<ServerItem>();
  // Built here rather than in Awake: a row made while its panel is being shown gets Awake later.
  row->normalImage = DialogKit::MakeImage(go, "normalImage", {0, 0}, {300, 40}, {37 / 255.f, 41 / 255.f, 53 / 255.f, 1});
  row->selectedImage = DialogKit::MakeImage(go, "selectedImage", {0, 0}, {300, 40}, {58 / 255.f, 76 / 255.f, 40 / 255.f, 1});
  row->dotImage = DialogKit::MakeImage(go, "dotImage", {-130, 0}, {12, 12});
  row->nameText = DialogKit::MakeText(go, "nameText", {20, 0}, {240, 40});
  SetActive(row->selectedImage->gameObject(), false);
  row->button = go->AddComponent<engine::ui::Button>();
  row->button->onClick.AddListener([row] {
    if (!row->status) return;
    LoginData::SelectServer(*row->status);
    LoginData::ChangeServerPanelStatus(false);
  });
  return row;
}

std::optional<int> ServerItem::DelayLevel(bool enable, float delay) {
  if (!enable) return 3;
  if (delay < 0) return std::nullopt;
  const auto& t = Util::delayList;
  if (t.empty() || delay < static_cast<float>(t[0])) return 0;
  if (t.size() < 2 || delay < static_cast<float>(t[1])) return 1;
  return 2;
}

void ServerItem::Update() {
  if (!selectedImage || !normalImage || !status) return;
  auto chosen = LoginData::SelectedServer();
  bool isChosen = chosen && SameNode(*chosen, *status);
  if (isChosen == selected) return;
  selected = isChosen;
  SetActive(selectedImage->gameObject(), selected);
  SetActive(normalImage->gameObject(), !selected);
}

void ServerItem::SetContent(const ServerStatus& node) {
  status = node;
  nameText->SetText(node.name);
  if (auto level = DelayLevel(node.enable, node.delay)) {
    dotLevel_ = *level;
    dotImage->color = dotColors[static_cast<size_t>(*level)];
  }
}

}  // namespace quorin
