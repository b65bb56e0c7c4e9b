/*
 * Works out where along a race the climb and steep tips belong, then shows them, and the time and
 * distance tips, as the ride reaches them. StartRide reads the hooks on the main thread, a worker
 * computes the points, and a posted closure fills the point queues. About once a second Update
 * runs CheckOnce, which appends due tips to tipInfoQueue and lets CheckTipInfoQueue take the next
 * one. currentTipInfo marks the display as busy until EndTip or a failed download clears it. Build
 * creates the pictures the other methods use, so it comes first.
 */
#include "rewards/sponsor/AdSpceTip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "net/pictures/PictureHolder.h"

namespace quorin {

namespace {

// A road's samples in the race's direction; slopes of a backward road change sign.
std::vector<float> Oriented(const std::vector<float>& v, bool forward, bool negate) {
  std::vector<float> out(v);
  if (!forward) {
    std::reverse(out.begin(), out.end());
    if (negate)
      for (auto& x : out) x = -x;
  }
  return out;
}

}  // namespace

// --- points ----------------------------------------------------------------------------------------

std::vector<int32_t> AdSpceTip::CalculateClimb(const std::vector<TipRoad>& roads, int sd) {
  // Slides a window of up to 1000 elevations, 5 m apart, along the joined roads. G stays the sum
  // of the rises between neighbours in the window; descents add nothing. With flat ground to 10000
  // m and 5 % after it, each step adds 0.25 m, so G reaches 100 at sample 12000; j is then 12005
  // and the point is 7005.
  std::vector<int32_t> out;
  std::deque<float> window;
  float G = 0, h0 = 0;
  bool first = true;
  // Positions are metres along the whole route: E is where the current road starts, P the last
  // point, R where the walk resumes after a point. k carries how far the last step ran past a
  // road's end.
  int64_t P = 0, k = 0, R = 0, E = 0;
  bool pending = false;
  for (const auto& road : roads) {
    const std::vector<float> elev = Oriented(road.elevations, road.forward, false);
    const int64_t L = static_cast<int64_t>(elev.size());
    int64_t j = 0;
    // Roads that end before R are passed over whole, but their length still goes into E.
    if (pending) {
      if (E + L < R) {
        E += L;
        continue;
      }
      j = R - E;
      pending = false;
    }
    bool resume = false;
    while (j < L) {
      int64_t s = k > 0 ? k - 1 : j;
      if (s < 0 || s > L - 1) s = 0;
      k = 0;
      const float h = elev[static_cast<size_t>(s)];
      if (!first) {
        if (window.size() >= 1000) {
          const float removed = window.front();
          window.pop_front();
          // The rise out of the dropped sample leaves with it, or G would keep climbing that is
          // older than the window.
          if (!window.empty() && window.front() > removed) G -= window.front() - removed;
        }
        if (h > h0) G += h - h0;
      }
      window.push_back(h);
      first = false;
      h0 = h;
      j = s + 5;
      if (G >= CLIMB_CAL) {
        const int64_t p = E + j;
        // A point lies 5000 m before the place where the sum was reached, but at least 5000 m
        // after P. P starts at 0, so p = 6000 gives 5000, not 1000.
        const int64_t raw = p < 5000 ? 0 : std::max(p - 5000, P + 5000);
        out.push_back(static_cast<int32_t>(raw > sd ? raw - sd : raw));
        // The walk goes on in route positions (the start distance only shifts what is stored),
        // so a shifted point never sends it back.
        P = raw;
        // Climbing that earned this point must not count towards the next. `first` keeps the next
        // sample from being compared with the zeroed h0.
        window.clear();
        G = 0;
        h0 = 0;
        first = true;
        if (raw + 5000 >= E + L) {
          pending = true;
          R = raw + 5000;
          resume = true;
          break;
        }
        j = raw + 5000 - E;
      }
    }
    if (!resume) k = j - L;
    E += L;
  }
  return out;
}

// Keeps a running sum of the last 100 slopes. It is divided by 100 even while the window is still
// filling, so missing metres count as 0 % and 51 samples of 10 % already give 5.1.
std::vector<int32_t> AdSpceTip::CalculateSteepSlope(const std::vector<TipRoad>& roads, int sd) {
  std::vector<int32_t> out;
  std::deque<float> window;
  float S = 0;
  int64_t P = 0, k = 0, R = 0, E = 0;
  bool pending = false;
  for (const auto& road : roads) {
    const std::vector<float> slope = Oriented(road.slopes, road.forward, true);
    const int64_t L = static_cast<int64_t>(slope.size());
    int64_t j = 0;
    if (pending) {
      if (E + L < R) {
        E += L;
        continue;
      }
      j = R - E;
      pending = false;
    }
    bool resume = false;
    while (j < L) {
      int64_t s = k > 0 ? k - 1 : j;
      if (s < 0) s = 0;
      if (s > L - 1) break;
      k = 0;
      const float v = slope[static_cast<size_t>(s)];
      if (window.size() >= STEEP_CAL) {
        const float oldest = window.front();
        window.pop_front();
        S += v - oldest;
      } else {
        S += v;
      }
      window.push_back(v);
      j = s + 1;
      if (S / STEEP_CAL > 5) {
        const int64_t p = E + j;
        // With 10 % from 400 to 599, the first hit has p = 451 and gives 351. The walk restarts at
        // 451 and hits again at p = 502, where P + 100 = 451 wins over 402.
        const int64_t q = p < 100 ? 0 : std::max(P + 100, p - 100);
        if (q - sd >= 0) out.push_back(static_cast<int32_t>(q - sd));
        window.clear();
        S = 0;
        P = q;
        if (q + 100 >= E + L) {
          pending = true;
          R = q + 100;
          resume = true;
          break;
        }
        j = q + 100 - E;
      }
    }
    if (!resume) k = j - L;
    E += L;
  }
  return out;
}

namespace {

// The walk of the series route: `span` metres ahead of each point, `due` deciding a point.
template <typename Due>
std::vector<int32_t> SeriesWalk(const std::vector<float>& d, float span, Due due) {
  // Tries each route point `a` as the start of a stretch that ends at `m`, the first point at
  // least `span` further on. b is 0 until a point is found, then the distance the next start must
  // exceed: after 470 with a span of 100 it is 570, so points 10 m apart continue at 580.
  std::vector<int32_t> out;
  if (d.empty()) return out;
  const size_t n = d.size() - 1;
  size_t a = 0;
  double b = 0;
  while (a < d.size()) {
    if (b != 0) {
      if (d[n] < b) break;
      size_t i = a;
      while (i < n && !(d[i] > b)) ++i;
      a = i;
      b = 0;
    }
    if (a == n) break;
    size_t m = a + 1;
    while (m < n && d[m] - d[a] < span) ++m;
    // Less than a full span is left, and with ascending distances no later start has more.
    if (d[m] - d[a] < span) break;
    if (due(a, m)) {
      out.push_back(static_cast<int32_t>(d[a]));
      b = d[a] + span;
    }
    ++a;
  }
  return out;
}

}  // namespace

std::vector<int32_t> AdSpceTip::CalculateClimbCompetition(const std::vector<float>& distances,
                                                          const std::vector<float>& elevations) {
  if (elevations.size() < distances.size()) return {};
  return SeriesWalk(distances, 5000, [&](size_t a, size_t m) {
    double G = 0;
    // The rise into `a` counts too; starting at 1 keeps i - 1 in range at the first point.
    for (size_t i = std::max<size_t>(a, 1); i < m; ++i)
      if (elevations[i] > elevations[i - 1]) G += elevations[i] - elevations[i - 1];
    // Due when the climbing averages more than 0.04 m per route point, so the metres needed depend
    // on how many points the span holds: over 100 m for 2500 points.
    return static_cast<double>(m - a) < 25 * G;
  });
}

// The average is taken per point and 5 % itself is enough. Over ten points, seven at 8 % sum to 56
// against a limit of 50, while six give 48.
std::vector<int32_t> AdSpceTip::CalculateSlopeCompetition(const std::vector<float>& distances,
                                                          const std::vector<float>& slopes) {
  if (slopes.size() < distances.size()) return {};
  return SeriesWalk(distances, 100, [&](size_t a, size_t m) {
    double T = 0;
    for (size_t i = a; i < m; ++i) T += slopes[i];
    return T >= 5.0 * static_cast<double>(m - a);
  });
}

// --- the component ---------------------------------------------------------------------------------

AdSpceTip* AdSpceTip::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "AdSpceTip", {0, 0}, {1920, 1080});
  auto* tip = go->AddComponent<AdSpceTip>();
  // The banner stands under the display's top row (the ride clock, the spectator's group bar
  // and its tab), clear of the leaderboard at the right.
  // It stands on a dark plate with an edge, like the display's other panels, rather than
  // hanging bare in the sky.
  tip->topPanel = DialogKit::MakeRect(go, "topPanel", {0, 365}, {450, 60});
  auto* plate = DialogKit::MakeImage(tip->topPanel, "plate", {0, 0}, {450, 60}, {0.06f, 0.07f, 0.1f, 0.92f});
  plate->raycastTarget = false;
  DialogKit::AddEdge(plate);
  tip->topImage = DialogKit::MakeImage(tip->topPanel, "topImage", {0, 0}, {438, 50});
  tip->tipImage = DialogKit::MakeImage(go, "tipImage", {0, 200}, {500, 160});
  tip->tipImage->gameObject()->SetActive(false);
  // Pictures only: the banner and the tips never take the taps meant for the panels below.
  tip->topImage->raycastTarget = false;
  tip->tipImage->raycastTarget = false;
  return tip;
}

