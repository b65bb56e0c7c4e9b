/*
 * Checks how a 64-bit equipment code turns into a rider's worn items and back, and how catalogue
 * replies are read. The fixture loads small local tables that map an index to an item; decoding
 * finds items by index through SetEquipment, and encoding goes back through CodeTable, so tests
 * can compare the result with the code they began with. The last test feeds catalogue JSON to both
 * parsers and checks counts, lookup by eid and the choice of an item by time.
 */
#include "rewards/equip/EquipMan.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/api/SocialApi.h"

namespace quorin {
namespace {

using json = nlohmann::json;

// The rid is "R" plus the eid, so a test can foretell it (B3 gives RB3). The three values default
// to zero for tests that look at identity alone.
json Entry(int idx, const std::string& eid, float w = 0, float p = 0, float a = 0) {
  return {{"idx", idx}, {"eid", eid}, {"rid", "R" + eid}, {"sex", 1}, {"attribute", {{"weight", w}, {"posture", p}, {"aerodynamic", a}}}};
}

class EquipManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    // socialData is static and outlives a test, while em is a fixture member and so new for each
    // one. Without the reset, what one test left here would reach the next.
    SocialApi::socialData = {};
    LoadTables();
  }
  void LoadTables() {
    em.ParseLocalEquip("dress", json::array({Entry(5, "D5", 8, 0.9f, 0.8f)}));
    em.ParseLocalEquip("jerseys", json::array({Entry(7, "J7")}));
    em.ParseLocalEquip("bicycle", json::array({Entry(3, "B3", 7, 1, 0.8f), Entry(4, "B4")}));
    em.ParseLocalEquip("helmet", json::array({Entry(2, "H2")}));
    em.ParseLocalEquip("glasses", json::array({Entry(600, "G600"), Entry(1023, "G1023")}));
  }
  sync_messages::UserInfo Decode(uint64_t code, bool self = false) {
    proto::MsgRidingState s;
    s.set_equit(code);
    sync_messages::UserInfo rider;
    // A planted outfit: a decode that clears the dress ends with "", one that leaves it alone ends
    // with "old", so the two can be told apart.
    rider.dressInfo.eid = "old";
    proto::ParseAndSetEquipInfo(s, rider, self, [this](const std::string& t, int32_t i, sync_messages::UserInfo& u) {
      em.SetEquipment(t, static_cast<uint32_t>(i), u);
    });
    return rider;
  }
  uint64_t Encode(const sync_messages::UserInfo& rider) {
    proto::MsgRidingState s;
    proto::SetEquipInfo(s, rider, em.CodeTable());
    return s.equit();
  }
  EquipMan em;
};

TEST_F(EquipManTest, CodesDecodeAndEncodeBothWays) {
  // Bit 0 tells two layouts apart. When set, the dress index starts at bit 1 and 0x800 is the
  // effect flag: 1 + 10 + 2048 = 2059 is D5 with effect. When clear, jerseys start at bit 1,
  // bicycle at 11, helmet at 21 and glasses at 31, ten bits apart, so 3 shifted by 11 (6144) is
  // bicycle B3.
  struct Case {
    const char* name;
    uint64_t code;
    std::string dress;  // "" none
    bool effect;
    std::map<std::string, std::string> items;
  } cases[] = {
      {"dress with effect", 1 + (5 << 1) + 0x800, "D5", true, {}},
      {"dress without effect", 1 + (5 << 1), "D5", false, {}},
      {"four single kinds", (7ull << 1) + (3ull << 11) + (2ull << 21) + (600ull << 31), "", false,
       {{"jerseys", "J7"}, {"bicycle", "B3"}, {"helmet", "H2"}, {"glasses", "G600"}}},
      {"the largest 10-bit index", 1023ull << 31, "", false, {{"glasses", "G1023"}}},
  };
  for (const auto& c : cases) {
    sync_messages::UserInfo rider = Decode(c.code);
    EXPECT_EQ(rider.dressInfo.eid, c.dress) << c.name;
    EXPECT_EQ(rider.dressInfo.visible, !c.dress.empty()) << c.name;
    EXPECT_EQ(rider.dressInfo.effectPlay, c.effect) << c.name;
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : rider.equipmentDict) got[k] = v.eid;
    EXPECT_EQ(got, c.items) << c.name;
    // The round trip must give back the very same number, so kinds the rider doesn't wear must add
    // no bits.
    EXPECT_EQ(Encode(rider), c.code) << c.name;
  }
  // The worn records carry the local tables' values with addition 0.
  sync_messages::UserInfo rider = Decode(3ull << 11);
  const auto& bike = rider.equipmentDict.at("bicycle");
  EXPECT_EQ(bike.rid, "RB3");
  EXPECT_FLOAT_EQ(bike.weight, 7);
  EXPECT_FLOAT_EQ(bike.aerodynamic, 0.8f);
  EXPECT_FLOAT_EQ(bike.addition, 0);
}

