/*
 * Drives the equipment page without a screen or a server: the fixture fills the catalogue with a
 * few items, builds the page under a bare canvas and fixes the server time. The tests then open a
 * kind's detail view, tap rows and page buttons, and read the resulting texts, button states and
 * positions. Worn items are set directly in the game controller's userInfo, and a kind has to be
 * opened again before such a change is checked. Time passes only through the test loop's frames.
 */
#include "rewards/equip/EquipUI.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/api/SocialApi.h"
#include "rewards/equip/EquipMan.h"
#include "rewards/equip/TakePhotosUI.h"
#include "shell/GameController.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Milliseconds, while an item's validity bounds are in seconds, so the tests divide by 1000 before
// they add or take off a day of 86400 s.
constexpr int64_t kNow = 1'800'000'000'000;  // server time (ms)

// A state of 1 makes an owned item and 0 a locked one. A bound left at 0 means that side of the
// validity window is open.
api::EquipInfo Item(const std::string& type, const std::string& eid, int state, int64_t start = 0, int64_t end = 0) {
  api::EquipInfo e;
  e.type = type;
  e.eid = eid;
  e.rid = "R" + eid;
  e.name = "Item " + eid;
  e.obtainStr = "Ride to get " + eid;
  e.state = state;
  e.validity_start_at = start;
  e.validity_end_at = end;
  return e;
}

class EquipUITest : public testing::EngineTest {
 protected:
  // The catalogue is filled after Install, which comes before the first use of the instance, and
  // before a test calls ShowDetail, which builds the rows from it.
  void SetUp() override {
    EngineTest::SetUp();
    engine::Log::SetEcho(false);
    SocialApi::socialData = {};
    EquipMan::Install();
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    canvas = engine::GameObject::Create("Canvas");
    EquipUI::hooks.serverNow = [] { return kNow; };
    auto& dic = EquipMan::Instance()->equipDic;
    dic["bicycle"] = {Item("bicycle", "A", 1), Item("bicycle", "B", 0), Item("bicycle", "C", 1)};
    dic["jerseys"] = {Item("jerseys", "J1", 1)};
    dic["dress"] = {Item("dress", "D1", 1)};
    // One window opens a day after kNow and has no end, the other closed a day before kNow and has
    // no start. Both helmets are owned, so only the dates can block them.
    dic["helmet"] = {Item("helmet", "Soon", 1, kNow / 1000 + 86400), Item("helmet", "Gone", 1, 0, kNow / 1000 - 86400)};
    page = EquipUI::Build(canvas.get());
    list = page->detail->list;
  }
  void TearDown() override {
    // The hooks and the social data are static and outlive the fixture, so both are reset or the
    // fixed clock would leak into later tests.
    EquipUI::hooks = {};
    SocialApi::socialData = {};
    EngineTest::TearDown();
  }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (auto* r : list->rows) out.push_back(r->info.eid);
    return out;
  }
  // Null when no row has this id. The tests dereference the result at once, so they ask only for
  // items of the kind that is open.
  EquipSelectItem* Row(const std::string& eid) {
    for (auto* r : list->rows)
      if (r->info.eid == eid) return r;
    return nullptr;
  }
  std::shared_ptr<engine::GameObject> root, canvas;
  GameController* gc = nullptr;
  EquipUI* page = nullptr;
  EquipList* list = nullptr;
};

