// Outside apps and links: bringing another app to the front (or its download page when it is
// missing), opening a web address with the system, and checking that the chat app of outside
// event sign-ups is installed. Everything goes through the platform's system services.
//
//   Util::OpenURL("https://quorin.test/event/42");     // only http and https addresses open
//   Util::SetLinkNotOpened([](const std::string& url) { SayWhy(url); });
//   Util::LaunchApp("com.example.app", "https://example.test/download");
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace quorin::Util {

// Starts the package's launch activity; when it is not installed, logs it and opens the
// download address.
void LaunchApp(const std::string& packageName, const std::string& downloadUrl);
// The sibling sports app (package and download page are the settings "sport_app_package" and
// "sport_app_download_url").
void TryOpenHalvikSport();
// Opens an http or https address with the system; any other address is refused (false, logged).
// When the system turns out to have no program for it, the handler of SetLinkNotOpened is told.
bool OpenURL(const std::string& url);
// Who is told, on the main thread, of an address OpenURL handed on that the system could not open
// (nullptr: it is logged only).
void SetLinkNotOpened(std::function<void(const std::string& url)> told);
// Puts `text` on the system's clipboard (the desktop's too).
void CopyText(const std::string& text);
// Opens an existing local folder with the system (as a "file://" address); anything that is not
// an existing folder is refused (false, logged).
bool OpenLocalFolder(const std::string& path);
// Whether the chat app is installed; when not, the toast says so.
bool TryOpenWechat();
// True for an absolute http or https address with a host and no spaces or control characters.
bool IsWebAddress(const std::string& url);

}  // namespace quorin::Util
