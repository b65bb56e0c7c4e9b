/*
 * Shows the rider's card from the userInfo record held by GameController, and opens other pages
 * from its buttons. Build makes the widgets, Start wires the taps, and each enable puts
 * placeholders in place before asking the server again. The reply callback carries no data:
 * UpdateInfo reads the shared record when it runs. An AvatarRefresh message on the hub starts the
 * same reading without the placeholders, so the old values stay on screen until the new ones
 * replace them.
 */
#include "account/pages/DetailInfoUI.h"

#include <algorithm>

#include "account/api/AccountApi.h"
#include "account/pages/ProfileMessages.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "net/api/ContentApi.h"
#include "net/pictures/AvatarDownload.h"
#include "shell/GameController.h"
#include "shell/UIManager.h"

namespace quorin {

// The card stays inactive while its widgets are made and is switched on as the last step. OnEnable
// relies on this: it returns while nameText is null, so the placeholders and the server reading
// need a fully built card.
DetailInfoUI* DetailInfoUI::Build(engine::GameObject* parent) {
  auto card = engine::GameObject::Create("DetailInfoUI", parent);
  engine::ui::RectTransform::Of(card.get())->sizeDelta = {520, 700};
  card->SetActive(false);
  auto* ui = card->AddComponent<DetailInfoUI>();
  auto* go = card.get();
  ui->infoCardImg = DialogKit::MakeImage(go, "infoCardImg", {0, 0}, {520, 700}, {37 / 255.f, 41 / 255.f, 53 / 255.f, 1});
  ui->avatarBtn = DialogKit::MakeButton(go, "avatarBtn", {0, 240}, {160, 160}, "").first;
  ui->avatarImg =
      DialogKit::MakeImage(ui->avatarBtn->gameObject(), "avatarImg", {0, 0}, {150, 150});
  ui->avatarRemindeImage =
      DialogKit::MakeImage(ui->avatarBtn->gameObject(), "avatarRemindeImage", {70, 70}, {16, 16});
  ui->avatarRemindeImage->sprite = "Icon/Remind";
  ui->nameText = DialogKit::MakeText(go, "nameText", {0, 120}, {400, 48}, "--", 28);
  ui->genderImg = DialogKit::MakeImage(go, "genderImg", {200, 120}, {32, 32});
  // Makes one count column and returns its button, number and label, which std::tie spreads over
  // the members. The social column's button and label end in locals: only its number is kept, and
  // no tap is wired to it.
  auto count = [go](const std::string& name, float x, const std::string& label) {
    auto [btn, unused] = DialogKit::MakeButton(go, name + "Btn", {x, 0}, {150, 90}, "");
    (void)unused;
    auto* num =
        DialogKit::MakeText(btn->gameObject(), name + "NumText", {0, 15}, {140, 40}, "--", 26);
    auto* text =
        DialogKit::MakeText(btn->gameObject(), name + "Text", {0, -25}, {140, 30}, label, 18);
    return std::tuple{btn, num, text};
  };
  std::tie(ui->followBtn, ui->followNumText, ui->followText) = count("follow", -160, Tr("Following"));
  engine::ui::Button* social = nullptr;
  engine::ui::Text* socialLabel = nullptr;
  std::tie(social, ui->socialNumText, socialLabel) = count("social", 0, Tr("UserSupport"));
  std::tie(ui->fansBtn, ui->fansNUMText, ui->fansText) = count("fans", 160, Tr("UserFans"));
  ui->modifyBtn = DialogKit::MakeButton(go, "modifyBtn", {0, -160}, {300, 60}, Tr("Body data")).first;
  ui->editInfoBtn = DialogKit::MakeButton(go, "editInfoBtn", {220, 300}, {60, 60}, "...").first;
  ui->editInfoPanel = DialogKit::MakeRect(go, "editInfoPanel", {180, 200}, {220, 140});
  // The two entries sit at y = 35 - 70 * i, so at 35 and -35 around the panel's centre.
  for (int i = 0; i < 2; ++i)
    ui->editInfoBtnList.push_back(DialogKit::MakeButton(ui->editInfoPanel,
                                                        "editInfoBtn" + std::to_string(i),
                                                        {0, 35.0f - 70.0f * static_cast<float>(i)},
                                                        {200, 60}, i == 0 ? "Avatar" : "Body data")
                                      .first);
  card->SetActive(true);
  return ui;
}

void DetailInfoUI::Start() {
  // A second call would add each listener again, and one tap would then act twice.
  if (started_) return;
  started_ = true;
  for (size_t i = 0; i < editInfoBtnList.size(); ++i) {
    // Each listener captures its own copy of the index, as the loop variable is gone by the time
    // of a tap.
    int index = static_cast<int>(i);
    editInfoBtnList[i]->onClick.AddListener([this, index] { EditInfoBtnClick(index); });
  }
  editInfoPanel->SetActive(false);
  editInfoBtn->onClick.AddListener([this] { editInfoPanel->SetActive(true); });
  avatarBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Avatar);
  });
  modifyBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::BodyData);
  });
  followBtn->onClick.AddListener([this] { JumpToMypageFollow(); });
  fansBtn->onClick.AddListener([this] { JumpToMypageFans(); });
  if (auto* gc = GameController::manager)
    avatarToken =
        gc->tinyMsgHub.Subscribe<AvatarRefresh>([this](const AvatarRefresh&) { Refresh(); });
}

