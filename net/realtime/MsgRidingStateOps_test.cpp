#include "net/realtime/MsgRidingStateOps.h"

#include <gtest/gtest.h>

#include "net/realtime/BodyTesting.h"

#include "net/proto/Clique.pb.h"
#include "net/proto/Positions.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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

// The packed word against each kind looked up plainly, for riders and catalogues of random
// kinds (near-names, the dress and others among them) from none to past a dozen entries.
TEST(MsgRidingStateOpsTest, EquipmentWordMatchesThePlainLookUpForAnyKinds) {
  auto plain = [](const sync_messages::UserInfo& u, const LocalEquipCatalogue& c) {
    uint64_t equit = 0;
    const std::pair<std::string, int> shifts[] = {{"jerseys", 1}, {"bicycle", 11}, {"helmet", 21}, {"glasses", 31}};
    for (const auto& [type, shift] : shifts) {
      auto item = u.equipmentDict.find(type);
      if (item == u.equipmentDict.end()) continue;
      int32_t id = FindLocalEquipIndex(c, type, item->second.eid);
      if (id >= 0) equit |= (static_cast<uint64_t>(id) & 0x3FF) << shift;
    }
    return equit;
  };
  const std::vector<std::string> names = {"jerseys", "bicycle", "helmet", "glasses", "dress",   "jersey",
                                          "bicyclf", "helmets", "",        "Glasses", "glasses2", "a",
                                          "b",       "c",       "zz",      "helmeu",  "bike",    "shoes"};
  const std::vector<std::string> eids = {"e1", "e2", "e3", "E10002", "", "e1-long-equipment-id"};
  std::mt19937 rng(34);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  for (int i = 0; i < 400; ++i) {
    sync_messages::UserInfo rider;
    const size_t worn = rng() % 15, kinds = rng() % 15;
    for (size_t k = 0; k < worn; ++k) rider.equipmentDict[pick(names)].eid = pick(eids);
    LocalEquipCatalogue catalogue;
    for (size_t k = 0; k < kinds; ++k) {
      auto& list = catalogue[pick(names)];
      for (size_t n = rng() % 4; n > 0; --n) list.push_back({pick(eids), static_cast<int32_t>(rng() % 1500)});
    }
    MsgRidingState s;
    SetEquipInfo(s, rider, catalogue);
    ASSERT_TRUE(s.has_equit());
    EXPECT_EQ(s.equit(), plain(rider, catalogue)) << i << ": " << worn << " worn, " << kinds << " kinds";
  }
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

// The avatar name is "P5%04u" as printf writes it, at every count of digits and their edges.
TEST(MsgRidingStateOpsTest, AvatarNameIsPrintfsZeroPaddedNumber) {
  std::vector<uint32_t> numbers = {0, 7, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000,
                                   4294967295u, 1000000000, 999999999};
  std::mt19937 rng(15);
  for (int i = 0; i < 20000; ++i) numbers.push_back(static_cast<uint32_t>(rng()) >> (rng() % 32));
  Profile p;
  for (uint32_t n : numbers) {
    char want[24];
    std::snprintf(want, sizeof want, "P5%04u", n);
    p.set_avatar(n);
    ASSERT_EQ(GetAvatar(p), want) << n;
  }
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
      {"the id first, in two bytes", std::string("\x08\xAC\x02\x10\x05", 5), 300},
      {"the id first, padded to five bytes", std::string("\x08\x87\x80\x80\x80\x00", 6), 7},
      {"the id first, wider than 32 bits: its low 32 bits", std::string("\x08\x87\x80\x80\x80\x10", 6), 7},
      {"the id first, broken off", std::string("\x08\x87", 2), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RiderIdInBytes(c.bytes.data(), c.bytes.size()), c.id) << c.what;
  EXPECT_EQ(RiderIdInBytes(nullptr, 5), 0u);
}

}  // namespace quorin::proto

