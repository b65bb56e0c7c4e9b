/*
 * Keeps what each rider wears and answers the equipment routes from two fixed tables, the
 * catalogue and the starter bikes. A change comes in through the apply route or WearStarterBike,
 * is checked against the tables and kept under the rider's id; the apply route then reports the
 * new outfit to onWorn. The state is a single static behind one mutex, and RouteLocalEquip empties
 * it and reloads it from the given server's store before adding routes, so it belongs to the
 * server routed last. AddLocalEquipAssets reads the same tables but no rider's state.
 */
#include "local/LocalEquip.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "local/KeptPictures.h"
#include "local/servers/LocalStore.h"
#include "net/http/RequestUrl.h"
#include "shell/assets/SpriteTable.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

// State 1 means the rider may wear the item; the apply route refuses any other value.
struct Item {
  std::string type, eid, rid, name;
  int state;
  float weight, posture, aero;
  const char* frame = "";  // a bicycle's frame colour ("#RRGGBB")
};

// Only the bicycles carry physics values: the sums over the worn pieces are the bike's factors.
const Item kItems[] = {
    {"bicycle", LocalEquipFixture::kBasicBike, "B10001", "Basic bike", 1, 9, 1, 1, "#9AA3AD"},
    {"bicycle", LocalEquipFixture::kAeroBike, "B20001", "Aero bike", 1, LocalEquipFixture::kAeroWeight,
     LocalEquipFixture::kAeroPosture, LocalEquipFixture::kAeroDrag, "#F08C1E"},
    {"bicycle", LocalEquipFixture::kLockedBike, "B20002", "Climbing bike", 0, 6.5f, 1.1f, 1.05f, "#3DBE6A"},
    {"jerseys", LocalEquipFixture::kJersey, "J10001", "Club jersey", 1, 0, 0, 0, ""},
    {"jerseys", LocalEquipFixture::kSprintJersey, "J20001", "Sprint jersey", 1, 0, 0, 0, ""},
    {"helmet", LocalEquipFixture::kHelmet, "H10001", "Visor helmet", 1, 0, 0, 0, ""},
    {"glasses", LocalEquipFixture::kGlasses, "G10001", "Sun glasses", 1, 0, 0, 0, ""},
    {"dress", LocalEquipFixture::kDress, LocalEquipFixture::kDressRid, "Glow suit", 1, 8, 0.95f, 0.9f, ""},
};
// Runs parallel to kItems: BootTables pairs the two by position, so an item added or moved there
// needs its index at the same place here.
const int kIndexes[] = {1, LocalEquipFixture::kAeroIndex, 4, 7, 8, 2, 600, LocalEquipFixture::kDressIndex};

// The three basic bikes a new rider chooses from, of each sex, with the basic bike's values and
// each its own frame colour (the same for both sexes). Not in the catalogue: the player creation
// hands one out.
const Item kStarterBikes[] = {
    {"bicycle", "E10001", "RM_B_BASIC01", "", 1, 9, 1, 1, "#D8262C"},
    {"bicycle", "E10002", "RM_B_BASIC02", "", 1, 9, 1, 1, "#F2F2F2"},
    {"bicycle", "E10003", "RM_B_BASIC03", "", 1, 9, 1, 1, "#1E88E5"},
    {"bicycle", "E10011", "RF_B_BASIC01", "", 1, 9, 1, 1, "#D8262C"},
    {"bicycle", "E10012", "RF_B_BASIC02", "", 1, 9, 1, 1, "#F2F2F2"},
    {"bicycle", "E10013", "RF_B_BASIC03", "", 1, 9, 1, 1, "#1E88E5"},
};

// What one rider wears.
struct Rider {
  std::map<std::string, std::string> worn;  // kind → eid
  bool dressVisible = false;
  // The keys are the ones RouteLocalEquip reads back, so renaming one here alone would lose what
  // was stored.
  json Kept() const { return {{"worn", worn}, {"dress_visible", dressVisible}}; }
};

