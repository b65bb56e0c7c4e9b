// The API's endpoint paths. An API address is the server base address (ServerConfig::HttpReqUrl)
// followed directly by one of these paths:
//
//   std::string url = ServerConfig::HttpReqUrl() + std::string(RequestUrl::getEventUrl) + "42";
//   std::string rank = RequestUrl::Format(RequestUrl::getSeriesRankUrl, "/7", "/3", 1);
//
// Conventions: a path ending in "/" takes an id, one ending in "=" or "?" a query value or query
// text; "{0}", "{1}", "{2}" are filled in order by Format. Several names share one path. The
// paths are sent exactly as written (getSeriesRankUrl has no "/" before "{0}",
// dateRidingGetRideContents has a doubled "&&").
//
// Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorin {

class RequestUrl {
 public:
  // Start-up and session
  static constexpr std::string_view maintenanceUrl = "/api/v2/match/maintenance";
  static constexpr std::string_view upgradeUrl = "/api/v3/match/version/upgrade";
  static constexpr std::string_view upgradeUrlPC = "/api/v2/match/config/resource/pack";
  static constexpr std::string_view addressableUrl = "/api/v2/match/hotupdates";
  static constexpr std::string_view resourceUrl = "/api/v1/match/resource";
  static constexpr std::string_view getServerUrl = "/api/v2/match/endpoints";
  static constexpr std::string_view msgConfigUrl = "/api/v2/match/config/boot";
  static constexpr std::string_view keepHeartBeat = "/api/v2/match/user/heart_beat";
  static constexpr std::string_view enterRoomUrl = "/api/v3/room/entry";
  static constexpr std::string_view configLog = "/api/v1/config/check/log";
  static constexpr std::string_view getUptokenUrl = "/api/v2/stuffs/file/uptoken";
  // Account and sign-in
  static constexpr std::string_view loginUrl = "/api/account/v1/login";
  static constexpr std::string_view loginByTokenUrl = "/api/account/v1/profile";
  static constexpr std::string_view platformConfigUrl = "/api/account/v1/config";
  static constexpr std::string_view checkNickname = "/api/account/v1/register/nickname?nickname={0}&uid={1}";
  static constexpr std::string_view mailCheckUrl = "/api/v2/match/register/mail?email=";
  static constexpr std::string_view mailRegisterUrl = "/api/account/v2/register/mail";
  static constexpr std::string_view checkEmailUrl = "/api/account/v1/register/mail";
  static constexpr std::string_view checkRegisterEmailCodeUrl = "/api/account/v1/register/mail/code";
  static constexpr std::string_view mailResetCodeUrl = "/api/account/v1/reset/mail/code";
  static constexpr std::string_view mailResetCodeCheckUrl = "/api/account/v1/reset/mail/code";
  static constexpr std::string_view mailResetPasswordUrl = "/api/account/v1/reset/mail";
  static constexpr std::string_view checkEmailExitUrl = "/api/v2/match/account/checkEmail";
  static constexpr std::string_view checkPhoneNumberUrl = "/api/account/v1/register/mobile";
  static constexpr std::string_view registerByPhoneUrl = "/api/account/v1/register/mobile";
  static constexpr std::string_view checkRegisterPhoneCodeUrl = "/api/account/v1/register/mobile/code";
  static constexpr std::string_view sendRegisterPhoneCodeUrl = "/api/account/v1/register/mobile/code";
  static constexpr std::string_view checkResetPhoneCodeUrl = "/api/account/v1/reset/mobile/code";
  static constexpr std::string_view sendResetPhoneCodeUrl = "/api/account/v1/reset/mobile/code";
  static constexpr std::string_view resetPasswordByPhoneUrl = "/api/account/v1/reset/mobile";
  static constexpr std::string_view passwordCheckUrl = "/api/v2/match/account/passwdCheck";
  static constexpr std::string_view changePassword = "/api/account/profile/password";
  static constexpr std::string_view phoneBineGetCode = "/api/account/v1/bind/mobile/code";
  static constexpr std::string_view phoneBine = "/api/account/profile/mobile/bind";
  static constexpr std::string_view emailBineGetCode = "/api/account/v1/bind/mail/code";
  static constexpr std::string_view emailBine = "/api/account/profile/email/bind";
  static constexpr std::string_view wechatLogin = "/api/account/v1/wechat/connect";
  static constexpr std::string_view wechatRegister = "/api/account/v1/wechat/register";
  static constexpr std::string_view wechatGetPhoneCode = "/api/account/v1/wechat/mobile/code";
  static constexpr std::string_view wechatCheckPhoneCode = "/api/account/v1/wechat/mobile/code";
  static constexpr std::string_view wechatBine = "/api/account/profile/bind/wechat";
  static constexpr std::string_view wechatUnbine = "/api/account/profile/unbind/wechat";
  static constexpr std::string_view appleLogin = "/api/account/v1/apple/connect";
  static constexpr std::string_view appleRegister = "/api/account/v1/apple/register";
  static constexpr std::string_view appleGetPhoneCode = "/api/account/v1/apple/mobile/code";
  static constexpr std::string_view appleCheckPhoneCode = "/api/account/v1/apple/mobile/code";
  static constexpr std::string_view appleBind = "/api/account/profile/bind/apple";
  static constexpr std::string_view appleUnbind = "/api/account/profile/unbind/apple";
  static constexpr std::string_view exportInfoUrl = "/api/v2/match/account/export_info_cn";
  static constexpr std::string_view eraseAccountUrl = "/api/v2/match/account/erase";
  static constexpr std::string_view getRealNameInfo = "/api/account/v1/verify/name";
  // Profile, avatars, equipment and ability test
  static constexpr std::string_view getUserInfoUrl = "/api/v2/match/profile/info";
  static constexpr std::string_view completeUserInfoUrl = "/api/v2/match/profile/complete";
  static constexpr std::string_view updateProfileUrl = "/api/v2/match/profile/update";
  static constexpr std::string_view getCheckHeightCountUrl = "/api/v2/match/profile/check/height";
  static constexpr std::string_view getAvatarUrl = "/api/v2/match/avatar/list";
  static constexpr std::string_view changeAvatarUrl = "/api/v2/match/avatar/update";
  static constexpr std::string_view getEquipListUrl = "/api/v2/match/equipment/catalog";
  static constexpr std::string_view applyEquipUrl = "/api/v2/match/equipment/apply";
  static constexpr std::string_view replaceEquipment = "/api/v2/match/equipment/apply";
  static constexpr std::string_view getQuestionUrl = "/api/v2/match/spinning/ability/questions";
  static constexpr std::string_view getQuestionScoreUrl = "/api/v2/match/spinning/ability";
  // Home page
  static constexpr std::string_view getHomeInfoUrl = "/api/v2/match/home";
  static constexpr std::string_view bicycleIndexUrl = "/api/v2/match/homepage/getRecommendMatch";
  static constexpr std::string_view getRecommendClassUrl = "/api/v2/match/homepage/getRecommendClass";
  static constexpr std::string_view getMatchListBikeUrl = "/api/v2/match/homepage/getMatchList";
  static constexpr std::string_view getRegimentListUrl = "/api/v2/match/homepage/getRegimentList";
  static constexpr std::string_view getNoticeMsgUrl = "/api/v2/match/homepage/getNoticeMsg";
  static constexpr std::string_view BroadcastRankMsg = "/api/v2/match/homepage/broadcastRankMsg?type=";
  static constexpr std::string_view SendGuideTestUrl = "/api/v2/match/workout/user/recommend";
  static constexpr std::string_view getStratPageInfoUrl = "/api/v2/match/homepage/getStartPage";
  static constexpr std::string_view dateRidingClickBtn = "/api/v2/match/homepage/stratPageVisit";
  static constexpr std::string_view rowerRoomClickBtn = "/api/v2/match/homepage/stratPageVisit";
  static constexpr std::string_view getQuickFriendInfoUrl = "/api/v2/match/homepage/getOlFriends?type={0}&page={1}";
  static constexpr std::string_view getActivityUrl = "/api/v2/match/activities";
  static constexpr std::string_view getADUrl = "/api/v2/match/ad?type={0}&mapid={1}&sid={2}";
  // Free ride, routes and explore
  static constexpr std::string_view getFreerideInfoUrl = "/api/v2/match/line";
  static constexpr std::string_view lineDetailUrl = "/api/v2/match/line/";
  static constexpr std::string_view lineRankUrl = "/api/v2/match/line/rank";
  static constexpr std::string_view getFitRouteUrl = "/api/v2/match/myLine";
  static constexpr std::string_view matchFitrouteUrl = "/api/v2/match/myLine/end";
  static constexpr std::string_view GetFit = "/api/v2/match/line/fitToJson";
  static constexpr std::string_view exploreMapDetail = "/api/v3/explore/{0}";
  static constexpr std::string_view exploreStageRank = "/api/v3/explore/{0}/event/{1}/rank?page={2}&size=100";
  static constexpr std::string_view exploreTip = "/api/v3/explore/{0}/event/{1}/read";
  static constexpr std::string_view uploadExploreEventScore = "/api/v3/explore/{0}/event/score";
  static constexpr std::string_view exploreLegInfo = "/api/v3/explore/{0}/riding/data?fit={1}&rider_ids=";
  static constexpr std::string_view explorePostLegInfo = "/api/v3/explore/{0}/riding/data";
  static constexpr std::string_view matchLegUrl = "/api/v3/explore/{0}/event/{1}/rank";
  // Events, teams and spectator
  static constexpr std::string_view getEventUrl = "/api/v2/match/event/";
  static constexpr std::string_view getEventEnrollUrl = "/api/v2/match/event/enroll";
  static constexpr std::string_view getMatchDetailUrl = "/api/v2/match/competition/";
  static constexpr std::string_view getNumberCardsUrl = "/api/v2/match/series/enrolls/cards/{0}";
  static constexpr std::string_view getCompetitionLineUrl = "/api/v2/match/event/{0}/lines";
  static constexpr std::string_view matchFinishUrl = "/api/v3/event/rank/";
  static constexpr std::string_view GetMatchComplete = "/api/v1/ranks/{0}";
  static constexpr std::string_view GetCompetitionFit = "/api/v1/parse/pb";
  static constexpr std::string_view getEventTeamRank = "/api/v3/event/team/rank/{0}?page={1}";
  static constexpr std::string_view getTeamInfo = "/api/v1/blue/team/info?omid={0}&team_name={1}";
  static constexpr std::string_view getUserJoinInfo = "/api/v1/blue/getUserJoinInfo";
  static constexpr std::string_view teamBadgeUrl = "/api/v1/blue/team/badge";
  static constexpr std::string_view getEventOrderUrl = "/api/v2/match/orders?p=";
  static constexpr std::string_view getMusicMatchResult = "/api/v3/mevent/result/";
  static constexpr std::string_view getOBNearByData = "/api/v1/live/data/{0}";
  static constexpr std::string_view queryRuzoRInfoUrl = "/api/v1/blue/info?oid=";
  static constexpr std::string_view followRuzoRUrl = "/api/v1/blue/vFollow";
  static constexpr std::string_view cancelFollowRuzoRUrl = "/api/v1/blue/vCancelFollow";
  static constexpr std::string_view supportRuzoRUrl = "/api/v1/blue/vSocial";
  static constexpr std::string_view userApplyRuzoRMatchUrl = "/api/v1/blue/enroll";
  static constexpr std::string_view userCancelApplyRuzoRMatchUrl = "/api/v1/blue/cancelEnroll";
  static constexpr std::string_view matchChallengeUrl = "/api/v3/challenge/rank/";
  static constexpr std::string_view getCampEntranceListUrl = "/api/v2/match/trainingCamps";
  static constexpr std::string_view getCampDetailUrl = "/api/v2/match/trainingCamps/";
  // Series races
  static constexpr std::string_view getSeriesEntranceListUrl = "/api/v2/match/homepage/getSeriesMatchList";
  static constexpr std::string_view getSeriesDetailUrl = "/api/v2/match/series/";
  static constexpr std::string_view getSeriesAccessUrl = "/api/v2/match/series/access/";
  static constexpr std::string_view getSeriesRankUrl = "/api/v2/match/series/ranks{0}{1}?page={2}";
  static constexpr std::string_view getSeriesTeamRank = "/api/v2/match/series/team/ranks/{0}/{1}?page={2}";
  static constexpr std::string_view getSeriesEnrollList = "/api/v2/match/series/enrolls/{0}";
  // Online rooms and date-riding rooms
  static constexpr std::string_view dateRidingCreateRoom = "/api/v2/match/openroom/create";
  static constexpr std::string_view dateRidingJoinRoom = "/api/v2/match/openroom/join";
  static constexpr std::string_view dateRidingEntryGame = "/api/v2/match/openroom/entry";
  static constexpr std::string_view dateRidingStartGame = "/api/v2/match/openroom/start";
  static constexpr std::string_view dateRidingGetUserInfo = "/api/v2/match/openroom/usersInfo";
  static constexpr std::string_view dateRidingGetRoomStatus = "/api/v2/match/openroom/status";
  static constexpr std::string_view dateRidingGetRideContents = "/api/v2/match/openroom/rideContents?size={0}&&page={1}";
  static constexpr std::string_view dateRidingSetRoute = "/api/v2/match/openroom/setRoute";
  static constexpr std::string_view dateRidingLeaveRoom = "/api/v2/match/openroom/leave";
  static constexpr std::string_view roomHallData = "/api/v2/match/room/index";
  static constexpr std::string_view roomCreateRoom = "/api/v2/match/room/create";
  static constexpr std::string_view roomSetting = "/api/v2/match/room/config";
  static constexpr std::string_view roomSettingModify = "/api/v2/match/room/{0}/config";
  static constexpr std::string_view roomCheckCode = "/api/v2/match/tip/identify?code=";
  static constexpr std::string_view roomCheckRoomInfo = "/api/v2/match/room/{0}/checkinfo";
  static constexpr std::string_view roomJoinRoom = "/api/v2/match/room/{0}/join";
  static constexpr std::string_view roomRejoinRoom = "/api/v2/match/room/{0}/rejoin";
  static constexpr std::string_view roomEntryGame = "/api/v2/match/room/{0}/entry";
  static constexpr std::string_view roomStartGame = "/api/v2/match/room/{0}/start";
  static constexpr std::string_view roomGetUserInfo = "/api/v2/match/room/{0}/usersInfo";
  static constexpr std::string_view roomGetRoomStatus = "/api/v2/match/room/{0}/status";
  static constexpr std::string_view roomGetRideContents = "/api/v2/match/room/lines";
  static constexpr std::string_view roomHeartBeat = "/api/v2/match/room/{0}/heartbeat";
  static constexpr std::string_view roomLeaveRoom = "/api/v2/match/room/{0}/leave";
  // Rowing
  static constexpr std::string_view rowerRoomHallData = "/api/v2/match/row/room/index";
  static constexpr std::string_view rowerRoomCreateRoom = "/api/v2/match/row/room/create";
  static constexpr std::string_view rowerRoomSetting = "/api/v2/match/row/room/config";
  static constexpr std::string_view rowerRoomSettingModify = "/api/v2/match/row/room/{0}/config";
  static constexpr std::string_view rowerCheckCode = "/api/v2/match/tip/identify?code=";
  static constexpr std::string_view rowerCheckRoomInfo = "/api/v2/match/row/room/{0}/checkinfo";
  static constexpr std::string_view rowerRoomJoinRoom = "/api/v2/match/row/room/{0}/join";
  static constexpr std::string_view rowerRoomRejoinRoom = "/api/v2/match/row/room/{0}/rejoin";
  static constexpr std::string_view rowerRoomGetMatchDetail = "/api/v2/match/row/event/{0}";
  static constexpr std::string_view rowerRoomEntryGame = "/api/v2/match/row/room/{0}/entry";
  static constexpr std::string_view rowerRoomStartGame = "/api/v2/match/row/room/{0}/start";
  static constexpr std::string_view rowerRoomGetUserInfo = "/api/v2/match/row/room/{0}/usersInfo";
  static constexpr std::string_view rowerRoomGetRoomStatus = "/api/v2/match/row/room/{0}/status";
  static constexpr std::string_view rowerRoomSetRoute = "/api/v2/match/openroom/setRoute";
  static constexpr std::string_view rowerRoomHeartBeat = "/api/v2/match/row/room/{0}/heartbeat";
  static constexpr std::string_view rowerRoomAddRebot = "/api/v2/match/row/room/{0}/addbot";
  static constexpr std::string_view rowerRoomRemoveRebot = "/api/v2/match/row/room/{0}/kickbot";
  static constexpr std::string_view rowerRoomLeaveRoom = "/api/v2/match/row/room/{0}/leave";
  static constexpr std::string_view rowMatchFinishUrl = "/api/v2/match/row/event/{0}/rank";
  static constexpr std::string_view getRowerRecord = "/api/v1/rowing/record?p=";
  static constexpr std::string_view getUserProfileUrlRower = "/api/v1/rowing/profile";
  static constexpr std::string_view uploadRowFitUrl = "/api/v1/rowing/third/strava/upload";
  // Workouts, classes and video
  static constexpr std::string_view getWorkoutUrl = "/api/v2/match/workout/";
  static constexpr std::string_view getRidingWorkoutStepUrl = "/api/v2/match/workout/";
  static constexpr std::string_view getWorkoutDetailUrl = "/api/v2/match/workout/class/";
  static constexpr std::string_view getMusicWorkoutDetailUrl = "/api/v2/match/workout/mclass/";
  static constexpr std::string_view getMusicWorkoutStepUrl = "/api/v2/match/workout/music/";
  static constexpr std::string_view getMusicRankUrl = "/api/v2/match/workout/music/{0}/rank";
  static constexpr std::string_view getRowerWorkoutDetailUrl = "/api/v2/match/workout/boatmclass/";
  static constexpr std::string_view getRowerWorkoutStepUrl = "/api/v2/match/workout/boatmusic/";
  static constexpr std::string_view getRowerMusicRankUrl = "/api/v2/match/workout/boatmusic/{0}/rank";
  static constexpr std::string_view myWorkoutUrl = "/api/v2/match/workout/myworkouts/getSelfWorkouts";
  static constexpr std::string_view getVideoDetailUrl = "/api/v1/video/play";
  // Results, activity history and outside platforms
  static constexpr std::string_view getRecordListUrl = "/api/v2/match/riding/record?p=";
  static constexpr std::string_view getRecordDetail = "/api/v2/match/riding/record/{0}";
  static constexpr std::string_view downloadFitUrl = "/api/v2/match/riding/download/";
  static constexpr std::string_view getUserProfileUrl = "/api/v2/match/riding/profile";
  static constexpr std::string_view uploadFitUrl = "/api/v2/match/riding/third/strava/upload";
  static constexpr std::string_view uploadMerachUrl = "/api/v2/match/riding/third/merach/upload";
  static constexpr std::string_view uploadDecathlonUrl = "/api/v2/match/riding/third/decathlon/upload";
  static constexpr std::string_view unbindStravaUrl = "/api/v2/match/riding/third/strava/unbind";
  static constexpr std::string_view unbindMerachUrl = "/api/v2/match/riding/third/merach/unbind";
  static constexpr std::string_view unbindDecathlonUrl = "/api/v2/match/riding/third/decathlon/unbind";
  // Rewards and medals
  static constexpr std::string_view userActivityBanner = "/api/v2/match/activity/banner";
  static constexpr std::string_view userActivityList = "/api/v2/match/activity/list";
  static constexpr std::string_view userActivityInfo = "/api/v2/match/activity/{0}";
  static constexpr std::string_view userActivityApply = "/api/v2/match/activity/{0}/enroll";
  static constexpr std::string_view userActivityTaskCenterInfo = "/api/v2/match/activity/{0}/mission";
  static constexpr std::string_view userActivityTaskCenterLottery = "/api/v2/match/activity/{0}/luckdraw";
  static constexpr std::string_view userActivityAwardReceive = "/api/v2/match/activity/{0}/draw";
  static constexpr std::string_view userActivityAwardReceiveList = "/api/v2/match/activity/awards?page={0}&size={1}";
  static constexpr std::string_view userActivityBroadcastMsg = "/api/v2/match/broadcasts/activity?actid=";
  static constexpr std::string_view requestMedalUrl = "/api/v2/match/medal/list";
  static constexpr std::string_view requestShareMedalUrl = "/api/v2/match/medal/detail/";
  static constexpr std::string_view viewMedalUrl = "/api/v2/match/medal/view/";
  static constexpr std::string_view confimShowMedalUrl = "/api/v2/match/medal/release/check";
  // Social, feedback and help
  static constexpr std::string_view queryUserMatchInfo = "/api/v1/blue/userMatchInfo?";
  static constexpr std::string_view followUserUrl = "/api/v1/blue/uFollow";
  static constexpr std::string_view cancelFollowUserUrl = "/api/v1/blue/uCancelFollow";
  static constexpr std::string_view supportUserUrl = "/api/v1/blue/uSocial";
  static constexpr std::string_view getMyFollows = "/api/v2/match/follows";
  static constexpr std::string_view getMyFans = "/api/v2/match/fans";
  static constexpr std::string_view getBulletscreensUrl = "/api/v1/bulletscreens/index?type=";
  static constexpr std::string_view sendBulletscreensUrl = "/api/v1/bulletscreens/send";
  static constexpr std::string_view evaluationPattern = "/api/v2/match/evaluations?type={0}&cid={1}&key={2}";
  static constexpr std::string_view evaluationResult = "/api/v2/match/evaluations/{0}";
  static constexpr std::string_view evaluationInfoSubmit = "/api/v2/match/evaluations";
  static constexpr std::string_view uploadCSRFileUrl = "/api/v1/survey/saveUserSurvey";
  static constexpr std::string_view getCSRInfoUrl = "/api/v1/survey/info";
  static constexpr std::string_view getHelpIndexUrl = "/api/v2/customer/faq/new";
  static constexpr std::string_view getHelpFAQUrl = "/api/v2/customer/faq/list";
  static constexpr std::string_view getHelpMsgUrl = "/api/v2/customer/service?timestamp=";
  // Devices
  static constexpr std::string_view deviceProfileUrl = "/api/device/v1/device/list/manufacture";
  static constexpr std::string_view newDeviceProfileUrl = "/api/app/v1/spu/infos";
  static constexpr std::string_view checkBlankDevice = "/api/v2/match/check/blank/device";
  static constexpr std::string_view getScenelistUrl = "/api/v1/zolo/scene/{0}";
  static constexpr std::string_view deviceActiveInfo = "/api/v2/match/halvik/deviceActiveInfo";