TEST_F(EquipUITest, WornAndOwnedRowsComeFirstAndTheButtonFollowsWhatIsWorn) {
  gc->userInfo.equipmentDict["bicycle"].eid = "C";
  page->ShowDetail(api::EquipType::bicycle);
  // C jumps ahead of A because it is worn, although A stands first in the catalogue. B is locked
  // and goes last.
  EXPECT_EQ(Order(), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(list->selectManager.confirmItem, Row("C"));
  EXPECT_EQ(list->equipText->text, "EQUIPED");
  EXPECT_FALSE(list->equipBtn->interactable());
  Row("A")->Tap();
  EXPECT_EQ(list->equipText->text, "EQUIP");
  EXPECT_TRUE(list->equipBtn->interactable());
  Row("B")->Tap();  // locked: no button, the obtain text
  EXPECT_FALSE(list->equipBtn->gameObject()->activeSelf());
  EXPECT_TRUE(list->lockText->gameObject()->activeSelf());
  EXPECT_EQ(list->lockText->text, "Ride to get B");
  // The lock colours are read after a frame has run. B was tapped last and has the selected
  // colour, while A, selected before it, is back to the normal one.
  loop().RunFrame();
  EXPECT_EQ(Row("B")->lockColour, "#FFFFFF");
  EXPECT_EQ(Row("A")->lockColour, "#C1C4C9");

  // While the outfit is shown the worn jersey can be put on again; on the outfit list the worn
  // outfit can when it is hidden.
  gc->userInfo.equipmentDict["jerseys"].eid = "J1";
  gc->userInfo.dressInfo.eid = "D1";
  gc->userInfo.dressInfo.visible = true;
  page->ShowDetail(api::EquipType::jerseys);
  EXPECT_EQ(list->equipText->text, "EQUIP");
  page->ShowDetail(api::EquipType::dress);
  EXPECT_EQ(list->equipText->text, "EQUIPED");
  gc->userInfo.dressInfo.visible = false;
  page->ShowDetail(api::EquipType::dress);
  EXPECT_EQ(list->equipText->text, "EQUIP");
  // A kind missing from the catalogue: an empty view without a button.
  page->ShowDetail(api::EquipType::glasses);
  EXPECT_TRUE(list->rows.empty());
  EXPECT_FALSE(list->equipBtn->gameObject()->activeSelf());
  EXPECT_FALSE(list->nextBtn->interactable());
}

TEST_F(EquipUITest, ItemsOutsideTheirWindowCannotBeEquipped) {
  page->ShowDetail(api::EquipType::helmet);
  for (const char* eid : {"Soon", "Gone"}) {
    Row(eid)->Tap();
    // The text means "cannot be equipped". The button stays visible but dead, unlike for a locked
    // item, where it is hidden.
    EXPECT_EQ(list->equipText->text, "无法装备") << eid;
    EXPECT_FALSE(list->equipBtn->interactable()) << eid;
    EXPECT_TRUE(list->tip->activeSelf()) << eid;
  }
  bool shown = true;
  EXPECT_EQ(EquipList::ValidityTip(0, 0, kNow, &shown), "");
  EXPECT_FALSE(shown);
  // A start tomorrow: the grey start-only text; running windows are highlighted.
  std::string soon = EquipList::ValidityTip(kNow / 1000 + 86400, 0, kNow, &shown);
  // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
  // the formatted date open.
  EXPECT_EQ(soon.rfind("<color=#989DA3>有效期从", 0), 0u) << soon;
  std::string running = EquipList::ValidityTip(kNow / 1000 - 86400, kNow / 1000 + 86400, kNow, &shown);
  EXPECT_EQ(running.rfind("<color=#C1C4C9>有效期</color><color=#FFCD00>", 0), 0u) << running;
  std::string until = EquipList::ValidityTip(0, kNow / 1000 - 1, kNow, &shown);
  EXPECT_EQ(until.rfind("<color=#989DA3>有效期到", 0), 0u) << until;
}

TEST_F(EquipUITest, AttributePanelPagingAndPhotoNames) {
  api::EquipInfo bike = Item("bicycle", "X", 1);
  bike.attribute = api::EquipAttribute{7, 1, 1.08f};
  list->data->Show(bike);
  // Sliders and texts use different scales: this one bicycle gives a weight slider of 0.8 and a
  // weight text of 46.7.
  EXPECT_NEAR(list->data->weightSlider, 0.8f, 1e-5);
  EXPECT_NEAR(list->data->postureSlider, 0.4f, 1e-5);
  EXPECT_NEAR(list->data->aeroSlider, 0.24f, 1e-5);
  EXPECT_EQ(list->data->weightText->text, "46.7");
  EXPECT_EQ(list->data->postureText->text, "83.3");
  EXPECT_EQ(list->data->aeroText->text, "90.0");
  EXPECT_TRUE(list->data->values->activeSelf());
  list->data->Show(Item("helmet", "H", 1));  // no values for a helmet, nor any attributes
  EXPECT_FALSE(list->data->values->activeSelf());
  // The hidden panel keeps the bicycle's texts; they are not cleared for a kind without values.
  EXPECT_EQ(list->data->weightText->text, "46.7");

  // Eight owned bicycles overflow the view: the next page button steps through to the end.
  auto& bikes = EquipMan::Instance()->equipDic["bicycle"];
  // With the three bicycles from SetUp this makes eight rows.
  for (int i = 0; i < 5; ++i) bikes.push_back(Item("bicycle", "More" + std::to_string(i), 1));
  page->ShowDetail(api::EquipType::bicycle);
  loop().RunFrame();
  EXPECT_FLOAT_EQ(list->pageSizeValue, 1);  // 1200 wide in a 900 view
  EXPECT_FALSE(list->prevBtn->interactable());
  ASSERT_TRUE(list->nextBtn->Click());
  // Longer than the 0.2 s of EquipList::animTime, so the paging move has ended when the position
  // is read.
  loop().RunFor(0.3);
  EXPECT_FLOAT_EQ(list->position, 1);
  EXPECT_FALSE(list->nextBtn->interactable());
  EXPECT_TRUE(list->prevBtn->interactable());
  ASSERT_TRUE(list->prevBtn->Click());
  loop().RunFor(0.3);
  EXPECT_FLOAT_EQ(list->position, 0);
  EXPECT_FALSE(list->prevBtn->interactable());
  list->OnScroll(0.96f);  // near the end: snaps
  EXPECT_FLOAT_EQ(list->position, 1);

  struct {
    // A step is a share of the hidden width. 2700 in 900 hides 1800, two views, so it is 0.5; 1500
    // hides 600, less than one view, so it stays at 1; content that fits gives 0.
    float w, v, step;
  } steps[] = {{800, 900, 0}, {900, 900, 0}, {1500, 900, 1}, {2700, 900, 0.5f}};
  for (const auto& s : steps) EXPECT_FLOAT_EQ(EquipList::PageStep(s.w, s.v), s.step) << s.w;

  std::tm t{};
  t.tm_year = 2026 - 1900;
  // tm counts months and days of the year from 0, so 11 is December and 351 is day 352. The name
  // joins 2026, 12, 352, 14, 5 and 9.
  t.tm_mon = 11;
  t.tm_yday = 351;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  EXPECT_EQ(TakePhotosUI::FileName(t), "2026123521459.png");
}

}  // namespace
}  // namespace quorin
