// The app's route previews, home figure, web pages, sharing and help centre: installed into the
// composition (the root's page host, the home scene's preview controller and figure, the help
// pages and their store, the simulated platform pieces); their stand-ins on the local services
// are in local/LocalPreviews.h.
//
//   InstallAppPreviews();                                   // from InstallAppServices
//
// Main thread only.
#pragma once

namespace quorin {
class WebViewCommon;

// Installs the previews' parts into the app; safe to call more than once.
void InstallAppPreviews();
// The root's page host (nullptr before the root exists).
WebViewCommon* RootWebViewCommon();

}  // namespace quorin
