/*
 * Finds an update package on a list of URLs, downloads it, verifies it and hands it to the
 * installer plug-in. PreCheckAndroid has to run first: it sets `android_url` and `totalLen`, which
 * DownloadAndInstallApk needs to start and to judge the file's size. The package sits at one fixed
 * path with a note of its expected MD5 beside it, so a partial file is resumed only for the same
 * package. The installer is called only after both size and digest match.
 */
#include "shell/update/AndroidApkDownloader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/storage/Paths.h"
#include "foundation/UtilFiles.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"

namespace quorin {
namespace fs = std::filesystem;
namespace {

// tolower is undefined for negative values, hence the unsigned char parameter.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string DigestNotePath() { return AndroidApkDownloader::PackagePath() + ".md5"; }

// A missing note gives an empty string, which matches no real digest, so the package beside it is
// discarded.
std::string ReadNote() {
  std::ifstream in(DigestNotePath());
  std::string s;
  std::getline(in, s);
  return s;
}

void ShowBusy(bool on) {
  auto* root = GameController::manager;
  if (!root || !root->loadingUI) return;
  if (on) root->loadingUI->ShowWithText("");
  else root->loadingUI->Hide();
}

}  // namespace

const char* AndroidApkDownloader::ResultName(DownloadResult r) {
  switch (r) {
    case DownloadResult::MD5CheckFail: return "MD5CheckFail";
    case DownloadResult::OpenApkFail: return "OpenApkFail";
    case DownloadResult::Done: return "Done";
    default: return "DownloadFail";
  }
}

// The folder is created on each call, so PackagePath can be used at once. A failure here is not
// reported; it shows up when a file in the folder is opened.
std::string AndroidApkDownloader::ApkFolder() {
  std::string folder = (fs::path(engine::Paths::PersistentDataPath()) / "apk").string();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::string AndroidApkDownloader::PackagePath() { return (fs::path(ApkFolder()) / "update.apk").string(); }

// Only `a` is checked for hex digits: if `b` equals it apart from case, `b` is hex too. Two empty
// or malformed digests never count as equal.
bool AndroidApkDownloader::SameDigest(const std::string& a, const std::string& b) {
  if (a.size() != 32 || b.size() != 32) return false;
  if (!std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isxdigit(c); })) return false;
  return Lower(a) == Lower(b);
}

// The first URL that reports a length of at least 1 wins and the rest are not asked. If none does,
// the result is below 1 and `android_url` keeps its former value, so callers must go by the
// length.
engine::Task<int64_t> AndroidApkDownloader::PreCheckAndroid(std::vector<std::string> urls) {
  totalLen = 0;
  for (const auto& url : urls) {
    engine::Log::Info("Pre-Check Head ", url);
    engine::WebRequest::Request req;
    req.method = "HEAD";
    req.url = url;
    engine::WebRequest::Response resp = co_await engine::WebRequest::SendAsync(std::move(req));
    if (!resp.Ok()) {
      // An error reply's length is the length of its error page, not of the package.
      engine::Log::Warning("Pre-Check Head ", url, " failed: ",
                           resp.error.empty() ? "HTTP " + std::to_string(resp.status) : resp.error);
      totalLen = 0;
      continue;
    }
    std::string len = resp.Header("Content-Length");
    int64_t n = 0;
    auto [ptr, ec] = std::from_chars(len.data(), len.data() + len.size(), n);
    // The whole header must be a number: "123abc" stops before the end and is rejected, as is a
    // value too large for 64 bits.
    if (len.empty() || ec != std::errc() || ptr != len.data() + len.size()) {
      engine::Log::Warning("Pre-Check Head ", url, ": no usable Content-Length '", len, "'");
      totalLen = 0;
      continue;
    }
    totalLen = n;
    if (totalLen >= 1) {
      android_url = url;
      break;
    }
  }
  co_return totalLen;
}

// Hashing a large package would block the caller, so it runs on a detached thread that holds its
// own copies of the path and the completion. The busy display stays up until the digest arrives.
engine::Task<std::string> AndroidApkDownloader::Md5OfFile(std::string path) {
  ShowBusy(true);
  engine::Completion<std::string> digest;
  std::thread([path, digest] { digest.Set(Util::Md5SumOfFile(path)); }).detach();
  std::string d = co_await digest;
  ShowBusy(false);
  co_return d;
}

// An absent plug-in is signalled by an exception, which DownloadAndInstallApk turns into
// OpenApkFail.
void AndroidApkDownloader::StartUpdate(const std::string& fileUri) {
  engine::PluginObject installer(kInstallerClass);
  if (!installer.Valid()) throw std::runtime_error("installer plug-in not available");
  // Called directly so that a failure of the plug-in reaches us.
  installer.Get()->Invoke("StartInstall", {fileUri});
}

