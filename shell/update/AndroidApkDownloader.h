// The app package downloader of the self-update: asks the offered addresses for the package
// size (HEAD), downloads the package into a fixed file of the package folder, resuming an
// interrupted transfer, checks its MD5 against the server's digest (case-insensitive) and only
// then hands the file to the installer plug-in "quorin.halvik.com.autoupdate.Entry".
//
//   AndroidApkDownloader d;
//   int64_t size = co_await d.PreCheckAndroid({primaryUrl, secondaryUrl});
//   d.SetProgressHandler([](float f, float cur, float total) { panel->UpdateProgress(cur / total, total, true); });
//   auto result = co_await d.DownloadAndInstallApk(md5);   // Done once the installer has it
//
// Files: <persistent data>/apk/update.apk and, beside it, update.apk.md5 naming the digest the
// partial file belongs to (a package of another version is never resumed).
// Main thread; the digests are computed on a worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Task.h"

namespace quorin {

class AndroidApkDownloader {
 public:
  enum class DownloadResult : int { MD5CheckFail = 0, DownloadFail = 1, OpenApkFail = 2, Done = 3 };
  using AndroidApkDownloadCb = std::function<void(float progress, float currentBytes, float totalBytes)>;
  static constexpr const char* kInstallerClass = "quorin.halvik.com.autoupdate.Entry";

  // Package size from the size query; 0 when no address answered.
  int64_t totalLen = 0;
  // The address that answered the size query.
  std::string android_url;
  AndroidApkDownloadCb downloadCb;
  // Bytes in the package file during the running transfer (resumed bytes included).
  int64_t curSize = 0;
  bool downloading = false;

  // "DownloadFail" etc.; "DownloadFail" for values outside the four.
  static const char* ResultName(DownloadResult r);
  // <persistent data>/apk (created when missing).
  static std::string ApkFolder();
  // The fixed package file in ApkFolder().
  static std::string PackagePath();

  // HEAD to each address in order until one answers 2xx with a Content-Length of 1 or more;
  // returns that size (and keeps the address), else 0.
  engine::Task<int64_t> PreCheckAndroid(std::vector<std::string> urls);
  // One attempt: resume or start the download, verify the digest, hand over to the installer.
  engine::Task<DownloadResult> DownloadAndInstallApk(std::string md5hash);
  // Calls the installer plug-in's "StartInstall" with the path; throws when the plug-in is
  // missing or fails.
  void StartUpdate(const std::string& fileUri);
  // Progress receiver: calls downloadCb(value, current bytes, total bytes) during a transfer.
  void Report(float value);
  void SetProgressHandler(AndroidApkDownloadCb cb) { downloadCb = std::move(cb); }
  // Deletes every "*.apk" file (and the digest note) in the package folder; failures are skipped.
  static void ClearOldApk();
  // MD5 of a file (32 lowercase hex digits, "" on error) computed on a worker thread while the
  // busy overlay shows.
  static engine::Task<std::string> Md5OfFile(std::string path);
  // True when both are the same 32-digit hex digest, ignoring case.
  static bool SameDigest(const std::string& a, const std::string& b);
};

}  // namespace quorin
