// The pieces of the local web pages that the app's embedded view shows: a whole page with a
// readable style and the script of the app bridge, and its controls. Each control carries its
// bridge message (data-quorin-message): the page's script posts it to the app when the control
// is pressed (window.webkit.messageHandlers.quorin.postMessage), and each
// <meta name="quorin-onload"> text once the page has loaded. The app's two calls into the page
// (window.toast, window.addMessageListenerBuild) show what they say on the page.
//
//   std::string html = WebPageKit::Page("Series", "<h1>Series 4</h1>" +
//                                       WebPageKit::Control("join", "Join a team", R"({"type":"teamJoin","message":""})"));
//
// Any thread.
#pragma once

#include <string>

namespace quorin::testing {

class WebPageKit {
 public:
  // A whole page: `title`, the style and bridge script, `body`; `onload` posted once loaded.
  static std::string Page(const std::string& title, const std::string& body, const std::string& onload = "");
  // A button that posts `message` when pressed.
  static std::string Control(const std::string& id, const std::string& label, const std::string& message);
  // A text inside a single-quoted attribute (the quote and the ampersand as entities).
  static std::string Attr(const std::string& text);
  // A text as HTML content (<, >, & as entities).
  static std::string Escape(const std::string& text);
};

}  // namespace quorin::testing
