// The stored record's detail page: the body and Strava control by record type, the control's
// look by the record's upload state, and the energy panel with the share button's look.
#include "results/history/GameResultUIForRec.h"

#include <gtest/gtest.h>

#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

class GameResultUIForRecTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto go = engine::GameObject::Create("Detail", canvas.get());
    page = go->AddComponent<GameResultUIForRec>();
    page->Build();
    go->SetActive(false);
  }
  RecordDetailInfo Record(int type, float energy, int uploadStatus = 0) {
    RecordDetailInfo d;
    d.Key = "k";
    d.Name = "Ride";
    d.Type = type;
    d.useElectric = energy;
    d.UploadStatus = uploadStatus;
    return d;
  }
  std::shared_ptr<engine::GameObject> canvas;
  GameResultUIForRec* page = nullptr;
};

TEST_F(GameResultUIForRecTest, BodyAndControlByType) {
  struct Case {
    int type;
    bool normal, music, race, explore, strava, strava1;
    ResultType kind;
  } cases[] = {
      {12, true, false, false, false, true, false, ResultType::Normal},
      {45, true, false, false, false, true, false, ResultType::Normal},
      {19, false, true, false, false, true, false, ResultType::Music},
      {141, false, false, true, false, false, true, ResultType::MusicMatch},
      {43, false, false, false, true, false, true, ResultType::Normal},
  };
  for (const auto& c : cases) {
    page->ShowResultPanel(Record(c.type, 0));
    EXPECT_EQ(page->normalResultObj->activeSelf(), c.normal) << c.type;
    EXPECT_EQ(page->musicResultUI->activeSelf(), c.music) << c.type;
    EXPECT_EQ(page->musicMatchResultUI->activeSelf(), c.race) << c.type;
    EXPECT_EQ(page->exploreResultUI->activeSelf(), c.explore) << c.type;
    EXPECT_EQ(page->stravaObj->activeSelf(), c.strava) << c.type;
    EXPECT_EQ(page->stravaObj1->activeSelf(), c.strava1) << c.type;
    EXPECT_EQ(page->resultType, c.kind) << c.type;
    EXPECT_FALSE(page->merachObj->activeSelf()) << c.type;  // no Merach first record stored
  }
}

// Whatever the record, the bottom row stands on one line: SHARE, COMPLETE, FIT and the outside
// service's button shown share their top and bottom and stand one gap apart, left to right.
TEST_F(GameResultUIForRecTest, TheBottomRowStandsOnOneLine) {
  for (int type : {12, 141}) {
    page->ShowResultPanel(Record(type, 0));
    engine::GameObject* upload = page->stravaObj->activeSelf() ? page->stravaObj : page->stravaObj1;
    std::vector<engine::Rect> row;
    for (engine::GameObject* b : {page->shareBtn->gameObject(), page->completeBtn->gameObject(),
                                  page->downLoadFitBtn->gameObject(), upload})
      row.push_back(engine::ui::RectTransform::WorldRectOf(b));
    const float gap = row[1].x - (row[0].x + row[0].width);
    EXPECT_GT(gap, 0) << type;
    for (size_t i = 1; i < row.size(); ++i) {
      EXPECT_FLOAT_EQ(row[i].y, row[0].y) << type << " button " << i;
      EXPECT_FLOAT_EQ(row[i].height, row[0].height) << type << " button " << i;
      EXPECT_FLOAT_EQ(row[i].x - (row[i - 1].x + row[i - 1].width), gap) << type << " button " << i;
    }
  }
}

// The outside platform's buttons are captioned from the tables, not with their key.
TEST_F(GameResultUIForRecTest, TheUploadButtonsTakeTheirCaptionFromTheTables) {
  engine::texts::SetSource([](std::string_view key) -> std::optional<std::string> {
    if (key == "STRAVA") return "Strava";
    return std::nullopt;
  });
  auto go = engine::GameObject::Create("Captioned", canvas.get());
  auto* captioned = go->AddComponent<GameResultUIForRec>();
  captioned->Build();
  engine::texts::SetSource(nullptr);
  for (engine::ui::Button* b : {captioned->stravaBtn, captioned->stravaBtn1}) {
    auto* caption = b->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Strava") << b->gameObject()->name();
  }
}

TEST_F(GameResultUIForRecTest, ControlLookFollowsTheRecordsUploadState) {
  struct Case {
    int status;
    StravaBtnState state;
    bool reload, done, busy;
  } cases[] = {{0, StravaBtnState::UPLOAD, true, false, false},
               {1, StravaBtnState::UPLOADING, false, false, true},
               {2, StravaBtnState::UPLOADED, false, true, false},
               {3, StravaBtnState::REUPLOAD, false, false, false}};
  for (const auto& c : cases) {
    page->ShowResultPanel(Record(12, 0, c.status));
    EXPECT_EQ(page->curUploadState, c.state) << c.status;
    EXPECT_EQ(page->reloadImg->gameObject()->activeSelf(), c.reload) << c.status;
    EXPECT_EQ(page->uploadSuccessImg->gameObject()->activeSelf(), c.done) << c.status;
    EXPECT_EQ(page->uploadingBg->activeSelf(), c.busy) << c.status;
  }
  EXPECT_EQ(page->uploadSuccessImg1->color, page->uploadSuccessImg->color);
}

TEST_F(GameResultUIForRecTest, EnergyPanelAndShareLook) {
  // A music race with 5 W·h: the panel, but a plain share button (no energy card).
  page->ShowResultPanel(Record(41, 5));
  EXPECT_TRUE(page->electricEnergyObj->activeSelf());
  EXPECT_EQ(page->electricEnergyText->text, "5.00W·h");
  EXPECT_FALSE(page->isElectricStatus);
  EXPECT_EQ(page->shareButtonImage->sprite, "");
  EXPECT_EQ(page->shareButtonImage->color, Util::GetColorFromString("#343D5A"));
  EXPECT_FALSE(page->treeText->gameObject()->activeSelf());  // 4.985 g: no trees
  // A free ride with 60 W·h: 59.82 g of CO2, above 50 g: the trees show; the energy card share.
  page->ShowResultPanel(Record(12, 60));
  EXPECT_TRUE(page->isElectricStatus);
  EXPECT_EQ(page->shareButtonImage->sprite, page->ecosprite);
  EXPECT_EQ(page->co2Text->text, "59.82g");
  EXPECT_TRUE(page->treeText->gameObject()->activeSelf());
  EXPECT_EQ(page->treeText->text, "1棵树1天");
  // None: both panels hidden.
  page->ShowResultPanel(Record(12, 0));
  EXPECT_FALSE(page->electricEnergyObj->activeSelf());
  EXPECT_FALSE(page->unuesdElectricEnergyObj->activeSelf());
}

}  // namespace
}  // namespace quorin
