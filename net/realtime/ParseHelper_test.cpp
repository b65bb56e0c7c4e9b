#include "net/realtime/ParseHelper.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "net/realtime/RoomMan.h"

namespace quorin::sync_messages {
namespace {

using nlohmann::json;

// A complete profile as the server sends it.
json Profile() {
  return json::parse(R"({
    "height": 178, "weight": 70, "first_name": "Ana", "last_name": "Lind",
    "mhr_mode": 1, "MHR": 190, "LTHR": 165, "sex": 1, "birthday": "1990-3-7", "age": 35,
    "nickname": "ana", "id": 4242, "skin": 2, "FTP": 250, "spin_ability": 180,
    "login_at": 1766700000123, "ability": "B", "experience": 900, "point": 12,
    "complete_step": 2, "gold": 30, "avatar": "P50003",
    "equipment": {"normal": {
      "bicycle": {"rid": "1", "eid": "9", "attribute": {"weight": 7.5, "posture": 1, "aerodynamic": 0.3}, "addition": 2},
      "dress": {"rid": "2", "eid": "d4", "visible": true}}},
    "BWD": 3, "followNum": "12", "socialNum": "4", "fansNum": "5",
    "email": "a@b.c", "tac": "46", "mobile": "700", "has_password": true,
    "wechat": {"is_bound": true, "nickname": "w"}, "apple": {"is_bound": false, "nickname": "ap"},
    "is_auth": 1, "auth_info": {"show_name": "A*", "show_idcard": "1***"}
  })");
}

TEST(ParseHelperTest, CompleteProfileFillsEveryField) {
  std::string stored;
  ParseHelper::SetNicknameStore([&](const std::string& n) { stored = n; });
  int32_t experience = -1;
  ParseHelper::SetExperienceSink([&](int32_t e) { experience = e; });
  std::string err;
  auto info = ParseHelper::ParseUserInfo(Profile(), &err);
  ASSERT_TRUE(info) << err;
  EXPECT_EQ(info->height, 178);
  EXPECT_EQ(info->firstName, "Ana");
  EXPECT_EQ(info->mhrMode, HeartRateType::LactateThresholdHeartRate);
  EXPECT_EQ(info->birthday.ToString(), "1990-3-7");
  EXPECT_EQ(info->id, 4242u);
  EXPECT_FLOAT_EQ(info->FTP, 250);
  EXPECT_EQ(info->loginTime, 1766700000123);
  EXPECT_EQ(info->completeStep, CreatePlayerState::CompleteInfo);
  ASSERT_EQ(info->equipmentDict.count("bicycle"), 1u);
  EXPECT_FLOAT_EQ(info->equipmentDict["bicycle"].weight, 7.5f);
  EXPECT_FLOAT_EQ(info->equipmentDict["bicycle"].addition, 2);
  EXPECT_EQ(info->dressInfo.eid, "d4");
  EXPECT_TRUE(info->dressInfo.visible);
  EXPECT_EQ(info->followNum + info->socialNum + info->fansNum, 21);
  EXPECT_TRUE(info->is_bound_wechat);
  EXPECT_EQ(info->appleName, "ap");
  EXPECT_TRUE(info->isNameAuthenticationCompleted);
  EXPECT_EQ(info->idCard, "1***");
  EXPECT_EQ(info->GetHeartRate(), 165u);
  EXPECT_EQ(stored, "ana");
  EXPECT_EQ(experience, 900);

  stored.clear();
  ASSERT_TRUE(ParseHelper::ParseUserInfo(Profile(), false));
  EXPECT_EQ(stored, "");  // not stored without storeUserNickName
  ParseHelper::SetNicknameStore(nullptr);
  ParseHelper::SetExperienceSink(nullptr);
}

TEST(ParseHelperTest, StrictMembersFailTheWholeParse) {
  for (const char* key : {"height", "weight", "first_name", "sex", "age", "nickname", "id", "skin",
                          "login_at", "point"}) {
    json missing = Profile();
    missing.erase(key);
    std::string err;
    EXPECT_FALSE(ParseHelper::ParseUserInfo(missing, &err)) << key;
    EXPECT_NE(err.find(key), std::string::npos) << err;
  }
  struct Case {
    const char* key;
    json value;
  } wrongKinds[] = {{"height", "178"}, {"age", 35.5}, {"nickname", 5}, {"id", -1},
                    {"sex", nullptr}, {"login_at", "1"}, {"first_name", true}};
  for (const auto& c : wrongKinds) {
    json bad = Profile();
    bad[c.key] = c.value;
    EXPECT_FALSE(ParseHelper::ParseUserInfo(bad)) << c.key;
  }
  EXPECT_FALSE(ParseHelper::ParseUserInfo(json::array()));
}

TEST(ParseHelperTest, GuardedStepsFallBack) {
  engine::Log::StartCapture();
  json p = Profile();
  p.erase("FTP");
  auto info = ParseHelper::ParseUserInfo(p);
  ASSERT_TRUE(info);
  EXPECT_FLOAT_EQ(info->FTP, 175);  // 70 kg x 2.5
  p["sex"] = 0;
  EXPECT_FLOAT_EQ(ParseHelper::ParseUserInfo(p)->FTP, 105);
  p["FTP"] = 250.5;  // not an integer
  EXPECT_FLOAT_EQ(ParseHelper::ParseUserInfo(p)->FTP, 105);

  p = Profile();
  p["birthday"] = "1990-3";
  p["followNum"] = 12;  // a number, not a string: the whole step is skipped
  p["is_auth"] = 2;
  p["MHR"] = "x";       // mhr_mode read, MHR fails, LTHR skipped
  for (const char* key : {"email", "tac", "mobile", "has_password", "wechat", "apple", "auth_info",
                          "spin_ability", "ability", "experience", "complete_step", "gold", "avatar", "BWD"})
    p.erase(key);
  info = ParseHelper::ParseUserInfo(p);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->birthday.year, 1990);
  EXPECT_EQ(info->birthday.month, 3);
  EXPECT_EQ(info->birthday.day, 0);
  EXPECT_EQ(info->followNum, 0);
  EXPECT_EQ(info->socialNum, 0);
  EXPECT_EQ(info->fansNum, 0);
  EXPECT_FALSE(info->isNameAuthenticationCompleted);
  EXPECT_EQ(info->mhrMode, HeartRateType::LactateThresholdHeartRate);
  EXPECT_EQ(info->MHR, 0u);
  EXPECT_EQ(info->LTHR, 0u);
  EXPECT_EQ(info->emailAddr, "");
  EXPECT_EQ(info->avatar, "");
  EXPECT_EQ(info->completeStep, CreatePlayerState::NotRigestered);
  EXPECT_FALSE(info->is_bound_wechat);
  for (const char* warning : {"no email", "no tac", "no mobile", "no has_password", "no is_bund_wechat",
                              "no is_bound_apple", "no wechatName", "no appleName", "no realName", "no idCard"})
    EXPECT_TRUE(engine::Log::CapturedContains(warning)) << warning;
  engine::Log::StopCapture();

