// The local stand-ins the app runs against, all on 127.0.0.1 with ephemeral ports: the API
// server with the start-up routes and the asset catalogue with its bundles (language texts, the
// preload bundle and the fixture world as a downloadable map), the account routes (sign-in,
// platform configuration, boot configuration, node list), room entry leading to the real-time
// server, the real-time server itself (echoes riding states to the other riders), the object
// storage the ride records go to with the record upload routes (storage token, ride summary),
// and the rider account of the scripted ride. Start points the app's settings (api_base_url,
// asset_catalog_url, log_base_url, object_storage_url) at them. What the services accept is
// kept in their database (LocalStore): with the setting "local_keep_database" the file
// "local_services.db" in the data folder, kept across starts; otherwise a fresh one in memory.
//
//   LocalServices services;
//   if (!services.Start(&error)) Fail(error);
//   SceneFlow::rideMaps.freeRideMapId = LocalServices::kFixtureMapId;
//
// Start and Stop on the main thread; the servers answer on their own threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local/LocalFaults.h"
#include "local/LocalMusicRace.h"
#include "local/LocalQuiet.h"
#include "local/LocalVoice.h"
#include "local/servers/AccountServer.h"
#include "local/servers/AssetServer.h"
#include "local/servers/HomeContentServer.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/LocalStore.h"
#include "local/servers/ObjectStorageServer.h"
#include "local/servers/RoomInviteServer.h"
#include "local/servers/realtime/LocalCrowd.h"
#include "local/servers/realtime/LocalRealtimeServer.h"
#include "local/realtime/NearbyBoard.h"
#include "local/servers/MapTileServer.h"
#include "local/realtime/MiniMapBoard.h"

namespace quorin::app {

class LocalServices {
 public:
  // The scripted rider's account on the local API server.
  static inline const std::string kRiderAccount = "rider@quorin.test";
  static inline const std::string kRiderPassword = "local-ride-1";
  static inline const std::string kRiderNickname = "Local Rider";
  // The fixture world as the boot configuration lists it: a downloadable map.
  static constexpr uint32_t kFixtureMapId = 601;
  static inline const std::string kFixtureLabel = "fixture";
  // The real-time node of the node list and of room entry.
  static constexpr int kNodeId = 7;
  static inline const std::string kNodeName = "Quorin Local";
  // The drafting model switch of the boot configuration (1: the drag model).
  static constexpr int kBreakingWind = 1;

  LocalServices();
  ~LocalServices();

  // Whether Start keeps the world in the data folder's file (default: the setting).
  void KeepDatabase(bool keep) { keepDatabase_ = keep; }
  // Starts every server and sets the app's base addresses to them; false with `error` set.
  bool Start(std::string* error);
  void Stop();

  std::string ApiBaseUrl() const { return assets_ ? assets_->BaseUrl() : ""; }
  uint16_t RealtimePort() const { return realtime_.Port(); }
  uint32_t RiderId() const { return riderId_; }
  testing::LocalHttpServer& Http() { return assets_->http(); }
  testing::LocalRealtimeServer& Realtime() { return realtime_; }
  // The real-time server's nearby lists, leaders and profile answers (while started).
  testing::NearbyBoard& Board() { return *board_; }
  // The map tiles of real-route races and the real-time mini-map reports (while started).
  testing::MapTileServer& MapTiles() { return *mapTiles_; }
  testing::MiniMapBoard& MiniMap() { return *miniMap_; }
  testing::ObjectStorageServer& Storage() { return storage_; }
  // Room codes the API server identifies (clipboard invitations).
  testing::RoomInviteServer& RoomInvites() { return *invites_; }
  testing::LocalHttpServer& Logs() { return logs_; }
  // The home page's content (home status, notices, recommendations, questionnaire).
  testing::HomeContentServer& Home() { return *home_; }
  testing::AccountServer& Accounts() { return *accounts_; }
  // The voice room and the bullet-comment routes.
  LocalVoice& Voice() { return voice_; }
  // The music races: the matchmaking, the race results and the other riders (while started).
  LocalMusicRace& MusicRace() { return *musicRace_; }
  // Starts making the music classes' files on a worker (they are otherwise made when first
  // asked for), for a run that is going to play them.
  void PrepareMusic() {
    if (prepareMusic_) prepareMusic_();
  }
  // The fault mode: failures dealt on the API server, the object storage, the log server and
  // the real-time link (none until added).
  LocalFaults& Faults() { return faults_; }
  // The services' database (open while started) and what opening it had to do ("" nothing).
  testing::LocalStore& Store() { return store_; }
  // Every request the API server, the object storage and the log server had no route for
  // ("METHOD path", each server's in turn), since Start.
  std::vector<std::string> Unrouted() const;
  std::string StoreNotice() const { return store_.Notice(); }
  // The local rider's experience and the level thresholds of the boot configuration.
  static constexpr int kRiderExperience = 250;

 private:
  testing::LocalStore store_;  // first in, last out: every server writes to it
  std::unique_ptr<testing::AssetServer> assets_;
  testing::LocalHttpServer logs_;  // the behaviour-log server
  testing::LocalRealtimeServer realtime_;
  std::unique_ptr<testing::NearbyBoard> board_;
  std::unique_ptr<testing::MapTileServer> mapTiles_;
  std::unique_ptr<testing::MiniMapBoard> miniMap_;
  testing::ObjectStorageServer storage_;
  std::unique_ptr<testing::AccountServer> accounts_;
  std::unique_ptr<testing::RoomInviteServer> invites_;
  LocalVoice voice_;
  std::unique_ptr<testing::HomeContentServer> home_;
  std::unique_ptr<LocalMusicRace> musicRace_;
  std::function<void()> prepareMusic_;
  LocalFaults faults_;
  LocalQuiet quiet_;  // frames wait for the services' answers while they run
  std::filesystem::path worldDir_;  // the fixture world's built route assets
  testing::LocalCrowd::Course raceCourse_;  // the local race's roads
  uint32_t riderId_ = 0;
  std::optional<bool> keepDatabase_;
  bool started_ = false;
  bool ownsServerType_ = false;  // Start chose the server environment, Stop forgets it
  bool OpenStore(std::string* error);
  bool BuildWorld(std::string* error);
  void RouteUploads();
  void RouteRideEntry();
  void RouteHome();
  void DeriveFromTheRides();
  void DeriveTheHomeStatus();
  bool TakeFirstUseReport(const std::string& token, int cid);
};

}  // namespace quorin::app
