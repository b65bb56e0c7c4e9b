#include "local/servers/WebPagesServer.h"

#include <nlohmann/json.hpp>

namespace quorin::testing {

namespace {

// An attribute value inside single quotes: the quote and the ampersand as entities.
std::string Attr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\'') out += "&#39;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

std::string Msg(const std::string& type, const std::string& message) {
  return nlohmann::json({{"type", type}, {"message", message}}).dump();
}

std::string Control(const std::string& id, const std::string& label, const std::string& message) {
  return "<button id=\"" + id + "\" data-quorin-message='" + Attr(message) + "'>" + label + "</button>\n";
}

std::string Page(const std::string& title, const std::string& body, const std::string& onload = "") {
  return "<!doctype html>\n<html><head><title>" + title + "</title>\n" +
         (onload.empty() ? "" : "<meta name=\"quorin-onload\" content='" + Attr(onload) + "'>\n") +
         "<script>window.addMessageListenerBuild = function (s) { window.lastAppMessage = JSON.parse(s); };\n"
         "window.toast = function (s) { window.lastToast = s; };</script>\n"
         "</head><body>\n" + body + "</body></html>\n";
}

bool TokenInQuery(const LocalHttpServer::Request& r) {
  if (r.query.find("token=") != std::string::npos) return true;
  std::string auth = r.Header("Authorization");
  return !auth.empty() && r.query.find(auth) != std::string::npos;
}

LocalHttpServer::Reply Html(const std::string& body) {
  LocalHttpServer::Reply r;
  r.body = body;
  r.contentType = "text/html; charset=utf-8";
  return r;
}

}  // namespace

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
  auto guard = [](auto page) {
    return [page](const LocalHttpServer::Request& r) {
      if (TokenInQuery(r)) return LocalHttpServer::Reply::Text("a token does not belong in the address", 400);
      return page(r);
    };
  };
  server.Route("GET", kSeries, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Series " + r.Param("id") + "</h1>\n";
    body += Control("join", "Join a team", Msg("teamJoin", ""));
    body += Control("create", "Create a team", Msg("teamEnroll", ""));
    body += Control("detail", "Race list", Msg("detail", ""));
    body += Control("package", "Race pack", Msg("matchPackage", ""));
    body += Control("poster", "Share the poster", Msg("share", "http://127.0.0.1/poster.png"));
    body += Control("rules", "Rules (browser)", Msg("rules", "https%3A%2F%2Frules.quorin.test%2Fseries%3Fid%3D4"));
    body += Control("address", "Delivery address", Msg("mpurl", "http://" + r.Header("Host") + kAddress));
    body += Control("away", "Another site", Msg("mpurl", "http://pages.elsewhere.test/web/address"));
    body += Control("close", "Close", Msg("close", ""));
    return Html(Page("Series", body));
  }));
  server.Route("GET", kEnroll, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Enrol</h1>\n";
    body += Control("enroll", "Enrol", Msg("enroll", ""));
    body += Control("pay", "Pay", Msg("pay", PayOrder()));
    body += Control("paid", "Paid", Msg("paySuccess", ""));
    return Html(Page("Enrolment", body, Msg("teamEnroll", "")));
  }));
  server.Route("GET", kPay, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Pay</h1>\n";
    body += Control("pay", "Pay", Msg("pay", PayOrder()));
    body += Control("broken", "Pay (no order)", R"({"type":"pay"})");
    return Html(Page("Payment", body));
  }));
  server.Route("GET", kAddress, guard([](const LocalHttpServer::Request& r) {
    std::string body = "<h1>Delivery address</h1>\n";
    body += Control("allow", "Allow photos", Msg("uploadAvatar", "AllowPermission"));
    body += Control("reject", "Not now", Msg("uploadAvatar", "RejectPermission"));
    body += Control("settings", "Open settings", Msg("uploadAvatar", "AllowOpenSetting"));
    body += Control("avatar", "Upload a photo", Msg("uploadAvatar", "uploadAvatar"));
    body += Control("close", "Save", Msg("close", ""));
    return Html(Page("Address", body));
  }));
}

}  // namespace quorin::testing
