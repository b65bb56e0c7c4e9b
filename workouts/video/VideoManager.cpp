/*
 * Decides when a workout's step videos start and which address each one plays. While a workout
 * runs, `Update` compares the ridden time with the next video's begin time and hands a due video
 * to `HandleVideoPlayback`, which a tap on a step row also calls. The address comes from the cache
 * that `FillCache` builds, or else from a fetch that leaves its reply in `videoDetailData`. Both
 * routes end in `PlayVideo`, which waits for the scene before it starts the page. Cache entries
 * match videos by position alone, so `videoDataList` has to keep the order of `GetVideoDataList`.
 */
#include "workouts/video/VideoManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "net/api/ContentApi.h"
#include "net/realtime/NetManager.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/GameUIControl.h"
#include "settings/MediaVolumes.h"
#include "workouts/video/VideoPlayerCtrlUI.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "workouts/model/TrainingMan.h"
#include "workouts/music/ScoreManager.h"
#include "workouts/page/TrainingStepItem.h"
#include "workouts/page/WorkoutLeftUI.h"

namespace quorin {
namespace {

GameController* Root() { return GameController::manager; }

MatchType Mode() {
  auto* gc = Root();
  // Without a root the mode reads as free ride, so `IsWorkoutMode` is false and the automatic rule
  // stays idle.
  return gc ? gc->CurMatchType() : MatchType::FreeRide;
}

bool IsBlank(const std::string& s) {
  // An empty string counts as blank, since `all_of` holds on an empty range. The `unsigned char`
  // parameter matters because `isspace` is undefined for negative values.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

void ShowLoading() {
  if (auto* gc = Root(); gc && gc->loadingUI) gc->loadingUI->ShowWithText(Tr(VideoManager::kLoadingText), 0);
}
// The in-ride display's video player page, when the display has one.
VideoPlayerCtrlUI* Page() {
  auto* ui = GameUIControl::instance;
  return ui && ui->videoPlayerCtrlUI ? ui->videoPlayerCtrlUI->GetComponent<VideoPlayerCtrlUI>() : nullptr;
}

void HideLoading() {
  if (auto* gc = Root(); gc && gc->loadingUI) gc->loadingUI->Hide();
}

// The API's reply, read by the content layer into its store.
engine::Task<bool> RequestFromApi(std::string videoId) {
  bool ok = false;
  co_await ContentApi().GetVideoDetail(std::move(videoId), [&ok] { ok = true; }, [] {});
  if (ok) {
    auto* vm = VideoManager::Current();
    // Copied out of the content layer's store, because `FillCache` and `ShowVideo` read the reply
    // from the manager.
    if (vm && ContentApi::contentData.videoDetailData) vm->videoDetailData = *ContentApi::contentData.videoDetailData;
  }
  co_return ok && ContentApi::contentData.videoDetailData.has_value();
}

}  // namespace

VideoManager::VideoManager() {
  now = [] { return NetManager::GetTime(); };
  requestDetail = [](const std::string& id) { return RequestFromApi(id); };
}

VideoManager* VideoManager::Current() {
  auto* gc = Root();
  return gc ? gc->Get<VideoManager>() : nullptr;
}

void VideoManager::Install() {
  ManagerSlots::Install(kSlot, "videoManager", [] { return std::make_unique<VideoManager>(); });
  GameUIControl::templates[VideoPlayerCtrlUI::kTemplate] = [](engine::GameObject* go) { VideoPlayerCtrlUI::Build(go); };
  ClassVideoVolume::changed = [](float v) {
    if (auto* vm = Current()) vm->SetVideoVolume(v);
  };
  WorkoutLeftUI::videoPlaying = [] { return VideoPlayerCtrlUI::instance && VideoPlayerCtrlUI::instance->GetIsPlaying(); };
  // A tap on a step row's video mark plays that step's video.
  TrainingStepItem::playVideo = [](const std::string& videoId) {
    auto* vm = Current();
    if (!vm) return;
    int index = vm->GetIndexByVideoId(videoId);
    auto list = vm->GetVideoDataList();
    VideoData video;
    video.VideoId = videoId;
    // An id outside the workout keeps index -1 and a record holding just the id; -1 misses the
    // cache, so the video is fetched by id. `curVideoIndex` is untouched, so a tap doesn't shift
    // the automatic order.
    if (index >= 0 && list[static_cast<size_t>(index)]) video = *list[static_cast<size_t>(index)];
    vm->HandleVideoPlayback(video, index);
  };
}

VideoManager::VideoDetailData VideoManager::DeepCopy(const VideoDetailData& d) {
  VideoDetailData c;
  c.Code = d.Code;
  c.Error = d.Error;
  if (d.Recommend) c.Recommend = VideoInfo(*d.Recommend);
  c.List.reserve(d.List.size());
  for (const auto& v : d.List) c.List.push_back(VideoInfo(v));
  return c;
}

bool VideoManager::IsWorkoutMode() const {
  MatchType m = Mode();
  return m == MatchType::Workout || m == MatchType::MusicWorkout;
}

std::vector<std::shared_ptr<VideoData>> VideoManager::GetVideoDataList() const {
  auto* tm = TrainingMan::Instance();
  if (!tm) return {};
  MatchType m = Mode();
  if (m == MatchType::MusicWorkout && tm->selectedMusicWorkout) return tm->selectedMusicWorkout->videoDataList;
  if (m == MatchType::Workout && tm->selectedNormalWorkout) return tm->selectedNormalWorkout->videoDataList;
  return {};
}

float VideoManager::GetCurrentRidingTime(const MBike* bike) const {
  auto* tm = TrainingMan::Instance();
  if (!bike) return 0;
  // A resumed ride counts on from the time already ridden: 100 s skipped plus 20 s on the bike
  // gives 120, the scale on which `beginTime` is compared.
  float skipped = tm ? tm->skipedTime : 0;
  MatchType m = Mode();
  if (m == MatchType::MusicWorkout) return skipped + static_cast<float>(bike->CadenceRidingTime());
  if (m == MatchType::Workout) return skipped + bike->PowerRidingTime();
  return 0;
}

bool VideoManager::IsPaused() const {
  if (Mode() != MatchType::MusicWorkout) return false;
  auto* sm = ScoreManager::Current();
  return sm && sm->GetPauseStatus();
}

void VideoManager::Update() {
  if (!IsWorkoutMode()) return;
  auto* bm = BikeManager::manager;
  if (!bm || !bm->primaryBike) return;
  MBike* focus = bm->GetFocusPlayer();
  if (!focus) return;
  float t = GetCurrentRidingTime(focus);
  auto* gc = Root();
  bool autoplay = gc && gc->settingsInfo && gc->settingsInfo->videoAutoPlayTurnOn;
  if (!IsPaused() && autoplay) ShowVideoOffset(t);
}

// Starts at most one video per call, the one after `curVideoIndex`. With begin times 0, 60 and 120
// and index 0, a time of 59.5 returns early, while 60 moves the index to 1 and plays that video.
void VideoManager::ShowVideoOffset(float ridingTime) {
  auto list = GetVideoDataList();
  int next = curVideoIndex + 1;
  if (next < 0 || next >= static_cast<int>(list.size())) return;
  if (!list[static_cast<size_t>(next)] || ridingTime < list[static_cast<size_t>(next)]->beginTime) return;
  // Advanced before playback, so the next frame looks at the following video and this one isn't
  // started again, even if its fetch fails.
  curVideoIndex = next;
  HandleVideoPlayback(*list[static_cast<size_t>(next)], next);
}

void VideoManager::RestoreIndex() {
  if (!IsWorkoutMode()) return;
  GetAllVideoDetail();
  auto* bm = BikeManager::manager;
  float x = GetCurrentRidingTime(bm ? bm->primaryBike : nullptr);
  auto list = GetVideoDataList();
  for (size_t i = 0; i < list.size(); ++i) {
    // Places the index just before the first video not yet passed. With begin times 0, 60 and 120,
    // a ride resumed at 100 stops at i = 2 and gets index 1, so the next start is at 120. Resumed
    // at exactly 60 it gets index 0, and `Update` starts the second video at once.
    if (list[i] && x <= list[i]->beginTime) {
      curVideoIndex = std::max(static_cast<int>(i) - 1, -1);
      return;
    }
  }
}

void VideoManager::GetAllVideoDetail() {
  videoDataList.clear();
  // The cache's age runs from the start of the fill, not from the arrival of its last entry.
  lastUpdateTime = now();
  engine::StartDetached(FillCache(GetVideoDataList()));
}

engine::Task<void> VideoManager::FillCache(std::vector<std::shared_ptr<VideoData>> videos) {
  // Each fill takes a new number. An older one that wakes from a wait sees the mismatch and stops,
  // so two fills can't mix their entries in one list.
  uint64_t gen = ++fillGeneration_;
  for (const auto& v : videos) {
    if (!BikeManager::manager) co_return;
    co_await engine::WaitEndOfFrame{};
    if (!BikeManager::manager || gen != fillGeneration_) co_return;
    bool ok = v ? co_await requestDetail(v->VideoId) : false;
    if (gen != fillGeneration_) co_return;  // a newer fill took over
    // A failed or absent video still takes a slot, as an empty entry, so later entries keep the
    // index of their step.
    if (ok && videoDetailData)
      videoDataList.push_back(DeepCopy(*videoDetailData));
    else
      videoDataList.push_back(std::nullopt);
  }
}

void VideoManager::HandleVideoPlayback(const VideoData& video, std::optional<int> index) {
  // Without an index the lookup uses the video the automatic rule last started.
  int i = index.value_or(curVideoIndex);
  auto url = GetvideoUrlByCache(i);
  if (url && IsValidUrl(*url)) {
    PlayVideo(*url);
    return;
  }
  engine::StartDetached(GetVideoDetail(video, [this] { ShowVideo(); }));
}

int VideoManager::GetIndexByVideoId(const std::string& videoId) const {
  auto list = GetVideoDataList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->VideoId == videoId) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> VideoManager::GetvideoUrlByCache(int index) const {
  const VideoDetailData* d = GetVidoeDetailDataByCache(index);
  if (!d) return std::nullopt;
  return GetVideoUrlByQuality(d);
}

// The pointer refers into `videoDataList`, so use it at once: a refill clears the list and an
// append may move its entries. An expired cache, an index out of range, an empty entry or a blank
// recommended address all give null, which callers treat as a miss.
const VideoManager::VideoDetailData* VideoManager::GetVidoeDetailDataByCache(int index) const {
  if (IsCacheTimeout() || index < 0 || index >= static_cast<int>(videoDataList.size())) return nullptr;
  const auto& e = videoDataList[static_cast<size_t>(index)];
  if (!e || !e->Recommend || IsBlank(e->Recommend->PlayURL)) return nullptr;
  return &*e;
}

// The limit itself is still valid: at an age of 7,200,000 ms the entry is used, one millisecond
// later it is not.
bool VideoManager::IsCacheTimeout() const { return now() - lastUpdateTime > kCacheMs; }

// A search from position 0 tests just the prefix, so "http" accepts https addresses too.
bool VideoManager::IsValidUrl(const std::string& url) { return !IsBlank(url) && url.rfind("http", 0) == 0; }

// Tries the request at most twice, with the loading text up until a reply or the second failure.
// `video` is taken by value because the coroutine outlives the caller's object, such as the local
// one built for a tap.
engine::Task<void> VideoManager::GetVideoDetail(VideoData video, std::function<void()> success) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ShowLoading();
    bool ok = co_await requestDetail(video.VideoId);
    if (ok) {
      HideLoading();
      if (success) success();
      co_return;
    }
  }
  HideLoading();
  engine::Log::Error(kFetchFailed);
}

