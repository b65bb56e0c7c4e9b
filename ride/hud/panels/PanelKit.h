// Small building blocks the in-ride panels share: child objects with a rectangle, text labels,
// number formats, the ride mode the display shows and language texts with an English fallback.
//
//   auto* power = panels::MakeText(strip, "PowerText", {0, 0}, {160, 60}, 44);
//   power->text = panels::Fixed(bike->Power(), 0);               // "215"
//   title->text = panels::Tr("NEARBY", "NEARBY") + "(3)";
//
// Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Text.h"
#include "shell/RideTypes.h"

namespace quorin {
class BikeManager;
class MBike;
namespace sync_messages {
struct UserInfo;
}
}  // namespace quorin

namespace quorin::panels {

// A child object with a rectangle anchored at `anchor` (0..1 of the parent from its top-left
// corner, also the pivot), placed at `pos` from that anchor (y down) and `size` large.
engine::GameObject* MakeNode(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                             engine::Vector2 pos, engine::Vector2 size);
// Places `go` the same way (an existing object).
void Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size);
// A text label in a new child (anchored at its parent's top-left, white, not wrapped).
engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, int fontSize,
                           engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter);
// A plain coloured rectangle in a new child (anchored at the parent's top-left), or the picture
// `sprite` tinted by `color`.
engine::GameObject* MakeBox(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                            engine::Vector2 size, engine::Color color, const std::string& sprite = "");

// a == b for the short texts the panels compare every frame to find that a label or a picture
// still holds what they would write (figures, clocks, picture names): texts of up to 16
// characters are compared in place, in at most two overlapping reads of each, without a call.
[[gnu::always_inline]] inline bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n < 4) return n == 0 || (p[0] == q[0] && p[n >> 1] == q[n >> 1] && p[n - 1] == q[n - 1]);
  if (n <= 8) {
    uint32_t p0, q0, p1, q1;
    std::memcpy(&p0, p, 4), std::memcpy(&q0, q, 4);
    std::memcpy(&p1, p + n - 4, 4), std::memcpy(&q1, q + n - 4, 4);
    return ((p0 ^ q0) | (p1 ^ q1)) == 0;
  }
  if (n <= 16) {
    uint64_t p0, q0, p1, q1;
    std::memcpy(&p0, p, 8), std::memcpy(&q0, q, 8);
    std::memcpy(&p1, p + n - 8, 8), std::memcpy(&q1, q + n - 8, 8);
    return ((p0 ^ q0) | (p1 ^ q1)) == 0;
  }
  return std::memcmp(p, q, n) == 0;
}

// `v` with `decimals` places ("0", "0.0", "0.00" formats; half away from zero).
std::string Fixed(double v, int decimals);
// What a label last got from SetFixed: the figure (the rounded value's bits and the width), the
// text written and the bits of the value last asked for (the figures often stay the same from
// one frame to the next).
struct FixedMemo {
  bool made = false;
  uint64_t bits = 0;
  int decimals = 0;
  std::string text;
  uint64_t asked = 0;
  // The values whose rounding surely gives the figure (empty: none known).
  double lo = 1, hi = 0;
};
// SetFixed past its first check: `v` is not the value `memo` last saw for `out`'s text.
void SetFixedAnew(std::string& out, FixedMemo& memo, double v, int decimals);
// out = Fixed(v, decimals); nothing is made when `memo` shows `out` still holds the text of the
// same rounded figure (a label another path wrote to since is written again). The same value
// again (most figures stand from one frame to the next) is answered here, without a call.
inline void SetFixed(std::string& out, FixedMemo& memo, double v, int decimals) {
  uint64_t asked;
  std::memcpy(&asked, &v, sizeof asked);
  if (memo.made && memo.asked == asked && memo.decimals == decimals && SameText(out, memo.text)) return;
  SetFixedAnew(out, memo, v, decimals);
}
// The digits of `n` with a decimal point before the last `decimals` of them, after a '-' when
// `negative`: what "%.*f" prints for -n / 10^decimals or n / 10^decimals.
std::string PointedDigits(uint64_t n, int decimals, bool negative);
// Util::GetUnit("m") and Util::GetUnit("km"), the gaps' units: the unit table is fixed, so
// each is read once.
const std::string& MetreUnit();
const std::string& KilometreUnit();
// The language text of `key`, or `fallback` when the table has none.
std::string Tr(const std::string& key, const std::string& fallback);
// The same text written into `out` (its room reused): for labels set every frame.
void SetTr(std::string& out, const std::string& key, const std::string& fallback);
// What a label last got from SetTr: the key and fallback asked for (by address: the labels set
// every frame ask with the same strings), the language texts' revision, table and size then,
// and the text written.
struct TrMemo {
  const std::string* key = nullptr;
  const std::string* fallback = nullptr;
  uint64_t revision = 0;
  const void* table = nullptr;
  size_t tableSize = 0;
  std::string text;
};
// SetTr, with nothing looked up while `memo` shows `out` still holds the text of the same key
// from the same tables (a label another path wrote to since is written again).
void SetTr(std::string& out, TrMemo& memo, const std::string& key, const std::string& fallback);
// Util::GetColorFromString(text) and (text, alpha): a colour text always reads as the same colour,
// so the last few read are kept, by their text (and alpha); texts that read as no colour are not
// kept, and are reported each time as before.
engine::Color ColorOf(std::string_view text);
engine::Color ColorOf(std::string_view text, float alpha);
// What a label's zone colour was last made of: the ratio's bits and the table slot it read
// (the table is the machine's or the heart-rate reference's) with that slot's text then.
struct ZoneMemo {
  bool made = false;
  uint32_t bits = 0;
  const std::vector<std::string>* table = nullptr;
  size_t size = 0, zone = 0;
  std::string text;
  engine::Color color;
};
// RidingStatusData::GetFTPColor(r, mode): while `memo` shows the same ratio and machine and
// the zone's slot of the table still holds the text it read, its colour again, without
// finding the zone or reading the table.
engine::Color FtpColor(ZoneMemo& memo, float r, ConnectMode mode);
// RidingStatusData::GetHeartRateColor(user, r), kept the same way.
engine::Color HeartRateColor(ZoneMemo& memo, const sync_messages::UserInfo& user, float r);
// The ride mode of the display (the display root's, else the root state's).
MatchType Mode();
// The ride driver of the ride scene, or nullptr.
BikeManager* Ride();
// True while the camera follows the own bike.
bool OwnView();
// True while the rider watches the ride as a spectator (the display root's rule; none: no).
bool Observer();
// The signed-in rider's id (0 before sign-in).
uint32_t SelfId();
// The rider's power reference for zone colours: the spinning ability off a bicycle, else FTP.
float PowerReference();
// The same for the machine `mode` (a caller that has read the machine already).
float PowerReference(ConnectMode mode);

}  // namespace quorin::panels
