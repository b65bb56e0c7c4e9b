// The routes made from the rider's activity files: the page of routes received last, the map
// and roads they are all ridden on, the paging, and the route chosen for the ride.
//
//   auto* frm = FitRouteManager::Instance();
//   if (auto err = frm->ParseFitRouteData(data); err.empty()) Show(frm->fitRouteInfos);
//   std::vector<int> roads = frm->GetLines();
//
// Main thread only.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "shell/ManagerSlots.h"
#include "shell/RideTypes.h"

namespace quorin {

struct FitRoutePageInfo {
  int pageIndex = 1;
  int pageSize = 20;
  int totalPage = 1;
};

class FitRouteManager : public RootManager {
 public:
  static constexpr int kSlot = 11;
  // The root's manager, or a process-wide one without a root.
  static FitRouteManager* Instance();
  static void InstallSlot();

  std::vector<FitRouteInfo> fitRouteInfos;
  FitRouteCommon fitRouteCommon;
  FitRoutePageInfo pageInfo;
  std::optional<FitRouteInfo> selectFitRouteInfo;

  // Reads a list reply: every member must be there with its kind; nothing changes otherwise.
  std::string ParseFitRouteData(const nlohmann::json& data);
  // The road ids of the common configuration, in order.
  std::vector<int> GetLines() const;
  // The JSON text of a route / of the common configuration, by field name (the resume manifest).
  static std::string ToJsonText(const FitRouteInfo& info);
  static std::string ToJsonText(const FitRouteCommon& common);
  // The records back from those texts' objects; none when a member is missing or of
  // another kind.
  static std::optional<FitRouteInfo> InfoFromJson(const nlohmann::json& j);
  static std::optional<FitRouteCommon> CommonFromJson(const nlohmann::json& j);
};

}  // namespace quorin
