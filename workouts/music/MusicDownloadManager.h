// MusicDownloadManager: downloads every music and tip file of a music class into the music
// folder ("LocalMusic" under the persistent data folder), skipping files already there with the
// right MD5, within a time budget per attempt, with retries, progress and a rider's cancel.
//
//   auto* mdm = MusicDownloadManager::Instance();
//   mdm->StartToDownload(cls, [](float d, float t) { page.ShowWithText(d, t); }, [] { Enter(); },
//                        [] { AskRetry(); }, 3, 60);
//
// The root owns one (`GameController.musicDownloadManager`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Task.h"
#include "foundation/UtilCallbacks.h"
#include "shell/ManagerSlots.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class MusicDownloadManager : public RootManager {
 public:
  static constexpr int kSlot = 38;

  MusicWorkoutPtr musicWorkout;
  float downloadMaxTimeOut = 60;
  float downloadTimeOut = 60;
  int retryTimes = 0;
  bool downloadFinish = false;
  bool manuCancelDownloading = false;
  bool autoCancelDownloading = false;
  bool endDownloading = false;
  float remainTime = 0;
  Util::NoneParamFunction failCallback;
  Util::NoneParamFunction downloadFinishCallback;
  Util::DownloadCallback downloadProgressCallback;

  // Shows or hides the download page and shows its progress (the page installs them; a
  // manager without a page downloads all the same).
  std::function<void(bool show)> setPageStatus;
  std::function<void(float downloaded, float total)> showPageProgress;

  MusicDownloadManager();
  ~MusicDownloadManager() override;

  // The root's instance, or the one a test set (nullptr when neither).
  static MusicDownloadManager* Instance();
  static void SetInstance(MusicDownloadManager* m);
  // Installs the root's factory in its slot.
  static void Install();

  // The music folder: "LocalMusic" under the persistent data folder.
  static std::string MusicFolder();
  // Whether a server-given file name stays inside the music folder: not empty, no path
  // separator, not "." or "..", no NUL.
  static bool IsPlainName(const std::string& name);
  // Whether every file name of the class (keys, step tracks, tips) is plain; logs the first
  // that is not.
  static bool HasPlainNames(const MusicWorkout& w);

  // Starts the download of `w`: a class without files calls `finish` at once; a class with a
  // name that is not plain calls `fail` at once. Otherwise up to `retry` attempts of `budget`
  // seconds each.
  void StartToDownload(MusicWorkoutPtr w, Util::DownloadCallback progress, Util::NoneParamFunction finish,
                       Util::NoneParamFunction fail, int retry, float budget);
  // Every file of the class is in the music folder (presence only).
  static bool IsMusicDownloaded(const MusicWorkout& w);
  // Stops the running download (its fail callback runs), then calls `callback`.
  void CancelDownloading(Util::NoneParamFunction callback);
  // A download is running.
  bool Downloading() const { return running_; }

 private:
  engine::Task<void> TryToDownloadMusic(uint64_t run);
  engine::Task<void> DownloadHelper(uint64_t run, Util::NoneParamFunction success);
  engine::Task<void> DownloadDetect(uint64_t watch);
  bool Stopped(uint64_t run) const { return run != run_; }

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  uint64_t run_ = 0;    // the current download; a new start or the manager's end stops the old
  uint64_t watch_ = 0;  // the current budget watch
  bool running_ = false;
  uint64_t requestId_ = 0;
};

}  // namespace quorin
