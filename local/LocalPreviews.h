// The local services' stand-ins for the previews and web pages: the stand-in pages, the help
// desk and the picture upload tokens on the local API server, and the fixture world's preview
// assets in its map bundle.
//
//   RoutePreviewStandIns(services.Http(), services.Storage());
//   PreviewHelpDesk(services.Http())->SetTopics(...);
//
// Route and look up on the main thread; the stand-ins answer on the servers' threads.
#pragma once

#include <string>

namespace quorin {
namespace engine {
class AssetBuilder;
}
namespace testing {
class LocalHttpServer;
class ObjectStorageServer;
class HelpDeskServer;
}  // namespace testing

// The stand-in pages, help desk and picture upload tokens on the local API server.
void RoutePreviewStandIns(testing::LocalHttpServer& api, testing::ObjectStorageServer& storage);
// The help desk of a local API server routed by RoutePreviewStandIns (nullptr otherwise).
testing::HelpDeskServer* PreviewHelpDesk(testing::LocalHttpServer& api);
// Builds the world's preview assets beside its built route assets (in `dir`) and adds them to
// the map's bundle; false (logged) when they cannot be built.
bool AddPreviewAssets(engine::AssetBuilder& bundle, const std::string& worldSource, const std::string& dir);

}  // namespace quorin
