/*
 * Supplies request paths and the text tools for making them: a fixed table that pairs names with
 * constants, builders for the challenge paths, and a filler for patterns with numbered places. The
 * challenge builders share ChallengeBase, which passes the type through EscapePathText before it
 * enters the path. FormatList inserts its values exactly as given, so a caller who puts free text
 * into a path has to escape it first. The functions keep no state between calls; they return new
 * strings, or for All() a view of the constant table.
 */
#include "net/http/RequestUrl.h"

#include <array>

namespace quorin {

namespace {

// Each row holds a constant's name as text beside the constant itself, so that code can go through
// them at run time. The rows are kept by hand: a constant added to RequestUrl appears in All()
// only once it has a row here. When one is renamed, both halves need the change, because the
// compiler checks the constant but not the text. Being constexpr, the table is ready before any
// dynamic initialisation runs, and iteration follows the order of the rows.
constexpr RequestUrl::Entry kAll[] = {
      {"maintenanceUrl", RequestUrl::maintenanceUrl},
      {"upgradeUrl", RequestUrl::upgradeUrl},
      {"upgradeUrlPC", RequestUrl::upgradeUrlPC},
      {"addressableUrl", RequestUrl::addressableUrl},
      {"resourceUrl", RequestUrl::resourceUrl},
      {"getServerUrl", RequestUrl::getServerUrl},
      {"msgConfigUrl", RequestUrl::msgConfigUrl},
      {"keepHeartBeat", RequestUrl::keepHeartBeat},
      {"enterRoomUrl", RequestUrl::enterRoomUrl},
      {"configLog", RequestUrl::configLog},
      {"getUptokenUrl", RequestUrl::getUptokenUrl},
      {"loginUrl", RequestUrl::loginUrl},
      {"loginByTokenUrl", RequestUrl::loginByTokenUrl},
      {"platformConfigUrl", RequestUrl::platformConfigUrl},
      {"checkNickname", RequestUrl::checkNickname},
      {"mailCheckUrl", RequestUrl::mailCheckUrl},
      {"mailRegisterUrl", RequestUrl::mailRegisterUrl},
      {"checkEmailUrl", RequestUrl::checkEmailUrl},
      {"checkRegisterEmailCodeUrl", RequestUrl::checkRegisterEmailCodeUrl},
      {"mailResetCodeUrl", RequestUrl::mailResetCodeUrl},
      {"mailResetCodeCheckUrl", RequestUrl::mailResetCodeCheckUrl},
      {"mailResetPasswordUrl", RequestUrl::mailResetPasswordUrl},
      {"checkEmailExitUrl", RequestUrl::checkEmailExitUrl},
      {"checkPhoneNumberUrl", RequestUrl::checkPhoneNumberUrl},
      {"registerByPhoneUrl", RequestUrl::registerByPhoneUrl},
      {"checkRegisterPhoneCodeUrl", RequestUrl::checkRegisterPhoneCodeUrl},
      {"sendRegisterPhoneCodeUrl", RequestUrl::sendRegisterPhoneCodeUrl},
      {"checkResetPhoneCodeUrl", RequestUrl::checkResetPhoneCodeUrl},
      {"sendResetPhoneCodeUrl", RequestUrl::sendResetPhoneCodeUrl},
      {"resetPasswordByPhoneUrl", RequestUrl::resetPasswordByPhoneUrl},
      {"passwordCheckUrl", RequestUrl::passwordCheckUrl},
      {"changePassword", RequestUrl::changePassword},
      {"phoneBineGetCode", RequestUrl::phoneBineGetCode},
      {"phoneBine", RequestUrl::phoneBine},
      {"emailBineGetCode", RequestUrl::emailBineGetCode},
      {"emailBine", RequestUrl::emailBine},
      {"wechatLogin", RequestUrl::wechatLogin},
      {"wechatRegister", RequestUrl::wechatRegister},
      {"wechatGetPhoneCode", RequestUrl::wechatGetPhoneCode},
      {"wechatCheckPhoneCode", RequestUrl::wechatCheckPhoneCode},
      {"wechatBine", RequestUrl::wechatBine},
      {"wechatUnbine", RequestUrl::wechatUnbine},
      {"appleLogin", RequestUrl::appleLogin},
      {"appleRegister", RequestUrl::appleRegister},
      {"appleGetPhoneCode", RequestUrl::appleGetPhoneCode},
      {"appleCheckPhoneCode", RequestUrl::appleCheckPhoneCode},
      {"appleBind", RequestUrl::appleBind},
      {"appleUnbind", RequestUrl::appleUnbind},
      {"exportInfoUrl", RequestUrl::exportInfoUrl},
      {"eraseAccountUrl", RequestUrl::eraseAccountUrl},
      {"getRealNameInfo", RequestUrl::getRealNameInfo},
      {"getUserInfoUrl", RequestUrl::getUserInfoUrl},
      {"completeUserInfoUrl", RequestUrl::completeUserInfoUrl},
      {"updateProfileUrl", RequestUrl::updateProfileUrl},
      {"getCheckHeightCountUrl", RequestUrl::getCheckHeightCountUrl},
      {"getAvatarUrl", RequestUrl::getAvatarUrl},
      {"changeAvatarUrl", RequestUrl::changeAvatarUrl},
      {"getEquipListUrl", RequestUrl::getEquipListUrl},
      {"applyEquipUrl", RequestUrl::applyEquipUrl},
      {"replaceEquipment", RequestUrl::replaceEquipment},
      {"getQuestionUrl", RequestUrl::getQuestionUrl},
      {"getQuestionScoreUrl", RequestUrl::getQuestionScoreUrl},
      {"getHomeInfoUrl", RequestUrl::getHomeInfoUrl},
      {"bicycleIndexUrl", RequestUrl::bicycleIndexUrl},
      {"getRecommendClassUrl", RequestUrl::getRecommendClassUrl},
      {"getMatchListBikeUrl", RequestUrl::getMatchListBikeUrl},
      {"getRegimentListUrl", RequestUrl::getRegimentListUrl},
      {"getNoticeMsgUrl", RequestUrl::getNoticeMsgUrl},
      {"BroadcastRankMsg", RequestUrl::BroadcastRankMsg},
      {"SendGuideTestUrl", RequestUrl::SendGuideTestUrl},
      {"getStratPageInfoUrl", RequestUrl::getStratPageInfoUrl},
      {"dateRidingClickBtn", RequestUrl::dateRidingClickBtn},
      {"rowerRoomClickBtn", RequestUrl::rowerRoomClickBtn},
      {"getQuickFriendInfoUrl", RequestUrl::getQuickFriendInfoUrl},
      {"getActivityUrl", RequestUrl::getActivityUrl},
      {"getADUrl", RequestUrl::getADUrl},
      {"getFreerideInfoUrl", RequestUrl::getFreerideInfoUrl},
      {"lineDetailUrl", RequestUrl::lineDetailUrl},
      {"lineRankUrl", RequestUrl::lineRankUrl},
      {"getFitRouteUrl", RequestUrl::getFitRouteUrl},
      {"matchFitrouteUrl", RequestUrl::matchFitrouteUrl},
      {"GetFit", RequestUrl::GetFit},
      {"exploreMapDetail", RequestUrl::exploreMapDetail},
      {"exploreStageRank", RequestUrl::exploreStageRank},
      {"exploreTip", RequestUrl::exploreTip},
      {"uploadExploreEventScore", RequestUrl::uploadExploreEventScore},
      {"exploreLegInfo", RequestUrl::exploreLegInfo},
      {"explorePostLegInfo", RequestUrl::explorePostLegInfo},
      {"matchLegUrl", RequestUrl::matchLegUrl},
      {"getEventUrl", RequestUrl::getEventUrl},
      {"getEventEnrollUrl", RequestUrl::getEventEnrollUrl},
      {"getMatchDetailUrl", RequestUrl::getMatchDetailUrl},
      {"getNumberCardsUrl", RequestUrl::getNumberCardsUrl},
      {"getCompetitionLineUrl", RequestUrl::getCompetitionLineUrl},
      {"matchFinishUrl", RequestUrl::matchFinishUrl},
      {"GetMatchComplete", RequestUrl::GetMatchComplete},
      {"GetCompetitionFit", RequestUrl::GetCompetitionFit},
      {"getEventTeamRank", RequestUrl::getEventTeamRank},
      {"getTeamInfo", RequestUrl::getTeamInfo},
      {"getUserJoinInfo", RequestUrl::getUserJoinInfo},
      {"teamBadgeUrl", RequestUrl::teamBadgeUrl},
      {"getEventOrderUrl", RequestUrl::getEventOrderUrl},
      {"getMusicMatchResult", RequestUrl::getMusicMatchResult},
      {"getOBNearByData", RequestUrl::getOBNearByData},
      {"queryRuzoRInfoUrl", RequestUrl::queryRuzoRInfoUrl},
      {"followRuzoRUrl", RequestUrl::followRuzoRUrl},
      {"cancelFollowRuzoRUrl", RequestUrl::cancelFollowRuzoRUrl},
      {"supportRuzoRUrl", RequestUrl::supportRuzoRUrl},
      {"userApplyRuzoRMatchUrl", RequestUrl::userApplyRuzoRMatchUrl},
      {"userCancelApplyRuzoRMatchUrl", RequestUrl::userCancelApplyRuzoRMatchUrl},
      {"matchChallengeUrl", RequestUrl::matchChallengeUrl},
      {"getCampEntranceListUrl", RequestUrl::getCampEntranceListUrl},
      {"getCampDetailUrl", RequestUrl::getCampDetailUrl},
      {"getSeriesEntranceListUrl", RequestUrl::getSeriesEntranceListUrl},
      {"getSeriesDetailUrl", RequestUrl::getSeriesDetailUrl},
      {"getSeriesAccessUrl", RequestUrl::getSeriesAccessUrl},
      {"getSeriesRankUrl", RequestUrl::getSeriesRankUrl},
      {"getSeriesTeamRank", RequestUrl::getSeriesTeamRank},
      {"getSeriesEnrollList", RequestUrl::getSeriesEnrollList},
      {"dateRidingCreateRoom", RequestUrl::dateRidingCreateRoom},
      {"dateRidingJoinRoom", RequestUrl::dateRidingJoinRoom},
      {"dateRidingEntryGame", RequestUrl::dateRidingEntryGame},
      {"dateRidingStartGame", RequestUrl::dateRidingStartGame},
      {"dateRidingGetUserInfo", RequestUrl::dateRidingGetUserInfo},
      {"dateRidingGetRoomStatus", RequestUrl::dateRidingGetRoomStatus},
      {"dateRidingGetRideContents", RequestUrl::dateRidingGetRideContents},
      {"dateRidingSetRoute", RequestUrl::dateRidingSetRoute},
      {"dateRidingLeaveRoom", RequestUrl::dateRidingLeaveRoom},
      {"roomHallData", RequestUrl::roomHallData},
      {"roomCreateRoom", RequestUrl::roomCreateRoom},
      {"roomSetting", RequestUrl::roomSetting},
      {"roomSettingModify", RequestUrl::roomSettingModify},
      {"roomCheckCode", RequestUrl::roomCheckCode},
      {"roomCheckRoomInfo", RequestUrl::roomCheckRoomInfo},
      {"roomJoinRoom", RequestUrl::roomJoinRoom},
      {"roomRejoinRoom", RequestUrl::roomRejoinRoom},
      {"roomEntryGame", RequestUrl::roomEntryGame},
      {"roomStartGame", RequestUrl::roomStartGame},
      {"roomGetUserInfo", RequestUrl::roomGetUserInfo},
      {"roomGetRoomStatus", RequestUrl::roomGetRoomStatus},
      {"roomGetRideContents", RequestUrl::roomGetRideContents},
      {"roomHeartBeat", RequestUrl::roomHeartBeat},
      {"roomLeaveRoom", RequestUrl::roomLeaveRoom},
      {"rowerRoomHallData", RequestUrl::rowerRoomHallData},
      {"rowerRoomCreateRoom", RequestUrl::rowerRoomCreateRoom},
      {"rowerRoomSetting", RequestUrl::rowerRoomSetting},
      {"rowerRoomSettingModify", RequestUrl::rowerRoomSettingModify},
      {"rowerCheckCode", RequestUrl::rowerCheckCode},
      {"rowerCheckRoomInfo", RequestUrl::rowerCheckRoomInfo},
      {"rowerRoomJoinRoom", RequestUrl::rowerRoomJoinRoom},
      {"rowerRoomRejoinRoom", RequestUrl::rowerRoomRejoinRoom},
      {"rowerRoomGetMatchDetail", RequestUrl::rowerRoomGetMatchDetail},
      {"rowerRoomEntryGame", RequestUrl::rowerRoomEntryGame},
      {"rowerRoomStartGame", RequestUrl::rowerRoomStartGame},
      {"rowerRoomGetUserInfo", RequestUrl::rowerRoomGetUserInfo},
      {"rowerRoomGetRoomStatus", RequestUrl::rowerRoomGetRoomStatus},
      {"rowerRoomSetRoute", RequestUrl::rowerRoomSetRoute},
      {"rowerRoomHeartBeat", RequestUrl::rowerRoomHeartBeat},
      {"rowerRoomAddRebot", RequestUrl::rowerRoomAddRebot},
      {"rowerRoomRemoveRebot", RequestUrl::rowerRoomRemoveRebot},
      {"rowerRoomLeaveRoom", RequestUrl::rowerRoomLeaveRoom},
      {"rowMatchFinishUrl", RequestUrl::rowMatchFinishUrl},
      {"getRowerRecord", RequestUrl::getRowerRecord},
      {"getUserProfileUrlRower", RequestUrl::getUserProfileUrlRower},
      {"uploadRowFitUrl", RequestUrl::uploadRowFitUrl},
      {"getWorkoutUrl", RequestUrl::getWorkoutUrl},
      {"getRidingWorkoutStepUrl", RequestUrl::getRidingWorkoutStepUrl},
      {"getWorkoutDetailUrl", RequestUrl::getWorkoutDetailUrl},
      {"getMusicWorkoutDetailUrl", RequestUrl::getMusicWorkoutDetailUrl},
      {"getMusicWorkoutStepUrl", RequestUrl::getMusicWorkoutStepUrl},
      {"getMusicRankUrl", RequestUrl::getMusicRankUrl},
      {"getRowerWorkoutDetailUrl", RequestUrl::getRowerWorkoutDetailUrl},
      {"getRowerWorkoutStepUrl", RequestUrl::getRowerWorkoutStepUrl},
      {"getRowerMusicRankUrl", RequestUrl::getRowerMusicRankUrl},
      {"myWorkoutUrl", RequestUrl::myWorkoutUrl},
      {"getVideoDetailUrl", RequestUrl::getVideoDetailUrl},
      {"getRecordListUrl", RequestUrl::getRecordListUrl},
      {"getRecordDetail", RequestUrl::getRecordDetail},
      {"downloadFitUrl", RequestUrl::downloadFitUrl},
      {"getUserProfileUrl", RequestUrl::getUserProfileUrl},
      {"uploadFitUrl", RequestUrl::uploadFitUrl},
      {"uploadMerachUrl", RequestUrl::uploadMerachUrl},
      {"uploadDecathlonUrl", RequestUrl::uploadDecathlonUrl},
      {"unbindStravaUrl", RequestUrl::unbindStravaUrl},
      {"unbindMerachUrl", RequestUrl::unbindMerachUrl},
      {"unbindDecathlonUrl", RequestUrl::unbindDecathlonUrl},
      {"userActivityBanner", RequestUrl::userActivityBanner},
      {"userActivityList", RequestUrl::userActivityList},
      {"userActivityInfo", RequestUrl::userActivityInfo},
      {"userActivityApply", RequestUrl::userActivityApply},
      {"userActivityTaskCenterInfo", RequestUrl::userActivityTaskCenterInfo},
      {"userActivityTaskCenterLottery", RequestUrl::userActivityTaskCenterLottery},
      {"userActivityAwardReceive", RequestUrl::userActivityAwardReceive},
      {"userActivityAwardReceiveList", RequestUrl::userActivityAwardReceiveList},
      {"userActivityBroadcastMsg", RequestUrl::userActivityBroadcastMsg},
      {"requestMedalUrl", RequestUrl::requestMedalUrl},
      {"requestShareMedalUrl", RequestUrl::requestShareMedalUrl},
      {"viewMedalUrl", RequestUrl::viewMedalUrl},
      {"confimShowMedalUrl", RequestUrl::confimShowMedalUrl},
      {"queryUserMatchInfo", RequestUrl::queryUserMatchInfo},
      {"followUserUrl", RequestUrl::followUserUrl},
      {"cancelFollowUserUrl", RequestUrl::cancelFollowUserUrl},
      {"supportUserUrl", RequestUrl::supportUserUrl},
      {"getMyFollows", RequestUrl::getMyFollows},
      {"getMyFans", RequestUrl::getMyFans},
      {"getBulletscreensUrl", RequestUrl::getBulletscreensUrl},
      {"sendBulletscreensUrl", RequestUrl::sendBulletscreensUrl},
      {"evaluationPattern", RequestUrl::evaluationPattern},
      {"evaluationResult", RequestUrl::evaluationResult},
      {"evaluationInfoSubmit", RequestUrl::evaluationInfoSubmit},
      {"uploadCSRFileUrl", RequestUrl::uploadCSRFileUrl},
      {"getCSRInfoUrl", RequestUrl::getCSRInfoUrl},
      {"getHelpIndexUrl", RequestUrl::getHelpIndexUrl},
      {"getHelpFAQUrl", RequestUrl::getHelpFAQUrl},
      {"getHelpMsgUrl", RequestUrl::getHelpMsgUrl},
      {"deviceProfileUrl", RequestUrl::deviceProfileUrl},
      {"newDeviceProfileUrl", RequestUrl::newDeviceProfileUrl},
      {"checkBlankDevice", RequestUrl::checkBlankDevice},
      {"getScenelistUrl", RequestUrl::getScenelistUrl},
      {"deviceActiveInfo", RequestUrl::deviceActiveInfo},
};

// Common front of the challenge paths, without a host and without a closing slash, so callers add
// the "/" themselves. For "bike" it gives /api/v2/match/bike/challenge. The type is escaped
// because it lands in the middle of the path: "a b" becomes a%20b, and a "?" becomes %3F instead
// of starting the query. An empty type is not refused and leaves two slashes in a row.
std::string ChallengeBase(std::string_view type) {
  return "/api/v2/match/" + RequestUrl::EscapePathText(type) + "/challenge";
}

}  // namespace

// The span takes its length from the array and points straight at it, so nothing is copied and the
// view stays valid for the whole run of the program.
std::span<const RequestUrl::Entry> RequestUrl::All() { return kAll; }

// The list lives at the base path itself; the other challenge paths go deeper by adding an id.
std::string RequestUrl::GetChallengeList(std::string_view type) { return ChallengeBase(type); }

std::string RequestUrl::GetChallengeTaskList(std::string_view type, int64_t cid) {
  // Type "bike" with cid 12 gives /api/v2/match/bike/challenge/12/tasks. The id needs no escaping,
  // since to_string yields digits with at most a leading minus. Its range is not checked, so zero
  // or a negative id goes into the path as it is.
  return ChallengeBase(type) + "/" + std::to_string(cid) + "/tasks";
}

std::string RequestUrl::StartChallenge(std::string_view type, int64_t cid) {
  // The id takes the same place as in the task list and only the last segment differs: cid 12 ends
  // in /challenge/12/start.
  return ChallengeBase(type) + "/" + std::to_string(cid) + "/start";
}

std::string RequestUrl::ReceiveChallengeReward(std::string_view type, int64_t cid, int64_t index) {
  // The challenge id comes first and the index last: cid 12 and index 3 end in
  // /challenge/12/receive/3. Both are int64_t, so swapped arguments would compile and quietly name
  // another reward.
  return ChallengeBase(type) + "/" + std::to_string(cid) + "/receive/" + std::to_string(index);
}

std::string RequestUrl::FinishChallengeTask(std::string_view deviceType, int64_t cid) {
  // The path names the challenge only; no task number is part of it. deviceType fills the same
  // segment as type in the other builders, so cid 12 for "bike" gives
  // /api/v2/match/bike/challenge/12/complete.
  return ChallengeBase(deviceType) + "/" + std::to_string(cid) + "/complete";
}

// Replaces each {n} by values[n] in one pass from left to right. With the single value "7",
// "/a/{0}/b/{1}" becomes "/a/7/b/{1}": a place without a value stays as text and is not an error.
// A value may be used several times or not at all. Inserted text is not scanned again, so a value
// that itself contains "{0}" is kept literally.
std::string RequestUrl::FormatList(std::string_view pattern, std::span<const std::string> values) {
  std::string out;
  // The 16 extra characters are only a guess at the growth; longer values still fit, at the price
  // of a reallocation.
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      size_t close = pattern.find('}', i + 1);
      // Needs a closing brace with at least one character before it, so "{}" and a brace that is
      // never closed are copied as plain text.
      if (close != std::string_view::npos && close > i + 1) {
        std::string_view digits = pattern.substr(i + 1, close - i - 1);
        // At most three digits count as an index, so "{0001}" stays text while "{007}" means index
        // 7. For longer runs the sum below may wrap, which is harmless for size_t, and the result
        // is not used because allDigits is already false.
        bool allDigits = digits.size() <= 3;
        size_t index = 0;
        for (char c : digits) {
          if (c < '0' || c > '9') allDigits = false;
          else index = index * 10 + static_cast<size_t>(c - '0');
        }
        // The index is compared with the number of values before use, so an empty list leaves the
        // whole pattern unchanged.
        if (allDigits && index < values.size()) {
          out += values[index];
          // Jumps to the closing brace; the loop's own ++i then steps past it.
          i = close;
          continue;
        }
      }
    }
    // Only this one character is copied when no place was recognised, so the search starts again
    // right behind it. In "{{0}" the first brace finds "{0" as its content and is kept, then "{0}"
    // is replaced.
    out += pattern[i];
  }
  return out;
}