// Pending callbacks hold their own reference to this flag, so one that runs after the component is
// gone can still read it and return without touching `this`.
void AdSpceTip::OnDestroy() { alive_->store(false); }

bool AdSpceTip::NeedCheck() const {
  const MatchType m = hooks.mode ? hooks.mode() : MatchType::Relax;
  return m == MatchType::Match || m == MatchType::Competition || m == MatchType::DateRidingMatch;
}

// Without a race the result is the largest float, which keeps the halfway and last-1000 tests from
// coming true, and the stored close times stay as they were.
float AdSpceTip::GetDistance() {
  auto race = NeedCheck() && hooks.race ? hooks.race() : std::nullopt;
  if (!race) return std::numeric_limits<float>::max();
  eventEndTime = race->endTimeMs;
  if (hooks.mode && hooks.mode() == MatchType::Competition) closeTime = race->closeTime;
  return race->distance;
}

bool AdSpceTip::IsNeedCalculateClimb() { return NeedCheck() && GetDistance() >= 5000; }

void AdSpceTip::ShowTopImage(bool vis) {
  if (topPanel) topPanel->SetActive(vis && actived);
}

void AdSpceTip::ShowTipImage(int32_t type, const std::string& imageUrl) { tipInfoQueue.push_back({type, imageUrl}); }

