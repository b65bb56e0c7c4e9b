/*
 * Builds two room cards, one for a route and one for a workout, and fills them with a room's data.
 * Both `Build` functions start from `MakeCard` and `MakeFigure`, which lay out the same plate,
 * title and three columns with empty values. `FromSettings` turns a room's settings into a plain
 * info struct without touching a card, and `SetContent` formats such a struct into the texts. A
 * card therefore has to come from `Build` before `SetContent` runs, because that is where its text
 * pointers are set.
 */
#include "rooms/RoomCards.h"
#include "foundation/Shown.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/DialogKit.h"
#include "foundation/TextUtil.h"
#include "foundation/UtilText.h"
#include "engine/text/Texts.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

constexpr engine::Color kCardPlate{30 / 255.f, 34 / 255.f, 44 / 255.f, 1};
constexpr engine::Color kMuted{0.6f, 0.63f, 0.68f, 1};

std::string Fixed(double v, const char* format) { return FormatValue(FormatArg(v), format); }

// The card's plate with its name line; `figures` get a label over a value, side by side.
engine::GameObject* MakeCard(engine::GameObject* parent, const char* name, engine::Vector2 at, engine::ui::Text** title) {
  // Workout cards come through here too, so both kinds take their plate size from
  // `RoomRouteItem::kSize`.
  auto* card = DialogKit::MakeImage(parent, name, at, RoomRouteItem::kSize, kCardPlate)->gameObject();
  *title = DialogKit::MakeText(card, "routeName", {-40, 45}, {670, 44}, "", 28);
  (*title)->alignment = engine::ui::TextAnchor::MiddleLeft;
  (*title)->wrap = false;
  return card;
}

// Makes a muted label at y -14 with its value text below at y -50, both starting at the same `x`.
// Returns the value, which stays empty until `SetContent` writes it; the label is never changed
// afterwards.
engine::ui::Text* MakeFigure(engine::GameObject* card, const char* name, float x, const std::string& label) {
  auto* caption = DialogKit::MakeText(card, std::string(name) + "Label", {x, -14}, {240, 26}, label, 16);
  caption->color = kMuted;
  caption->alignment = engine::ui::TextAnchor::MiddleLeft;
  auto* value = DialogKit::MakeText(card, name, {x, -50}, {240, 40}, "", 26);
  value->alignment = engine::ui::TextAnchor::MiddleLeft;
  return value;
}

// The columns are 260 apart and `MakeFigure`'s texts are 240 wide, which leaves 20 between
// neighbours. Widening the texts means moving these too.
constexpr float kColumns[] = {-255, 5, 265};

}  // namespace

// --- route card -------------------------------------------------------------------------------------

RoomRouteItem* RoomRouteItem::Build(engine::GameObject* parent, engine::Vector2 at) {
  engine::ui::Text* title = nullptr;
  engine::GameObject* card = MakeCard(parent, "curRoomRouteItem", at, &title);
  auto* item = card->AddComponent<RoomRouteItem>();
  item->routeName = title;
  item->distance = MakeFigure(card, "distance", kColumns[0], Tr("Room distance"));
  item->climb = MakeFigure(card, "climb", kColumns[1], Tr("Room climb"));
  item->duration = MakeFigure(card, "duration", kColumns[2], Tr("Room duration"));
  // The road-feel tag: the route's surface is felt on the trainer.
  item->roadTag = DialogKit::MakeImage(card, "roadTag", {315, 45}, {140, 34}, {0.75f, 1.0f, 0.21f, 1})->gameObject();
  DialogKit::MakeText(item->roadTag, "Text", {0, 0}, {140, 34}, Tr("Road feel"), 16)->color = {0.1f, 0.1f, 0.12f, 1};
  // The tag stays hidden until `SetContent` gets a route with `isSteeringFeel` set. Its caption is
  // a child of the tag, so the two show and hide together.
  item->roadTag->SetActive(false);
  return item;
}

