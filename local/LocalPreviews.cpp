/*
 * Sets up help desk, web page and picture token routes on an HTTP server, and puts a world's
 * preview files into an asset bundle. Help desks live in a process-wide map keyed by the HTTP
 * server's address, which is how a later lookup finds them. The bundle step stands apart: it
 * builds the files on disk first, then parses the world to learn which to add.
 */
#include "local/LocalPreviews.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/assets/AssetBuilder.h"
#include "home/previews/PreviewAssets.h"
#include "net/pictures/PictureUpload.h"
#include "local/servers/HelpDeskServer.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/ObjectStorageServer.h"
#include "local/servers/WebPagesServer.h"

namespace quorin {

using json = nlohmann::json;

namespace {

std::map<testing::LocalHttpServer*, std::unique_ptr<testing::HelpDeskServer>>& Desks() {
  static std::map<testing::LocalHttpServer*, std::unique_ptr<testing::HelpDeskServer>> d;
  return d;
}

}  // namespace

void RoutePreviewStandIns(testing::LocalHttpServer& api, testing::ObjectStorageServer& storage) {
  using testing::LocalHttpServer;
  testing::WebPagesServer::Route(api);
  auto desk = std::make_unique<testing::HelpDeskServer>(api);
  desk->SetTopics({{1, "No device found"}, {2, "Device connection failed"}, {3, "Other questions"}});
  desk->SetTopics({{1, "未发现设备"}, {2, "设备连接失败"}, {3, "其他问题"}}, "zh-cn");
  // Routing the same server again replaces its desk, and pointers got from PreviewHelpDesk before
  // then end with the old one.
  Desks()[&api] = std::move(desk);
  // Picture upload tokens: the key proven with the app's proof code.
  testing::ObjectStorageServer* store = &storage;
  // The handler keeps a plain pointer to the storage, so `storage` has to outlive the requests
  // served by `api`.
  api.Route("POST", "/api/v2/stuffs/file/uptoken", [store](const LocalHttpServer::Request& r) {
    // A body that is not JSON parses to a discarded value, leaves the key empty and gets the 403
    // answer.
    auto body = json::parse(r.body, nullptr, false);
    std::string key = body.is_object() ? body.value("key", "") : "";
    if (key.empty() || !body.is_object() || body.value("code", "") != PictureUpload::ProofCode(key))
      return LocalHttpServer::Reply::Json(R"({"code":403,"msg":"bad proof"})");
    return LocalHttpServer::Reply::Json(json({{"code", 200}, {"data", store->IssueToken(key)}}).dump());
  });
}

testing::HelpDeskServer* PreviewHelpDesk(testing::LocalHttpServer& api) {
  auto it = Desks().find(&api);
  return it == Desks().end() ? nullptr : it->second.get();
}

bool AddPreviewAssets(engine::AssetBuilder& bundle, const std::string& worldSource, const std::string& dir) {
  std::string error;
  if (!PreviewAssets::BuildWorldPreviews(worldSource, dir, &error)) {
    engine::Log::Warning("[Previews] no preview assets: ", error);
    return false;
  }
  std::ifstream in(worldSource);
  std::string world((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto scene = WorldScene::Parse(world, &error);
  if (!scene) return false;
  // Catalogue paths are relative to `dir`, the directory given to the build above.
  for (const auto& [address, path] : PreviewAssets::CatalogueFiles(*scene)) bundle.AddFile(address, dir + "/" + path);
  return true;
}

}  // namespace quorin