// Looks only at the front point and queues at most one tip per call. With 30 m, a point at 3000
// fires above 2970 and is dropped from 3030. A steep point's window is just 20 m wide, so a rider
// faster than 20 m/s can jump it between checks.
void AdSpceTip::ShowTipImageQueueMeassage(std::deque<int32_t>& queue, int distanceDiff, int32_t type,
                                          const std::string& imageUrl) {
  const float A = hooks.ridden ? hooks.ridden() : 0;
  // A point the rider went past between two checks is dropped, so the later ones still show.
  while (!queue.empty() && A >= static_cast<float>(queue.front() + distanceDiff)) queue.pop_front();
  if (queue.empty()) return;
  const float first = static_cast<float>(queue.front());
  if (A > first - static_cast<float>(distanceDiff) && A < first + static_cast<float>(distanceDiff)) {
    queue.pop_front();
    ShowTipImage(type, imageUrl);
  }
}

void AdSpceTip::EndTip() {
  tipImage->gameObject()->SetActive(false);
  currentTipInfo.reset();
}

void AdSpceTip::CheckTipInfoQueue() {
  if (currentTipInfo || tipInfoQueue.empty()) return;
  // Claimed before any download starts, so a slow picture holds later tips back instead of
  // overlapping them.
  currentTipInfo = tipInfoQueue.front();
  tipInfoQueue.pop_front();
  auto show = [this](std::shared_ptr<engine::Sprite> sprite) {
    PictureHolder::Show(tipImage, sprite);
    tipImage->gameObject()->SetActive(true);
    Util::DelayExecuteWithSecondByHost(this, 2.0f, [this] { EndTip(); });
  };
  // A copy, because a callback that runs before loadPicture returns may reset currentTipInfo while
  // the address is in use.
  const TipInfo tip = *currentTipInfo;
  if (tip.imageUrl.empty()) {
    show(tip.type >= 0 && tip.type < 5 ? tipSprites[static_cast<size_t>(tip.type)] : nullptr);
    return;
  }
  if (!hooks.loadPicture) {
    // A path that shows nothing has to clear this itself, or no later tip would start.
    currentTipInfo.reset();
    return;
  }
  auto alive = alive_;
  hooks.loadPicture(tip.imageUrl, [this, alive, show](std::shared_ptr<engine::Sprite> sprite) {
    if (!alive->load()) return;
    if (!sprite) {
      currentTipInfo.reset();  // the tip is dropped
      return;
    }
    show(sprite);
  });
}

