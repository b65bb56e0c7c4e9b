#include "net/realtime/MsgRidingStateOps.h"

#include <gtest/gtest.h>

#include "net/proto/Clique.pb.h"
#include "net/proto/Positions.pb.h"

#include <google/protobuf/util/message_differencer.h>

namespace quorin::proto {
namespace {

TEST(MsgRidingStateOpsTest, ScalingRoundsHalfToEvenAndClampsNegativesToZero) {
  MsgRidingState s;
  struct Case {
    double in;
    uint32_t speed;
  } speeds[] = {{-0.5, 0}, {0, 0}, {8.333, 833}, {0.125, 12}, {0.375, 38}, {1e12, 4294967295u}};
  for (const auto& c : speeds) {
    SetSpeed(s, c.in);
    EXPECT_EQ(s.speed(), c.speed) << c.in;
    SetDistance(s, c.in);
    EXPECT_EQ(s.distance(), c.speed) << c.in;
  }
  SetSpeed(s, 8.333);
  EXPECT_DOUBLE_EQ(GetSpeed(s), 8.33);
  SetAccelaration(s, -0.125);
  EXPECT_EQ(s.acceleration(), -12);  // half to even, negative kept
  EXPECT_DOUBLE_EQ(GetAccelaration(s), -0.12);
  SetOffset(s, -0.375);
  EXPECT_EQ(s.offset(), -38);
  EXPECT_DOUBLE_EQ(GetOffset(s), -0.38);
  SetOffset(s, -1e12);
  EXPECT_EQ(s.offset(), INT32_MIN);
}

TEST(MsgRidingStateOpsTest, RoadStatusSymbolAndEquipmentWords) {
  MsgRidingState s;
  SetRoadInfo(s, 12, 1, 7, 0);
  EXPECT_EQ(s.roadno(), 12814u);
  EXPECT_EQ(GetCurRoadInfo(s), std::make_pair(12u, 1u));
  EXPECT_EQ(GetNextRoadInfo(s), std::make_pair(7u, 0u));

  EXPECT_FALSE(s.has_status());
  SetLimitStatus(s, false);
  EXPECT_TRUE(s.has_status());
  SetLimitStatus(s, true);
  SetZeroSpeed(s, true);
  EXPECT_EQ(s.status(), 5u);
  EXPECT_TRUE(IsLimit(s));
  EXPECT_FALSE(IsLockingSpeed(s));
  EXPECT_TRUE(IsZeroSpeed(s));
  SetLimitStatus(s, false);
  SetLockingSpeed(s, true);
  EXPECT_EQ(s.status(), 6u);

  s.set_symbol(4u << 24 | 291);
  EXPECT_EQ(GetMatchType(s), 4u);
  EXPECT_EQ(GetSymbol(s), 291u);
  // Ride ids above 16 bits keep bits 16-23.
  s.set_symbol(3u << 24 | 0xAB1234);
  EXPECT_EQ(GetSymbol(s), 0xAB1234u);
  EXPECT_EQ(GetMatchType(s), 3u);

  s.set_equit(1 | 7 << 1 | 0x800);
  EXPECT_TRUE(IsPlayEquipEffect(s));
  s.set_equit(0x800);
  EXPECT_FALSE(IsPlayEquipEffect(s));

  SetServerTime(s, 1766700000123);
  EXPECT_EQ(GetServerTime(s), 1766700000123);
}

TEST(MsgRidingStateOpsTest, EquipmentPacksAndUnpacks) {
  const LocalEquipCatalogue catalogue = {
      {"glasses", {{"g-1", 4}, {"g-2", 5}}},
      {"helmet", {{"h-9", 3}}},
      {"dress", {{"d-1", 2}}},
  };
  EXPECT_EQ(FindLocalEquipIndex(catalogue, "glasses", "g-2"), 5);
  EXPECT_EQ(FindLocalEquipIndex(catalogue, "glasses", "nope"), -1);
  EXPECT_EQ(FindLocalEquipIndex(catalogue, "jerseys", "g-2"), -1);

  sync_messages::UserInfo rider;
  rider.equipmentDict["glasses"].eid = "g-2";
  rider.equipmentDict["helmet"].eid = "h-9";
  rider.equipmentDict["jerseys"].eid = "j-1";  // type not in the catalogue: skipped
  rider.dressInfo.eid = "d-1";                 // not visible: equipment is packed
  MsgRidingState s;
  SetEquipInfo(s, rider, catalogue);
  EXPECT_EQ(s.equit(), uint64_t{5} << 31 | uint64_t{3} << 21);

  std::map<std::string, int32_t> applied;
  auto apply = [&](const std::string& type, int32_t id, sync_messages::UserInfo&) { applied[type] = id; };
  sync_messages::UserInfo other;
  other.dressInfo.eid = "old";
  ParseAndSetEquipInfo(s, other, false, apply);
  EXPECT_EQ(applied, (std::map<std::string, int32_t>{{"jerseys", 0}, {"bicycle", 0}, {"helmet", 3}, {"glasses", 5}}));
  EXPECT_EQ(other.dressInfo.eid, "");  // another rider without a dress loses the old one

  // A visible dress: its id and effect flag; unknown dress: the word stays 1, unpacking applies 0.
  rider.dressInfo.visible = true;
  rider.dressInfo.effectPlay = true;
  SetEquipInfo(s, rider, catalogue);
  EXPECT_EQ(s.equit(), uint64_t{1} | 2 << 1 | 0x800);
  rider.dressInfo.eid = "unknown";
  SetEquipInfo(s, rider, catalogue);
  EXPECT_EQ(s.equit(), 1u);
  applied.clear();
  ParseAndSetEquipInfo(s, other, false, apply);
  EXPECT_EQ(applied, (std::map<std::string, int32_t>{{"dress", 0}}));
}

TEST(MsgRidingStateOpsTest, ClearWritesZeroOptionalsAndNoPosition) {
  MsgRidingState s;
  s.mutable_position()->set_x(4);
  s.set_power(250);
  Clear(s);
  ASSERT_TRUE(s.IsInitialized());
  MsgRidingState back;
  ASSERT_TRUE(back.ParseFromString(s.SerializeAsString()));
  EXPECT_FALSE(back.has_position());
  EXPECT_FALSE(back.has_cal());
  EXPECT_TRUE(back.has_roadno() && back.has_equit() && back.has_servertimeusec() && back.has_symbol());
  EXPECT_TRUE(back.has_rid() && back.has_cadence() && back.has_heartrate() && back.has_posture());
  EXPECT_TRUE(back.has_status() && back.has_watchingid() && back.has_device());
  EXPECT_EQ(back.power(), 0u);
}

TEST(MsgRidingStateOpsTest, ProfileAccessors) {
  Profile p;
  p.set_sex(0x21);
  p.set_weight(725);
  p.set_height(1755);
  p.set_avatar(1);
  EXPECT_EQ(GetSex(p), 1);
  EXPECT_EQ(GetSkin(p), 2);
  EXPECT_FLOAT_EQ(GetWeight(p), 72.5f);
  EXPECT_EQ(GetHeight(p), 175);
  EXPECT_EQ(GetAvatar(p), "P50001");
  p.set_avatar(123456);
  EXPECT_EQ(GetAvatar(p), "P5123456");
}

// Every body survives a write and a read with all fields set; unset optionals stay unset.
template <typename M>
void ExpectRoundTrip(const M& m) {
  ASSERT_TRUE(m.IsInitialized()) << m.GetTypeName();
  std::string wire = m.SerializeAsString();
  M back;
  ASSERT_TRUE(back.ParseFromString(wire)) << m.GetTypeName();
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(m, back)) << m.GetTypeName();
  EXPECT_EQ(back.SerializeAsString(), wire);
}

TEST(MsgRidingStateOpsTest, EveryBodyRoundTrips) {
  MsgRidingState state;
  Clear(state);
  state.set_id(42);
  state.set_acceleration(-3);
  state.set_cal(1234);
  state.mutable_position()->set_x(100);
  ExpectRoundTrip(state);

  MsgRidingState minimal;
  Clear(minimal);
  minimal.clear_roadno();
  minimal.set_acceleration(-1);  // a negative int32 takes ten bytes
  MsgRidingState zero = minimal;
  zero.set_acceleration(0);
  EXPECT_EQ(minimal.ByteSizeLong(), zero.ByteSizeLong() + 9);
  MsgRidingState back;
  ASSERT_TRUE(back.ParseFromString(minimal.SerializeAsString()));
  EXPECT_FALSE(back.has_roadno());
  EXPECT_EQ(back.acceleration(), -1);

  MsgUserPositionMessage one;
  one.set_id(7);
  one.set_totaldistance(1000);
  one.set_power(200);
  one.mutable_position()->set_x(1);
  one.mutable_position()->set_z(2);
  one.set_speed(900);
  one.set_roadno(12814);
  one.set_ridingtime(3600);
  one.set_symbol(0x02000010);
  MsgUserPositionsMessage positions;
  positions.set_servertimesec(1766700000);
  *positions.add_positions() = one;
  *positions.add_positions() = one;
  positions.set_onlineusersnum(55);
  ExpectRoundTrip(positions);

  MsgUserMiniMapMessage mini;
  mini.set_servertimesec(9);
  auto* icon = mini.add_positions();
  icon->set_id(3);
  icon->set_x(4);
  icon->set_z(5);
  ExpectRoundTrip(mini);

  MsgTopRankMessage top;
  top.set_servertimesec(10);
  *top.add_thirdranks() = one;
  top.mutable_myrank()->set_id(42);
  top.mutable_myrank()->set_rank(17);
  ExpectRoundTrip(top);

  CliqueMessage clique;
  clique.set_servertimeusec(11);
  auto* group = clique.add_groups();
  group->set_groupid(1);
  group->set_leaderid(7);
  group->set_speed(1000);
  group->add_memberids(7);
  group->add_memberids(8);
  group->set_frontdistance(500);
  group->set_enddistance(450);
  group->set_difftime(12);
  clique.add_transusers(9);
  ExpectRoundTrip(clique);

  Profiles profiles;
  auto* p = profiles.add_profiles();
  p->set_id(42);
  p->set_username("Rider \xE2\x9C\x93");
  p->set_avatar(1);
  p->set_sex(0x21);
  p->set_weight(725);
  p->set_height(1755);
  p->set_platform(2);
  p->set_ftp(250);
  p->set_max_heart(190);
  ExpectRoundTrip(profiles);
}

// Repeated integers are written one entry per tag, and packed entries are read too.
TEST(MsgRidingStateOpsTest, RepeatedIntegersUnpackedOnWriteAcceptedPacked) {
  CliqueMessage c;
  c.set_servertimeusec(1);
  c.add_transusers(5);
  c.add_transusers(6);
  EXPECT_EQ(c.SerializeAsString(), std::string("\x08\x01\x18\x05\x18\x06", 6));
  CliqueMessage packed;
  ASSERT_TRUE(packed.ParseFromString(std::string("\x08\x01\x1A\x02\x05\x06", 6)));
  ASSERT_EQ(packed.transusers_size(), 2);
  EXPECT_EQ(packed.transusers(1), 6u);
}

}  // namespace
// The rider id is read from a state's bytes alone; bytes without one, or that break off or go
// wrong before it, give none.
TEST(MsgRidingStateOpsTest, TheRiderIdIsReadFromTheBytesAlone) {
  MsgRidingState s;
  s.set_power(250);
  s.set_id(100042);
  s.set_servertimeusec(123456789);
  const std::string bytes = s.SerializePartialAsString();
  EXPECT_EQ(RiderIdInBytes(bytes.data(), bytes.size()), 100042u);
  MsgRidingState none;
  none.set_power(250);
  const std::string noId = none.SerializePartialAsString();
  const std::string garbage = "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff";
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t id;
  } cases[] = {
      {"no id among the fields", noId, 0},
      {"broken off before the id", bytes.substr(0, 1), 0},
      {"not a state", garbage, 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RiderIdInBytes(c.bytes.data(), c.bytes.size()), c.id) << c.what;
  EXPECT_EQ(RiderIdInBytes(nullptr, 5), 0u);
}

}  // namespace quorin::proto
