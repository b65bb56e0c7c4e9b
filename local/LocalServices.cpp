#include "local/LocalServices.h"

#include "local/servers/ContentWords.h"

#include "records/QuorinSTManager.h"

#include "local/FixtureScenery.h"
#include "local/LocalGuide.h"
#include "local/LocalQuiet.h"
#include "local/LocalPreviews.h"
#include "local/LocalResults.h"
#include "local/RideResultsServer.h"

#include "local/LocalAccountPages.h"
#include "local/LocalCampaigns.h"
#include "local/LocalClassVideo.h"
#include "local/LocalStartVideo.h"
#include "local/LocalEcology.h"
#include "local/LocalEvents.h"
#include "local/LocalLiveClass.h"
#include "local/LocalEventPages.h"
#include "local/LocalExplore.h"
#include "local/LocalRouteRanks.h"
#include "local/LocalOpenRooms.h"
#include "local/LocalRooms.h"
#include "local/LocalRowerRooms.h"
#include "local/LocalRowRace.h"
#include "local/LocalSeries.h"
#include "local/LocalCamps.h"
#include "local/LocalHistory.h"
#include "local/LocalRowBanks.h"
#include "local/LocalRowing.h"
#include "local/LocalMusic.h"
#include "local/LocalEquip.h"
#include "local/LocalRewards.h"
#include "local/LocalSocial.h"
#include "local/LocalChallenges.h"
#include "local/ChallengeServer.h"
#include "local/LocalWorkouts.h"
#include "local/servers/HelpDeskServer.h"

#include <future>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/storage/Paths.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/ContentHash.h"
#include "engine/image/Image.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilTables.h"
#include "ride/routes/FixtureWorld.h"
#include "ride/routes/RouteAssets.h"
#include "ride/routes/RouteBuilder.h"
#include "ride/routes/RouteData.h"
#include "ride/routes/RouteWorld.h"
#include "shell/assets/SpriteTable.h"
#include "local/servers/LocalPictures.h"

