// The highlight video page over the finish page: it starts the recording, shows a still picture
// and a progress bar while the video is made, then previews the written MP4 and lets the rider
// replay it, make it again at another quality (one row per preset), save it to the gallery or
// share it. Closing it stops the recording and hands nothing over.
//
//   auto* view = pageObject->AddComponent<GameRecordingView>();
//   view->recording = display->gameRecording;
//   view->StartRecord(2);  view->SetRecommand(2);
//   ...                   // the recording calls LoadMp4 once the file is written
//   view->saveButton->Click();
//
// Main thread only.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace quorin {

class GameRecording;

// One quality row of the page.
class RecordItem : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;
  engine::ui::Image* bg = nullptr;
  engine::ui::Text* levelText = nullptr;
  engine::ui::Image* status = nullptr;
  std::string bgSp = "Record/item_bg";
  std::vector<std::string> statusSps{"Record/unselected", "Record/selected"};
  engine::Color normalColor{0.6f, 0.6f, 0.6f, 1}, selectedColor{1, 1, 1, 1},
      normalBgColor{0.2f, 0.2f, 0.2f, 1};
  std::string levelStr;
  int level = 0;
  bool selected = false;

  // Builds the row's widgets (once).
  void Build();
  void Awake() override { Build(); }
  // Label = levelStr; a tap runs `onTap` with the row.
  void SetContent(std::function<void(RecordItem&)> onTap);
  void SetSelect(bool selected);
  void SetRecommand();
  int GetLevel() const { return level; }
};

class GameRecordingView : public engine::Component {
 public:
  engine::ui::Button *closeBtn = nullptr, *shareBtn = nullptr, *saveButton = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::ui::Text *timeText = nullptr, *ratioText = nullptr;
  float recordVideoTime = 18;
  float curPaseTime = 0;
  bool inGenerate = false;
  std::string filePath;
  engine::VideoPlayer* video = nullptr;
  engine::ui::RawImage* rawImage = nullptr;
  engine::ui::Button* rePlayButton = nullptr;
  engine::ui::RawImage* captureImage = nullptr;
  std::vector<RecordItem*> itemList;
  GameRecording* recording = nullptr;

  // Links to the rest of the app (set by the app; unset ones are skipped).
  std::function<void(const std::string& text)> toast;
  std::function<void(int level, bool updateScreen)> setQuality;
  std::function<void()> onClose;       // the finish page's result animation comes back
  std::function<std::tm()> localTime;  // default: the local clock
  // The share sheet: `done(result, target)` with result 1 when shared.
  std::function<void(const std::string& file,
                     std::function<void(int result, const std::string& target)> done)>
      shareFile;
  std::function<void(const std::string&page, const std::string&event, const std::string&body)>
      dataEvent, buttonEvent;

  void Build();
  void Awake() override { Build(); }
  void Update() override;

  void StartRecord(int level);
  void SetRecommand(int level);
  void SetContent();
  // Previews `filePath` (called by the recording once the file is written).
  void LoadMp4();
  void OnSaveBtnClick();
  void OnShareBtnClick();
  void ShareFit(const std::string& file);
  void Close();
  // The gallery file name at `t`: "Record_Video" + year, month, day of the year, hour, minute,
  // second (plain numbers) + ".mp4".
  static std::string SaveName(const std::tm& t);

 private:
  bool Ready() const;
  void OnItem(RecordItem& item);
  void Toast(const std::string& text);
  uint64_t generation_ = 0;
};

}  // namespace quorin
