// FreeRideMan: the free-ride routes of the server (list, details), the route the rider has
// chosen and the rank lists per route with the rider's own row. It only parses and holds; the
// route page, the links and the rank page make the requests and hand the replies' "data" here.
//
//   auto* frm = FreeRideMan::Instance();
//   if (auto err = frm->ParseFreeRideItemList(data); !err.empty()) Fail(err);
//   frm->selectedInfo = frm->GetInfoByLid("2");
//
// The root owns one (slot 10, `GameController.freeRideMan`). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/ManagerSlots.h"

namespace quorin {

// One route, fields in their stored order (the ride manifest keeps it under these names).
struct FreeRideItemInfo {
  std::optional<std::string> lid;
  std::optional<std::string> name;
  uint32_t sid = 0;
  std::optional<std::string> type;
  float distance = 0;
  float elevation = 0;
  int32_t difficulty = 0;
  std::vector<int32_t> lines;
  std::vector<bool> directions;
  int32_t selfRank = 0;
  float selfTime = 0;
  uint32_t mapId = 0;
  bool isTurnAround = false;
  bool isChangedRoute = false;
  bool isSteeringFeel = false;
  std::optional<std::string> steeringFeel;

  std::string Lid() const { return lid.value_or(""); }
  std::string Name() const { return name.value_or(""); }
  // The record as a JSON object keyed by the field names above (null for unset texts).
  nlohmann::ordered_json ToJson() const;
  // A record read back from ToJson's form; nullptr when it is not an object of that form.
  static std::shared_ptr<FreeRideItemInfo> FromJson(const nlohmann::json& j);
};
using FreeRideItemPtr = std::shared_ptr<FreeRideItemInfo>;

struct FreeRideUserInfo {
  uint32_t uid = 0;
  std::string nickname;
  std::string avatar;
  int32_t experience = 0;
};

// One row of a route's rank list.
struct FreeRideRankInfo {
  int32_t rank = 0;  // below 1: no rank
  double time = 0;   // s
  float height = 0, weight = 0;
  double wkg = 0;
  std::string device, fitUrl;
  FreeRideUserInfo userInfo;
};

class FreeRideMan : public RootManager {
 public:
  static constexpr int kSlot = 10;
  static void InstallSlot();
  // The root's instance (a fallback before the root exists).
  static FreeRideMan* Instance();

  std::vector<FreeRideItemPtr> freeRideItemList;
  std::shared_ptr<FreeRideRankInfo> selfRouteRankInfo;
  // The chosen route: a shared handle, so a rebuilt list never leaves it dangling.
  FreeRideItemPtr selectedInfo;
  std::map<std::string, std::vector<FreeRideRankInfo>> freeRideRankDic;

  // The route list (an array). Returns "" or the parse error; the routes before a faulty
  // element stay in the list.
  std::string ParseFreeRideItemList(const nlohmann::json& data);
  // A route's detail in full form; creates the record when `lid` is not listed.
  std::string ParseFreeRideItemInfo(const std::string& lid, const nlohmann::json& data);
  // One page of ranks of route `lid`; `add` false drops every route's list first.
  std::string ParseRankList(const std::string& lid, const nlohmann::json& data, bool add);
  // The first route with that lid, or nullptr.
  FreeRideItemPtr GetInfoByLid(const std::string& lid) const;
  // The rank list of `lid` (made empty when there is none).
  std::vector<FreeRideRankInfo>& GetListByLid(const std::string& lid);
  std::shared_ptr<FreeRideRankInfo> GetSelfRouteInfo() const { return selfRouteRankInfo; }

  // The detail as the route page reads it (description aside): map, roads, steering feel.
  static std::string ApplyPageDetail(FreeRideItemInfo& info, const nlohmann::json& data, std::string* intro);
};

}  // namespace quorin
