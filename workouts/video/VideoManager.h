// The class video manager: which step video of a structured workout (mode 1) or a music class
// (mode 7) plays when, the play addresses fetched for each step video (kept two hours), the
// rendition chosen by the graphics setting and the class video volume. It hands an address to
// the in-ride video player page once the ride scene is loaded. In other ride modes it does
// nothing.
//
//   auto* vm = VideoManager::Current();   // GameController.videoManager (slot 50)
//   vm->RestoreIndex();                   // when an in-ride workout page starts
//   vm->Update();                         // every frame of that page
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "net/api/records/ContentRecords.h"
#include "shell/ManagerSlots.h"
#include "workouts/model/WorkoutRecords.h"

namespace quorin {

class MBike;

class VideoManager : public RootManager {
 public:
  using VideoInfo = api::VideoInfo;
  using VideoDetailData = api::VideoDetailData;
  static constexpr int kSlot = 50;
  static constexpr int64_t kCacheMs = 7'200'000;
  // The keys of the loading text (shown through Tr) and of the failed detail's log line.
  static inline const std::string kLoadingText = "正在加载视频...";  // not shown: a key, see above
  static inline const std::string kFetchFailed = "获取视频详情失败";  // not shown: a log line

  int curVideoIndex = -1;
  int64_t lastUpdateTime = 0;
  std::vector<std::optional<VideoDetailData>> videoDataList;  // the detail cache
  std::optional<VideoDetailData> videoDetailData;
  float videorVolume = 0.5f;

  // UTC ms (NetManager.GetTime unless a test replaces it).
  std::function<int64_t()> now;

  VideoManager();
  // The root's video manager, or nullptr.
  static VideoManager* Current();
  // Installs the manager into its root slot, the player page into the display's template and
  // the step rows' video marks.
  static void Install();
  // A copy of a detail whose renditions are copied one by one (an absent default stays absent).
  static VideoDetailData DeepCopy(const VideoDetailData& d);

  bool IsWorkoutMode() const;
  std::vector<std::shared_ptr<VideoData>> GetVideoDataList() const;
  float GetCurrentRidingTime(const MBike* bike) const;
  bool IsPaused() const;
  // The automatic rule: at most one step video started a frame, forward only.
  void Update();
  void ShowVideoOffset(float ridingTime);
  // Refills the detail cache and places curVideoIndex for the current riding time.
  void RestoreIndex();
  void GetAllVideoDetail();
  // Plays `video`: from the cache when it holds a valid address, else after a fetch.
  void HandleVideoPlayback(const VideoData& video, std::optional<int> index = std::nullopt);
  int GetIndexByVideoId(const std::string& videoId) const;
  std::optional<std::string> GetvideoUrlByCache(int index) const;
  const VideoDetailData* GetVidoeDetailDataByCache(int index) const;
  bool IsCacheTimeout() const;
  static bool IsValidUrl(const std::string& url);
  // Fetches one video's detail with the loading overlay; one retry; `success` after a reply.
  engine::Task<void> GetVideoDetail(VideoData video, std::function<void()> success);
  // Plays the detail's address by quality (none: videoDetailData).
  void ShowVideo(const VideoDetailData* detail = nullptr);
  // Hands the address to the player page once the ride scene is loaded.
  void PlayVideo(const std::string& url);
  std::string GetVideoUrlByQuality(const VideoDetailData* detail) const;
  // Reads a reply's `data` into videoDetailData; false (logged) when it cannot be read.
  bool ParseData(const nlohmann::json& data);
  void SetVideoVolume(float volume);
  float GetVideoVolume();
  void ResetData() { curVideoIndex = -1; }

  // Requests one detail from the API (ContentApi.GetVideoDetail unless a test replaces it);
  // on success videoDetailData holds the reply.
  std::function<engine::Task<bool>(const std::string& videoId)> requestDetail;

 private:
  engine::Task<void> FillCache(std::vector<std::shared_ptr<VideoData>> videos);
  uint64_t fillGeneration_ = 0;
};

}  // namespace quorin
