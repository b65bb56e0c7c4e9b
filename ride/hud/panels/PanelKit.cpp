#include "ride/hud/panels/PanelKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/ui/Image.h"
#include "foundation/UtilColor.h"
#include "foundation/UtilText.h"
#include "engine/ui/RectTransform.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "ride/samples/RidingStatusData.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/SceneFlow.h"

namespace quorin::panels {

void Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
  // Layouts are written from the top-left with y down; rectangles measure y upwards.
  auto* rt = engine::ui::RectTransform::Of(go);
  rt->anchorMin = rt->anchorMax = rt->pivot = {anchor.x, 1 - anchor.y};
  rt->sizeDelta = size;
  rt->SetAnchoredPosition({pos.x, -pos.y});
}

engine::GameObject* MakeNode(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                             engine::Vector2 pos, engine::Vector2 size) {
  auto go = engine::GameObject::Create(name, parent);
  Place(go.get(), anchor, pos, size);
  return go.get();
}

engine::ui::Text* MakeText(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size, int fontSize, engine::ui::TextAnchor align) {
  auto* go = MakeNode(parent, name, {0, 0}, pos, size);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->alignment = align;
  t->wrap = false;
  t->raycastTarget = false;
  return t;
}

engine::GameObject* MakeBox(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                            engine::Vector2 size, engine::Color color, const std::string& sprite) {
  auto* go = MakeNode(parent, name, {0, 0}, pos, size);
  auto* img = go->AddComponent<engine::ui::Image>();
  img->color = color;
  img->sprite = sprite;
  img->raycastTarget = false;
  return go;
}

std::string PointedDigits(uint64_t n, int decimals, bool negative) {
  std::string out = std::to_string(n);
  if (decimals > 0) {
    const size_t places = static_cast<size_t>(decimals);
    if (out.size() <= places) out.insert(0, places + 1 - out.size(), '0');
    out.insert(out.size() - places, 1, '.');
  }
  if (negative) out.insert(0, 1, '-');
  return out;
}

namespace {
// v rounded at `decimals` places as Fixed shows it: k the scaled whole, r the value shown.
struct Rounded {
  bool usual;
  double k, r, scale;
};
Rounded RoundAt(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  // Powers of ten as std::pow gives them (exact) for the usual widths.
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  const bool usual = decimals >= 0 && decimals <= 4;
  double scale = usual ? kScales[decimals] : std::pow(10.0, decimals);
  double k = std::round(v * scale);
  double r = k / scale;
  if (r == 0) r = 0;  // no "-0"
  return {usual, k, r, scale};
}
}  // namespace

void SetFixedAnew(std::string& out, FixedMemo& memo, double v, int decimals) {
  uint64_t asked;
  std::memcpy(&asked, &v, sizeof asked);
  memo.asked = asked;
  // A value within the range whose rounding surely gives the label's figure (a speed or a
  // distance moving on a little): the same figure, without rounding it again.
  if (memo.made && memo.decimals == decimals && v >= memo.lo && v <= memo.hi && SameText(out, memo.text)) return;
  const Rounded rounded = RoundAt(v, decimals);
  const double r = rounded.r;
  uint64_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  if (memo.made && memo.decimals == decimals && memo.bits == bits && SameText(out, memo.text)) return;
  out = Fixed(v, decimals);
  memo.made = true;
  memo.bits = bits;
  memo.decimals = decimals;
  memo.text = out;
  // v scaled within 1e-6 of the inside of k's half-steps rounds to k: scaling a value of the
  // range moves it by less than 4e-7 below 1e9.
  if (rounded.usual && std::fabs(rounded.k) < 1e9 && std::isfinite(v)) {
    memo.lo = (rounded.k - 0.5 + 1e-6) / rounded.scale;
    memo.hi = (rounded.k + 0.5 - 1e-6) / rounded.scale;
  } else {
    memo.lo = 1, memo.hi = 0;
  }
}