namespace quorin::app {

using json = nlohmann::json;
using Request = testing::LocalHttpServer::Request;
using Reply = testing::LocalHttpServer::Reply;

LocalServices::LocalServices() = default;
LocalServices::~LocalServices() { Stop(); }

bool LocalServices::Start(std::string* error) {
  if (started_) return true;
  if (!OpenStore(error)) return false;
  // A fresh world starts without an unfinished ride of an earlier one in this process.
  QuorinSTManager::restoreLastUnfinish = false;
  QuorinSTManager::lastFilePath.clear();
  QuorinSTManager::skipTrainingMarked = false;
  QuorinSTManager::savedManifest = {};
  assets_ = std::make_unique<testing::AssetServer>();
  if (!assets_->http().Running()) {
    if (error) *error = "the local API server did not start";
    assets_.reset();
    store_.Close();
    return false;
  }
  assets_->http().SetStore(&store_);
  storage_.http().SetStore(&store_);
  // The catalogue is built once, with every bundle the services below add.
  assets_->HoldRebuilds();
  struct Resume {
    std::unique_ptr<testing::AssetServer>& assets;  // gone when a step below failed
    ~Resume() {
      if (assets) assets->ResumeRebuilds();
    }
  } resume{assets_};
  if (!BuildWorld(error)) {
    assets_.reset();
    store_.Close();
    return false;
  }
  if (!realtime_.Start()) {
    assets_.reset();
    store_.Close();
    if (error) *error = "the local real-time server did not start";
    return false;
  }
  if (!storage_.Start() || !logs_.Start()) {
    storage_.Stop();
    realtime_.Stop();
    assets_.reset();
    store_.Close();
    if (error) *error = "the local object storage did not start";
    return false;
  }
  // The object storage's completions may be kept in a file, so that they outlive this process
  // (a test that kills the app counts the uploads across its restarts).
  if (std::string journal = engine::AppConfig::GetString("local_storage_journal"); !journal.empty()) {
    std::string why;
    if (!storage_.SetJournal(journal, &why)) {
      storage_.Stop();
      logs_.Stop();
      realtime_.Stop();
      assets_.reset();
      store_.Close();
      if (error) *error = "the object storage's journal: " + why;
      return false;
    }
  }
  board_ = std::make_unique<testing::NearbyBoard>(realtime_);
  MountLocalRowRace(realtime_, *board_);
  RouteUploads();
  RoutePreviewStandIns(assets_->http(), storage_);
  RouteResultStandIns(assets_->http());
  accounts_ = std::make_unique<testing::AccountServer>(assets_->http());
  // The local rider, who has ridden a little (experience 250, level 2 of the boot
  // configuration's thresholds 0, 100, 300, 600) and passed the real-name check; a kept world
  // has the rider as the rider left it.
  if (!accounts_->HasAccount(kRiderAccount)) {
    accounts_->AddAccount(kRiderAccount, StringExtension::ConvertToMD5(kRiderPassword), kRiderNickname);
    // The rider is one who has ridden before (set up devices and taken classes), unless the
    // world is to start with a new rider, who meets the first-use guides.
    const bool newRider = engine::AppConfig::GetBool("local_new_rider");
    accounts_->EditProfile(kRiderAccount, [newRider](testing::AccountServer::Profile& p) {
      p.experience = newRider ? 0 : kRiderExperience;
      p.realName = "Local Rider";
      p.newRider = newRider;
    });
  }
  riderId_ = accounts_->ProfileOf(kRiderAccount)->id;
  // The token checks of the routes: a token an account holds, and the rider it names (0: none).
  // Every account on the machine is served; the services that keep what a rider did keep it
  // per account.
  auto riderOf = [this](const std::string& t) { return accounts_ ? accounts_->UidOfToken(t) : 0u; };
  auto riderToken = [riderOf](const std::string& t) { return riderOf(t) != 0; };
  accounts_->SetNodes({{kNodeName, "127.0.0.1", kNodeId, realtime_.Port()}});
  // The dialling codes the sign-up and recovery pages offer for a phone number.
  accounts_->SetPhoneCountriesJson(
      R"([{"tac":"+86","country":"China","length":11},{"tac":"+852","country":"Hong Kong","length":8},)"
      R"({"tac":"+44","country":"United Kingdom","length":10}])");
  voice_.Start(assets_->http(), realtime_, [riderOf](const std::string& token) -> std::optional<int> {
    if (uint32_t id = riderOf(token)) return static_cast<int>(id);
    return std::nullopt;
  });
  RouteRideEntry();
  RouteHome();
  LinkLocalSignIn(*accounts_);
  invites_ = std::make_unique<testing::RoomInviteServer>(assets_->http(), riderToken);
  RouteLocalWorkouts(assets_->http(), riderToken);
  RouteLocalLibrary(assets_->http(), riderOf);
  RouteLocalEvents(assets_->http(), realtime_, raceCourse_, riderOf, [this] { return riderId_; });
  RouteLocalLiveClasses(assets_->http(), riderToken);
  RouteLocalEventPages(assets_->http(), riderOf);
  // The rooms know a rider by the account's nickname, as the other services do.
  RouteLocalRooms(assets_->http(), riderOf).options().nameOf = [this](uint32_t id) {
    auto profile = accounts_ ? accounts_->ProfileOfId(id) : std::nullopt;
    return profile ? profile->nickname : std::string();
  };
  RouteLocalOpenRooms(assets_->http(), riderOf);
  RouteLocalRowerRooms(assets_->http(), riderOf).options().nameOf = [this](uint32_t id) {
    auto profile = accounts_ ? accounts_->ProfileOfId(id) : std::nullopt;
    return profile ? profile->nickname : std::string();
  };
  RouteLocalSeries(assets_->http(), riderOf);
  RouteLocalCamps(assets_->http(), riderToken).SetRiderOf(riderOf, riderId_);
  RouteLocalClassVideo(*assets_, riderToken);
  prepareMusic_ = RouteLocalMusic(assets_->http(), riderToken);
  // The outside platform's link and the help desk are each account's.
  if (testing::RideResultsServer* strava = ResultStandIns(assets_->http())) strava->SetRiderOf(riderOf, riderId_);
  if (testing::HelpDeskServer* desk = PreviewHelpDesk(assets_->http())) desk->SetRiderOf(riderOf, riderId_);
  RouteLocalHistory(assets_->http(), ResultStandIns(assets_->http()), riderOf, [this] { return riderId_; },
                    [this](uint32_t uid) -> LocalHistory::Rider {
                      auto p = accounts_ ? accounts_->ProfileOfId(uid) : std::nullopt;
                      if (!p) return {};
                      return {true, p->nickname, p->createdAt};
                    });
  RouteLocalExplore(assets_->http(), riderToken, [this] { return riderId_; });
  // The free-ride routes' ranks from the laps each rider posted.
  RouteLocalRouteRanks(assets_->http(), riderOf, [this](uint32_t uid) -> json {
    auto p = accounts_ ? accounts_->ProfileOfId(uid) : std::nullopt;
    if (!p) return json::object();
    return {{"nickname", p->nickname}, {"avatar", p->avatar}, {"experience", p->experience},
            {"height", p->height}, {"weight", p->weight}};
  });
  if (LocalHistory* history = HistoryStandIns(assets_->http()))
    history->SetLapOfRecord([ranks = RouteRankStandIns(assets_->http())](const std::string& fitUrl) -> std::optional<double> {
      auto lap = ranks ? ranks->LapOfRecord(fitUrl) : std::nullopt;
      if (!lap) return std::nullopt;
      return lap->time;
    });
  DeriveFromTheRides();
  RouteLocalRowing(*assets_, riderOf, [this] { return riderId_; });
  RouteLocalRowBanks(*assets_);  // the rowing course's bank tiles
  RouteLocalStartVideo(*assets_);  // the race start video
  // What a rider chooses and wears is kept in the asking account's profile.
  RouteLocalRewards(assets_->http(), riderOf, [this] { return riderId_; }, [this](uint32_t rider, const std::string& aid) {
    accounts_->EditProfileOfId(rider, [aid](testing::AccountServer::Profile& p) { p.avatar = aid; });
  });
  RouteLocalEquip(assets_->http(), riderOf, [this] { return riderId_; }, [this](uint32_t rider, const json& worn) {
    accounts_->EditProfileOfId(rider, [worn](testing::AccountServer::Profile& p) { p.equipment = worn; });
  });
  accounts_->SetStarterBike([](uint32_t uid, const std::string& eid) { return LocalEquipFixture::WearStarterBike(uid, eid); });
  // The automatic upload switch of the profile is the outside platform's link's, kept with it.
  if (testing::RideResultsServer* strava = ResultStandIns(assets_->http()))
    accounts_->OnAutoUpload([strava](uint32_t uid, bool on) { strava->SetAutoUpload(uid, on); });
  RouteLocalEcology(assets_->http(), riderOf, [this] { return riderId_; });
  RouteLocalSocial(assets_->http(), riderOf, [this] { return riderId_; });
  RouteLocalChallenges(assets_->http(), riderOf, riderId_);
  DeriveTheHomeStatus();
  RouteLocalCampaigns(assets_->http(), riderOf, riderId_);
  // The campaign's tasks count the rides each account uploaded.
  if (LocalHistory* history = HistoryStandIns(assets_->http()))
    LocalCampaigns()->SetRides([history](uint32_t uid) { return history->Summaries(uid); });
  // The rider's own link presents the token the account server issued at sign-in.
  testing::AccountServer* accounts = accounts_.get();
  realtime_.SetTokenCheck([accounts](const std::string& t) { return accounts->UidOfToken(t) != 0; });
  musicRace_ = std::make_unique<LocalMusicRace>(*this);  // lets its riders in besides

  // These services are the rider's servers, not a test environment of them (unless the
  // environment was chosen).
  ownsServerType_ = !engine::AppConfig::IsOverridden("server_type");
  if (ownsServerType_) engine::AppConfig::Set("server_type", "CN_FORMAL");
  engine::AppConfig::Set("api_base_url", assets_->BaseUrl());
  assets_->http().SetReplyFilter(testing::ContentWords::Filter());  // the content in the rider's language
  engine::AppConfig::Set("asset_catalog_url", assets_->CatalogUrl());
  engine::AppConfig::Set("log_base_url", logs_.BaseUrl());
  engine::AppConfig::Set("object_storage_url", storage_.BaseUrl());
  mapTiles_ = std::make_unique<testing::MapTileServer>(assets_->http());
  miniMap_ = std::make_unique<testing::MiniMapBoard>(realtime_);
  engine::AppConfig::Set("map_tile_url", mapTiles_->ImageUrl());
  engine::AppConfig::Set("map_height_url", mapTiles_->HeightUrl());
  faults_.Attach(assets_->http(), storage_.http(), logs_, realtime_, engine::AppConfig::GetNumber("http_timeout", 30));
  quiet_.Install();
  started_ = true;
  return true;
}

std::vector<std::string> LocalServices::Unrouted() const {
  std::vector<std::string> out;
  if (assets_) out = assets_->http().Unrouted();
  for (const testing::LocalHttpServer* server : {&storage_.http(), &logs_})
    for (std::string& r : server->Unrouted()) out.push_back(std::move(r));
  return out;
}

void LocalServices::Stop() {
  if (!started_) return;
  LocalRewardsFixture::accountMadeAt = nullptr;  // it reads the account server, which goes
  quiet_.Remove();
  faults_.Detach();
  musicRace_.reset();  // its riders leave while the real-time server still answers
  // The API's routes read the account server (token checks): no request may still be answered
  // while it goes.
  if (assets_) assets_->http().Stop();
  prepareMusic_ = nullptr;
  home_.reset();
  invites_.reset();
  voice_.Stop();
  realtime_.SetTokenCheck(nullptr);
  accounts_.reset();
  logs_.Stop();
  storage_.Stop();
  UnmountLocalRowRace();
  miniMap_.reset();
  board_.reset();
  realtime_.Stop();
  assets_.reset();
  mapTiles_.reset();  // its routes went with the API server
  if (ownsServerType_) engine::AppConfig::Unset("server_type");
  ownsServerType_ = false;
  std::error_code ec;
  std::filesystem::remove_all(worldDir_, ec);
  store_.Close();  // every server that wrote to it has stopped
  started_ = false;
}

// The database of what the services accept: the data folder's file when the world is kept
// across starts, else a fresh one in memory.
bool LocalServices::OpenStore(std::string* error) {
  std::string why;
  if (!keepDatabase_.value_or(engine::AppConfig::GetBool("local_keep_database"))) {
    if (store_.OpenInMemory(&why)) return true;
  } else if (std::string dir = engine::Paths::PersistentDataPath(); dir.empty()) {
    why = "no data folder for the local services' database";
  } else if (store_.Open((std::filesystem::path(dir) / testing::LocalStore::kFileName).string(), &why)) {
    return true;
  }
  if (error) *error = why;
  return false;
}

// The fixture world as a downloadable map of the catalogue: its route assets and route
// configuration, and the three scene templates the map loader places (the road network's
// template carries the world's road description).
bool LocalServices::BuildWorld(std::string* error) {
  std::random_device rd;
  worldDir_ = std::filesystem::temp_directory_path() / ("quorin-local-world-" + std::to_string(rd()));
  std::string why;
  std::string source = fixtures::FixtureWorldSource();
  auto text = fixtures::ReadText(source);
  std::optional<WorldScene> world = text ? WorldScene::Parse(*text, &why) : std::nullopt;
  if (!world || !RouteBuilder::BuildWorld(source, worldDir_.string(), &why)) {
    if (error) *error = "the fixture world could not be built: " + (why.empty() ? source : why);
    return false;
  }
  std::string L = world->prefix, dir = worldDir_.string(), description = *text;
  std::vector<int> roads;
  for (const auto& r : world->roads) roads.push_back(r.id);
  // The local race's course, road 1 and then road 2 forward, at the lengths the road network
  // reads from the route assets.
  raceCourse_.clear();
  std::map<int, std::vector<float>> heights;  // road -> height at each metre
  for (int id : roads) {
    auto bytes = fixtures::ReadText(worldDir_ / RouteAssets::GetMapsDataPath(L, id));
    std::unique_ptr<RouteData> road =
        bytes ? DecodeRouteData(std::vector<uint8_t>(bytes->begin(), bytes->end()), &why) : nullptr;
    if (!road) {
      if (error) *error = "the fixture world's road " + std::to_string(id) + " could not be read: " + why;
      return false;
    }
    if (id == 1 || id == 2) raceCourse_.push_back({id, true, road->totalDistance});
    heights[id] = road->elevations;
  }
  // The climbs of the race and of the two routes, over their lengths along their roads (each
  // ridden forwards, the course repeated while it is short), so that what their pages say is
  // what the roads give.
  auto climb = [&heights](std::vector<int> course, double metres) {
    double up = 0, ridden = 0;
    std::optional<float> last;
    for (size_t i = 0; ridden < metres && !course.empty(); i = (i + 1) % course.size()) {
      const std::vector<float>& h = heights[course[i]];
      if (h.empty()) break;
      for (size_t m = 0; m < h.size() && ridden < metres; ++m, ++ridden) {
        if (last && h[m] > *last) up += h[m] - *last;
        last = h[m];
      }
    }
    return static_cast<int>(std::lround(up));
  };
  LocalEventFixture::raceClimb = climb({1, 2}, LocalEventFixture::kRaceDistance);
  LocalExplore::loopClimb = climb({1, 2, 1, 2}, LocalExplore::kLoopLength);
  LocalExplore::quarryClimb = climb({1, 4, 3}, LocalExplore::kQuarryLength);
  assets_->SetExtraBundles([L, dir, description, roads, source](engine::AssetBuilder& b) {
    b.Bundle("map_" + L, {L});
    for (int id : roads) {
      std::string address = RouteAssets::GetMapsDataPath(L, id);
      b.AddFile(address, dir + "/" + address);
    }
    std::string config = RouteAssets::GetRouteConfigPath(L);
    b.AddFile(config, dir + "/" + config);
    std::string base = "Assets/_AB/Maps/" + L + "/" + L + "_";
    // The terrain carries the world's scenery; the road materials come with the map.
    b.Add(base + "Terrain.prefab", FixtureScenery().dump());
    for (const auto& [address, content] : FixtureRoadMaterials()) b.Add(address, content);
    b.Add(base + "MiniMap.prefab", "mini-map of " + L);
    b.Add(base + "RouteNet.prefab", description);
    AddPreviewAssets(b, source, dir);
    AddLocalMedalArt(b);
    AddLocalEquipAssets(b);
    // The app's art (panels, frames, badges, markers, placeholders), drawn at start.
    b.Bundle("ui_art", {"preload"});
    const std::vector<const SpriteEntry*> entries = SpriteTable::Art();
    std::vector<std::string> png =
        engine::Image::EncodeAllToPNG(entries.size(), [&](size_t i) { return SpriteTable::Draw(*entries[i]); });
    for (size_t i = 0; i < entries.size(); ++i) b.Add(SpriteTable::ArtAddress(entries[i]->name), std::move(png[i]));
  });
  // The streamed blocks of the catalogue's terrain list, and the land blocks the app carries.
  assets_->SetStreamedTerrain(FixtureStreamedTerrain(), FixtureStreamedBlocks());
  RegisterFixtureLandBlocks();
  RegisterFixtureSceneryAssets();
  return true;
}

// The record upload's routes: a storage token per record key for the signed-in rider, the ride
// summary (answered with a record key); the log server takes every event; the boot
// configuration with the drafting switch and the fixture world's map entry.
void LocalServices::RouteUploads() {
  auto& http = assets_->http();
  // A storage token only for the signed-in rider.
  http.Route("POST", "/api/v2/stuffs/record/uptoken", [this](const Request& r) {
    if (!accounts_ || accounts_->UidOfToken(r.Header("Authorization")) == 0)
      return Reply::Json(R"({"code":401,"error":"token expired"})");
    auto j = json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("key") || !j["key"].is_string())
      return Reply::Json(R"({"code":400,"msg":"key missing"})");
    std::string token = storage_.IssueToken(j["key"].get<std::string>());
    if (token.empty()) return Reply::Json(R"({"code":500,"msg":"no token"})");
    return Reply::Json(json({{"code", 200}, {"data", token}}).dump());
  });
  for (const char* p : {"/api/v2/riding/record", "/api/v1/rowing/record"})
    http.Route("POST", p, [](const Request& r) {
      auto j = json::parse(r.body, nullptr, false);
      if (!j.is_object()) return Reply::Json(R"({"code":400,"msg":"summary unreadable"})");
      return Reply::Json(R"({"code":200,"data":{"key":"local-record","totalGold":0}})");
    });
  // The log server takes the app's events: the posted ones, and the sign-in attempt, which
  // names the account in its path ("/quorin/event/login/<account>", a GET). Nothing the app
  // reads comes from them, so none is kept.
  logs_.RoutePrefix("POST", "/", [](const Request&) { return Reply::Json(R"({"code":200,"data":{}})"); });
  logs_.RoutePrefix("GET", "/quorin/event/login/", [](const Request& r) {
    if (r.path.size() <= std::string("/quorin/event/login/").size()) return Reply::NoRoute(r);
    return Reply::Json(R"({"code":200,"data":{}})");
  });
  // The diagnostics console stays closed for the local rider.
  http.Route("POST", "/api/v1/config/check/log",
             [](const Request&) { return Reply::Json(R"({"code":200,"data":{"is_open":false}})"); });
  http.RoutePrefix("POST", "/api/v2/stuffs/error", [](const Request&) { return Reply::Json(R"({"code":200,"data":{}})"); });
  // The device profiles of the makers: none known to the local server.
  for (const char* p : {"/api/device/v1/device/list/manufacture", "/api/app/v1/spu/infos"})
    http.Route("GET", p, [](const Request&) { return Reply::Json(R"({"code":200,"data":{}})"); });
  http.Route("POST", "/api/v2/match/device/connect",
             [](const Request&) { return Reply::Json(R"({"code":200,"data":{}})"); });
}

