// The page manager: full-screen pages addressed by UIPageType, created from their template on
// first show and kept (shown or hidden) until destroyed. No page stack.
//
//   UIManager::instance->ShowPage(UIPageType::Settings, true);   // hides the others first
//   UIManager::instance->HidePage(UIPageType::Settings);
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"

namespace quorin {

enum class UIPageType : int {
  HomePage = 0, Device = 1, Workout = 2, Settings = 3, CreatePlayer = 4, SportType = 5, FreeRide = 6,
  Avatar = 7, Help = 8, Activities = 9, Equip = 10, MatchDetailUI = 11, Challenge = 12, RiderLevels = 13,
  HelpIndex = 15, SpinningBikeMatch = 16, RuzoRMainPage = 17, UserMainPage = 18, MyEventOrderUI = 19,
  MusicMatchIndexUI = 20, SeriesUI = 21, GuideTest = 22, GameGuideResult = 23, MyInfoUI = 24,
  BodyData = 26, CommunityUI = 27, QuickPlayUI = 28, MedalDetailsUI = 29, TrainingCampUI = 30,
  MyPageUI = 31, UserPageUI = 32, DateRidingUI = 33, ExploreFreeRide = 34, RowerRoomHallUI = 35,
  RowerRoomUI = 36, EcologyUI = 37, UserActivityUI = 38, UserTaskCenterUI = 39, RoomUI = 44,
  RoomHallUI = 45, FitRouteUI = 46, MusicPlayerUI = 47, RealNameVerificationUI = 48,
  Career = 14,  // the career page (the free number)
};

// The enumerator's name ("Settings"), or "" for a value the app does not use.
std::string UIPageTypeName(UIPageType type);

class UIManager : public engine::Component {
 public:
  static UIManager* instance;
  bool checkFoldingScreen = true;
  std::string basePageUrl = "Pages/";
  int width = 0, height = 0;
  // The canvas scaler's width/height match: 1 matches height (very wide screens), 0 width.
  float matchWidthOrHeight = 0;
  // The screen size the manager sees (the headless screen; tests change it).
  static int screenWidth, screenHeight;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ShowPage(UIPageType type, bool closeOther = false);
  // Hides the page, then runs `message` (a hub publish) when given; "not exist page" when the
  // page was never created.
  void HidePage(UIPageType type, std::function<void()> message = nullptr);
  // Runs `message` first, then destroys the page; a later ShowPage creates it again.
  void DestoryPage(UIPageType type, std::function<void()> message = nullptr);
  engine::GameObject* GetPage(UIPageType type) const;
  bool IsPage(UIPageType type) const;
  bool IsHomePage() const;
  std::string GetPageUrlByType(UIPageType type) const;

 private:
  void ApplyScale();
  std::map<UIPageType, std::weak_ptr<engine::GameObject>> pagesDict_;
  std::map<std::string, std::string> urlDict_;
};

}  // namespace quorin
