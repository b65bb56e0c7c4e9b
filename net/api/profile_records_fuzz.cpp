// Fuzzes the readers of the profile, history, route and survey replies: each takes any JSON
// value and must return an error instead of throwing or crashing, and leave what it refused
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "net/api/records/ProfileRecords.h"

using namespace quorin::api;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (quorin::engine::Log::SetEcho(false), true);
  (void)quiet;
  auto j = nlohmann::json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (j.is_discarded()) return 0;

  UserProfile profile;
  profile.userName = "kept";
  if (!ParseUserProfile(j, profile).empty() && profile.userName != "kept") __builtin_trap();
  UploadInfoPage page;
  page.pageNum = -7;
  if (!ParseUploadInfoPage(j, page).empty() && page.pageNum != -7) __builtin_trap();
  std::vector<FreeRideItem> items(1);
  if (!ParseFreeRideItemList(j, items).empty() && items.size() != 1) __builtin_trap();
  FitRoutePage routes;
  routes.pageCount = -7;
  if (!ParseFitRoutePage(j, routes).empty() && routes.pageCount != -7) __builtin_trap();
  SurveyInfo survey;
  survey.serverSurveyContent = {"kept"};
  if (!ParseSurveyInfo(j, survey).empty() && survey.serverSurveyContent.size() != 1) __builtin_trap();
  return 0;
}
