// The few things the utility families read from the app above them: language texts, the local
// UTC clock and the current activity. The app shell installs them at start; until then the
// fall-backs below apply (English key words, the system clock, no activity).
//
//   Util::SetTextSource({[] { return I18N::initFinish; }, [](auto& k) { return I18N::GetText(k); }});
//   std::string yes = Util::LookupText("YES");
//
// Main thread only (the clock may be read from any thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>


namespace quorin::Util {

// Language texts: `ready` tells whether they are loaded, `getText` gives the text of a key.
struct TextSource {
  std::function<bool()> ready;
  std::function<std::string(const std::string& key)> getText;
};
void SetTextSource(TextSource source);
// True once a source is installed and says its texts are loaded.
bool TextsReady();
// The language text of `key`; the key itself while no source is installed.
std::string LookupText(const std::string& key);

// The word a dialog shows for one of its own default words ("YES", "NO", "Tips"): `normalText`
// until the texts are ready; then its language text when `showText` is that default word, else
// `showText` unchanged.
std::string GetI18NText(const std::string& normalText, const std::string& showText);

// Local UTC clock in milliseconds since 1970 (default: the system clock). Tests and the session
// clock may replace it; an empty function restores the default.
void SetNowSource(std::function<int64_t()> utcMilliseconds);
int64_t NowUtcMilliseconds();

// The current activity: its ride mode (the `MatchType` value) and the id of the content
// selected for a mode.
struct ActivitySource {
  std::function<int()> currentMatchType;
  std::function<uint32_t(int matchType)> selectedContentId;
};
void SetActivitySource(ActivitySource source);
const ActivitySource& CurrentActivitySource();

// Who the app is toward its API: the rider's server token, the app's version text and the API's
// base address ("https://host[:port]"), read by the authenticated file download.
struct RequestIdentity {
  std::function<std::string()> serverToken;
  std::function<std::string()> appVersion;
  std::function<std::string()> apiBaseUrl;
};
void SetRequestIdentity(RequestIdentity identity);
const RequestIdentity& CurrentRequestIdentity();

}  // namespace quorin::Util
