/*
 * Builds a questionnaire of two toggle groups and sends the chosen pair to the server as JSON.
 * Awake creates the toggles and the button that Start then wires, so it has to run first. The
 * listeners store the choices, Update opens the button once both groups have one, and Submit reads
 * the stored values. The server's answer may come after the page is gone, so the reply callbacks
 * look the page up again through a handle.
 */
#include "home/GameTestUI.h"
#include "engine/text/Texts.h"

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "foundation/InfoConfirmAlert.h"
#include "home/HomeKit.h"
#include "net/http/Telemetry.h"
#include "net/session/NetworkController.h"
#include "shell/HubMessages.h"

namespace quorin {

void GameTestUI::Awake() {
  auto* go = gameObject();
  auto* g1 = HomeKit::MakeRect(go, "tg1", {0, 150}, {900, 100});
  auto* g2 = HomeKit::MakeRect(go, "tg2", {0, -20}, {900, 100});
  tg1 = g1->AddComponent<engine::ui::ToggleGroup>();
  tg2 = g2->AddComponent<engine::ui::ToggleGroup>();
  // A group may stand with nothing chosen, which is how the page starts.
  tg1->allowSwitchOff = tg2->allowSwitchOff = true;
  const char* difficulties[] = {"Easy", "Moderate", "Hard"};
  const char* tags[] = {"Fat burning", "Endurance", "Strength"};
  // A choice: its plate and word, and the lime bar under the word exactly while it is chosen.
  auto choice = [](engine::GameObject* group, const std::string& name, float x, const char* word) {
    auto* c = HomeKit::MakeRect(group, name, {x, 0}, {260, 80});
    HomeKit::MakeImage(c, "bg", {0, 0}, {260, 80}, HomeKit::HexColor("#252935"))->raycastTarget = true;
    HomeKit::MakeText(c, "Label", {0, 0}, {260, 80}, HomeKit::Text(word));
    auto* mark = HomeKit::MakeImage(c, "selected", {0, -34}, {260, 8}, HomeKit::HexColor("#C0FF35"));
    mark->raycastTarget = false;
    auto* toggle = c->AddComponent<engine::ui::Toggle>();
    toggle->graphic = mark;
    mark->SetEnabled(false);
    return toggle;
  };
  for (int i = 0; i < 3; ++i) {
    // The centres fall at -300, 0 and 300, so plates 260 wide leave gaps of 40.
    toggles1.push_back(choice(g1, "difficulty" + std::to_string(i), -300.0f + 300.0f * i, difficulties[i]));
    toggles2.push_back(choice(g2, "tag" + std::to_string(i), -300.0f + 300.0f * i, tags[i]));
  }
  commitBtn = HomeKit::MakeButton(go, "commitBtn", {0, -250}, {320, 72}, Tr("SUBMIT"));
}

void GameTestUI::Start() {
  for (size_t t = 0; t < toggles1.size(); ++t) {
    // Cleared before the toggle joins its group and gets its listener, so the setup records no
    // answer.
    toggles1[t]->SetIsOnWithoutNotify(false);
    toggles1[t]->SetGroup(tg1);
    // The index is captured by value, so each listener keeps its own: "Moderate" is t = 1 and
    // stores 2. Switching off is ignored, so a toggle being replaced can't overwrite the new
    // answer; 0 means nothing was chosen yet.
    toggles1[t]->onValueChanged.AddListener([this, t](bool on) {
      if (on) difficultIndex = static_cast<int>(t) + 1;
    });
  }
  for (size_t t = 0; t < toggles2.size(); ++t) {
    toggles2[t]->SetIsOnWithoutNotify(false);
    toggles2[t]->SetGroup(tg2);
    toggles2[t]->onValueChanged.AddListener([this, t](bool on) {
      if (on) effectIndex = static_cast<int>(t) + 1;
    });
  }
  commitBtn->SetInteractable(false);
  commitBtn->onClick.AddListener([this] { Submit(); });
  Telemetry::SendEventToDataCollection("GameTestUI", "GameTest", nlohmann::json{{"from", "GameTestUI"}}.dump());
}

// Checked every frame, so the button closes again if a group loses its choice.
void GameTestUI::Update() { commitBtn->SetInteractable(tg1->AnyTogglesOn() && tg2->AnyTogglesOn()); }

void GameTestUI::Submit() {
  Telemetry::SentRidingSettingClickMsg("GameTestUI", "commitBtn", "", "");
  switch (HomeKit::Machine()) {
    case ConnectMode::Bicycle: type = 0; break;
    // A spinning bike sends 1 with a dead flywheel and 2 with any other state.
    case ConnectMode::SpinningBike: type = HomeKit::Flywheel() == DeviceFlywheel::DeadFly ? 1 : 2; break;
    case ConnectMode::Rower: break;  // the last submission's type stays
  }
  // Counts attempts, including resubmissions and those that end below for want of a network
  // manager.
  ++submissions;
  nlohmann::json body = nlohmann::json::object();
  body["difficulty"] = difficultIndex;
  body["tag"] = effectIndex;
  body["type"] = type;
  std::string text = body.dump();
  auto* net = NetworkController::manager;
  if (!net) return;
  // The callbacks hold this handle instead of `this`. An object can be marked destroyed while its
  // handle still locks, so both are checked.
  auto alive = gameObject()->Handle();
  auto live = [alive]() -> GameTestUI* {
    auto p = alive.lock();
    return p && !p->destroyed() ? p->GetComponent<GameTestUI>() : nullptr;
  };
  net->SendGameTest(
      std::vector<uint8_t>(text.begin(), text.end()),
      [live] {
        auto* self = live();
        if (!self) return;
        self->shownRecommendations = true;
        if (showGuideResult) showGuideResult(1); else engine::Log::Info("[Home] the guide result page shows its recommendations");
      },
      [live] {
        auto* gc = GameController::manager;
        if (!live() || !gc || !gc->infoConfirmAlert) return;
        // Resubmitting runs Submit again from the start, so the body is rebuilt from the current
        // answers and the click is reported again.
        gc->infoConfirmAlert->ShowWithText(
            Tr("Submit Failed"), Tr("Failed to submit information. Please check the network and resubmit"),
            [live] { if (auto* self = live()) self->Submit(); },
            [] {
              // Giving up uses nothing of this component, so it needs no check that the page is
              // alive. The result page is taken down before the home page is shown.
              if (UIManager::instance)
                UIManager::instance->DestoryPage(UIPageType::GameGuideResult, [] { HomeKit::Publish(HomepageUIMessage{}); });
              HomeKit::ShowPage(UIPageType::HomePage);
            },
            Tr("resubmit"), Tr("give up to submit"));
      });
}

}  // namespace quorin
