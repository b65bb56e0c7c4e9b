// The award ticker: at random waits (first 1 to 14 s, then 10 to 14 s after each play or
// request) it asks for the latest awards of other riders and lets each scroll once from right
// to left across a strip ("恭喜" nickname "完成任务获得" award), lines following each other with
// a gap of 130 units; the strip shows only while playing. A tap on a nickname opens that
// rider's page (a guest sees the guest login panel). `isCenterUI` asks for the selected
// activity's awards only.
//
//   auto* ticker = UserActivityBroadcastUI::Build(strip, 600);
//   ticker->isCenterUI = true;
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "rewards/activity/UserActivityMan.h"

namespace quorin {

class UserActivityBroadcastItem : public engine::Component {
 public:
  engine::ui::Button* nicknameBtn = nullptr;
  engine::ui::Text *nickname = nullptr, *text = nullptr, *content = nullptr;
  UserActivityBroadcast data;
  void SetData(const UserActivityBroadcast& record);
  // The line's width: its three texts side by side.
  float Width() const;
  void OnNickname();
};

class UserActivityBroadcastUI : public engine::Component {
 public:
  bool inited = false;
  engine::GameObject *parent = nullptr, *panel = nullptr, *lineTemplate = nullptr;
  float parentWith = 0;
  std::deque<UserActivityBroadcastItem*> textList;
  std::vector<UserActivityBroadcastItem*> itemList;
  std::optional<UserActivityBroadcast> currentBroadcastData;
  int curPlayTime = 0;
  float moveTime = 10;
  int curWaitMsgNum = 0, curEndIndex = 0;
  float timeCount = 0, cdTime = 0;
  bool inPlay = false;
  bool isCenterUI = false;
  int plays = 0;  // plays started
  // A whole number from `lo` to `hi` (default: a random one).
  static inline std::function<int(int lo, int hi)> random;

  static UserActivityBroadcastUI* Build(engine::GameObject* parentObject, float width);
  void Init();
  void Update() override;
  void OnDisable() override;
  void PlayMsg();
  UserActivityBroadcastItem* GetAText();
  // Lines on their way across the strip.
  int MovingLines() const { return static_cast<int>(moving_.size()); }
  // The travel of a line of width w: its distance and its seconds.
  static std::pair<float, float> Travel(float w, float width, float moveTime);
  // Seconds before the line after one of width w starts.
  static float Gap(float w, float width, float moveTime) { return (w + 130) * moveTime / width; }

 private:
  struct Moving {
    UserActivityBroadcastItem* line;
    float from, distance, seconds, elapsed;
  };
  void NextLine();
  std::vector<Moving> moving_;
  float nextIn_ = -1;  // seconds until the next line starts; < 0 none
  bool playing_ = false;
};

}  // namespace quorin
