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
class IndexPlayer;

// Installs the previews' parts into the app; safe to call more than once.
void InstallAppPreviews();
// The rider's figure: an object `name` with its IndexPlayer, the figure's camera (switched off:
// it draws into a picture once given one), `bikes` bike models (one stands for both sex values,
// two are the female and the male one) with their bodies, and the two rower figures.
IndexPlayer* MakeRiderFigure(const char* name, int bikes);
// The root's page host (nullptr before the root exists).
WebViewCommon* RootWebViewCommon();

}  // namespace quorin