// The callback gets the fraction, the bytes received and the expected length, and is called only
// while a download is running.
void AndroidApkDownloader::Report(float value) {
  if (downloading && downloadCb) downloadCb(value, static_cast<float>(curSize), static_cast<float>(totalLen));
}

// Deletes each .apk in the folder along with the digest note. The removal has its own error code,
// so one file that cannot be deleted does not end the loop.
void AndroidApkDownloader::ClearOldApk() {
  std::error_code ec;
  for (fs::directory_iterator it(ApkFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    auto p = it->path();
    if (p.extension() == ".apk" || p.filename() == "update.apk.md5") {
      std::error_code rm;
      fs::remove(p, rm);
    }
  }
}

// Done means the installer call returned without throwing, not that the package has been
// installed.
engine::Task<AndroidApkDownloader::DownloadResult> AndroidApkDownloader::DownloadAndInstallApk(std::string md5hash) {
  engine::Log::Info(android_url);
  if (totalLen < 1 || android_url.empty()) co_return DownloadResult::DownloadFail;
  const std::string path = PackagePath();
  // Lower case here matters because the note is compared character by character.
  const std::string want = Lower(md5hash);
  std::error_code ec;
  // With `totalLen` 1000 and a matching note, a 400-byte file is kept for resuming, a 1000-byte
  // file is hashed and can be installed without any download, and a 1200-byte file is deleted. A
  // file whose note differs is deleted whatever its size.
  if (fs::exists(path, ec)) {
    int64_t start = static_cast<int64_t>(fs::file_size(path, ec));
    if (ec || ReadNote() != want) {
      fs::remove(path, ec);  // another version's package: start over
    } else if (start == totalLen) {
      std::string digest = co_await Md5OfFile(path);
      engine::Log::Warning(digest);
      if (SameDigest(digest, want)) {
        try {
          engine::Log::Info("Calling Android Install APK");
          StartUpdate(path);
          engine::Log::Info("Called Android Install APK");
          co_return DownloadResult::Done;
        } catch (const std::exception& e) {
          engine::Log::Warning("StartUpdate: ", e.what());
          co_return DownloadResult::OpenApkFail;
        }
      }
      // The file is full-size but has the wrong content; left in place, it would be taken as a
      // part to resume.
      fs::remove(path, ec);
    } else if (start > totalLen) {
      fs::remove(path, ec);
    }
  }
  {
    // The note is written before the transfer starts, so that a download cut off midway can be
    // recognised on the next attempt.
    std::ofstream note(DigestNotePath(), std::ios::trunc);
    note << want << "\n";
  }

  engine::WebRequest::Request req;
  req.url = android_url;
  req.downloadPath = path;  // error replies never reach the file
  req.resume = true;        // "Range: bytes=<have>-" when part of the file is there
  req.timeoutSeconds = 3600;
  // The callback holds `this`, so the downloader must outlive the request. When the total is
  // unknown the fraction is reported as 0.
  req.onProgress = [this](int64_t received, int64_t total) {
    curSize = received;
    Report(total > 0 ? static_cast<float>(static_cast<double>(received) / static_cast<double>(total)) : 0.0f);
  };
  curSize = fs::exists(path, ec) ? static_cast<int64_t>(fs::file_size(path, ec)) : 0;
  downloading = true;
  engine::WebRequest::Response resp = co_await engine::WebRequest::SendAsync(std::move(req));
  downloading = false;
  if (!resp.Ok()) {
    engine::Log::Warning("apk download failed: ", resp.error.empty() ? "HTTP " + std::to_string(resp.status) : resp.error);
    co_return DownloadResult::DownloadFail;  // the partial file stays for the next attempt
  }
  // A missing file counts as -1, which can never equal `totalLen`, since that is at least 1 here.
  int64_t have = fs::exists(path, ec) ? static_cast<int64_t>(fs::file_size(path, ec)) : -1;
  // Checking the size first saves hashing a file that is plainly wrong. Clearing takes the note
  // along with the package, so the next attempt starts from nothing.
  if (have != totalLen) {
    engine::Log::Warning("apk size ", have, " differs from ", totalLen);
    ClearOldApk();
    co_return DownloadResult::DownloadFail;
  }
  std::string digest = co_await Md5OfFile(path);
  if (!SameDigest(digest, want)) {
    engine::Log::Warning("apk digest ", digest, " differs from ", md5hash);
    ClearOldApk();
    co_return DownloadResult::MD5CheckFail;
  }
  try {
    engine::Log::Info("Calling Android Install APK");
    StartUpdate(path);
    engine::Log::Info("Called Android Install APK");
  } catch (const std::exception& e) {
    // The verified package and its note stay on disk, so another call with the same digest and
    // length goes straight to the installer after hashing.
    engine::Log::Warning("StartUpdate: ", e.what());
    co_return DownloadResult::OpenApkFail;
  }
  co_return DownloadResult::Done;
}

}  // namespace quorin
