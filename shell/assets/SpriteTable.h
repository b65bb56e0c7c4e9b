// The app's picture names in one place: every sprite name the pages, panels and scenes give
// their images, with the picture it stands for. Icons (a symbol of the IconFont, alone or on a
// button plate) are drawn on first use; art (panels, frames, badges, medals and level pictures,
// map markers, placeholders and covers) is drawn by DrawArt into the "ui_art" asset bundle the
// asset server serves, and read back through the asset catalogue at ArtAddress.
//
//   auto sprite = SpriteTable::Resolve("Icon/Wifi");          // nullptr: no such name
//   builder.Bundle("ui_art", {"preload"});
//   for (const SpriteEntry* e : SpriteTable::Art()) builder.Add(SpriteTable::ArtAddress(e->name), ...);
//
// Main thread only (Resolve); DrawArt and the lists on any thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/image/Image.h"
#include "engine/image/Texture2D.h"

namespace quorin {

enum class SpriteKind {
  Icon,    // the symbol alone, in its colour
  Plate,   // a white symbol on a dark rounded button plate
  Panel,   // art: a rounded panel with a soft gradient (sliced)
  Track,   // art: a flat progress track with round ends in its colour (sliced, for thin bars)
  Frame,   // art: an outlined rounded frame (sliced)
  Avatar,  // art: a person on a grey disc
  Badge,   // art: a coloured disc with a symbol or a short text
  Marker,  // art: a map marker disc with a white ring
  Cover,   // art: a wide gradient cover with a symbol
  Gauge,   // art: a read-out's backdrop: a dark plate edged in its colour, its symbol faint at the right, a bar's track
  Bar,     // art: a level bar's fill: a gradient in its colour with step notches (cut by its fill amount)
  Banner,  // art: a sponsor space's own picture across a wide beam: its text on a band of its colour
  Poster,  // art: a sponsor space's own picture on an upright banner: its symbol over its text
  Ring,    // art: a round gauge's ring in its colour (a radial fill cuts it to the value)
  Letter,  // art: a sealed envelope in its colour, its flap folded down to a seal with the symbol
  Machine, // art: an indoor spin bike on its stand in its colour (its heavy flywheel at the front)
  Spinner, // art: a ring of eight dots in its colour, the one its text numbers ("0".."7") bright and
           // the ones behind it fading (a frame of the busy indicator)
};

struct SpriteEntry {
  const char* name;
  SpriteKind kind;
  const char* icon;     // the IconFont symbol ("" for none)
  uint32_t colour;      // 0xRRGGBBAA: the symbol's (Icon) or the shape's colour
  const char* text;     // a short text drawn on badges ("" for none)
};

class SpriteTable {
 public:
  // The entry of a sprite name; nullptr when the table has none.
  static const SpriteEntry* Find(const std::string& name);
  // Every entry / the entries drawn as art into the asset bundle.
  static const std::vector<SpriteEntry>& All();
  static std::vector<const SpriteEntry*> Art();
  static bool IsArt(const SpriteEntry& e) { return e.kind != SpriteKind::Icon && e.kind != SpriteKind::Plate; }
  // The bundle address of an art picture.
  static std::string ArtAddress(const std::string& name);
  // Draws an entry's picture (icons and art alike).
  static engine::Image Draw(const SpriteEntry& e);
  // The colour a worn item gives its icon and the rider drawn in the world: stable and distinct
  // for each item id.
  static engine::Color ItemColour(const std::string& rid);
  // The icon of an equipment item of `type` ("bicycle", "jerseys", "helmet", "glasses",
  // "dress") in its colour, as art; its sprite name is EquipIconName(rid).
  static engine::Image DrawEquipIcon(const std::string& rid, const std::string& type);
  static std::string EquipIconName(const std::string& rid) { return "EquipIcons/" + rid; }
  // The picture of a sprite name: icons drawn once, art (the table's and the equipment icons)
  // loaded once from the asset catalogue when it lists the address; nullptr when neither.
  static std::shared_ptr<engine::Sprite> Resolve(const std::string& name);
  // Forgets the pictures resolved so far (a new catalogue, tests).
  static void Reset();
};

}  // namespace quorin
