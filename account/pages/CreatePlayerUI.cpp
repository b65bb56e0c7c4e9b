/*
 * Runs the rider creation page: it gathers the personal details and appearance choices, has the
 * nickname checked by the server, then submits everything and opens the home page. The step page
 * and the optional appearance panels each offer the same interface, through which Update asks for
 * completeness, OnComplete for correctness, and CompletionBody for the data. Build fills the page
 * and panel lists before activation because Awake works from them.
 */
#include "account/pages/CreatePlayerUI.h"

#include "account/api/AccountApi.h"
#include "engine/Math.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {
namespace {

std::string Text(const std::string& key) {
  return Tr(key);
}

// Accepts null and leaves an object alone that already has the wanted state.
void SetActive(engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

CreatePlayerUI* CreatePlayerUI::Build(engine::GameObject* parent) {
  auto page = engine::GameObject::Create("CreatePlayerUI", parent);
  engine::ui::RectTransform::Of(page.get())->SetStretch();
  // Kept inactive until all widgets exist, since Awake uses the buttons, the tips and pagesList;
  // the activation at the end of Build has to stay last.
  page->SetActive(false);
  auto* ui = page->AddComponent<CreatePlayerUI>();
  auto* go = page.get();
  PageGround::MakeGround(go);
  DialogKit::MakePageTitle(go, "titleText", Tr("Create your rider"));
  ui->showroomView =
      DialogKit::MakeRect(go, "showroomView", kShowroomPos, kShowroomSize)->AddComponent<engine::ui::RawImage>();
  ui->showroomView->color = PageGround::kPageGround;  // the page's ground until the rider is drawn
  ui->showroomView->raycastTarget = false;
  ui->pageNameText = DialogKit::MakeText(go, "pageNameText", {0, 424}, {1200, 40});
  auto* step = PersonalInfoUI::Build(go);
  ui->pagesList.push_back(step->gameObject());
  // The panels are optional: without the hook the list stays empty, and the loops over it change
  // nothing.
  if (hooks.buildPanels) ui->panelsList = hooks.buildPanels(step->gameObject());
  ui->playerImage = DialogKit::MakeRect(go, "playerImage", {500, 0}, {400, 600});
  ui->nextBtn = DialogKit::MakeButton(go, "nextBtn", {700, -460}, {240, 60}, Tr("COMPLETE")).first;
  ui->preBtn = DialogKit::MakeButton(go, "preBtn", {-700, -460}, {240, 60}, Tr("BACK")).first;
  // The introduction stands over the dimmed form until GO.
  ui->createPlayerTips = DialogKit::MakeRect(go, "createPlayerTips", {0, 0}, {1920, 1080});
  // Its panel is as tall as its line and its button.
  PageGround::MakePopup(ui->createPlayerTips, {760, 260});
  DialogKit::MakeText(ui->createPlayerTips, "tipsText", {0, 40}, {700, 80},
                      Text("Two steps to set up an image spokesman for a healthy life"), 26);
  ui->tipsGoBtn =
      DialogKit::MakeButton(ui->createPlayerTips, "tipsGoBtn", {0, -65}, {240, 60}, Tr("GO")).first;
  page->SetActive(true);
  return ui;
}

void CreatePlayerUI::Awake() {
  SetActive(createPlayerTips, true);
  tipsGoBtn->onClick.AddListener([this] {
    SetActive(createPlayerTips, false);
    if (hooks.setPlayerCamera) hooks.setPlayerCamera();
  });
  SetActive(playerImage, false);
  nextBtn->SetInteractable(false);
  preBtn->SetInteractable(false);
  SetActive(preBtn->gameObject(), false);
  // Collects one data interface per page, the first component that offers it. currentPage indexes
  // this list as well as the pages, so a page without such a component would shift the two against
  // each other.
  interfacesList.clear();
  for (size_t i = 0; i < pagesList.size(); ++i) {
    SetActive(pagesList[i], i == 0);
    for (auto& c : pagesList[i]->components())
      if (auto* data = dynamic_cast<JsonDataInterface*>(c.get())) {
        interfacesList.push_back(data);
        break;
      }
  }
  nextBtn->onClick.AddListener([this] { OnComplete(); });
  ShowPage(0);
  auto* gc = GameController::manager;
  // A rider whose name authentication is not completed is sent to that page as soon as this one
  // wakes.
  if (gc && !gc->userInfo.isNameAuthenticationCompleted && UIManager::instance)
    UIManager::instance->ShowPage(UIPageType::RealNameVerificationUI);
}

// Build adds a single step, so the number passed is ignored and the first page is shown.
// OnComplete also uses this to return after a refused nickname.
void CreatePlayerUI::ShowPage(int) {
  if (pagesList.empty()) return;
  currentPage = 0;
  pageNameText->SetText(Text(pagesName[0]));
  for (size_t i = 0; i < pagesList.size(); ++i) SetActive(pagesList[i], i == 0);
  if (auto* label = nextBtn->gameObject()->GetComponentInChildren<engine::ui::Text>())
    label->SetText(Text("COMPLETE"));
  SetActive(playerImage, false);
}

void CreatePlayerUI::Update() {
  // The bounds test keeps the button off when no page offers a data interface. One incomplete
  // panel is enough to keep it off too.
  bool want = currentPage < static_cast<int>(interfacesList.size()) &&
              interfacesList[static_cast<size_t>(currentPage)]->IsInfoCompleted();
  for (auto* panel : panelsList) want = want && panel->IsInfoCompleted();
  if (nextBtn->interactable() != want) nextBtn->SetInteractable(want);
}

// Default appearance, with the outfit picked by the sex held statically in PersonalInfoUI; nonzero
// takes the first of eidsMan, zero the first of eidsWoman.
void CreatePlayerUI::GenerateDataEx(nlohmann::ordered_json& writer) const {
  writer["skin"] = 5;
  writer["eid"] = PersonalInfoUI::sex != 0 ? eidsMan[0] : eidsWoman[0];
}

// The order matters, because a later write to the same key replaces the earlier one: the step's
// data, then the defaults, then the panels. A panel writing "skin" as 2 leaves 2 in the body, not
// the default 5.
std::string CreatePlayerUI::CompletionBody() {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  if (!interfacesList.empty()) interfacesList[0]->GenerateData(body);
  GenerateDataEx(body);
  // What the rider chose on the appearance panels replaces the defaults.
  for (auto* panel : panelsList) panel->GenerateData(body);
  return body.dump();
}

void CreatePlayerUI::OnComplete() {
  if (currentPage != 0 || interfacesList.empty()) return;
  auto* gc = GameController::manager;
  // Update has only tested that the fields are filled; this tests their content, and a failure
  // stops before anything is sent.
  bool correct = interfacesList[0]->IsInfoCorrect();
  for (auto* panel : panelsList) correct = correct && panel->IsInfoCorrect();
  if (!correct) {
    if (gc && gc->infoConfirmAlert)
      gc->infoConfirmAlert->ShowWithText(
          "Tips",
          Text("Only English characters, numbers and underscores are allowed in the nickname."), {},
          {}, "YES", "", ConfirmAlertType::Single);
    return;
  }
  // A throwaway object, used to get the nickname through the step's interface. The real body is
  // built later, in FinishCreatePlayerNow, from the inputs as they stand when the nickname has
  // been accepted.
  nlohmann::ordered_json part = nlohmann::ordered_json::object();
  interfacesList[0]->GenerateData(part);
  std::string nickname = part.value("nickname", "");
  // The answer may come after the page is destroyed, so both callbacks test this handle before
  // using `this`.
  std::weak_ptr<engine::GameObject> self = gameObject()->Handle();
  AccountApi::CheckNickname(
      nickname,
      [this, self] {
        if (auto s = self.lock(); s && !s->destroyed()) FinishCreatePlayerNow();
      },
      [this, self](int) {
        // The request shows the refusal; the page goes back to its first step.
        if (auto s = self.lock(); s && !s->destroyed()) ShowPage(0);
      });
}

// Each request starts from the success of the one before, so the home page opens with user info
// fetched after the profile was completed. The callbacks capture nothing of this page, which may
// go away meanwhile.
void CreatePlayerUI::FinishCreatePlayerNow() {
  AccountApi::CompleteUserInfo(CompletionBody(), [] {
    AccountApi::GetUserInfo([] {
      if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HomePage, true);
      if (auto* cam = engine::GameObject::FindObject("Camera_00"))
        cam->transform().SetRotation(engine::Quaternion::Identity());
      if (hooks.homePose) hooks.homePose();
      // Published last, once the user info is fetched and the home page has been asked for.
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    });
  });
}

}  // namespace quorin
