// The sponsor record of one ride: fetched when the rider enters a sponsored race or room
// ("/api/v2/match/ad?type={0}&mapid={1}&sid={2}"), its loading picture downloaded into a cache
// before the loading scene, and its picture addresses for the loading screens, the in-ride
// banner and tips and the result page.
//
//   AdSpaceManager::Install();                          // slot 47, before the root is made
//   am->Request();                                      // right after the mode is set
//   co_await am->HandleLoadingImage();                  // before the loading scene
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Task.h"
#include "engine/image/Texture2D.h"
#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

struct AdInfo {
  std::string daily, act, ground, arch, roll, podium, leading, backup;
  struct Pair {
    std::string pc, mob;
  };
  std::optional<Pair> loading, stat;
  struct Tip {
    std::string half, last1000, slope, steep, hide30;
  };
  std::optional<Tip> tip;
  std::string naming, stat_link;
};

class AdSpaceManager : public RootManager {
 public:
  static constexpr int kSlot = 47;
  static constexpr double kLoadingTimeout = 20;

  // What the request reads of the app (defaults: the root's mode and map, the event store).
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<bool()> spinning;
    std::function<int64_t()> mapId;
    // The sponsor id of the mode's race or room ("" for none).
    std::function<std::string(MatchType)> sid;
    std::function<std::string()> appVersion;
  };
  static inline Hooks hooks;

  std::optional<AdInfo> adInfo;
  static inline std::map<std::string, std::shared_ptr<engine::Sprite>> cachedImageDic;
  bool isLoadedAdPage = false;

  static void Install();
  static AdSpaceManager* Instance();

  void Request();
  // Downloads the loading picture when needed; true in every case.
  engine::Task<bool> HandleLoadingImage();
  std::shared_ptr<engine::Sprite> GetLoadingSprite() const;
  std::optional<std::string> GetResultPageImageUrl() const;
  // The record's link whatever the mode; only a web address (http or https) is answered.
  std::optional<std::string> GetStatLink() const;
  bool NeedDownloadLoadingImage() const;
  void ClearData();
  // Maps a reply's data onto a new record; false (record none) when it is not an object.
  bool ParseAdInfo(const nlohmann::json& data);

  std::optional<std::string> GetTopImageUrl() const;
  std::optional<std::string> GetHalfHourImageUrl() const;
  std::optional<std::string> GetHalfImageUrl() const;
  std::optional<std::string> GetLast1000ImageUrl() const;
  std::optional<std::string> GetTipSlope() const;
  std::optional<std::string> GetTipSteep() const;
  // The tip picture address of a tip type (0 30 minutes … 4 steep), "" for none.
  std::string TipUrl(int type) const;

  // The path of the request for these values.
  static std::string RequestPath(int type, int64_t mapId, const std::string& sid);

 private:
  MatchType Mode() const;
};

}  // namespace quorin