// The boot configuration and room entry: free rides enter a room on the local node.
void LocalServices::RouteRideEntry() {
  auto& http = assets_->http();
  // The pictures of the login page and of loading for riding and rowing, served as PNG files.
  // The picture (some tens of milliseconds) is drawn beside the rest of the start; its routes
  // and the boot configuration, which names its digest, wait for it.
  struct Drawn {
    std::string png, md5;
  };
  auto draw = [] {
    Drawn d;
    d.png = testing::LocalPictures::Banner("Quorin", {40 / 255.0f, 90 / 255.0f, 160 / 255.0f, 1}, 960, 540);
    d.md5 = engine::ContentHash::Of(engine::HashKind::Md5, d.png);
    return d;
  };
  std::shared_future<Drawn> picture = std::async(std::launch::async, draw).share();
  for (const char* name : {"login", "riding", "rowing"})
    http.Route("GET", std::string("/pictures/") + name + ".png", [picture](const Request&) {
      Reply r;
      r.body = picture.get().png;
      r.contentType = "image/png";
      return r;
    });
  std::string base = assets_->BaseUrl();
  http.Route("GET", "/api/v2/match/config/boot", [base, picture](const Request&) {
    const std::string& md5 = picture.get().md5;
    json pictures = json::array();
    for (const char* name : {"login", "riding", "rowing"})
      pictures.push_back({{"name", name}, {"url", base + "/pictures/" + name + ".png"}, {"md5", md5}});
    // The members every configuration carries, with the app's own table values (so the local
    // server changes nothing of the bike model's limit or the drafting), fair-play thresholds
    // as a live server hands them (every level and the locked "fair" list hold the bike
    // model's W/kg per window with a tenth of tolerance), and no equipment, levels, avatars,
    // trainer models or brands of its own.
    json thresholds = json::array();
    for (float wkg : Util::power_limit_stand) thresholds.push_back(json::array({wkg, 0.1}));
    json data{{"speedWkgLimit", Util::power_limit_stand},
              {"breakWind", Util::winds_para},
              {"wkgLimit", {{"normal", thresholds}, {"pro2", thresholds}, {"pro1", thresholds}, {"pro", thresholds},
                            {"fair", thresholds}}},
              {"level", json::array({{{"end_EXP", 100}}, {{"end_EXP", 300}}, {{"end_EXP", 600}}})},
              {"team_workout_quota", json::array()},
              {"equipment", LocalEquipFixture::BootTables()},
              {"traditionalStation", ""},
              // The new rider's challenge, the one the home status names for a new rider.
              {"new_guy_cid", testing::ChallengeServer::kFirstRideId},
              {"avatars", json::array()},
              {"supported_device_brands", {{"spin_bike", json::array()}, {"heartrate", json::array()}, {"boat", json::array()}}},
              {"breaking_wind", kBreakingWind},
              {"loadingImg", pictures},
              {"map_info",
               {{{"map_id", kFixtureMapId},
                 {"map_name", "Lakeside Hills"},
                 {"label", kFixtureLabel},
                 {"map_size", 1},
                 {"isReverseX", false},
                 {"isReverseZ", false},
                 {"offsetX", "0"},
                 {"offsetZ", "0"},
                 {"scaleFactorX", "111000"},
                 {"scaleFactorZ", "111000"},
                 {"correspondingLongitude", "8.5"},
                 {"correspondingLatitude", "47.3"}}}}};
    data.update(LocalSocialFixture::QrConfig(base));  // the customer-service and community QR pictures
    return Reply::Json(json{{"code", 200}, {"data", data}}.dump());
  });
  int port = realtime_.Port();
  std::string voiceNode = voice_.Node();
  http.Route("POST", "/api/v3/room/entry", [port, voiceNode](const Request& request) {
    json data = {{"room", {{"rid", 31}, {"row", 2}, {"space", 1.5}}},
                 {"gvoice_node", voiceNode},
                 {"position", 1},
                 {"medal_process", LocalRewardsFixture::MedalRules()},
                 {"regitment_config", {{"relative_distance", 10.0}, {"relative_user_factor", 0.5}}},
                 {"access_node",
                  {{"recommend_node", kNodeName},
                   {"nodes", {{{"nid", kNodeId}, {"name", kNodeName}, {"domain", "127.0.0.1"}, {"port", port}}}}}}};
    // A rower-room race hands out the rowers' lanes.
    if (json entry = json::parse(request.body, nullptr, false); entry.is_object() && entry.value("type", 0) == 15)
      data["tracks"] = LocalRowerRoomTracks(entry.value("cid", 0));
    return Reply::Json(json({{"code", 200}, {"data", data}}).dump());
  });
}

}  // namespace quorin::app

