#include "account/pages/QuickLoginUI.h"

#include "engine/ui/RectTransform.h"

#include <random>

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "account/pages/ServerItem.h"
#include "engine/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

QuickLoginUI* QuickLoginUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "QuickLoginUI")->AddComponent<QuickLoginUI>();
}

std::string QuickLoginUI::Greeting() {
  auto& store = engine::KeyValueStore::Get();
  auto* gc = GameController::manager;
  if (gc && gc->bGuestLogined) {
    if (store.GetString("GuestNickname", "").empty()) {
      std::random_device rd;
      std::string name = Tr("游客");
      for (int i = 0; i < 3; ++i) name.push_back(static_cast<char>('a' + rd() % 26));
      store.SetString("GuestNickname", name);
    }
    return store.GetString("GuestNickname", "");
  }
  std::string nick = store.GetString("QRNnickname", Tr("Quorin"));
  if (nick.size() > 2 && nick.rfind("qx", 0) == 0) return Tr("Quorin");
  return nick;
}

using LoginWidgets::At;

void QuickLoginUI::Awake() {
  welcomeText = LoginWidgets::MakeText(gameObject(), "welcomeText", {0, 140});
  serverText = LoginWidgets::MakeText(gameObject(), "serverText", {0, 90});
  serverItem = ServerItem::Create(gameObject(), "currentServerItem");
  startBtn = LoginWidgets::MakeButton(gameObject(), "startBtn", "START");
  serverBtn = LoginWidgets::MakeButton(gameObject(), "serverBtn", "SERVER");
  // The welcome, the server in use, then the start and the server choice.
  At(welcomeText, {0, 160});
  At(serverText, {0, 110});
  At(serverItem, {0, 50});
  At(startBtn, {0, -30});
  At(serverBtn, {0, -90});
  startBtn->onClick.AddListener([] {
    auto* gc = GameController::manager;
    bool china = gc && gc->gameServerType == GameServerType::China;
    if (china && gc->bGuestLogined) {
      engine::SceneManager::LoadSceneAsync(2);
      return;
    }
    AccountApi::Login(
        true,
        [china](int code) {
          if (code == 404)
            LoginWidgets::Toast(china ? "Phone not registered" : "emailNotRegistered");
          else
            LoginWidgets::Toast("accountorpwerror");
          LoginData::ChangeLoginPage(LoginPageType::IndexLogin);
        },
        {});
  });
  serverBtn->onClick.AddListener([] { LoginData::ChangeServerPanelStatus(true); });
  freshId_ = LoginData::AddUIFreshEvent([this] { FreshView(); });
  if (GameController::manager)
    nickToken_ = GameController::manager->tinyMsgHub.Subscribe<UpdateNickNameUIMsg>([this](const UpdateNickNameUIMsg&) { FreshView(); });
  FreshView();
}

void QuickLoginUI::OnDestroy() {
  LoginData::RemoveFreshEvent(freshId_);
  if (GameController::manager && nickToken_) GameController::manager->tinyMsgHub.Unsubscribe(nickToken_);
}

void QuickLoginUI::FreshView() {
  welcomeText->SetText(Greeting());
  auto node = LoginData::SelectedServer();
  // The node's own name is on its item; the line above says what the item is.
  serverText->SetText(node ? Tr("Server in use") : "");
  if (node) serverItem->SetContent(*node);
}

}  // namespace quorin