void AdSpceTip::StartRide() {
  currentTipInfo.reset();
  showHalfHourTip = showHalfTip = showLast1000 = false;
  if (!NeedCheck()) return;
  const std::string naming = hooks.naming ? hooks.naming() : std::string();
  if (naming.empty() || !hooks.loadPicture) {
    if (topPanel) topPanel->SetActive(false);
  } else {
    auto alive = alive_;
    hooks.loadPicture(naming, [this, alive](std::shared_ptr<engine::Sprite> sprite) {
      if (!alive->load() || !sprite) return;
      PictureHolder::Show(topImage, sprite);
      actived = true;
      topPanel->SetActive(true);
    });
  }
  // The close times are taken here, on the main thread; the worker only gets copies.
  const float distance = GetDistance();
  const bool competition = hooks.mode && hooks.mode() == MatchType::Competition;
  // Climbs are sought over 5000 m, so a shorter race skips them. The series walk needs no such
  // flag: it ends when a full span no longer fits.
  const bool climb = distance >= 5000;
  std::vector<TipRoad> roads = !competition && hooks.roads ? hooks.roads() : std::vector<TipRoad>{};
  Hooks::SeriesRoute series = competition && hooks.seriesRoute ? hooks.seriesRoute() : Hooks::SeriesRoute{};
  const int sd = hooks.startDistance ? hooks.startDistance() : 0;
  auto alive = alive_;
  // Counted as outside work until its answer is posted, so that frames that wait for such work
  // take the dots at the frame after this one.
  std::thread([this, alive, roads = std::move(roads), series = std::move(series), sd, climb, competition,
               work = engine::SettleChecks::Work()]() mutable {
    // Only the static calculations run on this thread; `this` is carried along for the closure
    // posted below.
    std::vector<int32_t> c, s;
    if (competition) {
      c = CalculateClimbCompetition(series.distances, series.elevations);
      s = CalculateSlopeCompetition(series.distances, series.slopes);
    } else if (!roads.empty()) {
      if (climb) c = CalculateClimb(roads, sd);
      s = CalculateSteepSlope(roads, sd);
    }
    // Handed over whole, on the main thread.
    engine::MainLoop::Post([this, alive, c = std::move(c), s = std::move(s), competition] {
      if (!alive->load()) return;
      auto& cq = competition ? climbDotsCompetitionQueue : climbDotsQueue;
      auto& sq = competition ? slopeDotsCompetitionQueue : slopeDotsQueue;
      // Replaces what an earlier ride left, so a race without climbs ends up with an empty climb
      // queue.
      cq.assign(c.begin(), c.end());
      sq.assign(s.begin(), s.end());
      pointsReady = true;
    });
    work.Done();
  }).detach();
}

void AdSpceTip::Update() {
  timeCount += static_cast<float>(engine::Time::deltaTime());
  if (timeCount < 1) return;
  // The excess is discarded, so checks are at least a second apart: frames of 0.4 s give one every
  // 1.2 s.
  timeCount = 0;
  if (hooks.sceneLoaded && !hooks.sceneLoaded()) return;
  if (!NeedCheck()) return;
  CheckOnce();
}

void AdSpceTip::CheckOnce() {
  // Comes first because it refreshes eventEndTime and closeTime, which are read below.
  const float D = GetDistance();
  const float A = hooks.ridden ? hooks.ridden() : 0;
  const int64_t startMs = hooks.startRidingMs ? hooks.startRidingMs() : 0;
  const bool started = startMs != 0;
  const int64_t now = hooks.serverNowMs ? hooks.serverNowMs() : 0;
  const MatchType mode = hooks.mode ? hooks.mode() : MatchType::Relax;
  if (!showHalfHourTip) {
    bool due = now > eventEndTime - 1800000;
    // A series race also closes by riding time, in seconds. With closeTime 7200 and 600 s
    // restored, the tip is due after 4800 s of this ride, as 600 + 4800 + 1800 = 7200.
    if (!due && mode == MatchType::Competition && started) {
      const float last = hooks.lastRacingTime ? hooks.lastRacingTime() : 0;
      due = closeTime <= last + static_cast<float>(now - startMs) / 1000.0f + 1800;
    }
    if (due) {
      // Set before the finished test, so the next second's check goes past this block to the other
      // tips.
      showHalfHourTip = true;
      if (D <= A) return;  // finished: nothing more this second
      ShowTipImage(0, TipUrl(0));
    }
  }
  if (!showHalfTip && started && 2 * A >= D) {
    showHalfTip = true;
    ShowTipImage(1, TipUrl(1));
  }
  // A 1010 m race meets this as soon as it starts; one of 1000 m or less never gets the tip.
  if (D > 1000 && !showLast1000 && started && D - A <= 1020) {
    showLast1000 = true;
    ShowTipImage(2, TipUrl(2));
  }
  if (mode == MatchType::Competition) {
    ShowTipImageQueueMeassage(climbDotsCompetitionQueue, 30, 3, TipUrl(3));
    ShowTipImageQueueMeassage(slopeDotsCompetitionQueue, 10, 4, TipUrl(4));
  } else {
    ShowTipImageQueueMeassage(climbDotsQueue, 30, 3, TipUrl(3));
    ShowTipImageQueueMeassage(slopeDotsQueue, 10, 4, TipUrl(4));
  }
  // Runs last so that a tip queued above can appear in the same check; if several came due, they
  // show in the order queued.
  CheckTipInfoQueue();
}

}  // namespace quorin
