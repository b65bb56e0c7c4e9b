/*
 * Runs the video page around one shared value, `filePath`. StartRecord resets the page and spreads
 * the still capture, the quality change and the recorder's start over the next frames; Update
 * moves a progress bar that is only a timed estimate; LoadMp4 swaps the still for the preview.
 * Saving, sharing and re-recording pass through Ready, which needs both a path and the recorder's
 * finished flag. `generation_`, raised by each start and by Close, turns the delayed steps of an
 * older run into no-ops. Build must come first, because the other methods use the widgets without
 * checking them.
 */
#include "results/share/GameRecordingView.h"

#include "engine/text/Texts.h"
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/QualitySettings.h"
#include "engine/media/Mp4Recorder.h"
#include "engine/media/VideoLibrary.h"
#include "engine/plugins/NativePlugin.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/ui/RectTransform.h"
#include "results/finish/ResultWidgets.h"
#include "results/share/GameRecording.h"

namespace quorin {
using engine::Log;

namespace {
std::string OneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
// %g drops trailing zeros: 18.0f gives "18" and 7.5f gives "7.5", where OneDecimal would write
// "18.0".
std::string Plain(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

// The button is created last and doubles as the built mark, so a second call returns before adding
// duplicate widgets.
void RecordItem::Build() {
  if (button) return;
  bg = ResultWidgets::MakeImage(gameObject(), "Bg");
  levelText = ResultWidgets::MakeText(gameObject(), "LevelText");
  status = ResultWidgets::MakeImage(gameObject(), "Status");
  button =
      ResultWidgets::MakeButton(gameObject(), "Button");  // on top: the whole row takes the tap
  for (engine::GameObject* go : {bg->gameObject(), button->gameObject()})
    engine::ui::RectTransform::Of(go)->sizeDelta = {200, 60};
}

// Clears earlier listeners first, so calling it again leaves one handler and a tap runs once. It
// also writes the plain label back, which undoes SetRecommand.
void RecordItem::SetContent(std::function<void(RecordItem&)> onTap) {
  levelText->SetText(Tr(levelStr));
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([this, onTap] {
    if (onTap) onTap(*this);
  });
}

void RecordItem::SetSelect(bool on) {
  selected = on;
  levelText->color = on ? selectedColor : normalColor;
  status->sprite = statusSps[on ? 1 : 0];
  if (on) {
    bg->sprite = bgSp;
    bg->color = {1, 1, 1, 1};
  } else {
    bg->sprite.clear();
    bg->color = normalBgColor;
  }
}

// The marked labels are translation keys of their own, not `levelStr` plus a suffix, so renaming a
// row in GameRecordingView::Build needs the same change here. Levels other than 0 and 1 take the
// last label.
void RecordItem::SetRecommand() {
  switch (level) {
    case 0: levelText->SetText(Tr("流畅(推荐)")); break;
    case 1: levelText->SetText(Tr("标清(推荐)")); break;
    default: levelText->SetText(Tr("高清(推荐)")); break;
  }
}

void GameRecordingView::Build() {
  if (closeBtn) return;
  // Bottom to top: the preview and still picture, the quality rows, the notices, the buttons.
  auto place = [](engine::GameObject* go, engine::Vector2 at, engine::Vector2 size) {
    auto* rt = engine::ui::RectTransform::Of(go);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
  };
  auto* preview = ResultWidgets::MakeObject(gameObject(), "RawImage", {640, 360});
  place(preview, {0, 120}, {640, 360});
  // Picture, replay button and player share one object, so hiding the preview also takes its
  // replay button away.
  rawImage = preview->AddComponent<engine::ui::RawImage>();
  rePlayButton = preview->AddComponent<engine::ui::Button>();
  video = preview->AddComponent<engine::VideoPlayer>();
  auto* still = ResultWidgets::MakeObject(gameObject(), "CaptureImage", {640, 360});
  place(still, {0, 120}, {640, 360});
  captureImage = still->AddComponent<engine::ui::RawImage>();
  // The still covers the preview at the same place and size; it must not catch the taps meant for
  // the replay button.
  captureImage->raycastTarget = false;
  const char* labels[] = {"流畅", "标清", "高清"};  // not shown: keys of the quality rows
  for (int i = 0; i < 3; ++i) {
    auto* go = ResultWidgets::MakeObject(gameObject(), "RecordItem" + std::to_string(i));
    place(go, {-300.0f + 300.0f * i, -150}, {200, 60});
    auto* row = go->AddComponent<RecordItem>();
    // A row's level equals its index in `itemList`; StartRecord and SetRecommand rely on that when
    // they index the list by level.
    row->level = i;
    row->levelStr = labels[i];
    itemList.push_back(row);
  }
  auto* bar = ResultWidgets::MakeObject(gameObject(), "Slider");
  place(bar, {0, -80}, {640, 12});
  slider = bar->AddComponent<engine::ui::Slider>();
  timeText = ResultWidgets::MakeText(gameObject(), "TimeText");
  place(timeText->gameObject(), {0, -50}, {640, 30});
  ratioText = ResultWidgets::MakeText(gameObject(), "RatioText");
  place(ratioText->gameObject(), {360, -80}, {100, 30});
  saveButton = ResultWidgets::MakeButton(gameObject(), "SaveButton");
  place(saveButton->gameObject(), {-200, -260}, {240, 70});
  shareBtn = ResultWidgets::MakeButton(gameObject(), "ShareBtn");
  place(shareBtn->gameObject(), {200, -260}, {240, 70});
  closeBtn = ResultWidgets::MakeButton(gameObject(), "CloseBtn");
  place(closeBtn->gameObject(), {560, 320}, {60, 60});
  closeBtn->onClick.AddListener([this] { Close(); });
  saveButton->onClick.AddListener([this] { OnSaveBtnClick(); });
  shareBtn->onClick.AddListener([this] { OnShareBtnClick(); });
  for (RecordItem* row : itemList) row->SetContent([this](RecordItem& r) { OnItem(r); });
  rePlayButton->onClick.AddListener([this] {
    if (recording && recording->isRecordFinish) {
      video->Stop();
      video->Play();
      return;
    }
    Log::Info("视频没有生成结束");
    Toast(Tr("视频生成后可播放"));
  });
}

void GameRecordingView::Toast(const std::string& text) {
  if (toast) toast(text);
}

// Also covers a null `recording`, which is why OnSaveBtnClick can read `recording->selectIndex`
// after this check. The path is empty while a video is being made, after an unreadable file and
// after Close.
bool GameRecordingView::Ready() const {
  return !filePath.empty() && recording && recording->isRecordFinish;
}

// The delayed steps have a fixed order: the still is taken after 1 frame, before the quality
// changes at frame 2, and the recorder starts at frame 5.
void GameRecordingView::StartRecord(int level) {
  slider->gameObject()->SetActive(true);
  for (RecordItem* row : itemList) row->SetSelect(false);
  if (level >= 0 && level < static_cast<int>(itemList.size())) itemList[level]->SetSelect(true);
  SetContent();
  rawImage->gameObject()->SetActive(false);
  captureImage->gameObject()->SetActive(true);
  captureImage->texture = "RecordCapture";
  // Each delayed step compares this number with the current one. If Close runs at frame 3, the
  // counter has moved on and the step at frame 5 does not start the recorder.
  uint64_t gen = ++generation_;
  auto* host = gameObject();
  ResultWidgets::AfterFrames(host, 1, [this, gen] {
    // The still picture: what the ride's main camera shows now.
    if (gen != generation_) return;
    if (recording && recording->show) recording->CaptureCamera(recording->show->MainCamera(), "RecordCapture", captureImage);
    else captureImage->texture = "RecordCapture";
  });
  ResultWidgets::AfterFrames(host, 2, [this, gen, level] {
    if (gen == generation_ && setQuality) setQuality(level, false);
  });
  ResultWidgets::AfterFrames(host, 5, [this, gen, level] {
    if (gen == generation_ && recording) recording->StartRecord(level);
  });
}

void GameRecordingView::SetRecommand(int level) {
  if (level >= 0 && level < static_cast<int>(itemList.size())) itemList[level]->SetRecommand();
}

// Emptying `filePath` makes Ready false, so save, share and quality taps are refused until a new
// file arrives.
void GameRecordingView::SetContent() {
  gameObject()->SetActive(true);
  video->targetTexture.reset();
  inGenerate = true;
  curPaseTime = 0;
  filePath.clear();
  timeText->SetText(Tr("视频生成中，时长约{0}s…", Plain(recordVideoTime)));
  ratioText->SetText("0%");
  slider->SetValue(0);
}

// Progress is elapsed time over `recordVideoTime`, not the encoder's state: 6.75 s of 18 s shows
// 37.5%. Above 0.99, so after about 17.82 s, it snaps to 100% and stops, whether or not the file
// is written.
void GameRecordingView::Update() {
  if (!inGenerate) return;
  curPaseTime += static_cast<float>(engine::Time::deltaTime());
  double value = curPaseTime / recordVideoTime;
  if (value > 0.99) {
    value = 1;
    inGenerate = false;
  }
  ratioText->SetText(OneDecimal(value * 100) + "%");
  slider->SetValue(static_cast<float>(value));
}

void GameRecordingView::LoadMp4() {
  // A file the recorder reported written but that does not read as a video is not previewed.
  auto media = engine::Mp4Recorder::ReadMedia(filePath);
  if (!media) {
    Log::Error("[RecordView] the video cannot be read: ", filePath);
    // With the path cleared Ready stays false, and the early return leaves the still picture up.
    filePath.clear();
    return;
  }
  media->prepareSeconds = 0;
  engine::VideoLibrary::Register(filePath, *media);
  rawImage->gameObject()->SetActive(true);
  video->SetUrl(filePath);
  // The texture takes the video's own size. Its name must match the one given to `rawImage` below,
  // which refers to the picture by name.
  video->targetTexture = std::make_shared<engine::Texture2D>(
      engine::Image(media->width, media->height), "RecordVideo");
  rawImage->texture = "RecordVideo";
  video->Play();
  slider->gameObject()->SetActive(false);
  captureImage->gameObject()->SetActive(false);
  captureImage->texture.clear();
}

void GameRecordingView::OnItem(RecordItem& item) {
  if (!Ready()) {
    Toast(Tr("视频生成后可切换画质"));
    return;
  }
  video->Stop();
  for (RecordItem* row : itemList) row->SetSelect(false);
  // The memory limit is checked here, for taps on a row; StartRecord itself does not test it.
  if (item.level == 2 && engine::QualitySettings::SystemMemorySize() <= 2199) {
    Toast(Tr("设备不支持该画质"));
    return;
  }
  StartRecord(item.level);
}

// The tm fields count the year from 1900 and the month and day of the year from 0, hence the
// offsets. Nothing is zero-padded: 07:08:09 becomes "789".
std::string GameRecordingView::SaveName(const std::tm& t) {
  return "Record_Video" + std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) +
         std::to_string(t.tm_yday + 1) + std::to_string(t.tm_hour) + std::to_string(t.tm_min) +
         std::to_string(t.tm_sec) + ".mp4";
}

void GameRecordingView::OnSaveBtnClick() {
  if (!Ready()) {
    Log::Info("视频没有生成结束");
    Toast(Tr("视频生成后可保存"));
    return;
  }
  std::tm t{};
  if (localTime)
    t = localTime();
  else {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
  }
  engine::PluginObject gallery(engine::SimGallery::kClassName);
  std::string saved =
      gallery.CallString("saveVideo", {filePath, std::string("QuorinMatch"), SaveName(t)});
  // An empty result counts as a failed save: it is logged, with neither the success toast nor the
  // event.
  if (saved.empty()) {
    Log::Warning("save video failed");
    return;
  }
  Toast(Tr("保存成功"));
  if (dataEvent)
    dataEvent("GameRecordingView", "Save",
              nlohmann::json{{"level", recording->selectIndex}}.dump());
}

void GameRecordingView::OnShareBtnClick() {
  if (!Ready()) {
    Log::Info("视频没有生成结束");
    Toast(Tr("视频生成后可分享"));
    return;
  }
  if (dataEvent) dataEvent("GameRecordingView", "ShareBtn", "");
  ShareFit(filePath);
}

void GameRecordingView::ShareFit(const std::string& file) {
  if (!shareFile) return;
  // Read before the sheet opens, so the event reports the level of the shared file even if another
  // recording starts before the answer comes.
  int level = recording ? recording->selectIndex : 0;
  shareFile(file, [this, level](int result, const std::string& target) {
    if (result != 1 || !buttonEvent) return;
    buttonEvent(
        "GameRecordingView", "OnShareCompleted",
        nlohmann::json{{"ui", "GameRecordingView"}, {"channel", target}, {"level", level}}.dump());
  });
}

// Raising the counter first disarms the steps StartRecord still has waiting. `onClose` runs while
// the page is still active.
void GameRecordingView::Close() {
  ++generation_;
  if (onClose) onClose();
  inGenerate = false;
  filePath.clear();
  video->Stop();
  gameObject()->SetActive(false);
  if (recording) recording->StopAll();
}

}  // namespace quorin