// Percent-encodes text for use in a URL path, byte by byte, so a character of three UTF-8 bytes
// becomes three escapes. A space gives %20, unlike RequestSigning::Escape, which gives "+" and
// works on whole characters; the two must not be exchanged. A "%" is escaped as well, so running
// the function twice turns a space into %2520. keepSlashes decides whether "/" separates segments
// or is data.
std::string RequestUrl::EscapePathText(std::string_view text, bool keepSlashes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto escapeSegment = [](std::string_view seg, std::string& out) {
    // A segment of just "." or ".." has a special meaning in a path, so its dots are written as
    // %2E. Longer segments keep theirs: "v1.2" and "..." pass unchanged.
    bool dots = !seg.empty() && seg.size() <= 2 && seg.find_first_not_of('.') == std::string_view::npos;
    // The unsigned type matters: as a signed char, a byte above 127 would be negative and c >> 4
    // would index in front of kHex.
    for (unsigned char c : seg) {
      // These are the unreserved characters of URLs. The ranges are spelled out so that the result
      // does not depend on the locale, as isalnum would.
      bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_' || c == '~' || (c == '.' && !dots);
      if (plain) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        // High half first, then the low half: byte 2F gives "%2F".
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
  };
  std::string out;
  out.reserve(text.size());
  if (!keepSlashes) {
    // The whole text is one segment here, so "a/b" becomes a%2Fb. The dot rule also looks at the
    // whole text, which means "a/.." turns into "a%2F.." with its dots kept.
    escapeSegment(text, out);
    return out;
  }
  // Escapes the pieces between slashes one at a time, so the dot rule applies to each: "a/../b"
  // becomes "a/%2E%2E/b".
  size_t start = 0;
  while (true) {
    size_t slash = text.find('/', start);
    // An empty piece adds nothing, so leading, doubled and closing slashes come out as they went
    // in. After a closing slash start equals the size of the text, which substr accepts and
    // answers with an empty view.
    escapeSegment(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start), out);
    // The last piece has no slash behind it. Leaving here, after escaping and before the append,
    // keeps the output from gaining a slash that the input did not have.
    if (slash == std::string_view::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace quorin