std::string Fixed(double v, int decimals) {
  const auto [usual, k, r, scale] = RoundAt(v, decimals);
  (void)scale;
  // The panels ask for their figures every frame, and the shown text changes far less often
  // than the value behind it: the texts made lately are kept by their rounded value.
  struct Made {
    uint64_t bits = 0;
    int decimals = -1;
    std::string text;
  };
  thread_local std::array<Made, 64> made;
  uint64_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  uint64_t h = (bits ^ (bits >> 29) ^ static_cast<uint64_t>(decimals + 1) * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
  Made& m = made[(h >> 58) & 63];
  if (m.decimals == decimals && m.bits == bits) return m.text;
  m.bits = bits;
  m.decimals = decimals;
  if (usual && std::fabs(k) < 1e15) {
    // r is the double nearest k / 10^decimals, far closer to it than half a last digit: it
    // prints as k's digits with the point put in.
    const double whole = r == 0 ? 0.0 : k;  // the digits of k, whose value is integral
    m.text = PointedDigits(static_cast<uint64_t>(std::fabs(whole)), decimals, whole < 0);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    m.text = buf;
  }
  return m.text;
}

const std::string& MetreUnit() {
  static const std::string unit = Util::GetUnit("m");
  return unit;
}

const std::string& KilometreUnit() {
  static const std::string unit = Util::GetUnit("km");
  return unit;
}

std::string Tr(const std::string& key, const std::string& fallback) {
  std::string t = I18N::GetText(key);
  return t.empty() ? fallback : t;
}

void SetTr(std::string& out, const std::string& key, const std::string& fallback) {
  // I18N::GetText's lookup, without copying the text out of the table.
  const std::string* text = nullptr;
  if (I18N::manager && I18N::manager->current_dict) {
    const nlohmann::json& dict = *I18N::manager->current_dict;
    auto it = dict.find(key);
    if (it != dict.end() && it->is_string()) text = &it->get_ref<const std::string&>();
  }
  out = text && !text->empty() ? *text : fallback;
}

void SetTr(std::string& out, TrMemo& memo, const std::string& key, const std::string& fallback) {
  const nlohmann::json* table =
      I18N::manager && I18N::manager->current_dict ? &*I18N::manager->current_dict : nullptr;
  const size_t size = table ? table->size() : 0;
  const uint64_t revision = I18N::TextsRevision();
  if (memo.key == &key && memo.fallback == &fallback && memo.revision == revision && memo.table == table &&
      memo.tableSize == size && SameText(out, memo.text))
    return;
  SetTr(out, key, fallback);
  memo = {&key, &fallback, revision, table, size, out};
}

namespace {
// The colour read for ratio `r` from `table` (zone `zone` before clamping), kept in `memo`
// when the slot's text reads as a colour (texts that do not are reported each time). The table
// tells the zone rule too: the bicycle's power table or the other machines', the threshold
// heart-rate table or the maximum's.
void KeepZone(ZoneMemo& memo, float r, const std::vector<std::string>& table, int zone,
              const engine::Color& read) {
  memo.made = false;
  if (table.empty()) return;
  const size_t z = static_cast<size_t>(std::clamp(zone, 0, static_cast<int>(table.size()) - 1));
  if (!Util::TryGetColorFromString(table[z])) return;
  std::memcpy(&memo.bits, &r, sizeof memo.bits);
  memo.table = &table;
  memo.size = table.size();
  memo.zone = z;
  memo.text = table[z];
  memo.color = read;
  memo.made = true;
}
bool Kept(const ZoneMemo& memo, float r, const std::vector<std::string>& table) {
  uint32_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  return memo.made && memo.bits == bits && memo.table == &table && memo.size == table.size() &&
         SameText(table[memo.zone], memo.text);
}
}  // namespace

engine::Color FtpColor(ZoneMemo& memo, float r, ConnectMode mode) {
  // The tables live as long as the program: their places are taken once.
  static const std::vector<std::string>* const bike = &RidingStatusData::FtpBikeColorStr();
  static const std::vector<std::string>* const spin = &RidingStatusData::FtpSpinColorStr();
  const std::vector<std::string>& table = mode == ConnectMode::Bicycle ? *bike : *spin;
  if (Kept(memo, r, table)) return memo.color;
  const engine::Color c = RidingStatusData::GetFTPColor(r, mode);
  KeepZone(memo, r, table, RidingStatusData::FtpZone(r, mode), c);
  return c;
}

engine::Color HeartRateColor(ZoneMemo& memo, const sync_messages::UserInfo& user, float r) {
  const bool lthr = user.mhrMode != sync_messages::HeartRateType::MaxHeartRate;
  static const std::vector<std::string>* const threshold = &RidingStatusData::heartLTHRColorStr();
  static const std::vector<std::string>* const maximum = &RidingStatusData::heartMHRColorStr();
  const std::vector<std::string>& table = lthr ? *threshold : *maximum;
  if (Kept(memo, r, table)) return memo.color;
  const engine::Color c = RidingStatusData::GetHeartRateColor(user, r);
  KeepZone(memo, r, table, RidingStatusData::HeartRateZone(r, lthr), c);
  return c;
}

MatchType Mode() {
  if (auto* ui = GameUIControl::instance; ui && ui->matchType) return ui->matchType();
  if (auto* gc = GameController::manager) return gc->CurMatchType();
  if (auto* bm = BikeManager::manager) return bm->matchType;
  return MatchType::Relax;
}

BikeManager* Ride() { return BikeManager::manager; }

bool OwnView() {
  if (auto* ui = GameUIControl::instance; ui && ui->ownView) return ui->ownView();
  auto* bm = BikeManager::manager;
  return !bm || bm->GetFocusPlayer() == bm->primaryBike;
}

bool Observer() {
  auto* ui = GameUIControl::instance;
  return ui && ui->observer && ui->observer();
}

uint32_t SelfId() {
  if (auto* gc = GameController::manager; gc && gc->userInfo.id) return gc->userInfo.id;
  if (auto* bm = BikeManager::manager) return bm->user.id;
  return 0;
}

float PowerReference() {
  return PowerReference(SceneFlow::connectMode ? SceneFlow::connectMode() : ConnectMode::Bicycle);
}

float PowerReference(ConnectMode mode) {
  const sync_messages::UserInfo* u = nullptr;
  if (auto* gc = GameController::manager; gc && gc->userInfo.id) u = &gc->userInfo;
  else if (auto* bm = BikeManager::manager) u = &bm->user;
  if (!u) return 0;
  return mode == ConnectMode::Bicycle ? static_cast<float>(u->FTP) : static_cast<float>(u->spinAbility);
}

namespace {
// The colours of the texts lately read; `alpha` is the alpha asked for (its bits) or, for the
// colour of the text alone, none.
struct ReadColor {
  std::string text;
  bool withAlpha = false;
  uint32_t alphaBits = 0;
  engine::Color color;
};
constexpr size_t kReadColors = 16;
thread_local std::array<ReadColor, kReadColors> readColors;
thread_local size_t nextReadColor = 0;

const ReadColor* FindRead(std::string_view text, bool withAlpha, uint32_t alphaBits) {
  for (const ReadColor& r : readColors)
    if (r.withAlpha == withAlpha && r.alphaBits == alphaBits && r.text.size() == text.size() && !r.text.empty() &&
        std::memcmp(r.text.data(), text.data(), text.size()) == 0)
      return &r;
  return nullptr;
}
void KeepRead(std::string_view text, bool withAlpha, uint32_t alphaBits, engine::Color color) {
  if (text.empty()) return;
  ReadColor& r = readColors[nextReadColor++ % kReadColors];
  r.text.assign(text);
  r.withAlpha = withAlpha;
  r.alphaBits = alphaBits;
  r.color = color;
}
}  // namespace

engine::Color ColorOf(std::string_view text) {
  if (const ReadColor* r = FindRead(text, false, 0)) return r->color;
  std::optional<engine::Color> c = Util::TryGetColorFromString(text);
  if (!c) return Util::GetColorFromString(text);  // reports the text
  KeepRead(text, false, 0, *c);
  return *c;
}

engine::Color ColorOf(std::string_view text, float alpha) {
  uint32_t bits;
  std::memcpy(&bits, &alpha, sizeof bits);
  if (const ReadColor* r = FindRead(text, true, bits)) return r->color;
  // A text that reads as a colour on its own reads as one with an alpha too.
  const bool readable = Util::TryGetColorFromString(text).has_value();
  const engine::Color c = Util::GetColorFromString(text, alpha);
  if (readable) KeepRead(text, true, bits, c);
  return c;
}

}  // namespace quorin::panels
