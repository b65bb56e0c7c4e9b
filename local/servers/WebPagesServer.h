// Stand-in pages of the app's web servers for the embedded web view: a series page, an event
// enrolment page, a payment page and a delivery-address form, as readable HTML whose script
// posts each control's bridge message (data-quorin-message) when it is pressed; the enrolment
// page posts its team message on load. Also the user agreement, the privacy policy and the help
// articles that the app's links open in the browser. A page asked for with a token in its query is refused (400): the
// token belongs in the "Authorization" header of the load.
//
//   testing::LocalHttpServer api;
//   testing::WebPagesServer::Route(api);                       // pages under /web/
//   api.Start();
//   // GET /web/series?id=4&deviceInfo=...   -> the series page
//
// Handlers run on the server's threads.
#pragma once

#include <string>

#include "local/servers/LocalHttpServer.h"

namespace quorin::testing {

class WebPagesServer {
 public:
  // The pages' paths.
  static constexpr const char* kSeries = "/web/series";
  static constexpr const char* kEnroll = "/web/enroll";
  static constexpr const char* kPay = "/web/pay";
  static constexpr const char* kAddress = "/web/address";
  // The user agreement, the privacy policy and the help articles, for the browser.
  static constexpr const char* kAgreement = "/web/agreement";
  static constexpr const char* kPrivacy = "/web/privacy";
  static constexpr const char* kHelp = "/web/help";
  // Adds the pages to a server (before it starts).
  static void Route(LocalHttpServer& server);
  // The payment order the pages carry (JSON text of the "pay" message).
  static std::string PayOrder();
};

}  // namespace quorin::testing
