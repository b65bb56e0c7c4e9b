/*
 * Fetches campaign activity data over HTTP and turns the JSON replies into typed records that are
 * kept in the store or handed to the caller. A request coroutine sends URL and token, lets Failed
 * log the outcome, then passes the reply's data to a Read function. Those functions walk the JSON
 * through Reader, whose shared flag lets one bad field fail the whole reply. Banners, list, detail
 * and task centre are emptied before their request is sent, while reward records and broadcasts
 * change only after a good read. Members are used on both sides of a co_await, so the store must
 * outlive its running requests.
 */
#include "rewards/activity/UserActivityMan.h"

#include "engine/Log.h"
#include "net/http/RequestUrl.h"
#include "net/http/ServerConfig.h"
#include "net/http/TaskableHTTP.h"
#include "net/session/NetworkController.h"
#include "shell/GameController.h"
#include "shell/RootManagers.h"

namespace quorin {

using json = nlohmann::json;

namespace {

// Reads an object by key: a missing key keeps the default, a key of the wrong type marks the
// whole read as failed.
struct Reader {
  // Both members are references: the JSON and the flag must outlive the Reader. Nested Readers are
  // given the same `ok`, so a failure deep in the tree reaches the outermost function.
  const json& o;
  bool& ok;
  // A JSON null counts as missing. The other methods ask this first because the const operator[]
  // of nlohmann::json must not be used with an absent key.
  bool Has(const char* k) const { return o.is_object() && o.contains(k) && !o[k].is_null(); }
  template <typename T>
  void Int(const char* k, T& out) {
    if (!Has(k)) return;
    // Integers only: 3 is read, while 3.0 and "3" fail the read. `out` keeps its default on
    // failure.
    if (!o[k].is_number_integer()) {
      ok = false;
      return;
    }
    out = o[k].get<T>();
  }
  void Str(const char* k, std::string& out) {
    if (!Has(k)) return;
    if (!o[k].is_string()) {
      ok = false;
      return;
    }
    out = o[k].get<std::string>();
  }
  void Bool(const char* k, bool& out) {
    if (!Has(k)) return;
    if (!o[k].is_boolean()) {
      ok = false;
      return;
    }
    out = o[k].get<bool>();
  }
  // The member object, or nullptr (missing); a member that is no object fails the read.
  const json* Obj(const char* k) {
    // The pointer leads into the parsed document and is valid only as long as that is. Callers
    // need not tell missing from mistyped here, since the second also clears `ok`.
    if (!Has(k)) return nullptr;
    if (!o[k].is_object()) {
      ok = false;
      return nullptr;
    }
    return &o[k];
  }
  const json* Arr(const char* k) {
    if (!Has(k)) return nullptr;
    if (!o[k].is_array()) {
      ok = false;
      return nullptr;
    }
    return &o[k];
  }
};

// Answers the shared flag, not just this one check. Once an earlier element has failed, a proper
// object gets false too, and the caller returns its defaults early; the result is thrown away in
// the end anyway.
bool IsObject(const json& j, bool& ok) {
  if (!j.is_object()) ok = false;
  return ok;
}

BannerItem Banner(const json& j, bool& ok) {
  BannerItem b;
  if (!IsObject(j, ok)) return b;
  Reader r{j, ok};
  r.Int("actid", b.actid);
  r.Str("banner", b.banner);
  r.Int("status", b.status);
  r.Bool("ended", b.ended);
  return b;
}

// Has no IsObject check because its callers pass what Obj returned, which is an object already.
GroupAward ReadGroupAward(const json& j, bool& ok) {
  GroupAward a;
  Reader r{j, ok};
  r.Str("text", a.text);
  r.Str("name", a.name);
  r.Str("img", a.img);
  return a;
}

TaskInfo Task(const json& j, bool& ok) {
  TaskInfo t;
  if (!IsObject(j, ok)) return t;
  Reader r{j, ok};
  r.Int("tid", t.tid);
  r.Str("name", t.name);
  r.Int("total", t.total);
  r.Int("num", t.num);
  r.Int("status", t.status);
  r.Int("start_type", t.start_type);
  r.Int("entry_type", t.entry_type);
  r.Int("sport_mode", t.sport_mode);
  // The optional is filled only when the key is there, so a task without an award stays distinct
  // from one whose award has empty texts.
  if (const json* a = r.Obj("award")) {
    TaskAward aw;
    Reader ra{*a, ok};
    ra.Str("name", aw.name);
    ra.Str("img", aw.img);
    t.award = aw;
  }
  r.Int("index", t.index);
  // `jump` is a plain member, not an optional: without the key it keeps the defaults of JumpType.
  if (const json* jp = r.Obj("jump")) {
    Reader rj{*jp, ok};
    rj.Int("mode", t.jump.mode);
    rj.Int("page", t.jump.page);
    rj.Str("p1", t.jump.p1);
    rj.Str("p2", t.jump.p2);
    rj.Str("p3", t.jump.p3);
    rj.Str("p4", t.jump.p4);
    rj.Int("act", t.jump.act);
  }
  return t;
}

// Tasks are read into the group in the order of the reply. A bad task does not end the loop, but
// its cleared flag makes the whole task centre reply unreadable.
GroupInfo Group(const json& j, bool& ok) {
  GroupInfo g;
  if (!IsObject(j, ok)) return g;
  Reader r{j, ok};
  r.Int("tgid", g.tgid);
  r.Str("name", g.name);
  r.Int("start_at", g.start_at);
  r.Int("end_at", g.end_at);
  r.Int("total", g.total);
  r.Int("num", g.num);
  r.Int("status", g.status);
  if (const json* a = r.Arr("tasks"))
    for (const auto& t : *a) g.tasks.push_back(Task(t, ok));
  if (const json* a = r.Obj("award")) g.award = ReadGroupAward(*a, ok);
  if (const json* p = r.Obj("pre_cond")) {
    GroupPreCondition pc;
    Reader rp{*p, ok};
    rp.Int("tgid", pc.tgid);
    rp.Str("name", pc.name);
    g.pre_cond = pc;
  }
  return g;
}

Award ReadAward(const json& j, bool& ok) {
  Award a;
  Reader r{j, ok};
  r.Str("name", a.name);
  r.Str("img", a.img);
  r.Str("type", a.type);
  if (const json* e = r.Obj("equipment")) {
    AwardEquipment eq;
    Reader re{*e, ok};
    re.Str("male_eid", eq.male_eid);
    re.Str("female_eid", eq.female_eid);
    re.Bool("has_expire", eq.has_expire);
    re.Int("expire_days", eq.expire_days);
    a.equipment = eq;
  }
  // Checks the type only and drops the result: "manual": 7 fails the read, while an object passes
  // and is not kept.
  r.Obj("manual");
  return a;
}

// Runs `one` on each element with a common flag, so nine good entries and one bad give nullopt
// rather than a list of nine. An empty array is a success and gives an empty list.
template <typename T, typename F>
std::optional<std::vector<T>> ReadArray(const json& data, F one) {
  if (!data.is_array()) return std::nullopt;
  bool ok = true;
  std::vector<T> out;
  for (const auto& e : data) out.push_back(one(e, ok));
  if (!ok) return std::nullopt;
  return out;
}

// The hook wins when set. The manager is tested for null because a request can be made without a
// root, as the tests do.
std::string Token() {
  if (UserActivityMan::hooks.token) return UserActivityMan::hooks.token();
  return GameController::manager ? GameController::manager->serverToken : "";
}
std::string Url(std::string_view path) { return ServerConfig::HttpReqUrl() + std::string(path); }

// A failed request: the exception or the envelope, logged.
bool Failed(const TaskableAccessResult& r, const char* what) {
  // Only a carried exception counts as failed here. A reply with a code such as 500 is logged and
  // answers false, so callers that depend on the code compare serverCode themselves.
  if (r.hasError()) {
    engine::Log::Warning(what, r.exception.value_or(""));
    return true;
  }
  engine::Log::Info("[Activity] reply code ", r.serverCode, " ", r.rawServerData.dump());
  return false;
}

}  // namespace

std::optional<std::vector<BannerItem>> ReadBanners(const json& data) { return ReadArray<BannerItem>(data, Banner); }

std::optional<std::vector<ActivityItem>> ReadActivityItems(const json& data) {
  return ReadArray<ActivityItem>(data, [](const json& j, bool& ok) {
    ActivityItem a;
    if (!IsObject(j, ok)) return a;
    Reader r{j, ok};
    r.Int("actid", a.actid);
    r.Str("name", a.name);
    r.Bool("has_hint", a.has_hint);
    return a;
  });
}

std::optional<ActivityInfo> ReadActivityInfo(const json& data) {
  bool ok = true;
  // `ok` is still true at this point, so false can only mean that `data` is no object.
  if (!IsObject(data, ok)) return std::nullopt;
  ActivityInfo a;
  Reader r{data, ok};
  if (const json* i = r.Obj("info")) {
    Reader ri{*i, ok};
    auto& d = a.info;
    ri.Int("actid", d.actid);
    ri.Str("name", d.name);
    ri.Str("subject", d.subject);
    ri.Str("subtitle", d.subtitle);
    ri.Int("start_at", d.start_at);
    ri.Int("end_at", d.end_at);
    ri.Str("rules", d.rules);
    ri.Int("status", d.status);
    ri.Int("stage", d.stage);
  }
  if (const json* p = r.Obj("grand_prize")) {
    ActivityInfoPrize gp;
    Reader rp{*p, ok};
    rp.Str("name", gp.name);
    rp.Str("img", gp.img);
    a.grand_prize = gp;
  }
  if (const json* aw = r.Arr("awards")) {
    // Created before the loop so that an empty "awards" array gives an empty list, while a missing
    // key leaves nullopt.
    a.awards.emplace();
    for (const auto& e : *aw) {
      ActivityInfoGroupItem g;
      // Leaves the loop at the first entry found after a failure. The awards collected so far are
      // dropped with the rest by the check of `ok` below.
      if (!IsObject(e, ok)) break;
      Reader re{e, ok};
      re.Str("name", g.name);
      re.Str("img", g.img);
      re.Str("from", g.from);
      a.awards->push_back(g);
    }
  }
  if (!ok) return std::nullopt;
  return a;
}

std::optional<TaskCenterInfo> ReadTaskCenterInfo(const json& data) {
  bool ok = true;
  if (!IsObject(data, ok)) return std::nullopt;
  TaskCenterInfo t;
  Reader r{data, ok};
  if (const json* g = r.Arr("groups"))
    for (const auto& e : *g) t.groups.push_back(Group(e, ok));
  if (const json* p = r.Obj("progress")) {
    Progress pr;
    Reader rp{*p, ok};
    rp.Int("total", pr.total);
    rp.Int("num", pr.num);
    rp.Int("status", pr.status);
    // Read through `rp`, not `r`: the prize sits inside the progress object.
    if (const json* z = rp.Obj("prize")) pr.prize = ReadGroupAward(*z, ok);
    t.progress = pr;
  }
  if (!ok) return std::nullopt;
  return t;
}

// A reply without "award" is still readable and gives an Award with default values. Only a wrong
// type makes nullopt.
std::optional<ReceiveAward> ReadReceiveAward(const json& data) {
  bool ok = true;
  if (!IsObject(data, ok)) return std::nullopt;
  ReceiveAward a;
  Reader r{data, ok};
  if (const json* aw = r.Obj("award")) a.award = ReadAward(*aw, ok);
  if (!ok) return std::nullopt;
  return a;
}

// Losing is a valid result: {"win":0} gives a record with win 0 and a default award, whereas
// {"win":"yes"} gives nullopt. Callers can therefore tell a lost draw from a failed one.
std::optional<LotteryAward> ReadLotteryAward(const json& data) {
  bool ok = true;
  if (!IsObject(data, ok)) return std::nullopt;
  LotteryAward a;
  Reader r{data, ok};
  r.Int("win", a.win);
  if (const json* aw = r.Obj("award")) a.award = ReadAward(*aw, ok);
  if (!ok) return std::nullopt;
  return a;
}

std::optional<std::vector<RewardRecordItem>> ReadRewardRecordPage(const json& data) {
  bool ok = true;
  if (!IsObject(data, ok)) return std::nullopt;
  Reader r{data, ok};
  // The paging numbers are checked for their type but not used; the store works out its page from
  // the number of records it holds.
  int32_t ignored = 0;
  r.Int("page", ignored);
  r.Int("size", ignored);
  r.Int("count", ignored);
  std::vector<RewardRecordItem> out;
  if (const json* a = r.Arr("awards"))
    for (const auto& e : *a) {
      RewardRecordItem it;
      if (!IsObject(e, ok)) break;
      Reader re{e, ok};
      re.Str("type", it.type);
      re.Str("name", it.name);
      re.Str("img", it.img);
      re.Str("get_at", it.get_at);
      re.Str("code_img", it.code_img);
      re.Int("status", it.status);
      re.Str("contact", it.contact);
      out.push_back(it);
    }
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<UserActivityBroadcast>> ReadBroadcasts(const json& data) {
  return ReadArray<UserActivityBroadcast>(data, [](const json& j, bool& ok) {
    UserActivityBroadcast b;
    if (!IsObject(j, ok)) return b;
    Reader r{j, ok};
    // Read as 64 bits so that the range can be checked before narrowing. -4 and 4294967296 fail
    // the read, 4294967295 is the largest that passes; a direct cast would wrap them into some
    // other rider's id.
    int64_t uid = 0;
    r.Int("uid", uid);
    if (uid < 0 || uid > static_cast<int64_t>(UINT32_MAX)) ok = false;
    b.uid = static_cast<uint32_t>(uid);
    r.Str("user_name", b.user_name);
    r.Int("actid", b.actid);
    r.Int("tgid", b.tgid);
    r.Int("tid", b.tid);
    r.Int("aid", b.aid);
    r.Str("name", b.name);
    r.Int("time", b.time);
    return b;
  });
}

// Hands over a factory for the slot; the store itself is made when that factory runs.
void UserActivityMan::Install() {
  ManagerSlots::Install(kSlot, "userActivityMan", [] { return std::make_unique<UserActivityMan>(); });
}

UserActivityMan* UserActivityMan::Instance() {
  return CurrentRootManager<UserActivityMan>();
}

// Whole seconds by integer division, so 1999 ms gives 1. With neither a hook nor a network
// controller the answer is 0, which RequestActivityInfo takes as earlier than any positive end_at.
int64_t UserActivityMan::ServerSeconds() {
  if (hooks.serverTimeMs) return hooks.serverTimeMs() / 1000;
  if (NetworkController::manager) return NetworkController::manager->GetServerTime() / 1000;
  return 0;
}

engine::Task<bool> UserActivityMan::RequestActivityBannerData() {
  // Emptied first, so a page that draws during the wait, or after a failure, finds no old banners.
  bannerItemList.clear();
  TaskableAccessResult r = co_await TaskableHTTP::Get(Url(RequestUrl::userActivityBanner), Token());
  // Failed must come first: it logs the outcome, and the data is looked at only if there was no
  // exception. Data that is null is a failure, unlike an empty array.
  if (Failed(r, "request Banner Data error ") || r.serverData.is_null()) co_return false;
  auto list = ReadBanners(r.serverData);
  if (!list) {
    engine::Log::Warning("request Banner Data error ", "unreadable banners");
    co_return false;
  }
  bannerItemList = std::move(*list);
  co_return true;
}

engine::Task<bool> UserActivityMan::RequestActivityList() {
  activityItemList.clear();
  TaskableAccessResult r = co_await TaskableHTTP::Get(Url(RequestUrl::userActivityList), Token());
  if (Failed(r, "request ActivityList Data error ") || r.serverData.is_null()) co_return false;
  auto list = ReadActivityItems(r.serverData);
  if (!list) {
    engine::Log::Warning("request ActivityList Data error ", "unreadable list");
    co_return false;
  }
  activityItemList = std::move(*list);
  co_return true;
}

engine::Task<std::optional<ActivityInfo>> UserActivityMan::RequestActivityInfo(int activityId) {
  // The previous activity's detail must not show under the new id, so the held one goes back to
  // defaults before the wait.
  activityInfo = ActivityInfo{};
  TaskableAccessResult r =
      co_await TaskableHTTP::Get(Url(RequestUrl::Format(RequestUrl::userActivityInfo, activityId)), Token());
  if (Failed(r, "request ActivityInfo Data error ") || r.serverData.is_null()) co_return std::nullopt;
  auto info = ReadActivityInfo(r.serverData);
  if (!info) {
    engine::Log::Warning("request ActivityInfo Data error ", "unreadable detail");
    co_return std::nullopt;
  }
  // Overrides the stage sent by the server. With end_at 1000, second 999 gives 1 and second 1000
  // gives 2. It is set before the copy into the store, so the held and the returned detail agree.
  info->info.stage = ServerSeconds() < info->info.end_at ? 1 : 2;
  activityInfo = *info;
  co_return activityInfo;
}

engine::Task<bool> UserActivityMan::RequestJoinActivity(int activityId) {
  TaskableAccessResult r =
      co_await TaskableHTTP::Post(Url(RequestUrl::Format(RequestUrl::userActivityApply, activityId)), Token(), "");
  if (Failed(r, "Request Join Activity Error ")) co_return false;
  if (r.serverCode != 200) co_return false;
  // Updates the held detail in place, which spares a second fetch; -1 is the value for not
  // enrolled.
  activityInfo.info.status = 0;
  co_return true;
}

engine::Task<bool> UserActivityMan::RequestTaskCenterInfo(int activityId) {
  taskCenterInfo = TaskCenterInfo{};
  TaskableAccessResult r =
      co_await TaskableHTTP::Get(Url(RequestUrl::Format(RequestUrl::userActivityTaskCenterInfo, activityId)), Token());
  if (Failed(r, "request TaskCenterInfo Data error ") || r.serverData.is_null()) co_return false;
  auto info = ReadTaskCenterInfo(r.serverData);
  if (!info) {
    engine::Log::Warning("request TaskCenterInfo Data error ", "unreadable missions");
    co_return false;
  }
  // Replaces all groups at once, so references into the old groups are invalid from here on.
  taskCenterInfo = std::move(*info);
  co_return true;
}

engine::Task<std::optional<ReceiveAward>> UserActivityMan::RequestReceiveReward(int activityId, int groupId, int taskId,
                                                                                int index) {
  // ordered_json keeps the keys as written: tgid, tid, index. The plain json type would sort them
  // and send index first.
  nlohmann::ordered_json body = {{"tgid", groupId}, {"tid", taskId}, {"index", index}};
  TaskableAccessResult r = co_await TaskableHTTP::Post(
      Url(RequestUrl::Format(RequestUrl::userActivityAwardReceive, activityId)), Token(), body.dump());
  if (Failed(r, "Request Receive Reward Error ") || r.serverCode != 200 || r.serverData.is_null())
    co_return std::nullopt;
  // The store is not changed by a claimed reward. Callers that show the task's new status have to
  // request the task centre again.
  co_return ReadReceiveAward(r.serverData);
}

engine::Task<std::optional<LotteryAward>> UserActivityMan::RequestLottery(int activityId, int groupId) {
  nlohmann::ordered_json body = {{"tgid", groupId}};
  TaskableAccessResult r = co_await TaskableHTTP::Post(
      Url(RequestUrl::Format(RequestUrl::userActivityTaskCenterLottery, activityId)), Token(), body.dump());
  // All three failures give nullopt, so a present result means that the draw took place, won or
  // lost.
  if (Failed(r, "Request Lottery Error ") || r.serverCode != 200 || r.serverData.is_null()) co_return std::nullopt;
  co_return ReadLotteryAward(r.serverData);
}

engine::Task<std::optional<std::vector<RewardRecordItem>>> UserActivityMan::RequestReceiveRewardList(int) {
  // Worked out before the wait and used again for the trim below, so both refer to the same page
  // even if the list grows meanwhile. The activity id has no part in the request.
  const int page = RecordPageOf(rewardRecordItemList.size());
  TaskableAccessResult r = co_await TaskableHTTP::Get(
      Url(RequestUrl::Format(RequestUrl::userActivityAwardReceiveList, page, kRecordPageSize)), Token());
  if (Failed(r, "request ReceiveRewardList Data error ") || r.serverCode != 200) co_return std::nullopt;
  // No data with code 200 is a success that adds nothing; the caller gets the list as it is.
  if (r.serverData.is_null()) co_return rewardRecordItemList;
  auto awards = ReadRewardRecordPage(r.serverData);
  if (!awards) {
    engine::Log::Warning("request ReceiveRewardList Data error ", "unreadable records");
    co_return std::nullopt;
  }
  // Everything before the fetched page stays, the rest is replaced. With 45 held, page is 3 and
  // keep is 40: the last 5 go and the new page 3 is appended. With 40 held, page is also 3 and
  // nothing is dropped.
  const size_t keep = static_cast<size_t>(page - 1) * kRecordPageSize;
  // The comparison makes this a cut only; a bare resize would pad a shorter list with blank
  // records.
  if (rewardRecordItemList.size() > keep) rewardRecordItemList.resize(keep);
  rewardRecordItemList.insert(rewardRecordItemList.end(), awards->begin(), awards->end());
  co_return rewardRecordItemList;
}

void UserActivityMan::RequestBroadcastData(std::function<void()> success, std::function<void()> fail, int actid) {
  // Captures nothing and takes all it needs as parameters. Parameters are kept in the coroutine's
  // frame, while captures would live in the lambda object, which is gone once this function
  // returns and the request is still waiting.
  auto run = [](UserActivityMan* self, std::function<void()> ok, std::function<void()> ko, int id) -> engine::Task<void> {
    TaskableAccessResult r =
        co_await TaskableHTTP::Get(Url(RequestUrl::userActivityBroadcastMsg) + std::to_string(id), Token());
    // ParseBroadcastMsg calls `ok` itself and then answers true, so `ko` runs only when `ok` did
    // not. The && order keeps the parser away from failed or null replies.
    bool parsed = !Failed(r, "request Broadcast Data error ") && r.serverCode == 200 && !r.serverData.is_null() &&
                  self->ParseBroadcastMsg(r.serverData, ok);
    if (!parsed && ko) ko();
  };
  auto task = run(this, std::move(success), std::move(fail), actid);
  // Without a game controller there is no object to bind the routine to, so it runs detached.
  if (GameController::manager) engine::StartRoutine(std::move(task), GameController::manager->gameObject()->Handle());
  else engine::StartDetached(std::move(task));
}

bool UserActivityMan::ParseBroadcastMsg(const json& data, const std::function<void()>& success) {
  auto list = ReadBroadcasts(data);
  if (!list) {
    engine::Log::Warning("request Broadcast Data error ", "unreadable broadcasts");
    return false;
  }
  // The queue is filled before `success` runs, so the callback can take messages at once. Old
  // messages not yet taken are dropped, and an empty array leaves an empty queue and still counts
  // as success.
  broadcastList.assign(list->begin(), list->end());
  if (success) success();
  return true;
}

std::optional<UserActivityBroadcast> UserActivityMan::GetAMsgFromQueue() {
  if (broadcastList.empty()) return std::nullopt;
  // Copied before the pop, which destroys the front element. The check above is needed because
  // front() on an empty deque is undefined.
  UserActivityBroadcast b = broadcastList.front();
  broadcastList.pop_front();
  return b;
}

void UserActivityMan::ClearData() {
  toUserActivityType = 0;
  toTaskCenterFromBanner = false;
  toEquipFromTaskCenter = false;
  bannerSelectIndex = currentActivityId = currentGroupId = currentGroupIndex = 0;
  // With no records held, RecordPageOf(0) is 1, so the next record request starts again at the
  // first page.
  rewardRecordItemList.clear();
}

}  // namespace quorin
