/*
 * Keeps the list of riders who have finished a race and draws ranking rows from its records, one
 * detailed kind and one compact kind. Finishers come from a server list, topped up to three places
 * from live positions by UpdateRankDataByNearPosition. Both row kinds take a record through
 * SetContent and get their gap text from the same two functions: MatchGap for the Match mode,
 * CurveGap for Competition. Update and the click handlers do nothing until SetContent has stored a
 * record. Nearly every step reads the current ride through panels::Ride() and copes with it being
 * null.
 */
#include "ride/hud/panels/MatchRankRows.h"
#include "foundation/Shown.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/NearByUI.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"

namespace quorin {

namespace {
using M = MatchType;
using engine::ui::TextAnchor;
// Shared by Awake and SetHeight, so the row and its ground keep their width when the height
// changes.
constexpr float kRowWidth = 400;

// Null both without a ride and when the rider has no nearby entry, so callers need a single check.
const proto::MsgUserPositionMessage* EntryOf(uint32_t id) {
  auto* bm = panels::Ride();
  return bm ? bm->GetMsgPosInNearBy(id) : nullptr;
}
std::string Clock(double seconds) { return Util::SecondToStringWithFormat(seconds, "m:s"); }
// Maps a rank to an index from 0 to 2 for the three place sprites, wrapping round: rank 1 gives 0,
// rank 3 gives 2, rank 4 gives 0 again. Ranks below 1 count as 1, which keeps the index inside the
// arrays.
int Place(int rank) { return ((std::max(1, rank) - 1) % 3 + 3) % 3; }
}  // namespace

// --- finishers --------------------------------------------------------------------------------------

MatchFinishers& MatchFinishers::Get() {
  // Made at the first call and shared by all rows, so its lists last from one race to the next
  // unless Reset is called.
  static MatchFinishers f;
  return f;
}

// Empties the records and the course length only; the callbacks, such as finishSeconds and
// hasFitData, stay set.
void MatchFinishers::Reset() {
  server.clear();
  nearBy.clear();
  courseLength.reset();
}

bool MatchFinishers::IsHaveAllDataById(uint32_t uid) const {
  auto has = [uid](const std::vector<MatchCompleteData>& list) {
    return std::any_of(list.begin(), list.end(), [uid](const MatchCompleteData& d) { return d.uid == uid; });
  };
  return has(server) || has(nearBy);
}

// The server's record wins when a rider is in both lists. The pointer leads into a vector, so it
// must not be kept across a Reset or a rebuild of the lists.
const MatchCompleteData* MatchFinishers::GetAllDataById(uint32_t uid) const {
  for (const auto* list : {&server, &nearBy})
    for (const MatchCompleteData& d : *list)
      if (d.uid == uid) return &d;
  return nullptr;
}

void MatchFinishers::UpdateRankDataByNearPosition(const std::vector<proto::MsgUserPositionMessage>* leaders) {
  // A set callback takes over the whole job, including the clearing of the old list.
  if (rebuildNearBy) return rebuildNearBy(leaders);
  nearBy.clear();
  if (!leaders || !courseLength || *courseLength <= 0) return;
  auto* gc = GameController::manager;
  // Places go on from the server's count, in the order of the leaders. With one server finisher
  // and a course of 10000, an unlisted leader at 10010 gets rank 2, and one at 9990 is passed
  // over.
  int rank = static_cast<int>(server.size());
  for (const auto& p : *leaders) {
    if (rank >= 3) break;
    if (p.totaldistance() < *courseLength) continue;
    // A rider the server has already placed is skipped, or they would be listed twice and take up
    // a second place.
    bool known = std::any_of(server.begin(), server.end(), [&](const MatchCompleteData& d) { return d.uid == p.id(); });
    if (known) continue;
    MatchCompleteData d;
    d.uid = p.id();
    d.distance = p.totaldistance();
    d.rank = ++rank;
    sync_messages::UserInfo u;
    if (gc && gc->TryGetUser(p.id(), u)) d.username = u.nickname, d.header = u.avatar;
    nearBy.push_back(d);
  }
}

// A published time above zero goes before the record's score. Zero means that no finish time is
// known, and MatchGap tests for that.
double MatchFinishers::FinishSeconds(uint32_t uid) const {
  if (finishSeconds)
    if (const double published = finishSeconds(uid); published > 0) return published;
  const MatchCompleteData* record = GetAllDataById(uid);
  return record && record->score > 0 ? record->score : 0;
}

// Caps the distance at the course length, so riders who roll on past the line count as level:
// 10050 on a course of 10000 becomes 10000. Without a course the distance is unchanged.
double MatchFinishers::GetAdjustedDistance(double distance, std::optional<float> course) {
  return course ? std::min(distance, static_cast<double>(*course)) : distance;
}

// --- gaps ---------------------------------------------------------------------------------------------

std::string MatchRankItem::MatchGap(const MatchCompleteData& msg, bool detailed) {
  auto* bm = panels::Ride();
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  if (!focus || focus->bikeID == msg.uid) return "00:00";
  // Both over the line: the distances are level at the finish, their times tell them apart.
  const MatchFinishers& finishers = MatchFinishers::Get();
  // Here "mine" is the row's rider and "theirs" the rider in focus. Times of 600 and 612 give 12
  // seconds with a minus, the same sign as for a rider in front on the road.
  if (const double mine = finishers.FinishSeconds(msg.uid), theirs = finishers.FinishSeconds(focus->bikeID);
      mine > 0 && theirs > 0) {
    const std::string t = Clock(std::fabs(mine - theirs));
    return mine < theirs ? "-" + t : t;
  }
  std::optional<float> course = finishers.courseLength;
  double b = MatchFinishers::GetAdjustedDistance(msg.distance, course);
  const proto::MsgUserPositionMessage* focusEntry = bm->GetFoucsPosInNearBy();
  if (!focusEntry) return "00:00";
  double c = MatchFinishers::GetAdjustedDistance(focusEntry->totaldistance(), course);
  // True when the row's rider is behind the focus or level with it. The gap is the distance
  // divided by the speed of whichever rider is chasing: 4900 against 5000 at a stored speed of
  // 1000 (10 after the division by 100) gives 10 seconds, without a sign.
  bool ahead = b <= c;
  double speed = 0;
  if (ahead) {
    const auto* own = EntryOf(msg.uid);
    speed = own ? own->speed() / 100.0 : 0;
  } else {
    // The detailed row takes the focus bike's own speed, the compact one the speed in its nearby
    // entry, so the two can differ slightly.
    speed = detailed ? focus->Speed() : focusEntry->speed() / 100.0;
  }
  // A chaser who stands still, or has no entry, would never close the gap; this also prevents a
  // division by zero.
  if (speed <= 0) return "--";
  std::string t = Clock(std::fabs(b - c) / speed);
  return ahead ? t : "-" + t;
}

std::string MatchRankItem::CurveGap(const MatchCompleteData& msg, bool detailed) {
  auto* bm = panels::Ride();
  const MatchFinishers& f = MatchFinishers::Get();
  // The detailed row measures from the rider's own bike, the compact row from the bike in focus. A
  // null ride leaves ref null too, so the check below covers both.
  MBike* ref = bm ? (detailed ? bm->primaryBike : bm->GetFocusPlayer()) : nullptr;
  if (!ref || !f.hasFitData || !f.hasFitData(msg.uid)) return "--";
  // The running total while a start time is set, otherwise the last racing time.
  float elapsed = bm->startRidingTime != 0 ? bm->statsData.GetTotalTime() : bm->statsData.ctx.lastRacingTime;
  int whole = static_cast<int>(std::trunc(elapsed));
  // Once isOverEnd reports true for the elapsed time, the gap is a time, with a minus for a
  // positive difference. Before that it is a distance that keeps its own sign.
  if (f.isOverEnd && f.isOverEnd(msg.uid, elapsed) && f.timeDifference) {
    float d = f.timeDifference(whole, ref->AccumulateDistance(), msg.uid);
    std::string t = Clock(std::fabs(d));
    return d > 0 ? "-" + t : t;
  }
  if (!f.distanceDifference) return "--";
  float d = f.distanceDifference(whole, ref->AccumulateDistance(), msg.uid);
  // Below 1000 the gap is in whole metres, from there on in kilometres with one decimal: 1530
  // shows as 1.5.
  if (std::fabs(d) < 1000) return Shown::With(panels::Fixed(d, 0), panels::MetreUnit());
  return Shown::With(panels::Fixed(d / 1000, 1), panels::KilometreUnit());
}

// Measures from the rider's own bike even while another is watched. A curve past its end counts as
// ahead at once; otherwise the difference must be at least 1.
bool MatchRankItem::CurveAhead(const MatchCompleteData& msg) {
  auto* bm = panels::Ride();
  const MatchFinishers& f = MatchFinishers::Get();
  MBike* own = bm ? bm->primaryBike : nullptr;
  if (!own || !f.hasFitData || !f.hasFitData(msg.uid)) return false;
  float elapsed = bm->startRidingTime != 0 ? bm->statsData.GetTotalTime() : bm->statsData.ctx.lastRacingTime;
  if (f.isOverEnd && f.isOverEnd(msg.uid, elapsed)) return true;
  int whole = static_cast<int>(std::trunc(elapsed));
  return f.distanceDifference && f.distanceDifference(whole, own->AccumulateDistance(), msg.uid) >= 1;
}

// --- detailed row -------------------------------------------------------------------------------------

void MatchRankItem::Awake() {
  // The background marks a row as built, so SetContent can call Awake again without adding the
  // parts twice.
  if (bg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {kRowWidth, height});
  // The place's tint (a frame round the watched rider's row) shows as the row's edge; a dark
  // ground inside keeps the texts readable over the sky.
  bg = go->AddComponent<engine::ui::Image>();
  bg->color = engine::Color::White();
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { OnPointerClick(); });
  ground = panels::MakeBox(go, "Ground", {2, 1}, {kRowWidth - 4, height - 2}, {0.05f, 0.06f, 0.08f, 0.88f});
  rankImage = panels::MakeBox(go, "RankImage", {2, 2}, {16, 16}, Util::GetColorFromString("#FFDB14"))
                  ->GetComponent<engine::ui::Image>();
  normalNameText = panels::MakeText(go, "NormalNameText", {24, 0}, {170, 20}, 15, TextAnchor::MiddleLeft);
  wkgText = panels::MakeText(go, "WkgText", {196, 0}, {96, 20}, 15, TextAnchor::MiddleRight);
  wkgText->text = "--";  // until the rider's figures are known (a recorded ride has none)
  distanceText = panels::MakeText(go, "DistanceText", {296, 0}, {88, 20}, 15, TextAnchor::MiddleRight);
  // The mark of a rider whose bike rides in the scene: a round dot apart from the gap.
  deviceIcon = panels::MakeBox(go, "DeviceIcon", {388, 6}, {8, 8}, engine::Color::White())->GetComponent<engine::ui::Image>();
  deviceIcon->sprite = "Icon/Dot";
  cameraImage = panels::MakeBox(go, "CameraImage", {0, 0}, {3, 20}, engine::Color::White())->GetComponent<engine::ui::Image>();
  cameraImage->gameObject()->SetActive(false);
}

