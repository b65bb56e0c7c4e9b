// The medal presenter of the run: the per-frame check of the ride's medal rules and the race
// check after the ranks, the release requests, and every released medal shown as a turning
// medal model: a 5.7 s banner during a ride, or a result panel that stays until closed (and
// offers the share card). Also the model loading and the spin the medal pages use, the touch
// spin of the detail page (`MedalControl`) and the slide-in of a panel (`MedalAnim`).
//
//   auto* mc = MedalController::Create();                 // once, on a persistent object
//   mc->CheckGamingPopMedal();                            // every ride frame with rules
//   mc->ShowMedals(upload["medals"], false);              // the result style
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/render/RenderTexture.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sequence.h"
#include "engine/ui/Text.h"
#include "foundation/UtilCallbacks.h"
#include "net/api/records/SocialRecords.h"
#include "shell/RideTypes.h"

namespace quorin {

// The medal model's part that carries the art: its flat picture (also the list icon).
class MedalField : public engine::Component {
 public:
  std::string rid;
  std::shared_ptr<engine::Sprite> icon;
  // The picture of the medal (nullptr when the art has none).
  const std::shared_ptr<engine::Sprite>& GetMedal() const { return icon; }
};

// The ride values a rule is compared with.
struct MedalRideValues {
  float calorie = 0;    // kcal
  float distance = 0;   // m
  float elevation = 0;  // m of climbing
};

class MedalController : public engine::Component {
 public:
  static MedalController* instance;

  // Neighbours; the defaults read the ride driver, the device bridge, the root and the stores.
  struct Hooks {
    // The running ride's values, none while no ride is set up.
    std::function<std::optional<MedalRideValues>()> rideValues;
    std::function<bool()> isRower;
    std::function<MatchType()> matchType;
    // The explored share of the explore map (1 = all); none: no coverage model in this run.
    std::function<std::optional<float>()> adventuredRate;
    // The id of the room a room race runs in (none: 0).
    std::function<int64_t()> roomEid;
    // Posts a release check; the answer's medals go to ShowMedals.
    std::function<void(api::MedalType, double value)> confirm;
    // Loads the medal art of `rid`: the picture, or nullptr when it cannot be loaded.
    std::function<void(const std::string& rid, std::function<void(std::shared_ptr<engine::Sprite>)>)> loadArt;
    // Fetches the detail of `mid` for sharing and calls `done` with it.
    std::function<void(const std::string& mid, std::function<void(const api::MedalInfo&)> done)> shareDetail;
    // Opens the share card with a medal.
    std::function<void(const api::MedalInfo&)> openShare;
    // Sends a data-collection event (page, event, body) / a riding-setting click.
    std::function<void(const std::string&, const std::string&, const std::string&)> dataEvent;
    std::function<void(const std::string& page, const std::string& btn, const std::string& key,
                       const std::string& value)> settingClick;
    // The device's system memory in MB.
    std::function<int()> memoryMB;
  };
  static inline Hooks hooks;

  // The UI (set up by Create).
  engine::GameObject* medalPos = nullptr;
  engine::GameObject* medalScene = nullptr;
  // What the medal scene's camera sees: the medal model, face on at yaw 0, turned about its
  // upright axis (its back, darker, past a quarter turn). The banner, the result panel and the
  // detail page show it by this sprite name.
  static constexpr const char* kMedalPicture = "MedalCamera";
  static constexpr int kMedalPictureSize = 256;
  std::shared_ptr<engine::render::RenderTexture> medalPicture;
  std::shared_ptr<engine::GameObject> medal;
  engine::GameObject* gamingUI = nullptr;
  engine::ui::Image* gamingRaw = nullptr;
  engine::ui::Image* gamingBg = nullptr;
  engine::ui::Text* gamingMedalName = nullptr;
  engine::Vector2 startPos{-300, 0}, endPos{-420, 0};
  engine::GameObject* resultUI = nullptr;
  engine::ui::Image* resultRaw = nullptr;
  engine::ui::Text* resultName = nullptr;
  engine::ui::Button* shareBtn = nullptr;
  engine::ui::Button* closeResultBtn = nullptr;

