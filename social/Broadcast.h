// The home page's rank ticker: recent achievements of riders (an event rank, a route time, the
// energy of a self-powered trainer) asked for every 10 to 14 s, each shown once as a row that
// scrolls from right to left with 130 units between rows. A tap on the name opens the rider's
// page; a tap on the text opens what the row is about.
//
//   BroadcastUI::Build(homePage->broadcastPanel);
//   std::string row = BroadcastText(announcement);
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Tween.h"
#include "net/api/records/ContentRecords.h"
#include "shell/ManagerSlots.h"

namespace quorin {

// The row text of an announcement (its local time written "MM.dd-HH:mm:ss").
std::string BroadcastText(const api::BroadcastData& d);

class BroadcastMan : public RootManager {
 public:
  static constexpr int kSlot = 42;
  static BroadcastMan* Instance();
  static void Install();

  int repetTime = 1;

  // The queue (the announcement request replaces it whole).
  static std::deque<api::BroadcastData>& broadcastList();
  std::optional<api::BroadcastData> GetAMsgFromQueue();
  int MsgCount() const { return static_cast<int>(broadcastList().size()); }
};

class BroadcastItem : public engine::Component {
 public:
  engine::ui::Image* icon = nullptr;
  engine::ui::Button *nicknameBtn = nullptr, *contentBtn = nullptr;
  engine::ui::Text *nickname = nullptr, *content = nullptr;
  api::BroadcastData data;

  static BroadcastItem* Build(engine::GameObject* parent);
  void SetData(const api::BroadcastData& d, const std::string& contnet);
  // The row's laid-out width.
  float Width() const;
  // Lays the icon, the name and the text out left to right at their texts' widths, so that a
  // text of any length shows whole on its button; the row takes their width.
  void LayOut();
  void OnNickname();
  void OnContent();
};

class BroadcastUI : public engine::Component {
 public:
  // What the taps open (unset: logged).
  struct Hooks {
    std::function<bool()> isGuest;              // shows the sign-in prompt when true
    std::function<bool()> isRower;
    std::function<void(int cid)> openClass;
    std::function<void(const std::string& eid)> openEvent;
    std::function<void(int seriesId)> openSeries;
    std::function<void(const std::string& lid)> openFreeRideLine;
    std::function<void(std::function<void()> success, std::function<void()> fail)> request;
  };
  static inline Hooks hooks;
  static BroadcastUI* instance;

  engine::GameObject *parent = nullptr, *panel = nullptr;
  float parentWith = 0;
  std::vector<BroadcastItem*> textList, itemList;
  std::optional<api::BroadcastData> curBraodcastData;
  int curPlayTime = 0;
  float moveTime = 10;
  int curWaitMsgNum = 0, curEndIndex = 0;
  float timeCount = 0, cdTime = 0;
  bool inPlay = false;
  int requests = 0, rowsStarted = 0, passes = 0;
  std::vector<double> rowStarts;  // unscaled times at which rows began to move

  static BroadcastUI* Build(engine::GameObject* frame);
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  int RandomWhole(int from, int to);

 private:
  engine::Task<void> Pass();
  engine::RoutineHandle pass_;
  std::vector<engine::ui::TweenPtr> moves_;
  std::mt19937 rng_{std::random_device{}()};
};

}  // namespace quorin
