#include "account/pages/ServerListUI.h"

#include "engine/text/Texts.h"

#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/ServerItem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/PageGround.h"

namespace quorin {

ServerListUI* ServerListUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "ServerListUI")->AddComponent<ServerListUI>();
}

ServerItem* ServerListUI::Row(size_t index) const { return index < rows_.size() ? rows_[index] : nullptr; }

void ServerListUI::Awake() {
  // The panel dims the page under it and stands as tall as its rows; the node of the last
  // sign-in at its top, the nodes one row under the other below it, the close button in the top
  // right corner.
  auto* dim = PageGround::MakeShade(gameObject(), 0.6f);
  engine::ui::RectTransform::Of(dim->gameObject())->sizeDelta = {1920 * 3, 1080 * 3};
  engine::ui::RectTransform::Of(dim->gameObject())->overlay = true;
  background_ = DialogKit::MakeImage(gameObject(), "background", {0, 0}, {800, 600}, {0.1f, 0.12f, 0.16f, 1});
  LoginWidgets::MakeTitle(gameObject(), "Servers");
  closeBtn = LoginWidgets::MakeButton(gameObject(), "closeBtn", "X");
  lastServerNameText = LoginWidgets::MakeText(gameObject(), "lastServerNameText");
  serverParent = LoginWidgets::MakePage(gameObject(), "serverParent");
  LoginWidgets::At(closeBtn, {350, 260}, 60);
  LoginWidgets::At(lastServerNameText, {0, LoginWidgets::RowY(0) + 10}, 460);
  closeBtn->onClick.AddListener([] { LoginData::ChangeServerPanelStatus(false); });
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  FreshView();
}

void ServerListUI::OnEnable() {
  if (serverParent) FreshView();
}

void ServerListUI::OnDestroy() { LoginData::RemoveFreshEvent(freshId_); }

void ServerListUI::FreshView() {
  if (!gameObject()->activeInHierarchy()) return;
  const auto& list = LoginData::status().serverList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i == rows_.size()) {
      rows_.push_back(ServerItem::Create(serverParent, "ServerItem" + std::to_string(i)));
      LoginWidgets::At(rows_.back(), {0, kFirstRowY - kRowStep * static_cast<float>(i)});
    }
    rows_[i]->SetContent(list[i]);
  }
  while (rows_.size() > list.size()) {
    engine::GameObject::Destroy(rows_.back()->gameObject());
    rows_.pop_back();
  }
  const auto& last = LoginData::status().lastLogServerName;
  // The node of the last sign-in, named as such; nothing before the first sign-in.
  lastServerNameText->SetText(last.empty() || last == "--" ? "" : Tr("Last sign-in: {0}", last));
  DialogKit::FitPlateHeight(background_->gameObject(), gameObject(), 60, 260, 600, {closeBtn->gameObject()});
}

}  // namespace quorin
