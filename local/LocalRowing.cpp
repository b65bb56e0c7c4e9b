/*
 * Turns a world description into route assets held in memory and keeps the rowing history that
 * riders upload. The constructor loads stored rows, builds the water, registers its bundle and
 * then routes the two history handlers. An uploaded summary is stored as it came and also reduced
 * to a history row through AddRecord(), and the pages are cut from those rows. The bundle callback
 * shares the Served object with this class, which is how ServeWorld() can swap the world later.
 * One mutex guards the rows, the summaries and the upload counter.
 */
#include "local/LocalRowing.h"

#include "local/FixtureScenery.h"
#include "local/servers/LocalStore.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "engine/assets/AssetBuilder.h"
#include "engine/Log.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteBuilder.h"

namespace quorin::app {
namespace {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

std::map<testing::LocalHttpServer*, std::unique_ptr<LocalRowing>>& All() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<LocalRowing>> all;
  return all;
}

Reply Envelope(const json& data) { return Reply::Json(json{{"code", 200}, {"data", data}}.dump()); }

// Gives 0 for a missing key and for a value of another type, so an incomplete summary still makes
// a full history row.
double Num(const json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The rowing water: one flat lane along z whose end leads back to its start.
json RowingWorld() {
  json points = json::array();
  // A point every 100 m, both ends included: 25 points for the 2400 m lane.
  for (int z = 0; z <= static_cast<int>(LocalRowing::kLaneLength); z += 100) points.push_back({0.0, 0.0, z});
  json lane = {{"id", 1},
               {"name", "Rowing Lake"},
               {"roadWidth", 40},
               {"roadType", "Flat"},
               {"resolution", 10},
               {"points", points},
               {"forward", {{{"id", 1}, {"dir", true}, {"tag", "Straight"}}}},
               {"backward", {{{"id", 1}, {"dir", false}, {"tag", "Straight"}}}}};
  // Each direction of road 1 leads into road 1 in the same direction, which closes the straight
  // lane into an endless course.
  return {{"prefix", "JJ"},
          {"roads", {lane}},
          {"forbidden", json::array()},
          {"routes",
           {{{"from", 1}, {"fromDirection", true}, {"to", 1}, {"toDirection", true}},
            {{"from", 1}, {"fromDirection", false}, {"to", 1}, {"toDirection", false}}}}};
}

// Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds a world description's route assets into memory: the road data of every road and the
// route configuration by catalogue address; "" or why it could not be built.
std::string BuildAssets(const json& world, std::map<std::string, std::string>& files) {
  namespace fs = std::filesystem;
  // The world's route assets are built into memory; the folder goes at once.
  std::random_device rd;
  // The random number keeps processes that run at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("quorin-jj-world-" + std::to_string(rd()));
  // The folder has to exist before the file is written. The stream that writes it is a temporary,
  // so the file is closed before BuildWorld() reads it.
  fs::create_directories(dir);
  { std::ofstream(dir / "world.json") << world.dump(1); }
  std::string why;
  const std::string prefix = world.value("prefix", std::string());
  if (RouteBuilder::BuildWorld((dir / "world.json").string(), dir.string(), &why)) {
    // Cleared only after a successful build, so a failed one leaves the caller's map as it was.
    files.clear();
    for (const json& road : world["roads"]) {
      const std::string address = RouteAssets::GetMapsDataPath(prefix, road["id"].get<int>());
      files[address] = ReadAll(dir / address);
    }
    const std::string config = RouteAssets::GetRouteConfigPath(prefix);
    files[config] = ReadAll(dir / config);
  } else if (why.empty()) {
    // Callers read an empty string as success, so a failure must carry some text.
    why = "the route builder gave no reason";
  }
  std::error_code ec;
  // With an error code the removal does not throw; a folder left behind does not fail the build.
  fs::remove_all(dir, ec);
  return why;
}

}  // namespace

LocalRowing::LocalRowing(testing::AssetServer& assets, std::function<uint32_t(const std::string& token)> riderOf,
                         std::function<uint32_t()> localRider)
    : assets_(assets), store_(assets.http().Store()) {
  if (store_) {
    // A record kept before the history was kept per rider is the local rider's.
    for (auto& [key, row] : store_->ListJson("rowing-history"))
      if (row.is_object()) {
        // The rider is filled in only in memory here; the stored row is not rewritten.
        if (!row.contains("uid")) row["uid"] = localRider ? localRider() : 0u;
        rows_.push_back(row);
      }
    for (auto& [key, summary] : store_->ListJson("rowing-summaries")) summaries_.push_back(summary);
    // Numbering goes on from the stored count: with three summaries kept, the next upload becomes
    // "local-row-4" and does not reuse an earlier key.
    uploads_ = static_cast<int>(summaries_.size());
  }
  // A failed build leaves out the map bundle but not the history, whose handlers are still routed
  // below.
  if (std::string why = BuildAssets(RowingWorld(), served_->files); !why.empty()) {
    error_ = "the rowing water could not be built: " + why;
    engine::Log::Error("[LocalRowing] ", error_);
  }
  served_->description = RowingWorld().dump(1);
  if (error_.empty())
    assets.AddExtraBundles([served = served_](engine::AssetBuilder& b) {
      b.Bundle("map_JJ", {"JJ"});
      for (const auto& [address, bytes] : served->files) b.Add(address, bytes);
      const std::string base = "Assets/_AB/Maps/JJ/JJ_";
      b.Add(base + "Terrain.prefab", FixtureRowingScenery().dump());
      b.Add(base + "MiniMap.prefab", "mini-map of JJ");
      b.Add(base + "RouteNet.prefab", served->description);
    });

  // Moved only now, because the loading loop above still calls the parameter.
  localRider_ = std::move(localRider);
  // Each answer is the asking rider's: the summaries are taken only from a signed-in rider.
  auto guarded = [riderOf](std::function<Reply(uint32_t rider, const Request&)> answer) {
    return [riderOf, answer](const Request& r) {
      const uint32_t rider = riderOf ? riderOf(r.Header("Authorization")) : 0;
      if (rider == 0) return Reply::Json(R"({"code":401,"error":"token expired"})");
      return answer(rider, r);
    };
  };
  auto& http = assets.http();
  // A rowing summary: kept as a record of the rider's rowing history.
  http.Route("POST", "/api/v1/rowing/record", guarded([this](uint32_t rider, const Request& r) {
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so is
    // caught by the next check.
    json s = json::parse(r.body, nullptr, false);
    if (!s.is_object()) return Reply::Json(R"({"code":400,"msg":"summary unreadable"})");
    std::string key;
    {
      // The lock ends with this block because AddRecord() below takes the same mutex, which is not
      // recursive.
      std::lock_guard lock(mutex_);
      summaries_.push_back(s);
      key = "local-row-" + std::to_string(++uploads_);
      if (store_) store_->PutJson("rowing-summaries", key, s);
    }
    // Renames the summary's fields to those of the history list, such as "cal" to "calorie" and
    // "startRowingTime" to "startTime". The rider comes from the token, not from the body.
    json row = {{"key", key},
                {"name", s.value("name", std::string("Free rowing"))},
                {"distance", Num(s, "totalDistance")},
                {"totalStroke", static_cast<int>(Num(s, "totalStroke"))},
                {"avgStroke", Num(s, "avgStroke")},
                {"calorie", Num(s, "cal")},
                {"type", static_cast<int>(Num(s, "type"))},
                {"time", Num(s, "time")},
                {"startTime", static_cast<int64_t>(Num(s, "startRowingTime"))},
                {"avgPower", Num(s, "avgPower")},
                {"maxPower", Num(s, "maxPower")},
                {"maxSpeed", Num(s, "maxSpeed")},
                {"uploadStatus", true},
                {"uid", rider}};
    AddRecord(row);
    return Envelope({{"key", key}, {"totalGold", 0}});
  }));
  http.Route("GET", "/api/v1/rowing/record", guarded([this](uint32_t rider, const Request& r) {
               // Pages count from 1. Text that is no number reads as 0 and is refused.
               const int page = std::atoi(r.Param("p").c_str());
               if (page < 1) return Reply::Json(R"({"code":400,"msg":"page missing"})");
               std::lock_guard lock(mutex_);
               // These point into rows_, so the lock must stay held until the page has been copied
               // out.
               std::vector<const json*> own;
               for (const json& row : rows_)
                 if (row.value("uid", 0u) == rider) own.push_back(&row);
               const int total = static_cast<int>(own.size());
               // Rounds up: 23 records make 3 pages, and none make 0.
               const int pages = (total + kPageSize - 1) / kPageSize;
               json rows = json::array();
               for (int i = (page - 1) * kPageSize; i < total && i < page * kPageSize; ++i) {
                 // Counts back from the newest row. With 23 records, page 1 shows indexes 22 down
                 // to 13 and page 3 shows 2, 1 and 0; a page past the end is empty.
                 json shown = *own[static_cast<size_t>(total - 1 - i)];
                 shown.erase("uid");
                 rows.push_back(std::move(shown));
               }
               return Envelope({{"page_num", pages}, {"records", rows}});
             }));
}

// Fills in a missing key and rider, then keeps the row in memory and in the store. `localRider` is
// called with the mutex held, so it must not call back into this object.
std::string LocalRowing::AddRecord(json row) {
  std::lock_guard lock(mutex_);
  if (!row.contains("key")) row["key"] = "local-row-seed-" + std::to_string(rows_.size() + 1);
  if (!row.contains("uid")) row["uid"] = localRider_ ? localRider_() : 0u;
  rows_.push_back(row);
  if (store_) store_->PutJson("rowing-history", row["key"].get<std::string>(), row);
  return row["key"].get<std::string>();
}

std::vector<json> LocalRowing::Summaries() const {
  std::lock_guard lock(mutex_);
  return summaries_;
}

bool LocalRowing::ServeWorld(const json& world, std::string* error) {
  // Built into a map of its own, so a world that fails to build leaves the one being served
  // untouched.
  std::map<std::string, std::string> files;
  if (std::string why = BuildAssets(world, files); !why.empty()) {
    if (error) *error = "the world could not be built: " + why;
    return false;
  }
  // Changes the contents of the shared Served object, not the pointer, since the bundle callback
  // holds that same object. Both parts must be in place before the catalogue is rebuilt below.
  served_->files = std::move(files);
  served_->description = world.dump(1);
  assets_.AddExtraBundles({});  // the catalogue is built again with the new world
  return true;
}

void RouteLocalRowing(testing::AssetServer& assets, std::function<uint32_t(const std::string& token)> riderOf,
                      std::function<uint32_t()> localRider) {
  All()[&assets.http()] = std::make_unique<LocalRowing>(assets, std::move(riderOf), std::move(localRider));
}

LocalRowing* RowingStandIns(testing::LocalHttpServer& http) {
  auto it = All().find(&http);
  // Gives nullptr for a server that has no rowing routed.
  return it == All().end() ? nullptr : it->second.get();
}

}  // namespace quorin::app