// Only the name can come from the catalogue; distance, elevation, duration and the steering flag
// are always the room's own.
BasicMatchInfo RoomRouteItem::FromSettings(const api::BasicRoomSettingInfo& s, const RoomSettingParse* catalogue) {
  BasicMatchInfo m;
  m.id = static_cast<int32_t>(s.id);
  m.name = s.Name();
  // The loop doesn't stop at a match, so if an id is listed twice the last line's name wins.
  if (catalogue)
    for (const BasicMatchInfo& line : catalogue->lines)
      if (line.id == s.id) m.name = line.name;
  m.distance = s.distance;
  m.elevation = s.elevation;
  m.duration = s.duration;
  m.isSteeringFeel = s.isSteeringFeel();
  return m;
}

std::string RoomRouteItem::Metres(double metres) {
  // The limit is tested on the unrounded metres: 850 gives "850.0" with the metre unit, while 1500
  // is divided to 1.5 and gets the kilometre unit.
  if (metres < 1000) return Shown::With(Fixed(metres, "0.0"), Util::GetUnit("m", false));
  return Shown::With(Fixed(metres / 1000, "0.0"), Util::GetUnit("km", false));
}

void RoomRouteItem::SetContent(const std::optional<BasicMatchInfo>& info) {
  // Stored before the empty check, so passing none also clears the route kept from the previous
  // call.
  _info = info;
  if (!info) {
    for (auto* t : {routeName, distance, climb, duration}) t->SetText("");
    return;
  }
  id = info->id;
  routeName->SetText(Util::GetLimitNumString(routeName, info->name, kNameWidth));
  // Whole metres below a kilometre keep their one (zero) decimal.
  distance->SetText(Metres(static_cast<double>(info->distance)));
  // Climb goes through the same formatting as distance, so 1200 m of climbing is shown as 1.2 km.
  climb->SetText(Metres(static_cast<double>(info->elevation)));
  duration->SetText(Util::GetMinFromSec(info->duration));
  roadTag->SetActive(info->isSteeringFeel);
}

// --- workout card -----------------------------------------------------------------------------------

RoomWorkoutItem* RoomWorkoutItem::Build(engine::GameObject* parent, engine::Vector2 at) {
  engine::ui::Text* title = nullptr;
  engine::GameObject* card = MakeCard(parent, "curRoomWorkoutItem", at, &title);
  auto* item = card->AddComponent<RoomWorkoutItem>();
  item->routeName = title;
  item->ifText = MakeFigure(card, "ifText", kColumns[0], "IF");
  item->tssText = MakeFigure(card, "tssText", kColumns[1], "TSS");
  item->duration = MakeFigure(card, "duration", kColumns[2], Tr("Room duration"));
  return item;
}

BasicWorkoutsInfo RoomWorkoutItem::FromSettings(const api::BasicRoomSettingInfo& s, const RoomSettingParse* catalogue) {
  BasicWorkoutsInfo w;
  w.id = static_cast<int32_t>(s.id);
  w.name = s.Name();
  // The two lists are searched in this order without stopping, so an id found in both takes its
  // name from `otm_workouts`.
  if (catalogue)
    for (const auto* list : {&catalogue->workouts, &catalogue->otm_workouts})
      for (const BasicWorkoutsInfo& entry : *list)
        if (entry.id == s.id) w.name = entry.name;
  w.IF = s.IF;
  w.TSS = s.TSS;
  w.duration = s.duration;
  return w;
}

void RoomWorkoutItem::SetContent(const std::optional<BasicWorkoutsInfo>& workout) {
  if (!workout) {
    for (auto* t : {routeName, ifText, tssText, duration}) t->SetText("");
    return;
  }
  info = *workout;
  id = workout->id;
  // `kNameWidth` here is this class's own 168, much narrower than the route card's 396, although
  // the title text is laid out the same on both cards.
  routeName->SetText(Util::GetLimitNumString(routeName, workout->name, kNameWidth));
  // Two decimals are always written, so an IF of 0.8 reads "0.80".
  ifText->SetText(Fixed(workout->IF, "0.00"));
  tssText->SetText(Fixed(workout->TSS, "0.00"));
  duration->SetText(Util::GetMinFromSec(workout->duration));
}

}  // namespace quorin
