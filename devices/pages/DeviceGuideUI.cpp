/*
 * Leads a new rider through three steps by polling the pages every frame. Update waits for the
 * sport page to go away, then for the search panel to open, then for a connection attempt or the
 * panel's closing, and moves on through NextStep. Leaving the second step reports the newcomer
 * task, and leaving the third ends the guide. Skip reports and ends from whatever step is showing.
 * Ending clears the shared instance, which Update tests before it advances again in the same
 * frame.
 */
#include "devices/pages/DeviceGuideUI.h"

#include "devices/bridge/BLEBridge.h"
#include "devices/bridge/DeviceLog.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "net/api/ContentApi.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/UIManager.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {

DeviceGuideUI* DeviceGuideUI::instance = nullptr;

namespace {

void PublishHome() {
  if (auto* hub = BLEBridge::hooks.hub ? BLEBridge::hooks.hub() : nullptr) hub->Publish(HomepageUIMessage{});
}

void SetGuideFlag(bool on) {
  if (auto* gc = GameController::manager)
    if (auto* copy = gc->Get<SystemCopyBuffer>()) copy->isShowGuideUI = on;
}

}  // namespace

// Marks are kept per user id, so another account has its own. Without a GameController this reads
// false.
bool DeviceGuideUI::shown() {
  auto* gc = GameController::manager;
  return gc && shownDict.count(gc->userInfo.id) > 0;
}

void DeviceGuideUI::SetShown() {
  if (auto* gc = GameController::manager) shownDict[gc->userInfo.id] = true;
}

// StartShow comes last because it shows and hides the steps, which must exist by then. The prompts
// are children of their steps, so hiding a step hides them too.
DeviceGuideUI* DeviceGuideUI::Create(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("DeviceGuide", parent);
  engine::ui::RectTransform::Of(go.get())->SetStretch();
  auto* g = go->AddComponent<DeviceGuideUI>();
  for (int i = 0; i < 3; ++i) g->steps.push_back(DialogKit::MakeRect(go.get(), "step" + std::to_string(i), {0, 0}, {100, 100}));
  g->step2Prompt = DialogKit::MakeRect(g->steps[1], "step2Prompt", {0, 0}, {60, 60});
  g->step3Prompt = DialogKit::MakeRect(g->steps[2], "step3Prompt", {0, 0}, {60, 60});
  g->step3Searching = DialogKit::MakeRect(g->steps[2], "step3Searching", {0, 0}, {60, 60});
  g->skipStepBtn = DialogKit::MakeButton(go.get(), "skipStepBtn", {300, 300}, {120, 50}, Tr("SKIP")).first;
  g->skipStepBtn->onClick.AddListener([g] { g->Skip(); });
  g->StartShow();
  return g;
}

// The newest guide takes over the pointer. The test in OnDestroy keeps an older guide from
// clearing it afterwards.
void DeviceGuideUI::Awake() { instance = this; }

void DeviceGuideUI::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void DeviceGuideUI::ShowOnly(int index) {
  for (size_t i = 0; i < steps.size(); ++i) steps[i]->SetActive(static_cast<int>(i) == index);
}

void DeviceGuideUI::SetOverviewBack(bool shown) {
  if (DeviceUI::instance && DeviceUI::instance->deviceTypePanelUi)
    DeviceUI::instance->deviceTypePanelUi->backButton->gameObject()->SetActive(shown);
}

void DeviceGuideUI::StartShow() {
  Telemetry::SendEventToDataCollection("DeviceGuideUI", "newer", R"({"from":"DeviceGuideUI"})");
  currentstep = 0;
  ShowOnly(0);
  if (UIManager::instance)
    if (auto* page = UIManager::instance->GetPage(UIPageType::SportType))
      if (auto* back = page->Find("backButton")) back->SetActive(false);
}

// Worked out again on each frame of step 1, so a change to posOffset moves the pointer at once.
engine::Vector2 DeviceGuideUI::PointerPosition() const { return {kFecItemPos.x + posOffset.x, kFecItemPos.y + posOffset.y}; }

