/*
 * Registers GET handlers that build their HTML anew for each request through WebPageKit. The
 * series, enrolment, payment and address pages pass through a guard that looks at the query before
 * the page is built; the agreement, privacy and help pages come from one small factory for fixed
 * texts. Buttons carry JSON messages with a type and usually a message text, which the page's
 * script posts. Nothing is stored between requests, so handlers share no mutable state.
 */
#include "local/servers/WebPagesServer.h"

#include <nlohmann/json.hpp>

#include "local/servers/WebPageKit.h"

namespace quorin::testing {

namespace {

// Both keys are written even when the message is empty, and the library sorts them: Msg("close",
// "") gives {"message":"","type":"close"}. Quotes inside the message are escaped by dump, so a
// JSON text can be carried as a plain string.
std::string Msg(const std::string& type, const std::string& message) {
  return nlohmann::json({{"type", type}, {"message", message}}).dump();
}

std::string Control(const std::string& id, const std::string& label, const std::string& message) {
  return WebPageKit::Control(id, label, message);
}

std::string Page(const std::string& title, const std::string& body, const std::string& onload = "") {
  return WebPageKit::Page(title, body, onload);
}

bool TokenInQuery(const LocalHttpServer::Request& r) {
  if (r.query.find("token=") != std::string::npos) return true;
  std::string auth = r.Header("Authorization");
  // The header's value is also looked for under any other parameter name. The empty test must come
  // first: an empty string is found in every query, so requests without the header would all be
  // refused.
  return !auth.empty() && r.query.find(auth) != std::string::npos;
}

LocalHttpServer::Reply Html(const std::string& body) {
  LocalHttpServer::Reply r;
  r.body = body;
  // The charset matches the one in the page's own meta element.
  r.contentType = "text/html; charset=utf-8";
  return r;
}

}  // namespace

// Gives the same text on each call. The timestamp is a JSON number while the other values are
// strings, so a reader has to accept both kinds.
std::string WebPagesServer::PayOrder() {
  return nlohmann::json({{"appid", "wx-local"},
                         {"partnerid", "1900000109"},
                         {"prepayid", "wx2017033010242291fcfe0db70013231072"},
                         {"noncestr", "5K8264ILTKCH16CQ2502SI8ZNMTM67VS"},
                         {"timestamp", 1490840662},
                         {"package", "Sign=WXPay"},
                         {"sign", "22D9B4E54AB1950F51E0649E8810ACD6"}})
      .dump();
}

void WebPagesServer::Route(LocalHttpServer& server) {
  // Wraps a page handler and answers 400 before the handler runs. The handler is captured by value
  // because the server calls it after Route has returned.
  auto guard = [](auto page) {
    return [page](const LocalHttpServer::Request& r) {
      if (TokenInQuery(r)) return LocalHttpServer::Reply::Text("a token does not belong in the address", 400);
      return page(r);
    };
  };
  server.Route("GET", kSeries, guard([](const LocalHttpServer::Request& r) {
    // The id comes from the request, so it is escaped before it enters the markup.
    std::string body = "<h1>Series " + WebPageKit::Escape(r.Param("id")) + "</h1>\n"
                       "<p>Six stages over six weeks, ridden on the app's roads. Ride each stage in its week; your "
                       "time counts for you and for your team. Join a team or create one, and see the race list.</p>\n";
    body += Control("join", "Join a team", Msg("teamJoin", ""));
    body += Control("create", "Create a team", Msg("teamEnroll", ""));
    body += Control("detail", "Race list", Msg("detail", ""));
    body += Control("package", "Race pack", Msg("matchPackage", ""));
    body += Control("poster", "Share the poster", Msg("share", "http://127.0.0.1/poster.png"));
    // The address is percent-encoded inside the message and is posted in that form; whoever
    // receives it has to decode it before opening it.
    body += Control("rules", "Rules (browser)", Msg("rules", "https%3A%2F%2Frules.quorin.test%2Fseries%3Fid%3D4"));
    // Built from the request's Host header, so the link leads back to this server on whatever host
    // and port the view used. The next control names a different host, which gives the app both
    // cases.
    body += Control("address", "Delivery address", Msg("mpurl", "http://" + r.Header("Host") + kAddress));
    body += Control("away", "Another site", Msg("mpurl", "http://pages.elsewhere.test/web/address"));
    body += Control("close", "Close", Msg("close", ""));
    return Html(Page("Series", body));
  }));
  server.Route("GET", kEnroll, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Enrol</h1>\n<p>Enrol for the series: your entry is kept for every stage.</p>\n";
    body += Control("enroll", "Enrol", Msg("enroll", ""));
    // The order is JSON text inside a JSON string, so the receiver parses twice: first the
    // message, then its message field.
    body += Control("pay", "Pay", Msg("pay", PayOrder()));
    body += Control("paid", "Paid", Msg("paySuccess", ""));
    // The third argument is posted once the page has loaded, without a press; it is the same
    // message as the series page's create button.
    return Html(Page("Enrolment", body, Msg("teamEnroll", "")));
  }));
  server.Route("GET", kPay, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Pay</h1>\n";
    body += Control("pay", "Pay", Msg("pay", PayOrder()));
    // Written by hand because Msg always adds a message key; here the key is absent, not empty.
    body += Control("broken", "Pay (no order)", R"({"type":"pay"})");
    return Html(Page("Payment", body));
  }));
  server.Route("GET", kAddress, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Delivery address</h1>\n<p>Where your reward is sent. Add a photo of your door if the "
                       "courier should find it.</p>\n";
    // This control and the next three share one type, so only the message text tells them apart.
    body += Control("allow", "Allow photos", Msg("uploadAvatar", "AllowPermission"));
    body += Control("reject", "Not now", Msg("uploadAvatar", "RejectPermission"));
    body += Control("settings", "Open settings", Msg("uploadAvatar", "AllowOpenSetting"));
    body += Control("avatar", "Upload a photo", Msg("uploadAvatar", "uploadAvatar"));
    body += Control("close", "Save", Msg("close", ""));
    return Html(Page("Address", body));
  }));
  // The texts that the login's links, the settings and the help centre open in the browser.
  auto text = [](const char* title, const std::string& body) {
    // The title is kept as a bare pointer, so it must outlive the server's routes, as string
    // literals do; the body is copied into the handler.
    return [title, body](const LocalHttpServer::Request&) { return Html(Page(title, "<h1>" + std::string(title) + "</h1>\n" + body)); };
  };
  server.Route("GET", kAgreement, text("User Agreement",
      "<p>These terms are between you and Quorin for the use of the app and its services.</p>\n"
      "<h2>Riding safely</h2><p>Ride within your limits and stop when you feel unwell.</p>\n"
      "<h2>Your account</h2><p>Keep your password to yourself; you are responsible for what is done with your account.</p>\n"));
  server.Route("GET", kPrivacy, text("Privacy Policy",
      "<p>Quorin keeps your rides, your devices' names and your profile to run the service.</p>\n"
      "<h2>What we share</h2><p>Nothing is sold; results are shown to other riders only as your settings allow.</p>\n"));
  server.Route("GET", kHelp, text("Help",
      "<h2>Pairing a trainer</h2><p>Open the device page, choose your bicycle and press the trainer's slot; the "
      "trainers in reach appear in the list.</p>\n"
      "<h2>Uploading a ride</h2><p>A ride is uploaded when you finish it; one that could not be is sent at the next start.</p>\n"));
}

}  // namespace quorin::testing