  // A broken equipment item keeps what was read before it.
  p = Profile();
  p["equipment"]["normal"]["helmet"] = {{"rid", "3"}};  // no eid
  info = ParseHelper::ParseUserInfo(p);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->equipmentDict.count("bicycle"), 1u);
  EXPECT_EQ(info->equipmentDict.count("helmet"), 0u);
}

TEST(ParseHelperTest, HeartRateReference) {
  UserInfo u;
  u.age = 40;
  EXPECT_EQ(u.GetHeartRate(), 180u);
  u.MHR = 185;
  EXPECT_EQ(u.GetHeartRate(), 185u);
  u.mhrMode = HeartRateType::LactateThresholdHeartRate;
  u.LTHR = 165;
  EXPECT_EQ(u.GetHeartRate(), 165u);
}

TEST(ParseHelperTest, EquipmentItemWithoutEffects) {
  UserInfo info;
  info.equipmentDict["old"].eid = "x";
  ASSERT_TRUE(ParseHelper::ParseUserEquipmentStuff(info, json::parse(R"({"normal": {"bicycle": {"rid": "1", "eid": "9"}}})")));
  ASSERT_EQ(info.equipmentDict.size(), 1u);
  const auto& bike = info.equipmentDict.at("bicycle");
  EXPECT_EQ(bike.eid, "9");
  EXPECT_EQ(bike.weight + bike.posture + bike.aerodynamic + bike.addition, 0);
  EXPECT_FALSE(ParseHelper::ParseUserEquipmentStuff(info, json::parse(R"({"normal": {"dress": {"rid": "1", "eid": "9"}}})")));
}

