/*
 * Builds a view of two pages and shows one of them, depending on whether a login is remembered.
 * Awake makes the widgets and listeners once and then fills the view; OnEnable refills it on later
 * openings from the login status and the key-value store. The buttons hand their work to LoginData
 * and AccountApi rather than changing the widgets here.
 */
#include "account/pages/SwitchAccountUI.h"

#include "account/api/AccountApi.h"
#include "account/login/LoginData.h"
#include "account/pages/LoginWidgets.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilText.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/I18N.h"

namespace quorin {

SwitchAccountUI* SwitchAccountUI::Create(engine::GameObject* parent) {
  return LoginWidgets::MakePage(parent, "SwitchAccountUI")->AddComponent<SwitchAccountUI>();
}

void SwitchAccountUI::Awake() {
  rememberedPage = LoginWidgets::MakePage(gameObject(), "pages0");
  emptyPage = LoginWidgets::MakePage(gameObject(), "pages1");
  avatarImage = DialogKit::MakeImage(rememberedPage, "avatarImage", {0, 0}, {80, 80});
  emailText = LoginWidgets::MakeText(rememberedPage, "emailText");
  nickNameText = LoginWidgets::MakeText(rememberedPage, "nickNameText");
  loginBtn = LoginWidgets::MakeButton(rememberedPage, "loginBtn", "LOG IN");
  switchAccountBtn = LoginWidgets::MakeButton(rememberedPage, "switchAccountBtn", "SWITCH ACCOUNT");
  emptyLoginBtn = LoginWidgets::MakeButton(emptyPage, "loginBtn", "LOG IN");
  // The remembered account from the top: the avatar, the address and the nickname under it,
  // then its login and the switch; the page without one holds only its login button.
  using LoginWidgets::At;
  using LoginWidgets::RowY;
  At(avatarImage, {0, RowY(0) + 10});
  At(emailText, {0, RowY(1)}, 460);
  At(nickNameText, {0, RowY(2)}, 320);
  LoginWidgets::Primary(loginBtn, RowY(3));
  At(switchAccountBtn, {0, RowY(4)}, 240);
  // No account remembered: a line that says so, and the log-in under it.
  auto* none = LoginWidgets::MakeText(emptyPage, "emptyText");
  none->SetText(LoginWidgets::Label("No account is remembered on this device"));
  At(none, {0, RowY(0)}, LoginWidgets::kColumnWidth);
  LoginWidgets::Primary(emptyLoginBtn, RowY(1));
  LoginWidgets::MakeTitle(gameObject(), "SWITCH ACCOUNT");
  // Captures nothing, so one listener serves the login buttons of both pages.
  auto again = [] { LoginData::ChangeAlertPage(LoginAlertType::AccountLogin); };
  loginBtn->onClick.AddListener(again);
  emptyLoginBtn->onClick.AddListener(again);
  switchAccountBtn->onClick.AddListener([] { AccountApi::ForgetRememberedAccount(); });
  // First fill: an OnEnable that ran before the pages existed returned at its guard and drew
  // nothing.
  OnEnable();
}

void SwitchAccountUI::OnEnable() {
  if (!rememberedPage) return;
  bool remembered = AccountApi::Remembered();
  rememberedPage->SetActive(remembered);
  emptyPage->SetActive(!remembered);
  // The hidden page keeps its old texts, which stay unseen while it is inactive.
  if (!remembered) return;
  emailText->SetText(LoginWidgets::Trim(LoginData::status().username()));
  std::string nick = engine::KeyValueStore::Get().GetString("QRNnickname", Tr("Quorin"));
  // A stored name longer than two bytes that begins with "qx" gives way to the default: "qx81" is
  // replaced, while "qx" alone or "Qx81" is kept and cut to kNicknameWidth.
  if (nick.size() > 2 && nick.rfind("qx", 0) == 0)
    nick = Tr("Quorin");
  else
    nick = Util::GetLimitNumString(nickNameText, nick, kNicknameWidth);
  nickNameText->SetText(nick);
  // A picture that throws must not break the view, as the texts are already set; the sprite is
  // cleared so that none from an earlier opening remains.
  try {
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImage), engine::KeyValueStore::Get().GetString("QRNavatar", ""));
  } catch (const std::exception& e) {
    engine::Log::Warning("[Account] remembered avatar not shown: ", e.what());
    avatarImage->SetSprite("");
  }
}

}  // namespace quorin
