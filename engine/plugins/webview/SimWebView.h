// The simulated embedded web view: loads pages over HTTP (with the load's headers) and runs the
// little that their scripts do. A page names its bridge messages in its markup: each element
// with a data-quorin-message attribute is a control whose press posts that text on the script
// message channel, and each <meta name="quorin-onload" content='...'> posts its text once the
// page has loaded. Links with data-quorin-href navigate. Scripts the app runs are read as calls
// of page functions with one single-quoted string argument ("window.toast('Saved')"), and
// what each call received is recorded; a script whose argument ends early is recorded as broken.
//
//   engine::SimWebView::Install();                 // web::WebView now makes simulated views
//   ... the app opens a page ...
//   engine::SimWebView* page = engine::SimWebView::Current();
//   page->Press("pay");                            // posts the control's message
//   page->Calls();                                 // {{"window.toast", "Payment failed"}}
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/web/WebView.h"

namespace quorin::engine {

class SimWebView : public web::WebViewBackend {
 public:
  // One call the app made into the page: function name and its argument, unescaped.
  struct Call {
    std::string function, argument;
    bool broken = false;  // the argument did not end where the script did
    bool operator==(const Call&) const = default;
  };

  // Installs the simulated view as the web view factory; Uninstall removes it.
  static void Install();
  static void Uninstall();
  // The most recently made simulated view that still exists, or nullptr.
  static SimWebView* Current();
  // The calls of every simulated view since Install, in order (views may be gone).
  static std::vector<Call> History();

  explicit SimWebView(web::WebView& view);
  ~SimWebView() override;

  void Load(const std::string& url, const web::Headers& headers) override;
  void EvaluateJavaScript(const std::string& script) override;
  bool CanGoBack() const override { return history_.size() > 1; }
  void GoBack() override;

  // The page on view: its address, title and controls (id -> message text).
  const std::string& url() const { return url_; }
  const std::string& title() const { return title_; }
  const std::map<std::string, std::string>& controls() const { return controls_; }
  // Headers sent with the last load.
  const web::Headers& lastHeaders() const { return lastHeaders_; }
  // Presses a control: posts its message; false when the page has no such control.
  bool Press(const std::string& id);
  // Posts any text on the script message channel, as a page script would.
  void Post(const std::string& text);
  // Navigates to a hooked "quorin:" address, as a page link would.
  void Navigate(const std::string& url);
  // Calls the native side of the view (its close button).
  void NativeCall(const std::string& text);
  const std::vector<Call>& Calls() const { return calls_; }
  int LoadsStarted() const { return loads_; }

  // Reads one script "name('argument')" (the argument a JavaScript single-quoted string).
  static Call ParseCall(const std::string& script);

 private:
  void Parse(const std::string& html);
  web::WebView& view_;
  std::weak_ptr<GameObject> host_;
  std::string url_, title_;
  std::map<std::string, std::string> controls_;
  std::vector<std::string> history_;
  web::Headers lastHeaders_;
  std::vector<Call> calls_;
  int loads_ = 0;
  uint64_t request_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorin::engine