// Every rider's, kept per rider: the document "state <uid>" (a document "state" of a build
// that kept one for everybody is the local rider's).
struct State {
  std::mutex mu;
  std::map<uint32_t, Rider> riders;
  testing::StoreMirror kept{nullptr, "equipment"};
  void Keep() {  // mu held
    std::vector<std::pair<std::string, json>> docs;
    for (const auto& [uid, rider] : riders) docs.emplace_back("state " + std::to_string(uid), rider.Kept());
    kept.Sync(docs);
  }
};
State& S() {
  static State s;
  return s;
}

json Attribute(const Item& i) { return {{"weight", i.weight}, {"posture", i.posture}, {"aerodynamic", i.aero}}; }

// Covers both tables, so a starter bike can be stored, reloaded and applied although the catalogue
// does not list it. The pointer leads into a constant table and stays valid; an unknown eid gives
// null.
const Item* Find(const std::string& eid) {
  for (std::span<const Item> list : {std::span<const Item>(kItems), std::span<const Item>(kStarterBikes)})
    for (const auto& i : list)
      if (i.eid == eid) return &i;
  return nullptr;
}

// Expects the caller to hold the lock when the rider lives in the shared map. A rider with nothing
// on gives an empty "normal" object, and an eid that no table knows is passed over. Only the dress
// carries a visible flag.
json WornLocked(const Rider& s) {
  json normal = json::object();
  for (const auto& [type, eid] : s.worn) {
    const Item* i = Find(eid);
    if (!i) continue;
    json item{{"rid", i->rid}, {"eid", i->eid}, {"attribute", Attribute(*i)}, {"addition", 0}};
    if (type == "dress") item["visible"] = s.dressVisible;
    normal[type] = item;
  }
  return {{"normal", normal}};
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

}  // namespace

// Locked items are listed like owned ones, without their state. The first push_back on a kind
// turns its null entry into an array.
json LocalEquipFixture::BootTables() {
  json tables = json::object();
  for (size_t k = 0; k < std::size(kItems); ++k) {
    const Item& i = kItems[k];
    tables[i.type].push_back({{"idx", kIndexes[k]}, {"eid", i.eid}, {"rid", i.rid}, {"sex", 1}, {"attribute", Attribute(i)}});
  }
  return tables;
}

json LocalEquipFixture::Catalogue() {
  json groups = json::array();
  // Remembers where each kind's group stands, so groups keep the order in which kinds first appear
  // in kItems: bicycle at 0, jerseys at 1, helmet at 2. Positions are stored instead of references
  // because push_back may move the groups.
  std::map<std::string, size_t> at;
  for (const auto& i : kItems) {
    if (!at.count(i.type)) {
      at[i.type] = groups.size();
      groups.push_back({{"type", i.type}, {"items", json::array()}});
    }
    groups[at[i.type]]["items"].push_back({{"eid", i.eid},
                                           {"rid", i.rid},
                                           {"name", i.name},
                                           {"obtain_str", "Ride 100 km to unlock"},
                                           {"season", 1},
                                           {"addition", 0},
                                           {"state", i.state},
                                           {"level", 1},
                                           {"attribute", Attribute(i)}});
  }
  return groups;
}

// Reading a rider nobody has dressed uses a temporary empty outfit and adds no entry to the map.
json LocalEquipFixture::Worn(uint32_t uid) {
  std::lock_guard lock(S().mu);
  auto it = S().riders.find(uid);
  return WornLocked(it == S().riders.end() ? Rider{} : it->second);
}