namespace quorin::proto {
namespace {

using bodytest::Damage;
using bodytest::PutVarint;
using bodytest::QuietProtobuf;

void PutTag(std::string& out, uint32_t field, uint32_t wire) { PutVarint(out, field << 3 | wire); }

// A number of a field's width: small, middling, the widest, and for the signed ones negative.
uint64_t StateNumber(std::mt19937_64& rng, uint32_t field) {
  const bool wide = field == 8 || field == 12;
  const bool sign = field == 4 || field == 6;
  switch (rng() % 5) {
    case 0: return rng() % 128;
    case 1: return rng() % 300000;
    case 2: return wide ? rng() : rng() & 0xFFFFFFFFu;
    case 3: return sign ? static_cast<uint64_t>(-static_cast<int64_t>(rng() % 5000 + 1)) : rng() % 3;
    default: return sign ? static_cast<uint64_t>(int64_t{INT32_MIN}) : wide ? ~uint64_t{0} : 0xFFFFFFFFu;
  }
}

// A state as riders write it (fields in order, the optional ones there or not), or with its
// fields reordered or repeated, the position repeated or odd, numbers padded, wider than their
// field or cut short, a required field left out, unknown fields, a tag written long, damage.
std::string StateBody(std::mt19937_64& rng) {
  const bool odd = rng() % 3 == 0;
  struct Field {
    uint32_t number;
    std::string bytes;
  };
  std::vector<Field> fields;
  auto number = [&](std::string& to, uint64_t v) {
    if (odd && rng() % 30 == 0) {  // padded to ten bytes, its last byte 0 or 1 or another
      for (int i = 0; i < 9; ++i, v >>= 7) to.push_back(static_cast<char>((v & 0x7F) | 0x80));
      to.push_back(static_cast<char>(rng() % 6 == 0 ? 2 + rng() % 100 : v & 1));
    } else if (odd && rng() % 40 == 0) {
      PutVarint(to, v | uint64_t{1} << (32 + rng() % 31));
    } else {
      PutVarint(to, v);
    }
  };
  for (uint32_t f = 1; f <= 22; ++f) {
    const bool required = f <= 6 || (f >= 9 && f <= 11);
    if (required ? odd && rng() % 40 == 0 : rng() % 3 == 0) continue;
    std::string b;
    if (f == 14) {
      std::string pos;
      for (uint32_t pf : {1u, 2u}) {
        if (rng() % 4 == 0) continue;
        PutTag(pos, pf, 0);
        number(pos, StateNumber(rng, pf));
      }
      if (odd && rng() % 15 == 0) {  // an unknown field of the position, or one of it repeated
        PutTag(pos, rng() % 2 ? 3 : 1, 0);
        number(pos, rng() % 1000);
      }
      PutTag(b, 14, 2);
      if (odd && !pos.empty() && rng() % 20 == 0) PutVarint(b, pos.size() + 3);  // past the end
      else PutVarint(b, pos.size());
      b += pos;
    } else {
      if (odd && rng() % 80 == 0) PutTag(b, f, 2 + rng() % 4);  // another kind of field
      else if (odd && rng() % 80 == 0) b += {static_cast<char>(f << 3 | 0x80), 0x00};  // a tag written long
      else PutTag(b, f, 0);
      number(b, StateNumber(rng, f));
    }
    fields.push_back({f, b});
  }
  if (odd && rng() % 4 == 0 && !fields.empty()) fields.push_back(fields[rng() % fields.size()]);  // repeated
  if (odd && rng() % 4 == 0) std::shuffle(fields.begin(), fields.end(), rng);
  if (odd && rng() % 10 == 0) {  // an unknown field
    std::string b;
    PutTag(b, 23 + rng() % 100, 0);
    PutVarint(b, rng() % 1000);
    fields.push_back({0, b});
  }
  std::string out;
  for (const Field& f : fields) out += f.bytes;
  if (odd && !out.empty() && rng() % 5 == 0) Damage(out, rng);  // cut short, a byte changed or put in
  return out;
}

// The kept state read over many bodies gives protobuf's own parse of each into a fresh message:
// the result and every field and its presence (what a refused body left too), from the usual
// form to damaged ones.
TEST(MsgRidingStateOpsTest, ARiderStateIsReadAsProtobufReadsIt) {
  QuietProtobuf quiet;
  std::mt19937_64 rng(257);
  int read = 0, refused = 0;
  bodytest::ReadsAsProtobufDoes(
      ParseRidingState, 8000, [&] { return StateBody(rng); },
      [](const MsgRidingState& kept, const MsgRidingState& plain, int i) {
        ASSERT_EQ(kept.has_position(), plain.has_position()) << i;
      },
      read, refused);
  if (HasFatalFailure()) return;
  // Both kinds came up often enough to mean something.
  EXPECT_GT(read, 4000);
  EXPECT_GT(refused, 300);

  // Edge bodies after a state with every field and a position.
  MsgRidingState full;
  Clear(full);
  full.set_id(7);
  full.mutable_position()->set_x(3);
  const std::string twoPositions = std::string("\x72\x02\x08\x05\x72\x02\x10\x06", 8);
  MsgRidingState required;
  Clear(required);
  required.clear_roadno();
  const std::vector<std::string> bodies = {
      std::string(),                                           // nothing: the required fields missing
      required.SerializePartialAsString() + twoPositions,      // the two positions merged
      required.SerializePartialAsString() + std::string("\x72\x00", 2),  // an empty position
      required.SerializePartialAsString() + std::string("\x80\x01", 2),  // a field's number cut off
      required.SerializePartialAsString() + std::string("\xb8\x01\x01", 3),  // field 23, unknown
  };
  for (size_t i = 0; i < bodies.size(); ++i) {
    MsgRidingState kept2 = full, plain;
    const bool ok = plain.ParseFromArray(bodies[i].data(), static_cast<int>(bodies[i].size()));
    EXPECT_EQ(ParseRidingState(bodies[i].data(), bodies[i].size(), kept2), ok) << i;
    EXPECT_EQ(kept2.has_position(), plain.has_position()) << i;
    EXPECT_EQ(kept2.SerializePartialAsString(), plain.SerializePartialAsString()) << i;
  }
  MsgRidingState merged;
  ASSERT_TRUE(ParseRidingState(bodies[1].data(), bodies[1].size(), merged));
  EXPECT_EQ(merged.position().x(), 5u);
  EXPECT_EQ(merged.position().z(), 6u);
  MsgRidingState none;
  EXPECT_FALSE(ParseRidingState(nullptr, 0, none));
}

// Every cut of a state, from the whole down to nothing, each read into one kept message right
// after the whole state, gives protobuf's parse of the cut: what followed the cut in the body
// read before is never taken for more fields, and a number the cut breaks off is never read as
// ended. The
// states are a crowd rider's usual one, one of every field at its widest (negative numbers
// take ten bytes), and one written over and over (a body longer than the usual).
TEST(MsgRidingStateOpsTest, EveryCutOfAStateIsReadAsProtobufReadsIt) {
  QuietProtobuf quiet;
  MsgRidingState usual;
  Clear(usual);
  usual.set_id(100417);
  usual.set_power(231);
  SetSpeed(usual, 9.75);
  SetDistance(usual, 1523.4);
  SetOffset(usual, -1.5);
  SetRoadInfo(usual, 12, 1, 7, 0);
  SetServerTime(usual, 1766000051133);
  usual.set_ridingtime(301);
  usual.set_totaldistance(2934);
  usual.set_cadence(88);
  usual.set_heartrate(141);
  MsgRidingState widest;
  Clear(widest);
  widest.set_id(UINT32_MAX), widest.set_power(UINT32_MAX), widest.set_speed(UINT32_MAX);
  widest.set_acceleration(INT32_MIN), widest.set_distance(UINT32_MAX), widest.set_offset(-1);
  widest.set_roadno(UINT32_MAX), widest.set_equit(UINT64_MAX), widest.set_elevation(UINT32_MAX);
  widest.set_ridingtime(UINT32_MAX), widest.set_totaldistance(UINT32_MAX), widest.set_servertimeusec(UINT64_MAX);
  widest.set_symbol(UINT32_MAX), widest.set_rid(UINT32_MAX), widest.set_cadence(UINT32_MAX);
  widest.set_heartrate(UINT32_MAX), widest.set_posture(UINT32_MAX), widest.set_status(UINT32_MAX);
  widest.set_watchingid(UINT32_MAX), widest.set_device(UINT32_MAX), widest.set_cal(UINT32_MAX);
  widest.mutable_position()->set_x(UINT32_MAX), widest.mutable_position()->set_z(UINT32_MAX);
  const std::string over = usual.SerializeAsString() + widest.SerializeAsString() + usual.SerializeAsString();
  ASSERT_GT(over.size(), 300u);
  MsgRidingState kept;
  for (const std::string& body : {usual.SerializeAsString(), widest.SerializeAsString(), over}) {
    for (size_t n = body.size() + 1; n-- > 0;) {
      const std::string cut = body.substr(0, n);
      // The whole body just before its cut.
      const bool whole = ParseRidingState(body.data(), body.size(), kept);
      const bool got = ParseRidingState(cut.data(), cut.size(), kept);
      MsgRidingState plain;
      const bool ok = plain.ParseFromString(cut);
      ASSERT_TRUE(whole);
      ASSERT_EQ(got, ok) << body.size() << " cut to " << n;
      ASSERT_EQ(kept.has_position(), plain.has_position()) << body.size() << " cut to " << n;
      ASSERT_EQ(kept.SerializePartialAsString(), plain.SerializePartialAsString()) << body.size() << " cut to " << n;
    }
  }
}

}  // namespace
}  // namespace quorin::proto
