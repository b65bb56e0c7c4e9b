/*
 * Builds the achievement page and its closable panels from DialogKit parts and connects each
 * button to its click action. The Build methods return raw pointers to components that sit on
 * objects under the given parent, so the pointers are good only as long as those objects.
 */
#include "rewards/achievements/Achivements.h"

#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"

namespace quorin {

// Hands the slot a factory, so this call itself creates no manager.
void AchivementMan::Install() {
  ManagerSlots::Install(kSlot, "achivementMan", [] { return std::make_unique<AchivementMan>(); });
}

// Members not assigned here, such as itemTemplate and the kind reward's slider and texts, stay
// null, so code that uses them has to test them first.
AchivementUI* AchivementUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "AchivementUI");
  auto* page = go->AddComponent<AchivementUI>();
  page->achivementText = DialogKit::MakeText(go, "achivementText", {0, 400}, {600, 60}, "", 28);
  page->achicemetnNameText = DialogKit::MakeText(go, "achicemetnNameText", {0, 340}, {600, 40});
  page->levelUpTipTxt = DialogKit::MakeText(go, "levelUpTipTxt", {0, 290}, {600, 40});
  page->getRewardBtn = DialogKit::MakeButton(go, "getRewardBtn", {-300, -420}, {200, 60}, Tr("Get")).first;
  page->allRewardBtn = DialogKit::MakeButton(go, "allRewardBtn", {0, -420}, {200, 60}, Tr("All")).first;
  page->RankBtn = DialogKit::MakeButton(go, "RankBtn", {300, -420}, {200, 60}, Tr("Rank")).first;
  page->getRewardBtn->onClick.AddListener([page] { page->OnGetRewardClick(); });
  page->allRewardBtn->onClick.AddListener([page] { page->OnAllRewardClick(); });
  page->RankBtn->onClick.AddListener([page] { page->OnRankClick(); });
  auto* kind = DialogKit::MakeRect(go, "AchivementKindReward", {0, 150}, {900, 160});
  page->achivementKindReward = kind->AddComponent<AchivementKindReward>();
  page->achivementKindReward->getBtn = DialogKit::MakeButton(kind, "getBtn", {380, 0}, {120, 50}, Tr("Get")).first;
  auto* reward = page->achivementKindReward;
  reward->getBtn->onClick.AddListener([reward] { reward->OnGetBtnClick(); });
  page->achivementListParent = DialogKit::MakeRect(go, "achivementListParent", {0, -150}, {900, 400});
  return page;
}

// The text is null on a component that was added without Build; the call then does nothing.
void AchivementUI::SetAchivement(const std::string& achivement) {
  if (achivementText) achivementText->SetText(achivement);
}

AchivementClosable* AchivementClosable::Build(engine::GameObject* parent, const std::string& name) {
  auto* go = DialogKit::MakePanel(parent, name);
  auto* panel = go->AddComponent<AchivementClosable>();
  panel->closeBtn = DialogKit::MakeButton(go, "closeBtn", {400, 300}, {80, 60}, "X").first;
  // Closing only deactivates the panel's object, so the same panel can be shown again by
  // activating it.
  panel->closeBtn->onClick.AddListener([go] { go->SetActive(false); });
  return panel;
}

}  // namespace quorin
