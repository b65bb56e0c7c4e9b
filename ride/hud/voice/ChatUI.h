// The chat corner of the ride display: the chat button opens the server's preset comments
// (tapped to send as a bullet comment, at most one per interval), the bullet button switches
// bullet comments on and off, and the voice button records a spoken comment that the voice
// service turns into text, sent after a 3 s countdown. Key 1 of the smart shifting device
// presses the voice button.
//
//   auto* chat = ChatUI::Create(hudParent);
//   chat->bulletPanel = bulletScreenUI;
//   chat->chatButton->Click();              // the preset list
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ride/hud/KeptComponent.h"
#include "shell/MessageHub.h"
#include "shell/RideTypes.h"
#include "services/PermissionsState.h"
#include "services/voice/BulletScreenManager.h"

namespace quorin {

class BulletScreenUI;
class voiceAnim;
struct ButtonEventData;
struct ServerSceneInfo;

class ChatItem : public engine::Component {
 public:
  static constexpr int kLimitWidth = 135;
  engine::ui::Text* contentText = nullptr;
  engine::ui::Button* button = nullptr;
  int id = 0;
  void Awake() override;
  // Shows the preset cut to 135 px; a tap runs `calback` only while bullet comments are on.
  void SetContent(const BulletScreenInfo& value, std::function<void()> calback);

 private:
  void Ensure();
  bool wired_ = false;
  std::function<void()> calback_;
};

// What the result handler makes of a recognised text.
struct VoiceResult {
  enum Kind { Empty, TooLong, Ok } kind = Empty;
  std::string text;
};
// NUL characters removed, one trailing "。" dropped, at most 40 UTF-16 units.
VoiceResult CleanVoiceText(std::string text);
// Number of UTF-16 units of UTF-8 text.
size_t Utf16Length(const std::string& utf8);
// The chat button's position index of a mode (-1: stays where it is).
int ChatButtonPositionIndex(MatchType mode);

class ChatUI : public engine::Component {
 public:
  static inline ChatUI* instance = nullptr;
  static constexpr const char* kOnColor = "#FFFFFF";
  static constexpr const char* kOffColor = "#A6A6A6";

  // Buttons, panels and texts (made headless when the layout gives none).
  engine::ui::Button *chatButton = nullptr, *bulletButton = nullptr, *voiceButton = nullptr,
                     *closeButton = nullptr;
  engine::ui::Image *messageIcon = nullptr, *voiceIcon = nullptr, *danmuIcon = nullptr;
  engine::GameObject* chatContent = nullptr;
  engine::GameObject *voicePanel = nullptr, *listeningPanel = nullptr, *translatePanel = nullptr,
                     *invalidResultPanel = nullptr, *noMicPermissionPanel = nullptr, *contentSendPanel = nullptr;
  engine::ui::Text *listeningTitle = nullptr, *invalidResultText = nullptr, *voiceContentText = nullptr,
                   *voiceSendText = nullptr;
  engine::ui::Button *sayOverButton = nullptr, *listenCancelButton = nullptr, *noMicCancelButton = nullptr,
                     *noMicSettingsButton = nullptr, *sendCancelButton = nullptr, *sendButton = nullptr;
  engine::ui::Image* animImage = nullptr;

  // In the page's column (along the right edge, 120 wide, y 0 at the screen's middle): the chat
  // button tops the column of the bullet-screen (y -80), voice (-160) and close (-240) buttons.
  static constexpr float kColumnWidth = 120;
  engine::Vector2 chatButtonPositions[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  std::string iconMesageSprites[2] = {"icon_message_on", "icon_message_off"};
  std::string iconVoice2TextSprites[2] = {"icon_voice_on", "icon_voice_off"};
  std::string iconDanmuSprites[2] = {"icon_danmu_on", "icon_danmu_off"};

  bool isCanSend = true;
  float timer = 0;
  bool isShowVoiceResult = false;
  bool cancelSendVoiceContent = false;
  bool isVoiceRecording = false;
  std::string voiceRecognizeContent;
  voiceAnim* _voiceAnim = nullptr;
  engine::RoutineHandle voice5Delay;
  SubscriptionToken zoloButtonToken;

  // What the page reads of the ride, the rider and the platform (defaults: the root's state).
  std::function<MatchType()> matchType;
  std::function<bool()> inGuide;
  std::function<bool()> spectator;
  std::function<bool()> onRower;
  // The send fields of the ride (room, activity, avatar, distance, nickname).
  std::function<BulletScreenManager::SendFields()> sendFields;
  std::function<void(const std::string&)> toast;
  std::function<PermissionState()> micPermission;
  std::function<void()> openAppSettings;
  // The game's master volume in dB (-20 while recording, 0 after).
  std::function<void(float)> setMasterVolume;
  std::function<void(const std::string& page, const std::string& button, const std::string& body)> reportClick;
  BulletScreenUI* bulletPanel = nullptr;
  BulletScreenManager* manager = nullptr;
  MessageHub* hub = nullptr;  // the root's hub when null

  // A chat corner under `parent`.
  static ChatUI* Create(engine::GameObject* parent);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  // Fills one row per preset, reusing the rows already there; rows beyond the list go away.
  void SetContent();
  std::vector<ChatItem*> Rows() const;
  void GetData(std::function<void()> callback);
  void SendData(int bsId, const std::string& customContent, std::function<void()> callback);
  void CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& eventDat);
  // The speech-to-text result handler.
  void OnVoiceResult(const std::string& text);
  // Presses of the buttons (what their clicks run).
  void OnVoiceButton();
  void SayOver();
  void SendVoiceContent();

 private:
  BulletScreenManager* Manager() const;
  bool BulletOn() const;
  void OnPresetTap(const BulletScreenInfo& info);
  void OnBulletButton();
  void StartRecord();
  void StopRecord();
  void ShowNoResult(const std::string& key);
  void StartResultWait();
  engine::Task<void> ResultWait();
  engine::Task<void> NoResultHide();
  engine::Task<void> SendCountdown();
  void Report(const std::string& page, const std::string& button, const std::string& body = "");
  engine::RoutineHandle countdown_;
  engine::RoutineHandle noResultHide_;
  MessageHub* subscribedHub_ = nullptr;
  // The rows' preset components by place, as last looked up.
  std::vector<KeptComponent<ChatItem>> keptRows_;
};

}  // namespace quorin