  struct Entry {
    std::string_view name;
    std::string_view path;
  };
  // Every named path, in the order above.
  static std::span<const Entry> All();

  // Challenge paths; `type` is the device-type segment ("riding" for the bicycle, "spinning" for
  // the spinning bike). The segment is escaped for use in a URL path.
  static std::string GetChallengeList(std::string_view type);
  static std::string GetChallengeTaskList(std::string_view type, int64_t cid);
  static std::string StartChallenge(std::string_view type, int64_t cid);
  static std::string ReceiveChallengeReward(std::string_view type, int64_t cid, int64_t index);
  static std::string FinishChallengeTask(std::string_view deviceType, int64_t cid);

  // Fills the "{0}", "{1}", … placeholders of `pattern` in order with the arguments written as
  // text (numbers in decimal). Placeholders without an argument are left as they are. The values
  // are inserted as given: callers escape texts that come from outside (EscapePathText).
  template <typename... Args>
  static std::string Format(std::string_view pattern, const Args&... args) {
    std::string values[] = {ToText(args)..., std::string()};
    return FormatList(pattern, std::span<const std::string>(values, sizeof...(Args)));
  }
  static std::string FormatList(std::string_view pattern, std::span<const std::string> values);

  // Percent-escapes a text for one URL path segment: every byte but A-Z a-z 0-9 "-" "." "_" "~"
  // becomes "%XX" (upper-case hex). With `keepSlashes`, "/" stays a segment separator, but a
  // segment "." or ".." has its dots escaped so that it cannot climb the path.
  static std::string EscapePathText(std::string_view text, bool keepSlashes = false);
  // Percent-escapes a text for a query value (as EscapePathText without slashes).
  static std::string EscapeQueryValue(std::string_view text) { return EscapePathText(text); }

 private:
  template <typename T>
  static std::string ToText(const T& v) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(v));
    } else {
      std::ostringstream out;
      out << v;
      return out.str();
    }
  }
};

}  // namespace quorin
