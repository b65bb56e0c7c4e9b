// The history rows' texts and labels by record type, and the page's day count.
#include "results/history/UploadFitItem.h"

#include <gtest/gtest.h>

#include <ctime>

#include "engine/ui/Canvas.h"
#include "results/history/MyActivityUI.h"
#include "shell/RideModeUtil.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

// Goes through mktime, which reads the fields as local time, so the expected "09:05" and the cases
// around midnight hold in whatever time zone the test runs.
int64_t LocalMs(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour,
  t.tm_min = minute;
  // A negative value lets mktime work out summer time itself; 0 would put 1 July an hour off in
  // zones that observe it.
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t)) * 1000;
}

class UploadFitItemTest : public testing::DataDirTest {
 protected:
  void SetUp() override {
    testing::DataDirTest::SetUp();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    row = UploadFitItem::Create(canvas.get());
  }
  std::shared_ptr<engine::GameObject> canvas;
  UploadFitItem* row = nullptr;
};

TEST_F(UploadFitItemTest, TextsAndLabelsByType) {
  UploadItemInfo u;
  u.key = "k";
  u.name = "Morning";
  u.distance = 12345;
  u.elevation = 80.25f;
  u.calorie = 300;
  // 754.3 s is 12 min (720 s) plus 34.3 s, hence the expected "12:34.30".
  u.time = 754.3f;
  u.startTime = LocalMs(2024, 7, 1, 9, 5);
  u.total_score = 88;
  u.cadence_hits = 12;
  struct Case {
    int type, clientType;
    std::string name;
    int labelMode;  // the MatchType whose label shows
    bool music;
  } cases[] = {
      {12, 0, "Morning", 2, false},  {116, 0, "Morning", 2, false},  // relax on a spinning bike:
                                                                     // free ride
      {45, 0, "Morning", 17, false}, {17, 0, "Morning", 4, false},     {19, 0, "Morning", 7, true},
      {41, 0, "踏频PK赛", 10, true}, {-100, 17, "Morning", 17, false},
  };
  // One row is refilled for every case, so whatever the previous type showed or hid must be set
  // again: the last case has to bring the distance back after two music ones.
  for (const auto& c : cases) {
    u.type = c.type;
    u.clientType = c.clientType;
    // Only type -100 goes in as not a record. Its label then follows clientType 17, whereas a
    // record of type 17 gets label 4.
    row->SetRecordContent(u, c.type != -100);
    EXPECT_EQ(row->nameText->text, c.name) << c.type;
    EXPECT_EQ(row->typeNameTxt->text, Util::GetCurMatchTypeNameForRec(c.labelMode)) << c.type;
    EXPECT_EQ(row->distanceGo->activeSelf(), !c.music) << c.type;
    EXPECT_EQ(row->cadenceGo->activeSelf(), c.music) << c.type;
    EXPECT_FALSE(row->uploadBtn->gameObject()->activeSelf());
  }
  // The figures are the same in every case, so their texts are checked once, as the last case left
  // them.
  EXPECT_EQ(row->startTimeText->text, "2024.07.01 09:05");
  EXPECT_EQ(row->distanceText->text, "12.3 km");
  EXPECT_EQ(row->elevationText->text, "80.2 m");  // 80.25 as a float, to one decimal
  EXPECT_EQ(row->timeText->text, "12:34.30");
  EXPECT_EQ(row->totalScoreText->text, "88");
}

// The result is at least 1 but the days are not counted inclusively: 5 to 8 March gives 3, not 4.
TEST(MyActivityUITest, DaysSinceRegistration) {
  struct Case {
    int64_t later, earlier;
    int days;
  } cases[] = {
      {LocalMs(2024, 3, 5, 23, 0), LocalMs(2024, 3, 5, 1, 0), 1},    // the same day counts 1
      {LocalMs(2024, 3, 6, 0, 10), LocalMs(2024, 3, 5, 23, 50), 1},  // across midnight
      {LocalMs(2024, 3, 8, 12, 0), LocalMs(2024, 3, 5, 12, 0), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(MyActivityUI::DateDiff(c.later, c.earlier), c.days);
}

}  // namespace
}  // namespace quorin