void VideoManager::ShowVideo(const VideoDetailData* detail) {
  // Called without a detail after a fetch, it falls back to the reply just stored.
  if (!detail) detail = videoDetailData ? &*videoDetailData : nullptr;
  PlayVideo(GetVideoUrlByQuality(detail));
}

void VideoManager::PlayVideo(const std::string& url) {
  // The address is passed as a parameter, which the coroutine frame keeps. A capture would belong
  // to the temporary lambda, which is gone by the time the wait ends.
  engine::StartDetached([](std::string u) -> engine::Task<void> {
    co_await engine::WaitUntil([] { return Root() && Root()->sceneLoaded; });
    // Looked up after the wait, since the display may have come or gone in the meantime.
    if (auto* page = Page()) page->StartPlayVideoByUrl(u);
  }(url));
}

std::string VideoManager::GetVideoUrlByQuality(const VideoDetailData* detail) const {
  if (!detail) return "";
  auto* gc = Root();
  int quality = gc && gc->settingsInfo ? gc->settingsInfo->graphQuality : 0;
  // The settings' range is 0..2 (low, medium, high): the better rendition goes with the top one.
  const std::string wanted = quality >= 2 ? "SD" : "LD";
  for (const auto& v : detail->List)
    if (v.Definition == wanted) return v.PlayURL;
  // Used when the list lacks the wanted rendition: a detail listing just "HD" plays its
  // recommended address at any quality.
  return detail->Recommend ? detail->Recommend->PlayURL : "";
}

bool VideoManager::ParseData(const nlohmann::json& data) {
  // Parsed into a local first, so a reply that can't be read leaves the previous `videoDetailData`
  // as it was.
  VideoDetailData d;
  if (auto err = api::ParseVideoDetail(data, d); !err.empty()) {
    engine::Log::Error("解析数据时发生错误：", err);
    return false;
  }
  videoDetailData = std::move(d);
  return true;
}

void VideoManager::SetVideoVolume(float volume) {
  videorVolume = volume;
  if (auto* page = Page()) page->SetAudioVolume(volume);
}

float VideoManager::GetVideoVolume() {
  auto* gc = Root();
  // Reads the setting afresh on each call, replacing what `SetVideoVolume` stored; half volume
  // applies until settings exist.
  videorVolume = gc && gc->settingsInfo ? gc->settingsInfo->videoVoiceVolume : 0.5f;
  return videorVolume;
}

}  // namespace quorin
