/*
 * Turns the server's list reply into route records, a page position and the shared road
 * configuration, and converts the records to and from the text kept for a saved ride. Fields are
 * read in a run through a FieldReader, which is then asked once with ok() whether they can be
 * used. ParseFitRouteData collects everything in locals and replaces the manager's state only at
 * its end, so the page always works from one complete reply.
 */
#include "results/routes/FitRouteManager.h"

#include "net/api/records/FieldReader.h"
#include "shell/GameController.h"

namespace quorin {

using api::FieldReader;
using nlohmann::json;

namespace {

// One route's fields: the server's list names the file's address "file_url", a saved manifest
// "fileUrl". The caller checks `r.ok()`.
FitRouteInfo ReadInfo(FieldReader& r, const char* urlKey) {
  FitRouteInfo f;
  f.type = static_cast<int>(r.Int("type"));
  f.time = static_cast<int>(r.Int("time"));
  f.cal = static_cast<float>(r.Number("cal"));
  f.fileKey = r.Text("fileKey");
  f.totalDistance = static_cast<float>(r.Number("totalDistance"));
  f.elevation = static_cast<float>(r.Number("elevation"));
  // Kept without a narrowing cast: a millisecond time such as 1700000000000 does not fit a 32-bit
  // int.
  f.startRidingTime = r.Int("startRidingTime");
  f.fileUrl = r.Text(urlKey);
  f.hash_file = r.Text("hash_file");
  f.name = r.Text("name");
  f.from = r.Text("from");
  f.id = r.Text("id");
  return f;
}

}  // namespace

FitRouteManager* FitRouteManager::Instance() {
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<FitRouteManager>()) return m;
  // Built on the first call that finds no root manager, and kept until the process ends. What is
  // stored in it is not carried over to a root's manager that appears later.
  static FitRouteManager fallback;
  return &fallback;
}

void FitRouteManager::InstallSlot() {
  ManagerSlots::Install(kSlot, "fitRouteManager",
                        [] { return std::make_unique<FitRouteManager>(); });
}

std::string FitRouteManager::ParseFitRouteData(const json& data) {
  FieldReader r(data, "fit routes");
  FitRoutePageInfo page;
  page.pageSize = static_cast<int>(r.Int("page_size"));
  page.pageIndex = static_cast<int>(r.Int("p"));
  page.totalPage = static_cast<int>(r.Int("page_count"));
  const json& list = r.Array("list");
  const json& common = r.Object("common_config");
  // Checked before the loops, so that `list` and `common` are walked only once they are known to
  // be an array and an object.
  if (!r.ok()) return r.error();
  std::vector<FitRouteInfo> infos;
  for (size_t i = 0; i < list.size(); ++i) {
    // The label carries the index: the third route is read as "fit routes.list[2]".
    FieldReader e(list[i], "fit routes.list[" + std::to_string(i) + "]");
    FitRouteInfo f = ReadInfo(e, "file_url");
    if (!e.ok()) return e.error();
    infos.push_back(std::move(f));
  }
  FieldReader c(common, "fit routes.common_config");
  FitRouteCommon cc;
  cc.mapId = static_cast<int>(c.Int("map_id"));
  cc.sid = static_cast<int>(c.Int("sid"));
  const json& lines = c.Array("lines");
  if (!c.ok()) return c.error();
  for (size_t i = 0; i < lines.size(); ++i) {
    FieldReader l(lines[i], "fit routes.common_config.lines[" + std::to_string(i) + "]");
    FitRouteLine line;
    line.id = static_cast<int>(l.Int("id"));
    line.dir = l.Bool("dir");
    if (!l.ok()) return l.error();
    cc.lines.push_back(line);
  }
  // The only place where state changes. Each check above returns first, so a bad last road leaves
  // the routes, roads and paging of the reply before untouched. The chosen route is not part of a
  // reply and stays.
  pageInfo = page;
  fitRouteInfos = std::move(infos);
  fitRouteCommon = std::move(cc);
  return "";
}

std::vector<int> FitRouteManager::GetLines() const {
  std::vector<int> ids;
  // Reply order and repeated ids are kept; without roads the result is empty.
  for (const auto& l : fitRouteCommon.lines) ids.push_back(l.id);
  return ids;
}

std::string FitRouteManager::ToJsonText(const FitRouteInfo& f) {
  // The address is written as "fileUrl", not the server's "file_url", because InfoFromJson reads
  // that key. A field added here needs its counterpart in ReadInfo.
  return json{{"type", f.type},
              {"time", f.time},
              {"cal", f.cal},
              {"fileKey", f.fileKey},
              {"totalDistance", f.totalDistance},
              {"elevation", f.elevation},
              {"startRidingTime", f.startRidingTime},
              {"fileUrl", f.fileUrl},
              {"hash_file", f.hash_file},
              {"name", f.name},
              {"from", f.from},
              {"id", f.id}}
      .dump();
}

std::string FitRouteManager::ToJsonText(const FitRouteCommon& c) {
  json lines = json::array();
  for (const auto& l : c.lines) lines.push_back({{"id", l.id}, {"dir", l.dir}});
  return json{{"sid", c.sid}, {"lines", lines}, {"mapId", c.mapId}}.dump();
}

std::optional<FitRouteInfo> FitRouteManager::InfoFromJson(const json& j) {
  FieldReader r(j, "saved fit route");
  FitRouteInfo f = ReadInfo(r, "fileUrl");
  if (!r.ok()) return std::nullopt;
  return f;
}

std::optional<FitRouteCommon> FitRouteManager::CommonFromJson(const json& j) {
  FieldReader r(j, "saved fit route roads");
  FitRouteCommon c;
  // The saved key is "mapId", where the server's reply has "map_id".
  c.sid = static_cast<int>(r.Int("sid"));
  c.mapId = static_cast<int>(r.Int("mapId"));
  const json& lines = r.Array("lines");
  if (!r.ok()) return std::nullopt;
  for (const auto& l : lines) {
    FieldReader e(l, "saved fit route roads.lines");
    FitRouteLine line;
    line.id = static_cast<int>(e.Int("id"));
    line.dir = e.Bool("dir");
    // One bad road drops the whole record instead of giving a configuration with a road missing.
    if (!e.ok()) return std::nullopt;
    c.lines.push_back(line);
  }
  return c;
}

}  // namespace quorin
