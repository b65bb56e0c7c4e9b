/*
 * Stands in for a browser page: it fetches a page over HTTP, picks its title, pressable controls
 * and load-time messages out of the HTML with regular expressions, and hands each outcome to the
 * owning web::WebView through its Deliver calls. No script runs; EvaluateJavaScript splits the
 * text into a function name and one string argument and records the result. Live views and
 * recorded calls sit in two process-wide lists, which the static functions read. A response
 * arrives in a callback that may outlive the view, so the callback checks a weak pointer before it
 * touches the object.
 */
#include "engine/plugins/webview/SimWebView.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "engine/Log.h"
#include "engine/WebRequest.h"

namespace quorin::engine {

namespace {
// Non-owning pointers in order of construction; the destructor removes its own, so Current gives
// the newest view still alive.
std::vector<SimWebView*>& Views() {
  static std::vector<SimWebView*> v;
  return v;
}

// The value of a quoted HTML attribute (either quote), with the common entities undone.
std::string Unentity(std::string s) {
  const std::pair<const char*, const char*> table[] = {{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  // &amp; comes last so that text is undone only once: "&amp;lt;" becomes "&lt;", not "<".
  for (auto [from, to] : table) {
    std::string f(from);
    // The search resumes behind the replacement, so a "&" just written is not read again as the
    // start of an entity.
    for (size_t at = s.find(f); at != std::string::npos; at = s.find(f, at + std::string(to).size()))
      s.replace(at, f.size(), to);
  }
  return s;
}
// Kept apart from the views' own calls_, so the record survives a view's destruction until the
// next Install.
std::vector<SimWebView::Call>& AllCalls() {
  static std::vector<SimWebView::Call> v;
  return v;
}
}  // namespace

std::vector<SimWebView::Call> SimWebView::History() { return AllCalls(); }

void SimWebView::Install() {
  AllCalls().clear();
  web::WebView::SetFactory([](web::WebView& view) { return std::make_unique<SimWebView>(view); });
}

void SimWebView::Uninstall() { web::WebView::SetFactory(nullptr); }

SimWebView* SimWebView::Current() { return Views().empty() ? nullptr : Views().back(); }

SimWebView::SimWebView(web::WebView& view) : view_(view) {
  if (view.gameObject()) host_ = view.gameObject()->Handle();
  Views().push_back(this);
}

SimWebView::~SimWebView() {
  *alive_ = false;
  if (request_) WebRequest::Cancel(request_);
  std::erase(Views(), this);
}

void SimWebView::Load(const std::string& url, const web::Headers& headers) {
  ++loads_;
  lastHeaders_ = headers;
  view_.DeliverStarted(url);
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    view_.DeliverError("unsupported URL (Code=-1002)");
    return;
  }
  WebRequest::Request req;
  req.url = url;
  req.headers = headers;
  req.timeoutSeconds = 20;
  std::weak_ptr<bool> alive = alive_;
  request_ = WebRequest::Send(std::move(req), [this, alive, url](const WebRequest::Response& r) {
    if (alive.expired()) return;
    // Cleared first, so the destructor does not cancel a request that has already finished.
    request_ = 0;
    if (!r.error.empty()) {
      view_.DeliverError(r.error + " (Code=-1004)");
      return;
    }
    if (r.status < 200 || r.status >= 300) {
      view_.DeliverError("HTTP " + std::to_string(r.status));
      return;
    }
    url_ = url;
    // Loading the current address again adds no second entry, so GoBack does not return to the
    // same page.
    if (history_.empty() || history_.back() != url) history_.push_back(url);
    Parse(r.body);
    std::vector<std::string> onload;
    std::regex meta(R"re(<meta\s+name="quorin-onload"\s+content='([^']*)')re");
    for (std::sregex_iterator it(r.body.begin(), r.body.end(), meta), end; it != end; ++it)
      onload.push_back(Unentity((*it)[1].str()));
    view_.DeliverLoaded(url);
    for (const auto& text : onload) {
      // The handlers run by DeliverLoaded or an earlier message may destroy this view, so it is
      // checked before each message.
      if (alive.expired()) return;
      view_.DeliverMessage(text);
    }
  });
}

void SimWebView::Parse(const std::string& html) {
  controls_.clear();
  title_.clear();
  std::smatch m;
  if (std::regex_search(html, m, std::regex(R"(<title>([^<]*)</title>)"))) title_ = m[1].str();
  // The id must stand before the message in the same tag, with the id in double and the message in
  // single quotes. An apostrophe inside the message has to be written as &#39;.
  std::regex control(R"re(id="([^"]+)"[^>]*data-quorin-message='([^']*)')re");
  for (std::sregex_iterator it(html.begin(), html.end(), control), end; it != end; ++it)
    controls_[(*it)[1].str()] = Unentity((*it)[2].str());
}

void SimWebView::GoBack() {
  if (history_.size() < 2) return;
  history_.pop_back();
  std::string back = history_.back();
  // The target is removed too, because a successful Load appends it again: from [a, b] the list
  // empties, then becomes [a].
  history_.pop_back();
  Load(back, lastHeaders_);
}

bool SimWebView::Press(const std::string& id) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return false;
  view_.DeliverMessage(it->second);
  return true;
}

void SimWebView::Post(const std::string& text) { view_.DeliverMessage(text); }

void SimWebView::Navigate(const std::string& url) {
  if (url.rfind("quorin:", 0) == 0) {
    view_.DeliverHooked(url);
    return;
  }
  Load(url, lastHeaders_);
}

void SimWebView::NativeCall(const std::string& text) { view_.DeliverNativeCall(text); }

void SimWebView::EvaluateJavaScript(const std::string& script) {
  calls_.push_back(ParseCall(script));
  AllCalls().push_back(calls_.back());
  if (calls_.back().broken) Log::Warning("[SimWebView] a script's argument ended early: ", script);
}

// Reads name('argument') with an optional semicolon: show('it\'s'); gives function "show" and
// argument "it's". Whatever was read before a break stays in the result, with broken set.
SimWebView::Call SimWebView::ParseCall(const std::string& script) {
  Call c;
  size_t open = script.find("('");
  if (open == std::string::npos) {
    c.function = script;
    c.broken = true;
    return c;
  }
  c.function = script.substr(0, open);
  size_t i = open + 2;
  bool closed = false;
  for (; i < script.size(); ++i) {
    char ch = script[i];
    if (ch == '\\' && i + 1 < script.size()) {
      char n = script[++i];
      switch (n) {
        case 'n': c.argument += '\n'; break;
        case 'r': c.argument += '\r'; break;
        case 't': c.argument += '\t'; break;
        case 'u':
          if (i + 4 < script.size() &&
              std::all_of(script.begin() + static_cast<long>(i) + 1, script.begin() + static_cast<long>(i) + 5,
                          [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; })) {
            unsigned v = 0;
            for (size_t k = i + 1; k < i + 5; ++k) {
              char h = static_cast<char>(std::tolower(static_cast<unsigned char>(script[k])));
              v = v * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : h - 'a' + 10);
            }
            if (v < 0x80) c.argument += static_cast<char>(v);
            else if (v < 0x800) {
              c.argument += static_cast<char>(0xC0 | (v >> 6));
              c.argument += static_cast<char>(0x80 | (v & 0x3F));
            } else {
              c.argument += static_cast<char>(0xE0 | (v >> 12));
              c.argument += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
              c.argument += static_cast<char>(0x80 | (v & 0x3F));
            }
            i += 4;
          }
          break;
        default: c.argument += n;
      }
      continue;
    }
    if (ch == '\'') {
      closed = true;
      ++i;
      break;
    }
    if (ch == '\n' || ch == '\r') break;  // a raw line break ends a JavaScript string: broken
    c.argument += ch;
  }
  // Only the closing bracket may follow the string, so a second argument, as in f('a', 1), marks
  // the call broken.
  std::string rest = closed ? script.substr(i) : "";
  c.broken = !closed || (rest != ")" && rest != ");");
  return c;
}

}  // namespace quorin::engine
