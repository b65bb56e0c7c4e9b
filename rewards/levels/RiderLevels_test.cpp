/*
 * Checks the level-text table and the two pages built on it, with engine objects created in
 * memory. The page tests share a fixture that supplies the GameController and a canvas; each
 * builds its page under that canvas, activates it and reads the widgets back. Rider data enters
 * through `userInfo.ability`, home data through the CareerUI hooks and `ContentApi::contentData`,
 * which are static and therefore reset after a test.
 */
#include "rewards/levels/RiderLevels.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "foundation/UtilColor.h"
#include "net/api/ContentApi.h"
#include "shell/HubMessages.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

TEST(RiderLevelTable, TextsMapToIndexKeyAndLabel) {
  struct Case {
    const char* text;
    int index;
    const char* key;
    const char* label;
  };
  // "normal" shares index 0 with "junior" but has its own key and label, so the index alone cannot
  // select the text. "Pro" and "pro3" pin the exact match: both fall back to the lowest level.
  const std::vector<Case> cases = {
      {"", 0, "QRN_19", "Junior"},        {"junior", 0, "QRN_19", "Junior"}, {"normal", 0, "QRN_373", "Intermediate"},
      {"pro2", 1, "QRN_16", "Level 2"},   {"pro1", 2, "QRN_23", "Level 1"},  {"pro", 3, "QRN_20", "Pro"},
      {"Pro", 0, "QRN_19", "Junior"},     {"pro3", 0, "QRN_19", "Junior"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RiderLevelsUI::GetRiderLevel(c.text), c.index) << c.text;
    EXPECT_EQ(Util::RiderLevelKey(c.text), c.key) << c.text;
    EXPECT_EQ(Util::GetPartRiderLevel(c.text), c.label) << c.text;
  }
}

class LevelPagesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    canvas = engine::GameObject::Create("Canvas");
  }
  void TearDown() override {
    // The hooks are static and hold lambdas that capture a test's locals by reference; left set,
    // they would dangle once that test returns.
    CareerUI::hooks = {};
    ContentApi::contentData = {};
    EngineTest::TearDown();
  }
  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
};

TEST_F(LevelPagesTest, LevelPageMarksTheRiderAndBreaksExplanationLines) {
  gc->userInfo.ability = "pro1";
  auto* page = RiderLevelsUI::Build(canvas.get());
  // The doubled backslash puts a literal backslash and "n" into the text, two characters that the
  // page has to turn into a real line break.
  page->dialogText->SetText("Ride more\\nRace more");
  page->gameObject()->SetActive(true);
  loop().RunFrame();
  // "pro1" has index 2 and the page shows index + 1, hence "3"; the marked row is item 2.
  EXPECT_EQ(page->myLevel->text, "3");
  EXPECT_EQ(page->dialogText->text, "Ride more\nRace more");
  EXPECT_EQ(page->riderLevelsItems[2]->iconImage->sprite, page->riderLevelsItems[2]->sprites[0]);
  EXPECT_EQ(page->riderLevelsItems[1]->iconImage->sprite, page->riderLevelsItems[1]->sprites[1]);
  EXPECT_EQ(page->riderLevelsItems[2]->titleText->color, Util::GetColorFromString("#EBDAAA"));
  EXPECT_FALSE(page->dialogTextParent->activeSelf());
  // The explanation's parent is still inactive after the first frame and must be active three
  // frames later.
  loop().RunFrames(3);
  EXPECT_TRUE(page->dialogTextParent->activeSelf());
  // Hidden: no row marked; shown again for a changed level: that row.
  page->gameObject()->SetActive(false);
  EXPECT_EQ(page->riderLevelsItems[2]->iconImage->sprite, page->riderLevelsItems[2]->sprites[1]);
  gc->userInfo.ability = "pro2";
  page->gameObject()->SetActive(true);
  EXPECT_EQ(page->myLevel->text, "2");
}

TEST_F(LevelPagesTest, CareerPageShowsTheHomeData) {
  int requests = 0;
  bool unUploaded = true;
  CareerUI::hooks.requestHome = [&](std::function<void()> arrived) {
    ++requests;
    auto& info = ContentApi::contentData.homepageMsgInfo;
    info.curChallengeTitle = "Spring climb";
    info.curChallengeProcess = 37;
    info.needReceiveReward = true;
    // Answering inside the request makes the data arrive before SetActive returns, so the checks
    // need no frame to run.
    arrived();
  };
  CareerUI::hooks.haveNewUnUploadFile = [&] { return unUploaded; };
  auto* page = CareerUI::Build(canvas.get());
  page->gameObject()->SetActive(true);
  EXPECT_EQ(requests, 1);
  // The progress is a whole percentage: 37 fills 0.37 of the bar and reads "37%".
  EXPECT_FLOAT_EQ(page->challengeProgressbar->fillAmount(), 0.37f);
  EXPECT_EQ(page->challengeProgressbarText->text, "37%");
  EXPECT_EQ(page->cyclingChallengeName->text, "Spring climb");
  EXPECT_TRUE(page->activitiesRemindImage->gameObject()->activeSelf());
  EXPECT_TRUE(page->challengeRemindImage->gameObject()->activeSelf());
  // The home message refreshes it.
  unUploaded = false;
  gc->tinyMsgHub.Publish(HomepageUIMessage{});
  EXPECT_EQ(requests, 2);
  EXPECT_FALSE(page->activitiesRemindImage->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
