/*
 * Reads the JSON replies for the home page, start page, broadcasts, activities, help messages,
 * workouts, videos and explore map into records. The parsers fill local values and hand them to
 * the caller once everything has been read, so a refused reply leaves the caller's record as it
 * was. FieldReader fetches members by name and is checked before its results are used further;
 * ReadList applies a per-element function to an array and can be nested. An empty text means
 * success throughout, which is why a reader's error() can be returned directly as a result.
 */
#include "net/api/records/ContentRecords.h"

#include <algorithm>

#include "net/api/records/FieldReader.h"

namespace quorin::api {

using nlohmann::json;

namespace {

// Builds the path given to the reader of one element; nested calls extend it, as in
// "mains[0].list[2]".
std::string At(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// A text member, or "" when it is missing or of another kind.
std::string LenientText(const json& object, const char* key) {
  // Testing for an object first lets callers pass the null of an absent optional block and still
  // get "".
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// An optional array of texts.
std::string ReadTexts(FieldReader& r, const char* key, std::vector<std::string>& out) {
  // Uses the caller's reader, so a failure already recorded there would be returned here as well;
  // callers check the reader before they call.
  const auto& arr = r.OptArray(key);
  if (!r.ok()) return r.error();
  // The list is emptied and then filled in place, so an error midway leaves the texts before it.
  // Callers pass a list inside an item that ReadList throws away on error.
  out.clear();
  if (arr.is_null()) return "";
  for (const auto& v : arr) {
    if (!v.is_string()) return std::string(key) + ": an entry is not a text";
    out.push_back(v.get<std::string>());
  }
  return "";
}

// Reads every element of an array with `one`; the first error stops.
template <typename T, typename F>
std::string ReadList(const json& arr, const std::string& where, std::vector<T>& out, F one) {
  // Elements collect in a local list, so out is replaced as a whole on success and untouched on
  // error. A null array, which is how an absent optional one arrives, counts as empty and clears
  // out.
  std::vector<T> list;
  if (!arr.is_null()) {
    if (!arr.is_array()) return where + ": not an array";
    for (size_t i = 0; i < arr.size(); ++i) {
      // Each element starts from a fresh item, so nothing carries over from the one before.
      T item;
      if (auto err = one(arr[i], At(where, i), item); !err.empty()) return err;
      list.push_back(std::move(item));
    }
  }
  out = std::move(list);
  return "";
}

}  // namespace

// --- home page -----------------------------------------------------------------------------------

std::string ParseHomepageMsgInfo(const json& data, int64_t newUserChallengeId, HomepageMsgInfo& out) {
  // Goes down one level at a time: status from the whole reply, then its three blocks, each with
  // its own reader. Every reader is checked before the next level is opened, so the error returned
  // belongs to the outermost level that failed.
  FieldReader r(data, "home");
  const auto& status = r.Object("status");
  if (!r.ok()) return r.error();
  FieldReader s(status, "home.status");
  const auto& challenge = s.Object("challenge");
  const auto& avatar = s.Object("avatar");
  const auto& medal = s.Object("medal");
  if (!s.ok()) return s.error();
  FieldReader c(challenge, "home.status.challenge");
  HomepageMsgInfo info;
  info.challengeStar = c.Int("star");
  info.curChallengeTitle = c.Text("title");
  info.curChallengeCid = c.Int("cid");
  info.curChallengeProcess = c.Int("process");
  info.needReceiveReward = c.Bool("need_receive_reward");
  if (!c.ok()) return c.error();
  FieldReader a(avatar, "home.status.avatar");
  info.isHaveNewAvatar = a.Bool("has_new");
  if (!a.ok()) return a.error();
  FieldReader m(medal, "home.status.medal");
  info.isHaveNewMedal = m.Bool("has_new");
  if (!m.ok()) return m.error();
  // This flag sits beside status at the top level, hence the return to the first reader and the
  // second check of it.
  info.needCompleteProfile = r.Bool("need_complete_profile");
  if (!r.ok()) return r.error();
  // True only while the current challenge is the newcomer one, has no progress and has no reward
  // waiting. With newUserChallengeId 7, cid 7 and process 0 it is true; process 1, or a reward to
  // collect, makes it false.
  info.isNewbieChallengeNotFinish =
      info.curChallengeCid == newUserChallengeId && !info.needReceiveReward && info.curChallengeProcess == 0;
  out = std::move(info);
  return "";
}

// Keeps "not told" apart from "told no": anything but a real boolean gives nullopt, so the caller
// can tell a missing member from false.
std::optional<bool> ReadShowTrainingCamp(const json& data) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find("show_training_camp");
  if (it == data.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Looks only at the notices, not at the order activities, and is false for an empty list.
bool OrderActivityAndNotice::HasFirstCourse() const {
  return std::any_of(notice.begin(), notice.end(), [](const NoticeItem& n) { return n.type == 11; });
}

std::string ParseOrderActivityAndNotice(const json& data, OrderActivityAndNotice& out) {
  FieldReader r(data, "notices");
  const auto& orders = r.OptArray("order_activity");
  const auto& notices = r.OptArray("notice");
  if (!r.ok()) return r.error();
  OrderActivityAndNotice rec;
  auto err = ReadList(orders, "order_activity", rec.orderActivity,
                      [](const json& v, const std::string& where, OrderActivityItem& o) {
                        FieldReader f(v, where);
                        o.type = f.OptInt("type");
                        o.name = f.OptText("name");
                        o.id = f.OptId("id");
                        o.time = f.OptInt("time");
                        return f.error();
                      });
  if (!err.empty()) return err;
  err = ReadList(notices, "notice", rec.notice, [](const json& v, const std::string& where, NoticeItem& n) {
    FieldReader f(v, where);
    n.noticeId = f.OptId("_id");
    n.desc = f.OptText("desc");
    n.publisherPic = f.OptText("publisher_pic");
    n.publisherName = f.OptText("publisher_name");
    n.publisherDesc = f.OptText("publisher_desc");
    n.type = f.OptInt("type");
    n.id = f.OptId("id");
    n.url = f.OptText("url");
    n.status = f.OptInt("status");
    n.cid = f.OptInt("cid");
    n.mode = f.OptInt("mode");
    // Checked before the picture lists because ReadTexts tests the same reader; an earlier field
    // error would otherwise come back with the path put in front by the lines below.
    if (!f.ok()) return f.error();
    // ReadTexts names only the key when an entry is not a text, so the element's path is added
    // here.
    if (auto e = ReadTexts(f, "pic", n.pic); !e.empty()) return where + ": " + e;
    if (auto e = ReadTexts(f, "small_pic", n.smallPic); !e.empty()) return where + ": " + e;
    return std::string();
  });
  if (!err.empty()) return err;
  out = std::move(rec);
  return "";
}

// Keeps the blocks as raw JSON and checks only their outer shape; the entries inside the lists are
// not examined, so whoever reads them must check their kinds.
std::string ParseHomepageIndexData(const json& data, HomepageIndexData& out) {
  FieldReader r(data, "recommendations");
  HomepageIndexData rec;
  rec.match = r.OptObject("match");
  rec.regiment = r.OptObject("regiment");
  rec.seriesMatch = r.OptObject("seriesMatch");
  const auto& classes = r.OptArray("classArr");
  if (!r.ok()) return r.error();
  // An absent list becomes an empty array, so readers of classArr find an array in either case.
  rec.classArr = classes.is_null() ? json::array() : classes;
  for (const auto* block : {&rec.match, &rec.regiment, &rec.seriesMatch}) {
    for (const char* side : {"local", "global"}) {
      // The order of the tests matters: contains must hold before the lookup, because operator[]
      // on a const object requires the key to exist. An absent or null side is accepted.
      if (block->is_object() && block->contains(side) && !(*block)[side].is_null() && !(*block)[side].is_array())
        return std::string("recommendations: ") + side + ": not an array";
    }
  }
  out = std::move(rec);
  return "";
}

// --- quick-play start page -----------------------------------------------------------------------

namespace {

// Fills one card and, for type 5, also the page's music-match fields. It writes straight into
// both, which is fine because the item and the page are locals of the callers and are dropped on
// error.
std::string ParsePlayInfo(const json& v, const std::string& where, QuickPlayInfo& card, QuickPlayPage& page) {
  FieldReader f(v, where);
  card.name = f.OptText("name");
  card.desc = f.OptText("desc");
  card.img = f.OptText("img");
  card.label = f.OptText("label");
  card.style = f.OptInt("style");
  card.type = f.OptInt("type");
  const auto& detail = f.OptObject("detail");
  const auto& social = f.OptObject("social");
  if (!f.ok()) return f.error();
  // The title is read for every card type and may be missing; only types 5 and 6 read more from
  // the detail block.
  card.detailTitle = LenientText(detail, "title");
  if (card.type == 6) {
    FieldReader d(detail, where + ".detail");
    card.star = d.Int("star");
    card.cid = d.Int("cid");
    card.process = d.Int("process");
    card.needReceiveReward = d.Bool("need_receive_reward");
    if (!d.ok()) return d.error();
  } else if (card.type == 5) {
    FieldReader d(detail, where + ".detail");
    int64_t mid = d.Int("mid");
    const auto& times = d.Array("allowed_time");
    if (!d.ok()) return d.error();
    std::vector<int64_t> allowed;
    // Entries are checked one by one, and a single one that is not an integer refuses the whole
    // page.
    for (const auto& t : times) {
      int64_t x = 0;
      if (!ReadInteger(t, x)) return where + ".detail.allowed_time: an entry is not an integer";
      allowed.push_back(x);
    }
    // Puts the times in ascending order whatever order was sent: 30, 10, 20 becomes 10, 20, 30.
    // Duplicates stay.
    std::sort(allowed.begin(), allowed.end());
    // These belong to the page, not the card, so a later type 5 card overwrites an earlier one. As
    // subs are read after mains, one in subs wins. Both are set only after the whole time list has
    // been read.
    page.musicMatchMwid = mid;
    page.allowedTimeList = std::move(allowed);
  }
  if (!social.is_null()) {
    FieldReader s(social, where + ".social");
    // Records that the block was there, so a count of zero can be told from no social data at all.
    card.hasSocial = true;
    card.olTotalNum = s.OptInt("ol_total_num");
    card.olFriendNum = s.OptInt("ol_friend_num");
    if (!s.ok()) return s.error();
  }
  return "";
}

}  // namespace

std::string ParseQuickPlayPage(const json& data, QuickPlayPage& out) {
  FieldReader r(data, "start page");
  const auto& mains = r.OptArray("mains");
  const auto& subs = r.OptArray("subs");
  if (!r.ok()) return r.error();
  QuickPlayPage page;
  // The callbacks reach page by reference to set its music fields while this list is still being
  // read. That doesn't clash with mainGroup, which ReadList assigns only after its last element.
  auto err = ReadList(mains, "mains", page.mainGroup, [&page](const json& v, const std::string& where, QuickPlayGroup& g) {
    FieldReader f(v, where);
    g.name = f.OptText("name");
    g.desc = f.OptText("desc");
    const auto& list = f.OptArray("list");
    if (!f.ok()) return f.error();
    return ReadList(list, where + ".list", g.list, [&page](const json& c, const std::string& w, QuickPlayInfo& card) {
      return ParsePlayInfo(c, w, card, page);
    });
  });
  if (!err.empty()) return err;
  err = ReadList(subs, "subs", page.subPageInfoList, [&page](const json& c, const std::string& w, QuickPlayInfo& card) {
    return ParsePlayInfo(c, w, card, page);
  });
  if (!err.empty()) return err;
  out = std::move(page);
  return "";
}

// --- broadcasts, activities ----------------------------------------------------------------------

std::string ParseBroadcastList(const json& data, std::vector<BroadcastData>& out) {
  // ReadList would take null as an empty list, so null has to be refused here first.
  if (!data.is_array()) return "broadcasts: not an array";
  return ReadList(data, "broadcasts", out, [](const json& v, const std::string& where, BroadcastData& b) {
    FieldReader f(v, where);
    b.time = f.OptInt("time");
    b.id = f.OptId("id");
    b.cid = f.OptInt("cid");
    b.type = f.OptInt("type");
    b.uid = f.OptInt("uid");
    b.rank = f.OptInt("rank");
    b.name = f.OptText("name");
    b.userName = f.OptText("user_name");
    b.status = f.OptInt("status");
    b.achievement = f.OptNumber("achievement");
    b.achievementType = f.OptInt("achievement_type");
    b.useElectric = f.OptNumber("useElectric");
    return f.error();
  });
}

// Merges into out instead of replacing it: activities already there under other ids stay.
std::string ParseActivityList(const json& data, std::map<std::string, ActiveInfo>& out) {
  if (!data.is_array()) return "activities: not an array";
  std::vector<ActiveInfo> read;
  // Entries beyond kMaxActivityCount are not looked at, so a malformed one there causes no error.
  for (size_t i = 0; i < data.size() && i < kMaxActivityCount; ++i) {
    FieldReader f(data[i], At("activities", i));
    ActiveInfo a;
    a.aid = f.Text("aid");
    a.title = f.Text("title");
    a.type = f.Text("type");
    a.linkId = f.Int("link_id");
    a.linkType = f.Int("link_type");
    if (!f.ok()) return f.error();
    // The type decides which further members are read. An image entry tolerates missing addresses,
    // while a text entry must also have its start and end. Any other type is kept with just the
    // common members and activeType as constructed.
    if (a.type == "image") {
      a.detailImageUrl = LenientText(f.OptObject("image"), "url");
      a.simpleImageUrl = LenientText(f.OptObject("image_low"), "url");
      a.link = LenientText(data[i], "link");
      // The reader is checked again because the members fetched since the first check can add an
      // error of their own.
      if (!f.ok()) return f.error();
      a.activeType = ActiveType::Image;
    } else if (a.type == "text") {
      a.content = LenientText(data[i], "content");
      a.startTime = f.Int("start_at");
      a.endTime = f.Int("end_at");
      a.link = LenientText(data[i], "link");
      if (!f.ok()) return f.error();
      a.activeType = ActiveType::Text;
    }
    // An unreadable jump leaves none; the notice itself is kept.
    if (data[i].contains("jump") && data[i]["jump"].is_object()) {
      // A separate reader keeps a bad jump from marking the activity's own reader as failed. The
      // jump is built aside and assigned only when all of it was readable.
      FieldReader j(data[i]["jump"], "jump");
      ActivityJump jump;
      jump.type = j.Int("type");
      jump.id = j.Id("id");
      jump.mode = j.OptInt("mode");
      jump.catId = j.OptInt("cat_id");
      if (j.ok()) a.jump = jump;
    }
    read.push_back(std::move(a));
  }
  // Runs after every entry has been accepted, so an error adds nothing. The key is taken before
  // the assignment moves the entry, and for a repeated aid the later entry wins.
  for (auto& a : read) out[a.aid] = std::move(a);
  return "";
}

// --- help centre ---------------------------------------------------------------------------------

std::string ParseHelpItem(const json& item, HelpUIDataItem& out) {
  // Only from is read as optional; without any of the others the message is refused and out keeps
  // its old content.
  FieldReader f(item, "message");
  HelpUIDataItem m;
  m.uid = f.Int("uid");
  m.content = f.Text("content");
  m.timestamp = f.Int("timestamp");
  m.replyer = f.Int("replyer");
  m.from = f.OptId("from");
  if (!f.ok()) return f.error();
  out = std::move(m);
  return "";
}

// Adds a batch behind the messages already held, all or nothing: if the third of three is bad, the
// first two are not added either. Order is kept, and repeated messages are not filtered out.
std::string AppendHelpItems(const json& data, std::vector<HelpUIDataItem>& out) {
  if (!data.is_array()) return "messages: not an array";
  std::vector<HelpUIDataItem> read;
  for (size_t i = 0; i < data.size(); ++i) {
    HelpUIDataItem m;
    if (auto err = ParseHelpItem(data[i], m); !err.empty()) return At("messages", i) + ": " + err;
    read.push_back(std::move(m));
  }
  out.insert(out.end(), read.begin(), read.end());
  return "";
}

// --- workouts, videos ----------------------------------------------------------------------------

std::string ParseRecommendWorkoutCat(const json& data, RecommendWorkoutCat& out) {
  // msgType and classArr are both required, though the array may be empty. One unreadable class
  // refuses the whole recommendation.
  FieldReader r(data, "recommendation");
  RecommendWorkoutCat cat;
  cat.msgType = r.Int("msgType");
  const auto& classes = r.Array("classArr");
  if (!r.ok()) return r.error();
  auto err = ReadList(classes, "classArr", cat.workouts, [](const json& v, const std::string& where, RecommendedClass& c) {
    FieldReader f(v, where);
    c.classname = f.Text("name");
    c.difficulty = f.Int("difficulty");
    c.classid = f.Int("cid");
    c.type = f.Text("type");
    return f.error();
  });
  if (!err.empty()) return err;
  out = std::move(cat);
  return "";
}

namespace {

// Has the parameter list ReadList expects of its per-element function, so it serves both the
// single recommended video and the list. It fills out directly, so on error the item may be half
// filled; both uses give it a temporary one.
std::string ParseVideoInfo(const json& v, const std::string& where, VideoInfo& out) {
  FieldReader f(v, where);
  out.Size = f.OptInt("Size");
  out.Definition = f.OptText("Definition");
  out.Duration = f.OptNumber("Duration");
  out.Format = f.OptText("Format");
  out.PlayURL = f.OptText("PlayURL");
  out.Width = f.OptInt("Width");
  out.Height = f.OptInt("Height");
  return f.error();
}

}  // namespace

std::string ParseVideoDetail(const json& data, VideoDetailData& out) {
  FieldReader r(data, "video");
  VideoDetailData d;
  // Code and Error are only stored: a reply that carries an error of its own still parses
  // successfully, and the caller has to look at them.
  d.Code = r.OptInt("Code");
  d.Error = r.OptText("Error");
  const auto& recommend = r.OptObject("Recommend");
  const auto& list = r.OptArray("List");
  if (!r.ok()) return r.error();
  // Without a Recommend block the member stays as constructed, so no video with empty fields is
  // made up.
  if (!recommend.is_null()) {
    VideoInfo rec;
    if (auto err = ParseVideoInfo(recommend, "video.Recommend", rec); !err.empty()) return err;
    d.Recommend = rec;
  }
  if (auto err = ReadList(list, "video.List", d.List, ParseVideoInfo); !err.empty()) return err;
  out = std::move(d);
  return "";
}

// --- explore map ---------------------------------------------------------------------------------

std::string ParseExploreMapDetail(const json& data, ExploreFreeRideMapDetail& out) {
  // The map and all three lists must be present, though the lists may be empty. They are fetched
  // and checked together before any is opened.
  FieldReader r(data, "explore");
  const auto& map = r.Object("map");
  const auto& points = r.Array("starting_points");
  const auto& stages = r.Array("event_stages");
  const auto& tracks = r.Array("tracks");
  if (!r.ok()) return r.error();
  ExploreFreeRideMapDetail d;
  FieldReader m(map, "explore.map");
  d.map.id = m.Int("id");
  // The name alone may be missing or of another kind, giving ""; the other map members go through
  // the reader and can refuse the reply.
  d.map.name = LenientText(map, "name");
  d.map.desc = m.Text("desc");
  d.map.stageReachNum = m.Int("stage_reach_num");
  d.map.explorePercent = m.Number("explore_percent");
  d.map.mapDistance = m.Number("map_distance");
  d.map.ridingDistance = m.Number("riding_distance");
  d.map.exploreDistance = m.Number("explore_distance");
  if (!m.ok()) return m.error();
  auto err = ReadList(points, "starting_points", d.startingPoints,
                      [](const json& v, const std::string& where, ExploreFreeRideStartingPoint& p) {
                        FieldReader f(v, where);
                        p.sid = f.Int("sid");
                        p.name = f.Text("name");
                        p.desc = f.Text("desc");
                        p.lid = f.Int("lid");
                        p.dir = f.Bool("dir");
                        p.type = f.Int("type");
                        p.distance = f.Number("distance");
                        return f.error();
                      });
  if (!err.empty()) return err;
  // Three lists deep: stages hold routes and routes hold lines. Each level checks its own members
  // before going down, and an error at the bottom passes up unchanged through every ReadList, with
  // a path such as "event_stages[0].routes[1].lines[2]" given to the innermost reader.
  err = ReadList(stages, "event_stages", d.eventStages,
                 [](const json& v, const std::string& where, ExploreFreeRideEventStage& s) {
                   FieldReader f(v, where);
                   s.eid = f.Int("eid");
                   s.name = f.Text("name");
                   s.startDistance = f.Int("start_distance");
                   s.endDistance = f.Int("end_distance");
                   s.target = f.Int("target");
                   s.reachStatus = f.Int("reach_status");
                   s.tipStatus = f.Int("tip_status");
                   s.status = f.Int("status");
                   const auto& routes = f.Array("routes");
                   if (!f.ok()) return f.error();
                   return ReadList(routes, where + ".routes", s.routes,
                                   [](const json& rv, const std::string& rw, ExploreRoute& route) {
                                     FieldReader g(rv, rw);
                                     route.distance = g.Number("distance");
                                     route.sel = g.Bool("sel");
                                     const auto& lines = g.Array("lines");
                                     if (!g.ok()) return g.error();
                                     return ReadList(lines, rw + ".lines", route.lines,
                                                     [](const json& lv, const std::string& lw, ExploreRoad& road) {
                                                       FieldReader h(lv, lw);
                                                       road.id = h.Int("id");
                                                       road.dir = h.Bool("dir");
                                                       return h.error();
                                                     });
                                   });
                 });
  if (!err.empty()) return err;
  err = ReadList(tracks, "tracks", d.tracks, [](const json& v, const std::string& where, ExploreTrack& t) {
    FieldReader f(v, where);
    t.lid = f.Int("lid");
    t.forwardDistance = f.Number("forward_distance");
    t.backwardDistance = f.Number("backward_distance");
    t.clear = f.Bool("clear");
    t.totalDistance = f.Number("total_distance");
    return f.error();
  });
  if (!err.empty()) return err;
  // Optional and lenient: a missing or non-text value leaves the default. The contains test must
  // come first, as the const lookup needs an existing key.
  if (data.contains("steeringFeel") && data["steeringFeel"].is_string())
    d.steeringFeel = data["steeringFeel"].get<std::string>();
  out = std::move(d);
  return "";
}

}  // namespace quorin::api