void MatchRankItem::SetContent(const MatchCompleteData& msg) {
  Awake();  // rows made under a hidden list are built at their first fill
  nearbyMsg = msg;
  M mode = panels::Mode();
  distanceText->text = mode == M::Match ? MatchGap(msg, true) : mode == M::Competition ? CurveGap(msg, true) : "--";
  auto* gc = GameController::manager;
  auto* bm = panels::Ride();
  MBike* bike = bm ? bm->GetPlayerById(msg.uid) : nullptr;
  sync_messages::UserInfo u;
  if (gc && gc->TryGetUser(msg.uid, u)) {
    // Needs both the user's weight and a bike in the scene to take the power from.
    wkgText->text = bike ? NearByItem::WkgText(bike->Power(), u.weight) : "--";
    normalNameText->text = Util::GetLimitNumString(normalNameText, u.nickname, nameLimitLength * 2);
    preNormalAvatar = u.avatar;
    deviceIcon->gameObject()->SetActive(bike && bike->recentRidingInfo);
  } else {
    normalNameText->text = Util::GetLimitNumString(normalNameText, msg.username, nameLimitLength * 2);
    preNormalAvatar = msg.header;
  }
  bool own = msg.uid == panels::SelfId();
  engine::Color c = Util::GetColorFromString(colors[own ? 1 : 0]);
  normalNameText->color = distanceText->color = wkgText->color = deviceIcon->color = c;
  cameraImage->color = mode == M::Competition ? Util::GetColorFromString(own ? "#C0FF35" : "#FFDB14") : c;
  int place = Place(msg.rank);
  rankImage->sprite = rankImages[place];
  MBike* focus = bm ? bm->GetFocusPlayer() : nullptr;
  bg->sprite = focus && focus->bikeID == msg.uid ? selectRankBgs[place] : rankBgs[place];
}