TEST_F(EquipManTest, UnknownIndexesChangeNothingAndASecondBootKeepsFirstEntries) {
  sync_messages::UserInfo rider;
  rider.equipmentDict["bicycle"].eid = "kept";
  em.SetEquipment("bicycle", 9, rider);     // no entry 9
  em.SetEquipment("saddle", 3, rider);      // no such kind
  em.SetEquipment("bicycle", 3ull << 32, rider);  // only the low 32 bits count: index 0
  // The size matters as much as the eid: a failed lookup that still added an empty "saddle" record
  // would show up here.
  EXPECT_EQ(rider.equipmentDict.size(), 1u);
  EXPECT_EQ(rider.equipmentDict["bicycle"].eid, "kept");

  // Parsing appends to a kind's table: two rows from SetUp, two here and two from the second load
  // make 6. Index 3 and eid B3 then both have several matches, which lets the lookups below show
  // that the first one wins.
  em.ParseLocalEquip("bicycle", json::array({Entry(3, "B3-second"), Entry(8, "B3")}));
  LoadTables();
  EXPECT_EQ(em.localEquipDict["bicycle"].size(), 6u);
  sync_messages::UserInfo again = Decode(3ull << 11);
  EXPECT_EQ(again.equipmentDict.at("bicycle").eid, "B3");  // first entry of index 3
  EXPECT_EQ(Encode(again), 3ull << 11);                     // first entry of eid B3
}

TEST_F(EquipManTest, AVisibleDressSendsOnlyTheDressAndOtherRidersLoseOldDresses) {
  // J7 and B3 stay in the dictionary when the dress is put on below, so the last check shows that
  // a visible dress keeps them out of the code: 1 + 10 = 11, with no bits for either.
  sync_messages::UserInfo rider = Decode((7ull << 1) + (3ull << 11));
  EXPECT_EQ(rider.dressInfo.eid, "");  // another rider's old dress is gone
  EXPECT_EQ(Decode(7ull << 1, true).dressInfo.eid, "old");  // the signed-in rider keeps it
  rider.dressInfo = EquipUtil::GetFashionInfo(em.localEquipDict["dress"][0], true, false, 0);
  EXPECT_EQ(Encode(rider), 1u + (5 << 1));
}

TEST_F(EquipManTest, CatalogueValidityAndRepeatedListings) {
  json data = json::array(
      {{{"type", "bicycle"},
        {"items",
         {{{"eid", "old"}, {"rid", "r1"}, {"name", "Old"}, {"season", 1}, {"addition", 0}, {"state", 1}, {"level", 1},
           {"validity_start_at", 0}, {"validity_end_at", 1000}},
          {{"eid", "open"}, {"rid", "r2"}, {"name", "Open"}, {"season", 1}, {"addition", 0.5}, {"state", 1}, {"level", 1}},
          {{"eid", "open"}, {"rid", "dup"}, {"name", "Twice"}, {"season", 1}, {"addition", 0}, {"state", 1}, {"level", 1}}}}},
       {{"type", "bicycle"}, {"items", json::array()}},
       {{"type", "helmet"},
        {"items",
         {{{"eid", "h"}, {"rid", "rh"}, {"name", "H"}, {"season", 1}, {"addition", 0}, {"state", 0}, {"level", 1}}}}}});
  int called = 0;
  EXPECT_EQ(em.PraseEquipData(data, [&] { ++called; }), "");
  EXPECT_EQ(em.ParseEquipToEidAndNameDic(data, [&] { ++called; }), "");
  EXPECT_EQ(called, 2);
  // The repeated group and item are dropped, the rest still read.
  EXPECT_EQ(em.equipDic["bicycle"].size(), 3u);
  // Rows with state 1 are counted, the repeated listing included: old, open and open make 3. The
  // helmet has state 0, so its kind stays at 0. The eid dictionary below keeps one row per eid
  // instead and holds old, open and h.
  EXPECT_EQ(em.acquiredEquip["bicycle"], 3);
  EXPECT_EQ(em.acquiredEquip["helmet"], 0);
  ASSERT_EQ(em.equipEidNameDic.items.size(), 3u);
  EXPECT_EQ(em.equipEidNameDic.Find("open")->rid, "r2");
  // Ends at 1000 s: valid until 999 999 ms, not one millisecond later.
  EXPECT_EQ(em.GetEquipInfoByEquipType("bicycle", 999'999)->eid, "old");
  // With old run out, the search moves on to open, which has no validity keys and so no limit.
  EXPECT_EQ(em.GetEquipInfoByEquipType("bicycle", 1'000'001)->eid, "open");
  EXPECT_EQ(em.GetEquipInfoByEquipType("helmet", 1), nullptr);  // locked
  // No attribute: a worn record with zero values.
  auto worn = EquipUtil::GetEquipInfo(*em.equipEidNameDic.Find("open"));
  EXPECT_FLOAT_EQ(worn.weight, 0);
  EXPECT_FLOAT_EQ(worn.addition, 0.5f);

  // A required key missing stops the reply: nothing changes, no callback.
  json bad = json::array({{{"type", "bicycle"}, {"items", {{{"eid", "x"}}}}}});
  // The parsers report through the returned string: "" is success, as in the two calls above, and
  // a non-empty text means the reply was refused.
  EXPECT_NE(em.PraseEquipData(bad, [&] { ++called; }), "");
  EXPECT_EQ(called, 2);
}

}  // namespace
}  // namespace quorin