namespace quorin::app {

// The home page's content for the local rider, who has ridden a little (experience 250, level 2
// of the boot configuration's thresholds 0, 100, 300, 600) and passed the real-name check.
void LocalServices::RouteHome() {
  testing::AccountServer* accounts = accounts_.get();
  home_ = std::make_unique<testing::HomeContentServer>(assets_->http(), [accounts](const std::string& token) {
    return accounts->UidOfToken(token) != 0;
  });
  // The soon-start row is the local race's, from its start on the servers' clock, while the
  // asking account is enrolled.
  home_->SetSoonStart([this, accounts](const std::string& token) {
    return LocalRaceSoonStart(realtime_.ServerTime(), accounts->UidOfToken(token));
  });
  RouteGuideTasks(assets_->http(), [this](const std::string& token, int cid) { return TakeFirstUseReport(token, cid); });
}

// The first-use device guide's report of a new rider's challenge: the rider's devices are set
// up (kept with the account); any other report is a task's.
bool LocalServices::TakeFirstUseReport(const std::string& token, int cid) {
  if (!accounts_ || cid != testing::ChallengeServer::kFirstRideId) return false;
  bool took = false;
  accounts_->EditProfileOfToken(token, [&](testing::AccountServer::Profile& p) {
    if (!p.newRider || p.devicesGuided) return;
    p.devicesGuided = true;
    took = true;
  });
  return took;
}

// What the servers derive from the rides the history keeps: an explore ride's map and its
// explored share, a music race's result kept with its ride, a music class's place among its
// riders, a new rider's first class; the account's record (its rider level by its
// experience, its follow counts) and the medals dated from the account's making.
void LocalServices::DeriveFromTheRides() {
  auto& http = assets_->http();
  testing::AccountServer* accounts = accounts_.get();
  auto uidOf = [accounts](const std::string& token) -> uint32_t {
    auto p = accounts->ProfileOfToken(token);
    return p ? p->id : 0;
  };
  LocalExplore* explore = ExploreStandIns(http);
  if (explore) {
    explore->SetAccountOf(uidOf);
    explore->SetNameOf([accounts](uint32_t uid) {
      auto p = accounts->ProfileOfId(uid);
      return p ? p->nickname : std::string();
    });
    // The local rider's earlier explore ride: from the shore road's start to 300 m along it.
    if (!engine::AppConfig::GetBool("local_new_rider")) explore->SeedCoverage(riderId_, 1, 300, 0, 1, true, 300);
  }
  if (LocalHistory* history = HistoryStandIns(http)) {
    history->SetClassRank([](int, int score) { return LocalMusicClassPlace(score); });
    history->OnSummary([this, explore, uidOf, accounts](const std::string& token, json& summary) {
      const uint32_t uid = uidOf(token);
      const int type = summary.value("type", 0) % 100;
      if (uid && explore && type == 43) summary["explore_percent"] = explore->TakeRide(uid, summary);
      if (uid && musicRace_ && type == 41)
        if (json pk = musicRace_->LastResultOf(uid); pk.is_object() && !summary.contains("extra_pk")) summary["extra_pk"] = pk;
      if (type == 19 || type == 40)
        accounts->EditProfileOfToken(token, [](testing::AccountServer::Profile& p) { p.firstClassRidden = true; });
    });
  }
  LocalRewardsFixture::accountMadeAt = [accounts](const std::string& token) -> int64_t {
    auto p = accounts->ProfileOfToken(token);
    return p ? p->createdAt : 0;
  };
  accounts_->SetRecordExtras([](const testing::AccountServer::Profile& p) {
    // The rider level follows the experience level the home page shows (its thresholds are the
    // boot configuration's: 100, 300, 600).
    int level = 1;
    for (int end : {100, 300}) level += p.experience >= end;
    json extras = LocalSocialFixture::OwnCounts(p.id);
    extras["ability"] = level == 1 ? "normal" : level == 2 ? "pro2" : "pro1";
    return extras;
  });
}

// The home status of the rider of the token: the rider's current challenge (the new rider's
// until its first-use steps are done), the marks of unseen medals and of new avatars; a new
// rider's notices offer the first class until one was ridden.
void LocalServices::DeriveTheHomeStatus() {
  testing::ChallengeServer* challenges = LocalChallengeServer();
  testing::AccountServer* accounts = accounts_.get();
  LocalHistory* history = HistoryStandIns(assets_->http());
  if (challenges && history)
    challenges->SetRiddenMetres([history, accounts](const std::string& token) {
      return history->RiddenMetres(accounts->UidOfToken(token));
    });
  if (challenges)
    challenges->SetFirstUseReport([this](const std::string& token, int cid) { return TakeFirstUseReport(token, cid); });
  std::string base = assets_->BaseUrl();
  home_->SetDerivation([challenges, accounts, base](const std::string& token, const std::string& which, json& data) {
    auto rider = accounts->ProfileOfToken(token);
    if (!rider) return;
    if (which == "home") {
      if (challenges)
        if (json current = challenges->CurrentChallenge(token, rider->newRider, !rider->newRider || rider->devicesGuided);
            !current.empty())
          data["status"]["challenge"] = current;
      data["status"]["avatar"]["has_new"] = LocalLibraryHasNewAvatar();
      data["status"]["medal"]["has_new"] = LocalRewardsFixture::HasUnseenMedal(rider->id);
      data["need_complete_profile"] = rider->completeStep < 2;
      return;
    }
    if (!rider->newRider || rider->firstClassRidden || !data.contains("notice")) return;
    // The first class of a new rider: the local music class, ridden on the fixture world.
    json first = {{"_id", "n-first-class"}, {"desc", "Your first class is waiting"},
                  {"publisher_pic", base + "/home/pictures/publisher.png"}, {"publisher_name", "Quorin"},
                  {"publisher_desc", "Official"}, {"type", 11}, {"id", std::to_string(LocalMusicFixture::kClassId)},
                  {"url", ""}, {"pic", json::array()}, {"small_pic", json::array()}, {"status", 1},
                  {"allowed_time", json::array()}, {"cid", 0}, {"mode", 1}};
    data["notice"].insert(data["notice"].begin(), first);
  });
}

}  // namespace quorin::app
