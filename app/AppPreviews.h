// The app's route previews, home figure, web pages, sharing and help centre: installed into the
// composition (the root's page host, the home scene's preview controller and figure, the help
// pages and their store, the simulated platform pieces), and their stand-ins on the local
// services (pages, help desk, picture upload tokens, the fixture world's preview assets).
//
//   InstallAppPreviews();                                   // from InstallAppServices
//   RoutePreviewStandIns(services.Http(), services.Storage());
//
// Main thread only.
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
class WebViewCommon;

// Installs the previews' parts into the app; safe to call more than once.
void InstallAppPreviews();
// The root's page host (nullptr before the root exists).
WebViewCommon* RootWebViewCommon();
// The stand-in pages, help desk and picture upload tokens on the local API server.
void RoutePreviewStandIns(testing::LocalHttpServer& api, testing::ObjectStorageServer& storage);
// The help desk of a local API server routed by RoutePreviewStandIns (nullptr otherwise).
testing::HelpDeskServer* PreviewHelpDesk(testing::LocalHttpServer& api);
// Builds the world's preview assets beside its built route assets (in `dir`) and adds them to
// the map's bundle; false (logged) when they cannot be built.
bool AddPreviewAssets(engine::AssetBuilder& bundle, const std::string& worldSource, const std::string& dir);

}  // namespace quorin
