/*
 * Builds complete HTML pages as strings from fixed style and script blocks plus the caller's title
 * and body. A control keeps its message in an attribute, and the script reads it back on a click
 * and hands it to the native message handler if the view has one. Controls are wired at
 * DOMContentLoaded and load messages go out at the later load event, so the buttons already work
 * by then. No state is kept between calls.
 */
#include "local/servers/WebPageKit.h"

namespace quorin::testing {

namespace {

// The toast box starts hidden; the bridge script's toast call sets its display to block and hides
// it again after three seconds, so the ids here, in the script and in Page must agree.
constexpr const char* kStyle = R"(<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body { margin: 0; padding: 32px 48px; background: #f6f7f9; color: #1d2330; font: 20px/1.5 "DejaVu Sans", sans-serif; }
h1 { margin: 0 0 16px; font-size: 40px; color: #0b5cad; }
h2 { font-size: 26px; margin: 24px 0 8px; }
p { max-width: 52em; }
button { margin: 6px 8px 6px 0; padding: 12px 22px; font: inherit; color: #fff; background: #0b5cad; border: 0; border-radius: 8px; cursor: pointer; }
button:hover { background: #084a8c; }
#quorin-toast { position: fixed; left: 50%; bottom: 32px; transform: translateX(-50%); padding: 12px 24px; border-radius: 8px; background: #1d2330; color: #fff; display: none; }
#quorin-status { margin-top: 16px; color: #3a4152; }
</style>
)";

// Posts the controls' messages and the load messages to the app; shows the app's calls.
constexpr const char* kBridge = R"(<script>
(function () {
  function post(text) {
    var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quorin;
    if (h) h.postMessage(text);
  }
  window.quorinPost = post;
  window.toast = function (text) {
    window.lastToast = text;
    var t = document.getElementById("quorin-toast");
    if (!t) return;
    t.textContent = text;
    t.style.display = "block";
    setTimeout(function () { t.style.display = "none"; }, 3000);
  };
  window.addMessageListenerBuild = function (text) {
    var m = JSON.parse(text);
    window.lastAppMessage = m;
    var s = document.getElementById("quorin-status");
    if (s) s.textContent = m.type === "uploadSuccess" ? "Picture uploaded." : "The picture was not uploaded (" + m.message + ").";
  };
  document.addEventListener("DOMContentLoaded", function () {
    document.querySelectorAll("[data-quorin-message]").forEach(function (el) {
      el.addEventListener("click", function (ev) { ev.preventDefault(); post(el.getAttribute("data-quorin-message")); });
    });
  });
  window.addEventListener("load", function () {
    document.querySelectorAll('meta[name="quorin-onload"]').forEach(function (m) { post(m.getAttribute("content")); });
  });
})();
</script>
)";

}  // namespace

// Works in one pass over the input, so the ampersands of the entities it writes are not escaped
// again: x&y's becomes x&amp;y&#39;s. Double quotes stay as they are, which suits JSON only inside
// a single-quoted attribute.
std::string WebPageKit::Attr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\'') out += "&#39;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// Quotes pass through unchanged, so the result fits between tags, not inside an attribute: a<b&c
// becomes a&lt;b&amp;c.
std::string WebPageKit::Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// Only the message is escaped; id and label go into the markup as given.
std::string WebPageKit::Control(const std::string& id, const std::string& label, const std::string& message) {
  return "<button id=\"" + id + "\" data-quorin-message='" + Attr(message) + "'>" + label + "</button>\n";
}

std::string WebPageKit::Page(const std::string& title, const std::string& body, const std::string& onload) {
  // An empty onload leaves the meta element out, so nothing is posted on load. The status and
  // toast boxes follow the body because the script looks them up by id and does nothing visible
  // without them.
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title>\n" +
         (onload.empty() ? "" : "<meta name=\"quorin-onload\" content='" + Attr(onload) + "'>\n") + kStyle + kBridge +
         "</head><body>\n" + body + "<div id=\"quorin-status\"></div><div id=\"quorin-toast\"></div>\n</body></html>\n";
}

}  // namespace quorin::testing