void DetailInfoUI::OnEnable() {
  if (!nameText) return;
  InitInfo();
  Refresh();
}

// The subscribed handler captures this, so it has to leave the hub before the card is gone.
void DetailInfoUI::OnDestroy() {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(avatarToken);
}

// The reply can arrive after the card has been destroyed. The weak handle is therefore checked
// before this is touched, both for an object already freed and for one marked destroyed but still
// held elsewhere.
void DetailInfoUI::Refresh() {
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::GetUserInfo([this, self] {
    if (auto s = self.lock(); s && !s->destroyed()) UpdateInfo();
  });
}

// Clears what a previous showing left, so that old counts or an old avatar are not taken for the
// new answer. The gender sign has no blank state and falls back to the sprite of sex 0.
void DetailInfoUI::InitInfo() {
  for (auto* t : {nameText, followNumText, socialNumText, fansNUMText}) t->SetText("--");
  genderImg->sprite = genderSprites[0];
  avatarImg->sprite.clear();
}

// Copies the shared record into the widgets. The gender sign's x is half the name's width plus 28:
// a name 200 wide puts it at 128, and one of 400 or more at 228, because the width is capped at
// that of the text box.
void DetailInfoUI::UpdateInfo() {
  auto* gc = GameController::manager;
  if (!gc) return;
  const auto& u = gc->userInfo;
  nameText->SetText(u.nickname);
  genderImg->sprite = genderSprites[u.sex != 0 ? 1 : 0];
  // The gender sign stands just after the centred name.
  engine::ui::RectTransform::Of(genderImg->gameObject())
      ->SetAnchoredPosition({std::min(nameText->PreferredWidth(), 400.0f) / 2 + 28, 120});
  followNumText->SetText(std::to_string(u.followNum));
  socialNumText->SetText(std::to_string(u.socialNum));
  fansNUMText->SetText(std::to_string(u.fansNum));
  avatarRemindeImage->gameObject()->SetActive(
      ContentApi::contentData.homepageMsgInfo.isHaveNewAvatar);
  // The avatar comes last and within its own try, so an exception thrown here leaves the name and
  // counts already shown and only blanks the picture.
  try {
    AvatarDownload::SetAvatarImage(ImageTarget::Of(avatarImg), u.avatar, {}, true);
  } catch (const std::exception& e) {
    engine::Log::Warning("[Account] avatar not shown: ", e.what());
    avatarImg->sprite.clear();
  }
}

void DetailInfoUI::EditInfoBtnClick(int) { editInfoPanel->SetActive(false); }

// The list is chosen before the page is shown, so the page can open on it. With the hook unset the
// page still opens.
void DetailInfoUI::JumpToMypageFollow() {
  if (hooks.selectMyPageList) hooks.selectMyPageList(0);
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MyPageUI);
}

void DetailInfoUI::JumpToMypageFans() {
  if (hooks.selectMyPageList) hooks.selectMyPageList(1);
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::MyPageUI);
}

}  // namespace quorin
