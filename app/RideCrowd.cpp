#include "app/RideCrowd.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include "engine/MainLoop.h"
#include "engine/SettleChecks.h"
#include "net/proto/RidingState.pb.h"
#include "net/realtime/EnetClientThread.h"
#include "net/realtime/Message.h"
#include "net/realtime/MsgRidingStateOps.h"

#include "ride/hud/map/MapIcons.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/RouteNet.h"

namespace quorin::app {
testing::LocalCrowd::Plan FixtureCrowdPlan(RouteNet& net, int count, uint32_t listener, int64_t originMs) {
  testing::LocalCrowd::Plan plan;
  auto length = [&](int road) {
    CatmullRomSpline* r = net.GetRouteById(road);
    return r ? r->totalDistance() : 0.0f;
  };
  plan.count = count;
  plan.courses = {{{1, true, length(1)}, {2, true, length(2)}}, {{1, false, length(1)}, {2, false, length(2)}}};
  plan.originMs = originMs;
  if (listener) plan.listeners.insert(listener);
  // The roads' centre lines, copied for the server's thread: the ground under a crowd place for
  // the mini-map reports, which carry the map family's offset as a sender adds it.
  // By road number (asked for every rider each time the crowd answers), with the figures of
  // its points that each look-up takes worked out once: none (no points) for another road.
  struct Line {
    float total = 0;
    float last = 0;          // the last point's number, as a float
    size_t lastStart = 0;    // the number of the last stretch's first point
    std::vector<engine::Vector3> pts;
  };
  auto lines = std::make_shared<std::array<Line, 3>>();
  for (int road : {1, 2})
    if (CatmullRomSpline* r = net.GetRouteById(road); r && r->data && r->keyPointArray().size() >= 2) {
      Line& l = (*lines)[static_cast<size_t>(road)];
      l.total = r->totalDistance();
      l.pts = r->keyPointArray();
      l.last = static_cast<float>(l.pts.size() - 1);
      l.lastStart = l.pts.size() - 2;
    }
  plan.groundPosition = [lines](int road, float d) -> std::pair<float, float> {
    if (road < 0 || static_cast<size_t>(road) >= lines->size()) return {0, 0};
    const Line& l = (*lines)[static_cast<size_t>(road)];
    if (l.pts.empty()) return {0, 0};
    const float total = l.total;
    float f = std::clamp(total > 0 ? d / total : 0.0f, 0.0f, 1.0f) * l.last;
    size_t i = std::min(static_cast<size_t>(f), l.lastStart);
    float t = f - static_cast<float>(i);
    const engine::Vector3* pts = l.pts.data();
    return {pts[i].x + (pts[i + 1].x - pts[i].x) * t, pts[i].z + (pts[i + 1].z - pts[i].z) * t};
  };
  plan.miniMapOffset = -MiniMapReportOffset();
  return plan;
}

bool WaitOnLink(quorinnet::EnetClientThread& link, const std::function<bool()>& done, double wallSeconds) {
  auto& loop = engine::MainLoop::Get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                std::chrono::duration<double>(wallSeconds));
  while (!done()) {
    const uint64_t seen = link.Arrivals();
    loop.RunPosted();  // receives what the workers posted
    if (done()) break;
    // The rounds of the link and of a server on this machine are done here while their threads
    // are not in one, as a frame waiting for the answers does them (while frames wait, those
    // threads leave their sockets to the frames): the round trip then takes no wake-up. Asleep
    // only when no round moved anything; a worker's round that ends meanwhile wakes the wait.
    if (engine::SettleChecks::Help()) {
      if (std::chrono::steady_clock::now() >= deadline) return done();
      continue;
    }
    if (!link.WaitForArrivals(seen, deadline)) return done();
  }
  return true;
}

struct HeldStates::State {
  std::vector<uint32_t> riders;  // in rising order (asked of each state that passes by)
  bool holding = false;
  bool active = true;
  // The handler this stands in front of, and the stand-in registered in its place.
  std::shared_ptr<quorinnet::MessageDispatcher::DelegateAction> handler, standIn;
  std::vector<quorinnet::PayloadStream> held;
};

namespace {
constexpr int32_t kRiderState = quorinnet::Message::MSG_RIDING_INFO_SYNC;

// The rider a state is from, read from its bytes alone (the handler parses the whole state):
// asked of every state that passes, so an id first in up to four bytes, as riders write it, is
// read here, anything else by the full reader.
uint32_t RiderOf(const quorinnet::PayloadStream& s) {
  const uint8_t* p = s.Data();
  if (s.Size() >= 5 && p[0] == 0x08) {
    uint32_t id = p[1] & 0x7Fu;
    if (p[1] < 0x80) return id;
    id |= (p[2] & 0x7Fu) << 7;
    if (p[2] < 0x80) return id;
    id |= (p[3] & 0x7Fu) << 14;
    if (p[3] < 0x80) return id;
    id |= (p[4] & 0x7Fu) << 21;
    if (p[4] < 0x80) return id;
  }
  return proto::RiderIdInBytes(p, s.Size());
}

// Whether `id` is among the held riders (most holds hold one).
bool Holds(const std::vector<uint32_t>& riders, uint32_t id) {
  if (riders.size() == 1) return riders[0] == id;
  return std::binary_search(riders.begin(), riders.end(), id);
}
}  // namespace

HeldStates::HeldStates(quorinnet::MessageDispatcher& dispatcher, std::set<uint32_t> riders)
    : dispatcher_(dispatcher), state_(std::make_shared<State>()) {
  state_->riders.assign(riders.begin(), riders.end());
}

HeldStates::~HeldStates() {
  state_->active = false;
  if (auto now = dispatcher_.Handler(kRiderState); now && now == state_->standIn)
    dispatcher_.SetHandler(kRiderState, state_->handler);
  // The stand-in holds the state: a stand-in still registered somewhere (behind a later
  // handler) passes every state on, and the two go together once it goes.
  state_->standIn.reset();
  state_->held.clear();
}

bool HeldStates::Cover() {
  auto now = dispatcher_.Handler(kRiderState);
  if (!now) return false;
  if (now == state_->standIn) return true;
  state_->handler = now;
  // Held by the stand-in itself (a crowd's states pass it by the thousand a second: no weak
  // reference is locked for each); the hold lets go of its stand-in as it ends.
  state_->standIn = std::make_shared<quorinnet::MessageDispatcher::DelegateAction>(
      [st = state_.get(), keep = state_, handler = state_->handler](int32_t msgno, quorinnet::PayloadStream* stream) {
        if (st->active && st->holding && stream && Holds(st->riders, RiderOf(*stream))) {
          st->held.push_back(*stream);
          return;
        }
        (*handler)(msgno, stream);
      });
  dispatcher_.SetHandler(kRiderState, state_->standIn);
  return true;
}

void HeldStates::Hold(bool on) { state_->holding = on; }

size_t HeldStates::Size() const { return state_->held.size(); }

void HeldStates::Release() {
  std::vector<quorinnet::PayloadStream> held;
  held.swap(state_->held);
  // To the handler registered now: the one stood in front of, or the one that replaced it.
  auto now = dispatcher_.Handler(kRiderState);
  if (!now) return;
  auto handler = now == state_->standIn ? state_->handler : now;
  for (auto& s : held) (*handler)(kRiderState, &s);
}

}  // namespace quorin::app