TEST(ParseHelperTest, LoginReply) {
  std::string stored;
  ParseHelper::SetNicknameStore([&](const std::string& n) { stored = n; });
  LoginMessageRes res;
  ASSERT_TRUE(ParseHelper::ParseLoginMessageRes(json::parse(R"({"message":"ok","statusCode":200})"), res));
  EXPECT_EQ(res.statusCode, 200);
  EXPECT_FALSE(res.needRename);
  EXPECT_EQ(res.token, "");
  EXPECT_EQ(res.userinfo.nickname, "");

  json full = {{"message", "ok"}, {"statusCode", 200}, {"needRename", true}, {"lastDistance", 12.5},
               {"lastLoginTime", 99}, {"token", "t0k"}, {"guideState", 2}, {"userinfo", Profile()}};
  ASSERT_TRUE(ParseHelper::ParseLoginMessageRes(full, res, nullptr, /*onMainThread=*/false));
  EXPECT_TRUE(res.needRename);
  EXPECT_EQ(res.token, "t0k");
  EXPECT_EQ(res.userinfo.id, 4242u);
  EXPECT_EQ(stored, "");  // the worker does not touch the settings store
  full["userinfo"].erase("point");
  ASSERT_TRUE(ParseHelper::ParseLoginMessageRes(full, res));
  EXPECT_EQ(res.token, "");
  EXPECT_EQ(res.guideState, 0);
  EXPECT_EQ(res.userinfo.id, 0u);
  EXPECT_FALSE(ParseHelper::ParseLoginMessageRes(json::parse(R"({"message":"ok","statusCode":"200"})"), res));
  ParseHelper::SetNicknameStore(nullptr);
}

TEST(SessionMessagesTest, SyncTimeJsonInFieldOrder) {
  SyncTimeMsg req;
  req.serverTime = -1;
  req.localTime = 1766700000123;
  EXPECT_EQ(req.ToJson(),
            R"({"serverTime":-1,"needCalibratTime":false,"delay":0.0,"serverTimeDelay":0,)"
            R"("localTime":1766700000123,"__localTime":0,"__delay":0.0,"__serverTime":0,"duringCab":false})");
  SyncTimeMsg back;
  ASSERT_TRUE(SyncTimeMsg::FromJson(R"({"serverTime":5,"localTime":7,"extra":[1],"__delay":1.5})", back));
  EXPECT_EQ(back.serverTime, 5);
  EXPECT_EQ(back.localTime, 7);
  EXPECT_FLOAT_EQ(back.__delay, 1.5f);
  EXPECT_FALSE(back.duringCab);
  std::string err;
  EXPECT_FALSE(SyncTimeMsg::FromJson(R"({"serverTime":"5"})", back, &err));
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(SyncTimeMsg::FromJson("not json", back));
  EXPECT_FALSE(SyncTimeMsg::FromJson("[1,2]", back));

  TurnAroundMsg turn{7, 1766700000123, 1200.5f};
  TurnAroundMsg turnBack;
  ASSERT_TRUE(TurnAroundMsg::FromJson(turn.ToJson(), turnBack));
  EXPECT_EQ(turnBack.timestamp, turn.timestamp);
  EXPECT_FLOAT_EQ(turnBack.targetDistance, 1200.5f);

  MatchResultInfo result;
  ASSERT_TRUE(MatchResultInfo::FromJson(R"({"id":7,"rank":2.0,"score":10,"username":"ana","heartrate":150})", result));
  EXPECT_EQ(result.rank, 2);
  EXPECT_DOUBLE_EQ(result.score, 10);
  EXPECT_EQ(result.username, "ana");
  EXPECT_FALSE(MatchResultInfo::FromJson(R"({"id":"7"})", result));
}

TEST(SessionMessagesTest, BirthdayText) {
  Birthday b;
  EXPECT_TRUE(b.ParseString("1990-03-07"));
  EXPECT_EQ(b.ToString(), "1990-3-7");
  Birthday partial;
  EXPECT_FALSE(partial.ParseString("1990-x-7"));
  EXPECT_EQ(partial.year, 1990);
  EXPECT_EQ(partial.month, 0);
  EXPECT_EQ(partial.day, 0);
}

}  // namespace
}  // namespace quorin::sync_messages

namespace quorin {
namespace {

TEST(RoomManTest, LeavingStepsBackFromPositionInitOnly) {
  RoomMan room;
  EXPECT_EQ(room.roomId, -1);
  room.SetSelectedRoom(12, 3);
  int32_t status = 3;
  room.LeaveRoom(&status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(room.roomId, -1);
  EXPECT_EQ(room.mapId, 0);
  status = 4;
  room.LeaveRoom(&status);
  EXPECT_EQ(status, 3);
}

}  // namespace
}  // namespace quorin