  api::MedalInfo currentMedal;
  std::deque<std::string> gamingQueue, resultQueue;
  engine::ui::SequencePtr gamingSequence, resultSequence, rotateSequence;
  std::map<std::string, std::string> showNameDic;
  std::map<std::string, api::MedalInfo> shareMedalDic;
  int resultAnisoLevel = 1;

  // The presenter on a persistent "MedalController" object with its banner and result panel.
  static MedalController* Create();

  void Awake() override;
  void OnDestroy() override;

  // The in-ride check of one frame (the rules of MedalManager).
  void CheckGamingPopMedal();
  // The race check once the ranks are in: one "match_num" release 3 s later when a count is due.
  void CheckMatchOverPopMedal(bool isChampion);
  // Queues the medals of an answer array in the in-ride or the result style.
  void ShowMedals(const nlohmann::json& data, bool isGaming);
  void SetAnisoLevel(int level);

  // Loads the model of `rid` and calls `succ` once it is in place; `fail` when it cannot load
  // (or the id is no plain name).
  void ChangeMedal(const std::string& rid, Util::NoneParamFunction succ, Util::NoneParamFunction fail = {});
  // Loads the art of `rid` (its picture, or nullptr when it cannot load or the id is no plain
  // name); used by the model and by the medal cells.
  static void LoadArt(const std::string& rid, std::function<void(std::shared_ptr<engine::Sprite>)> done);
  void PlayRotateAnim(const std::string& rid, Util::NoneParamFunction finish);
  void PlayGamingAnim(const std::string& rid, const std::string& name);
  void PlayResultAnim(const std::string& rid, const std::string& name);
  void InitGamingAnim();
  void InitResultAnim();
  void StopGamingAnim();
  void StopResultAnim();
  bool GamingPlaying() const { return gamingSequence && gamingSequence->IsActive(); }
  // The shown yaw of the medal model (degrees).
  float MedalYaw() const { return yaw_; }
  void SetMedalYaw(float degrees);
  // Draws the medal camera's picture of the model as it stands now (clear without a model).
  void DrawMedal();

  void OnCloseResult();
  void OnShareResult();

 private:
  void Build();
  engine::ui::SequencePtr Spin(double turnAt);
  void PlayGamingHead();
  void PlayResultHead();
  void GamingDone();
  float yaw_ = 0;
  bool gamingLoading_ = false;
  // Bumped by every reset of a style: a model load started before it is stale.
  int gamingEpoch_ = 0, resultEpoch_ = 0;
};

// Touch spin of the medal model on the detail page.
class MedalControl : public engine::Component, public engine::ui::IPointerEnterHandler,
                     public engine::ui::IPointerExitHandler {
 public:
  bool canTouch = false;
  bool isTouch = false;
  bool clickDown = false;
  bool isInit = true;
  float mouseX = 0;
  engine::Vector3 Speed{0, 0, 0};
  engine::Vector3 offSet{0, 0, 0};
  float decelerationRate = 0.01f;
  engine::ui::SequencePtr settle;
  // The finger input of a frame (default: the engine's touches): down and horizontal move.
  std::function<std::pair<bool, float>()> finger;

  void SetTouch(bool can) { canTouch = can; }
  void OnEnable() override;
  void Update() override;
  void OnPointerEnter(engine::ui::PointerEventData&) override { isTouch = true; }
  void OnPointerExit(engine::ui::PointerEventData&) override { isTouch = false; }
  // One frame of `dt` seconds with the finger state given (the update's work).
  void Step(float dt, bool down, float dx);

  // A yaw mapped into (-180, 180].
  static float CheckAngle(float angle);
  // The settle time for `travel` degrees: travel / 90 x 4 s.
  static float GetMoveTime(float travel);
};

// Slides a panel in from 660 units to the left whenever it is shown.
class MedalAnim : public engine::Component {
 public:
  engine::GameObject* targetInfo = nullptr;
  float infoStartPos = 0, infoEndPos = 0;
  float infoTargetX = -660;
  float moveTime = 0.2f;
  void Awake() override;
  void OnEnable() override;

 private:
  bool rest_ = false;
  engine::ui::SequencePtr seq_;
};

}  // namespace quorin