// Resizes parts made by Awake, so the row must be built first. Update ensures this, since it waits
// for the record that SetContent stores after building.
void MatchRankItem::SetHeight(bool sel) {
  selected = sel;
  height = sel ? NearByUI::selectedheight : NearByUI::normalheight;
  engine::ui::RectTransform::Of(gameObject())->sizeDelta = {kRowWidth, height};
  if (ground) engine::ui::RectTransform::Of(ground)->sizeDelta = {kRowWidth - 4, height - 2};
  // The texts fill the row's height, larger in the watched rider's taller row, as the nearby
  // rows do; the place mark and the dot stand in its middle.
  for (engine::ui::Text* t : {normalNameText, wkgText, distanceText}) {
    engine::ui::RectTransform::Of(t->gameObject())->sizeDelta.y = height;
    t->fontSize = sel ? 18 : 15;
  }
  // Centres the mark, with negative y pointing down: a height of 20 gives -2, the offset Awake
  // placed it at.
  engine::ui::RectTransform::Of(rankImage->gameObject())->SetAnchoredPosition({2, -(height - 16) / 2});
  engine::ui::RectTransform::Of(deviceIcon->gameObject())->SetAnchoredPosition({388, -(height - 8) / 2});
  engine::ui::RectTransform::Of(cameraImage->gameObject())->sizeDelta.y = height;
  engine::SetActiveFast(cameraImage->gameObject(), sel);
}