// Searches the starter bikes alone, so a catalogue bike gives a null result and changes nothing.
// Success replaces the bicycle and leaves the other kinds as they were; onWorn is not called, the
// caller gets the outfit instead.
json LocalEquipFixture::WearStarterBike(uint32_t uid, const std::string& eid) {
  const Item* bike = nullptr;
  for (const auto& i : kStarterBikes)
    if (i.eid == eid) bike = &i;
  if (!bike) return nullptr;
  std::lock_guard lock(S().mu);
  Rider& rider = S().riders[uid];
  rider.worn["bicycle"] = bike->eid;
  S().Keep();
  return WornLocked(rider);
}

// Clears memory only. Keep is not called, so this leaves the documents in the store for the next
// load.
void LocalEquipFixture::Reset() {
  std::lock_guard lock(S().mu);
  S().riders.clear();
}

void RouteLocalEquip(testing::LocalHttpServer& http, std::function<uint32_t(const std::string& token)> riderOf,
                     std::function<uint32_t()> localRider, std::function<void(uint32_t rider, const json& worn)> onWorn) {
  // Has to come before the block below: Reset takes the same mutex, and riders of an earlier
  // server must not mix with those loaded here.
  LocalEquipFixture::Reset();
  {
    State& s = S();
    std::lock_guard lock(s.mu);
    s.kept = testing::StoreMirror(http.Store(), "equipment");
    for (auto& [key, state] : s.kept.Load()) {
      if (!state.is_object()) continue;
      uint32_t uid = 0;
      if (key == "state" && localRider) uid = localRider();
      else if (key.rfind("state ", 0) == 0) uid = static_cast<uint32_t>(std::strtoul(key.c_str() + 6, nullptr, 10));
      // "state 42" yields 42; an unknown key, or a plain "state" without a localRider, stays 0 and
      // is ignored.
      if (uid == 0) continue;
      Rider& rider = s.riders[uid];
      // Only eids that a table still holds are taken over, so a stored piece that has since been
      // removed leaves its kind empty.
      if (auto it = state.find("worn"); it != state.end() && it->is_object())
        for (auto& [kind, eid] : it->items())
          if (eid.is_string() && Find(eid.get<std::string>())) rider.worn[kind] = eid.get<std::string>();
      rider.dressVisible = state.value("dress_visible", false);
    }
  }
  // Each answer is the asking rider's.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    return [riderOf, answer](const Request& r) {
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  http.Route("GET", std::string(RequestUrl::getEquipListUrl),
             guarded([](uint32_t, const Request&) { return Envelope(LocalEquipFixture::Catalogue()); }));
  http.Route("POST", std::string(RequestUrl::applyEquipUrl), guarded([onWorn](uint32_t rider, const Request& r) {
               json body = json::parse(r.body, nullptr, false);
               // All three fields are required whatever the kind, though visible matters for the
               // dress alone.
               if (!body.is_object() || !body.contains("type") || !body["type"].is_string() || !body.contains("eid") ||
                   !body["eid"].is_string() || !body.contains("visible") || !body["visible"].is_boolean())
                 return Reply::Json(R"({"code":422,"error":"wrong input"})");
               const std::string type = body["type"], eid = body["eid"];
               const bool visible = body["visible"];
               json worn;
               bool dressVisible = false;
               {
                 std::lock_guard lock(S().mu);
                 const Item* i = Find(eid);
                 // The type must match as well, or a helmet could land in the jerseys slot. The
                 // climbing bike has state 0 and gets the 403.
                 if (!i || i->type != type || i->state != 1) return Reply::Json(R"({"code":403,"error":"not owned"})");
                 Rider& own = S().riders[rider];
                 own.worn[type] = eid;
                 if (type == "dress") own.dressVisible = visible;
                 // The reply gives the dress flag as it now stands, even after another kind is put
                 // on: a helmet sent with visible true leaves a hidden dress hidden.
                 dressVisible = own.dressVisible;
                 worn = WornLocked(own);
                 S().Keep();
               }
               // Runs after the lock is released, so the callback may call Worn without deadlock;
               // the copy taken under the lock is the outfit this request made.
               if (onWorn) onWorn(rider, worn);
               return Envelope({{"visible", dressVisible}});
             }));
}