void DeviceGuideUI::Update() {
  auto* page = DeviceUI::instance;
  if (currentstep == 1 && step2Prompt) engine::ui::RectTransform::Of(step2Prompt)->SetAnchoredPosition(PointerPosition());
  if (currentstep == 2) {
    // Exactly one of the two step 2 hints is active: the prompt once the page's cache holds a
    // device, the searching hint before that or without a page.
    bool found = page && !page->devCache.empty();
    step3Prompt->SetActive(found);
    step3Searching->SetActive(!found);
  }
  switch (currentstep) {
    case 0: {
      // A missing sport page counts the same as a hidden one, so either ends step 0.
      auto* sport = UIManager::instance ? UIManager::instance->GetPage(UIPageType::SportType) : nullptr;
      if (!sport || !sport->activeInHierarchy()) {
        if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Device);
        // The guide's pointer and skip stay over the device page it opened.
        engine::GameObject* device = page ? page->gameObject() : nullptr;
        // page was read before ShowPage, which may be what brings the device page into being, so
        // the instance is read again.
        if (!device && DeviceUI::instance) device = DeviceUI::instance->gameObject();
        // Sibling indices can be compared only among children of one parent, hence the parent
        // test.
        if (device && device->parent() == gameObject()->parent() && device->SiblingIndex() > gameObject()->SiblingIndex())
          gameObject()->SetSiblingIndex(device->SiblingIndex());
        NextStep();
        SetOverviewBack(false);
      }
      break;
    }
    case 1:
      if (page && page->deviceSearchPanelUi->gameObject()->activeInHierarchy()) {
        NextStep();
        SetOverviewBack(true);
      }
      break;
    case 2:
      if (page) {
        if (!page->deviceSearchPanelUi->connectingUUID.empty()) NextStep();
        // If a connection attempt has just ended the guide, currentstep is 3 and still passes the
        // >= 2 test. The instance test is what stops a second NextStep, and with it a second End,
        // when the panel has closed too.
        if (instance == this && currentstep >= 2 && !page->deviceSearchPanelUi->gameObject()->activeInHierarchy())
          NextStep();
      }
      break;
    default: break;
  }
}

// left is the step being finished. Leaving 1 sends the report and shows step 2; leaving 2 makes
// currentstep 3, equal to the number of steps, and ends the guide.
void DeviceGuideUI::NextStep() {
  int left = currentstep++;
  if (left == 1) MarkAsFinish();
  if (currentstep >= static_cast<int>(steps.size())) {
    End();
    return;
  }
  ShowOnly(currentstep);
}

void DeviceGuideUI::MarkAsFinish() {
  // One report per guide: a rider who skips after opening the search is not reported twice.
  if (reports > 0) return;
  auto* net = NetworkController::manager;
  if (!net) return;
  // Counted only once a NetworkController exists, so a call without one does not use up the
  // report. It counts the attempt, not the success, so an error code does not lead to another
  // request.
  ++reports;
  ConnectMode mode = BLEBridge::manager ? BLEBridge::manager->connectMode() : ConnectMode::Bicycle;
  const char* type = mode == ConnectMode::Rower ? "boat" : mode == ConnectMode::SpinningBike ? "spinning" : "riding";
  int64_t id = hooks.challengeId ? hooks.challengeId() : net->bootConfig.newUserChallengeID;
  net->OnRequestFinishChallengeTask(
      type, static_cast<int>(id),
      [](const nlohmann::json&) {
        // The flag is cleared before publishing, so receivers of the message read the new state.
        // The callback captures nothing of the guide, which may be gone when the answer arrives.
        ContentApi::contentData.homepageMsgInfo.isNewbieChallengeNotFinish = false;
        PublishHome();
      },
      [](int code) { engine::Log::Warning("Server Returned Error Code...Cannot finish...Challendge ", code); });
}

void DeviceGuideUI::End() {
  engine::Log::Info("Iam End");
  SetGuideFlag(false);
  // Cleared here without waiting for OnDestroy, so the guide stops being the current one at once,
  // whenever the destruction takes place.
  if (instance == this) instance = nullptr;
  gameObject()->SetActive(false);
  engine::GameObject::Destroy(gameObject());
}

// From step 0 or 1 this sends the report; later MarkAsFinish usually finds it sent and returns.
// Nothing after End touches a member of the guide.
void DeviceGuideUI::Skip() {
  SetOverviewBack(true);
  MarkAsFinish();
  End();
  if (UIManager::instance) UIManager::instance->HidePage(UIPageType::Device, PublishHome);
}

}  // namespace quorin