void MatchRankItem::Update() {
  auto* bm = panels::Ride();
  if (!nearbyMsg || !bm) return;
  MBike* focus = bm->GetFocusPlayer();
  bool isFocus = focus && focus->bikeID == nearbyMsg->uid;
  // Lays the row out again only when the focus moves to or from this rider, not every frame.
  if (selected != isFocus) SetHeight(isFocus);
}

void MatchRankItem::OnPointerClick() {
  auto* bm = panels::Ride();
  if (!nearbyMsg || !bm || panels::Mode() == M::Competition) return;
  bm->targetBikeID = nearbyMsg->uid;
  // A bike in the scene is switched to directly, with null standing for the rider's own. A rider
  // without one goes through the SwitchPlayer coroutine.
  if (MBike* bike = bm->GetPlayerById(nearbyMsg->uid)) bm->SwitchPlayerView(bike == bm->primaryBike ? nullptr : bike);
  else bm->StartCoroutine(bm->SwitchPlayer(nearbyMsg->uid, [] {}, nullptr));
}

// --- compact row ----------------------------------------------------------------------------------------

void ShortMatchRankItem::Awake() {
  if (bg) return;
  auto* go = gameObject();
  panels::Place(go, {0, 0}, {0, 0}, {60, 60});
  bg = go->AddComponent<engine::ui::Image>();
  bg->color = Util::GetColorFromString("#000000", 0.4f);
  go->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { OnPointerClick(); });
  rankImage = panels::MakeBox(go, "RankImage", {2, 2}, {14, 14}, Util::GetColorFromString("#FFDB14"))
                  ->GetComponent<engine::ui::Image>();
  distanceText = panels::MakeText(go, "DistanceText", {0, 40}, {60, 20}, 12);
}

void ShortMatchRankItem::SetContent(const MatchCompleteData& m) {
  Awake();  // rows made under a hidden list are built at their first fill
  msg = m;
  M mode = panels::Mode();
  auto* bm = panels::Ride();
  // Without a nearby entry for the focus the compact row shows "--" in either mode, before
  // MatchGap could answer "00:00".
  bool focusListed = bm && bm->GetFoucsPosInNearBy();
  distanceText->text = !focusListed ? "--"
                       : mode == M::Match ? MatchRankItem::MatchGap(m, false)
                       : mode == M::Competition ? MatchRankItem::CurveGap(m, false)
                                                : "--";
  bool own = m.uid == panels::SelfId();
  distanceText->color = Util::GetColorFromString(colors[own ? 1 : 0]);
  // Sprite names count from 1, so ranks 1 and 4 both use "Rank/1".
  rankImage->sprite = "Rank/" + std::to_string(Place(m.rank) + 1);
}

void ShortMatchRankItem::Update() {
  auto* bm = panels::Ride();
  if (!msg || !bm) return;
  MBike* focus = bm->GetFocusPlayer();
  // Only notes the state; unlike the detailed row, this one keeps its size.
  selected = focus && focus->bikeID == msg->uid;
}

void ShortMatchRankItem::OnPointerClick() {
  auto* bm = panels::Ride();
  // Clicks work in Match alone, while the detailed row refuses only Competition.
  if (!msg || !bm || panels::Mode() != M::Match) return;
  bm->targetBikeID = msg->uid;
  if (MBike* bike = bm->GetPlayerById(msg->uid)) bm->SwitchPlayerView(bike == bm->primaryBike ? nullptr : bike);
  else bm->StartCoroutine(bm->SwitchPlayer(msg->uid, [] {}, nullptr));
}

}  // namespace quorin