void AddLocalEquipAssets(engine::AssetBuilder& b) {
  b.Bundle("accessory_items", {"accessory"});
  // Beside the catalogue's items, the starter pieces a new rider's showroom riders wear and the
  // three basic bikes the player creation offers.
  std::vector<Item> items(std::begin(kItems), std::end(kItems));
  items.insert(items.end(), std::begin(kStarterBikes), std::end(kStarterBikes));
  for (const char* sex : {"RM", "RF"}) {
    const std::string p = sex;
    for (auto [type, rid] : {std::pair<const char*, std::string>{"jerseys", p + "_C_BASIC01"}, {"glasses", p + "_G_BASIC01"},
                             {"helmet", p + "_H_BASIC01"}}) {
      // Only type and rid are filled in, as nothing below reads the name, state or factors, and
      // frame is used for bicycles alone.
      Item starter{};
      starter.type = type;
      starter.rid = rid;
      items.push_back(starter);
    }
  }
  // names, iconPng and items share one index, which the drawing callback and the loop below rely
  // on, so items must not change once the names are made.
  std::vector<std::string> names;
  for (const Item& i : items) names.push_back(i.type + "/" + i.rid);
  std::vector<std::string> iconPng =
      KeptPictures("equip-icons", names, [&](size_t n) { return SpriteTable::DrawEquipIcon(items[n].rid, items[n].type); });
  for (size_t n = 0; n < items.size(); ++n) {
    const Item& i = items[n];
    json asset{{"rid", i.rid}, {"type", i.type}, {"theIcon", SpriteTable::EquipIconName(i.rid)}};
    json renders = json::array();
    if (i.type == "bicycle")
      for (const char* key : {"frame", "tire_b", "tire_f"}) {
        // For RM_B_BASIC01 this makes the values RM_B_BASIC01_frame, RM_B_BASIC01_tire_b and
        // RM_B_BASIC01_tire_f, and only the frame gets the colour #D8262C. The key is a char
        // pointer, so string_view is needed to compare its text.
        json render{{"key", key}, {"value", i.rid + "_" + key}};
        if (std::string_view(key) == "frame" && *i.frame) render["color"] = i.frame;
        renders.push_back(render);
      }
    else
      renders.push_back({{"key", "main"}, {"value", i.rid + "_main"}});
    asset["renders"] = renders;
    if (i.type == "helmet") asset["hideGlass"] = true;
    if (i.type == "dress") {
      asset["useMultipleOffset"] = true;
      // A glow that rises while the effect plays, a light that blinks and a breathing seam.
      asset["effects"] = json::array(
          {{{"kind", "gradual"},
            {"name", "Glow"},
            {"material", {{"_Glow", 0.0}}},
            {"stopStateDelay", 10},
            {"playStateDelay", 10},
            {"changes", {{{"propertyName", "_Glow"},
                          {"stopState", {{"endValue", 0.0}, {"duration", 1.0}, {"delay", 0.0}}},
                          {"playState", {{"endValue", 1.0}, {"duration", 1.0}, {"delay", 0.0}}}}}}},
           {{"kind", "timing"}, {"name", "Blink"}, {"material", json::object()}, {"effectObjects", {"Lamp"}}},
           {{"kind", "breath"}, {"name", "Seam"}, {"material", {{"_Breath", 0.0}}}, {"breathSpeed", 2.0}}});
    }
    b.Add("Assets/_AB/Accessory/_Items/" + i.rid + ".prefab", asset.dump());
    // The item's icon, as the app's art.
    b.Add(SpriteTable::ArtAddress(SpriteTable::EquipIconName(i.rid)), std::move(iconPng[n]));
  }
  // The race number card the bikes of organised races carry.
  b.Add("Assets/_AB/NumberCard/_Items/RNC_BASIC_01.prefab", json{{"model", "number card"}}.dump());
}

}  // namespace quorin::app
