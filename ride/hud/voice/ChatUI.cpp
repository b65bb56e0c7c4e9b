/*
 * Drives the chat column of the ride display: a list of preset comments, the switch for bullet
 * comments, and dictated text. Awake finds or builds the layout, Start wires the buttons, the
 * device button message and the voice callback, and OnEnable requests the presets, which fill the
 * list when they arrive. Dictation passes from the listening panel to the translating panel, then
 * either to a short notice or to a send panel that sends by itself after three seconds. The flags
 * isVoiceRecording, isShowVoiceResult and cancelSendVoiceContent decide whether a late result or
 * timer still counts, so each new round has to reset them. Presets and dictated text both leave
 * through SendData.
 */
#include "ride/hud/voice/ChatUI.h"

#include <nlohmann/json.hpp>

#include "devices/zolo/ZOLOStatus.h"
#include "devices/zolo/ZoloMessages.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/WorldView.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilText.h"
#include "net/api/ApiCall.h"
#include "net/http/Telemetry.h"
#include "ride/hud/voice/BulletScreenUI.h"
#include "ride/hud/voice/voiceAnim.h"
#include "shell/GameController.h"
#include "services/voice/VoiceManager.h"
#include "engine/text/Texts.h"

namespace quorin {
namespace {
using engine::GameObject;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

// Skips one leading character and reads the rest as hexadecimal, so "#FF8000" gives red 1, green
// about 0.5, blue 0 and alpha 1. std::stoul throws when no hexadecimal digit follows.
engine::Color Hex(const char* hex) {
  auto v = std::stoul(std::string(hex + 1), nullptr, 16);
  return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, 1};
}

// An object already there under this name is used as it is; a RectTransform is added only to one
// made here.
GameObject* Child(GameObject* parent, const std::string& name) {
  if (GameObject* c = parent->Find(name)) return c;
  auto go = GameObject::Create(name, parent);
  go->AddComponent<RectTransform>();
  return go.get();
}
template <typename T>
T* ChildWith(GameObject* parent, const std::string& name) {
  GameObject* c = Child(parent, name);
  auto* t = c->GetComponent<T>();
  return t ? t : c->AddComponent<T>();
}

// A button of the default layout: its own background image (the tap target) at `pos`.
Button* MakeButton(GameObject* parent, const std::string& name, engine::Vector2 pos) {
  GameObject* c = Child(parent, name);
  // A button that already exists keeps its own size, place and picture; the default layout applies
  // only to new ones.
  if (auto* b = c->GetComponent<Button>()) return b;
  auto* rt = c->GetComponent<RectTransform>();
  rt->sizeDelta = {80, 60};
  rt->SetAnchoredPosition(pos);
  c->AddComponent<Image>()->sprite = "Chat/Button";
  return c->AddComponent<Button>();
}

// A text of the default layout that lets taps through.
Text* MakeText(GameObject* parent, const std::string& name, engine::Vector2 pos) {
  auto* t = ChildWith<Text>(parent, name);
  t->raycastTarget = false;
  auto* rt = t->gameObject()->GetComponent<RectTransform>();
  rt->sizeDelta = {400, 40};
  rt->SetAnchoredPosition(pos);
  return t;
}

// A panel of the default layout at `pos`.
GameObject* MakePanel(GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size) {
  GameObject* c = Child(parent, name);
  auto* rt = c->GetComponent<RectTransform>();
  rt->sizeDelta = size;
  rt->SetAnchoredPosition(pos);
  return c;
}

// "。" in UTF-8.
const std::string kFullStop = "\xE3\x80\x82";
}  // namespace

// Counts by lead byte: a four-byte sequence is a surrogate pair and counts 2, the others 1. A
// letter, a "。" and a four-byte emoji are 8 bytes and give 4. A stray continuation byte counts 1,
// and a sequence cut off at the end just ends the loop, since only lead bytes are read.
size_t Utf16Length(const std::string& s) {
  size_t units = 0;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

VoiceResult CleanVoiceText(std::string text) {
  // Done first, so that a trailing NUL neither hides the full stop nor makes an empty text look
  // filled.
  std::erase(text, '\0');
  VoiceResult r;
  if (text.empty()) return r;
  // One closing full stop is dropped before measuring, so 40 units plus "。" still pass, while 41
  // units without it are too long.
  if (text.size() >= kFullStop.size() && text.compare(text.size() - kFullStop.size(), kFullStop.size(), kFullStop) == 0)
    text.erase(text.size() - kFullStop.size());
  if (Utf16Length(text) <= 40) {
    r.kind = VoiceResult::Ok;
    r.text = std::move(text);
  } else {
    r.kind = VoiceResult::TooLong;
  }
  return r;
}

// The result is an index into chatButtonPositions; for -1 OnEnable leaves the button where it
// stands.
int ChatButtonPositionIndex(MatchType m) {
  switch (m) {
    case MatchType::Relax:
    case MatchType::FreeRide:
    case MatchType::FitRoute:
    case MatchType::Match:
      return 0;
    case MatchType::Workout:
    case MatchType::TeamWorkout:
    case MatchType::DateRidingWorkout:
      return 1;
    case MatchType::MusicWorkout:
    case MatchType::MusicTeam:
    case MatchType::MusicMatch:
      return 2;
    case MatchType::Competition:
      return 3;
    default:
      return -1;
  }
}

// --- ChatItem ---------------------------------------------------------------------------------

void ChatItem::Awake() { Ensure(); }

void ChatItem::Ensure() {
  // Both Awake and SetContent come through here; without the guard a second listener would run the
  // callback twice for each tap.
  if (wired_) return;
  wired_ = true;
  if (!contentText) {
    contentText = ChildWith<Text>(gameObject(), "ContentText");
    contentText->raycastTarget = false;
  }
  if (!button) button = gameObject()->GetComponent<Button>() ? gameObject()->GetComponent<Button>()
                                                             : gameObject()->AddComponent<Button>();
  // Reads calback_ at the time of the tap, so SetContent can give the row another preset without
  // wiring it again.
  button->onClick.AddListener([this] {
    auto* m = BulletScreenManager::instance;
    if (m && m->isForbidden() && calback_) calback_();
  });
}

void ChatItem::SetContent(const BulletScreenInfo& value, std::function<void()> calback) {
  Ensure();  // rows made under the hidden list are not awake yet
  id = value.id;
  // Only the shown text is cut to the width; a tap sends the preset by its id.
  contentText->SetText(Util::GetLimitNumString(contentText, value.content, kLimitWidth));
  calback_ = std::move(calback);
}

// --- ChatUI -----------------------------------------------------------------------------------

ChatUI* ChatUI::Create(GameObject* parent) {
  auto go = GameObject::Create("ChatUI", parent);
  // A column along the right edge of the screen, under the map panel: the buttons stand one
  // above the other in its middle, the preset list and the voice panel open to its left.
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin = {1, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {1, 0.5f};
  rt->sizeDelta = {kColumnWidth, 0};
  rt->SetAnchoredPosition({0, 0});
  return go->AddComponent<ChatUI>();
}

BulletScreenManager* ChatUI::Manager() const { return manager ? manager : BulletScreenManager::instance; }

bool ChatUI::BulletOn() const {
  auto* m = Manager();
  // Throughout this class a true isForbidden() is taken as the switch being on; without a manager
  // it is off.
  return m && m->isForbidden();
}

// Whatever a scene has already assigned is kept, and only the gaps are filled from the default
// layout. Parents come before their children: the voice panel has to exist before the panels
// inside it, and those before their buttons and texts.
void ChatUI::Awake() {
  instance = this;
  GameObject* root = gameObject();
  chatButton = chatButton ? chatButton : MakeButton(root, "ChatButton", chatButtonPositions[0]);
  bulletButton = bulletButton ? bulletButton : MakeButton(root, "BulletButton", {0, -80});
  voiceButton = voiceButton ? voiceButton : MakeButton(root, "VoiceButton", {0, -160});
  closeButton = closeButton ? closeButton : MakeButton(root, "CloseButton", {0, -240});
  auto icon = [](Button* b) {
    auto* i = ChildWith<Image>(b->gameObject(), "Icon");
    // The icon lies over its button's own image and must let taps through to it.
    i->raycastTarget = false;
    return i;
  };
  messageIcon = messageIcon ? messageIcon : icon(chatButton);
  danmuIcon = danmuIcon ? danmuIcon : icon(bulletButton);
  voiceIcon = voiceIcon ? voiceIcon : icon(voiceButton);
  chatContent = chatContent ? chatContent : MakePanel(root, "chatContent", {-250, -120}, {320, 400});
  voicePanel = voicePanel ? voicePanel : MakePanel(root, "voicePanel", {-400, -160}, {600, 300});
  // The riders' name tags keep clear of the column of buttons and the open panels.
  for (Button* b : {chatButton, bulletButton, voiceButton, closeButton})
    engine::render::WorldView::KeepTagsClearOf(b->gameObject());
  engine::render::WorldView::KeepTagsClearOf(chatContent);
  engine::render::WorldView::KeepTagsClearOf(voicePanel);
  listeningPanel = listeningPanel ? listeningPanel : MakePanel(voicePanel, "listeningPanel", {0, 0}, {600, 300});
  translatePanel = translatePanel ? translatePanel : MakePanel(voicePanel, "translatePanel", {0, 0}, {600, 300});
  invalidResultPanel =
      invalidResultPanel ? invalidResultPanel : MakePanel(voicePanel, "invalidResultPanel", {0, 0}, {600, 300});
  noMicPermissionPanel =
      noMicPermissionPanel ? noMicPermissionPanel : MakePanel(voicePanel, "noMicPermissionPanel", {0, 0}, {600, 300});
  contentSendPanel = contentSendPanel ? contentSendPanel : MakePanel(voicePanel, "contentSendPanel", {0, 0}, {600, 300});
  listeningTitle = listeningTitle ? listeningTitle : MakeText(listeningPanel, "listeningTitle", {0, 100});
  sayOverButton = sayOverButton ? sayOverButton : MakeButton(listeningPanel, "SayOverButton", {150, -100});
  listenCancelButton = listenCancelButton ? listenCancelButton : MakeButton(listeningPanel, "CancelButton", {-150, -100});
  if (!animImage) {
    animImage = ChildWith<Image>(listeningPanel, "VoiceAnim");
    animImage->raycastTarget = false;
  }
  invalidResultText = invalidResultText ? invalidResultText : MakeText(invalidResultPanel, "invalidResultText", {0, 0});
  noMicCancelButton = noMicCancelButton ? noMicCancelButton : MakeButton(noMicPermissionPanel, "CancelButton", {-150, -100});
  noMicSettingsButton =
      noMicSettingsButton ? noMicSettingsButton : MakeButton(noMicPermissionPanel, "SettingsButton", {150, -100});
  voiceContentText = voiceContentText ? voiceContentText : MakeText(contentSendPanel, "voiceContentText", {0, 60});
  voiceSendText = voiceSendText ? voiceSendText : MakeText(contentSendPanel, "voiceSendText", {0, 0});
  sendCancelButton = sendCancelButton ? sendCancelButton : MakeButton(contentSendPanel, "CancelButton", {-150, -100});
  sendButton = sendButton ? sendButton : MakeButton(contentSendPanel, "SendButton", {150, -100});
  // OnVoiceButton uses this component without a null check, so it is made sure of here.
  if (!animImage->gameObject()->GetComponent<voiceAnim>()) {
    auto* anim = animImage->gameObject()->AddComponent<voiceAnim>();
    anim->loadingBar = ChildWith<Image>(animImage->gameObject(), "LoadingBar");
  }
  // Each inner panel has its own active flag, so opening voicePanel later shows just the one that
  // was switched on. chatContent is hidden in Start.
  for (GameObject* p : {voicePanel, listeningPanel, translatePanel, invalidResultPanel, noMicPermissionPanel,
                        contentSendPanel})
    p->SetActive(false);
}

void ChatUI::Start() {
  MessageHub* h = hub ? hub : (GameController::manager ? &GameController::manager->tinyMsgHub : nullptr);
  if (h) {
    // Remembered so that OnDestroy unsubscribes from this very hub, even if the `hub` field or the
    // game controller has changed by then.
    subscribedHub_ = h;
    zoloButtonToken = h->Subscribe<ZoloButtonEventMsg>(
        [this](const ZoloButtonEventMsg& m) { CheckZoloButtonEvent(m.currentServerScene, m.buttoninfo); });
  }
  closeButton->gameObject()->SetActive(false);
  auto* m = Manager();
  MatchType mode = matchType ? matchType() : MatchType::None;
  // The same conditions as in BulletScreenUI::Start, with onRower in place of the spectator test;
  // spectators are handled in Update.
  bool show = !(inGuide && inGuide()) && m && m->is_show == 1 && mode != MatchType::DateRidingMatch &&
              mode != MatchType::DateRidingWorkout;
  if (onRower && onRower()) show = false;
  chatContent->SetActive(false);

  // The preset list can be toggled only while the voice panel is closed, so the two are not opened
  // over each other.
  chatButton->onClick.AddListener([this] {
    if (!voicePanel->activeSelf()) chatContent->SetActive(!chatContent->activeSelf());
  });
  bulletButton->onClick.AddListener([this] { OnBulletButton(); });
  voiceButton->onClick.AddListener([this] { OnVoiceButton(); });
  sayOverButton->onClick.AddListener([this] { SayOver(); });
  listenCancelButton->onClick.AddListener([this] {
    StopRecord();
    // Without this the five-second wait would go on and show its no-result notice after the rider
    // has cancelled.
    voice5Delay.Stop();
    voicePanel->SetActive(false);
    listeningPanel->SetActive(false);
    chatContent->SetActive(true);
    Report("Voice2Text", "Cancel");
  });
  noMicCancelButton->onClick.AddListener([this] {
    voicePanel->SetActive(false);
    noMicPermissionPanel->SetActive(false);
    chatContent->SetActive(true);
  });
  noMicSettingsButton->onClick.AddListener([this] {
    if (openAppSettings)
      openAppSettings();
    else
      PermissionsState::OpenAppSettings();
  });
  sendCancelButton->onClick.AddListener([this] {
    // The countdown is not stopped here; it runs out, and SendVoiceContent then returns on this
    // flag.
    cancelSendVoiceContent = true;
    voicePanel->SetActive(false);
    contentSendPanel->SetActive(false);
    chatContent->SetActive(true);
    Report("Voice2Text", "CancelSend");
  });
  sendButton->onClick.AddListener([this] { SendVoiceContent(); });
  // The callback holds `this`, so OnDestroy has to take it back.
  if (VoiceManager::instance) VoiceManager::instance->voice2TextCallback = [this](const std::string& t) {
    OnVoiceResult(t);
  };
  // Comes last, so a column that starts hidden is still fully wired if it is shown later.
  gameObject()->SetActive(show);
}

void ChatUI::OnEnable() {
  if (!chatButton) return;  // before Awake
  // The presets come back later: the page may be gone by then (the ride left).
  GetData([this, page = gameObject()->Handle()] {
    // The handle may still lock while the object is already marked destroyed, so both are tested.
    auto go = page.lock();
    if (!go || go->destroyed()) return;
    SetContent();
  });
  MatchType mode = matchType ? matchType() : MatchType::None;
  int index = ChatButtonPositionIndex(mode);
  if (index >= 0)
    if (auto* rt = chatButton->gameObject()->GetComponent<RectTransform>())
      rt->SetAnchoredPosition(chatButtonPositions[index]);
}

void ChatUI::OnDestroy() {
  if (subscribedHub_) subscribedHub_->Unsubscribe(zoloButtonToken);
  subscribedHub_ = nullptr;
  // Has to come before `instance` is cleared below, because the test needs it; when a newer page
  // has taken over, its callback stays.
  if (VoiceManager::instance && instance == this) VoiceManager::instance->voice2TextCallback = nullptr;
  // This wait may run on the game controller's object, so the end of the page would not stop it.
  voice5Delay.Stop();
  if (instance == this) instance = nullptr;
}

void ChatUI::Update() {
  if (spectator && spectator()) {
    gameObject()->SetActive(false);
    return;
  }
  auto* m = Manager();
  // Counts the pause after a preset was sent: with a delayTime of 5, sending opens in the first
  // frame that takes the timer past 5 seconds. Without a manager it stays closed.
  if (!isCanSend) {
    timer += static_cast<float>(engine::MainLoop::Get().DeltaTime());
    if (m && timer > static_cast<float>(m->delayTime)) {
      timer = 0;
      isCanSend = true;
    }
  }
  // Index 0 of each sprite pair is the picture for the switch being on, 1 the one for off.
  int icon = BulletOn() ? 0 : 1;
  // Written only when another name is shown (the switch stands for most frames): a compare
  // costs less than a copy.
  auto show = [](engine::ui::Image* image, const std::string& sprite) {
    if (image->sprite != sprite) image->sprite = sprite;
  };
  show(messageIcon, iconMesageSprites[icon]);
  show(voiceIcon, iconVoice2TextSprites[icon]);
  show(danmuIcon, iconDanmuSprites[icon]);
  // Static, so the colour texts are parsed once and not in every frame.
  static const engine::Color kOn = Hex(kOnColor), kOff = Hex(kOffColor);
  const engine::Color rowColor = icon == 0 ? kOn : kOff;
  const auto& rows = chatContent->children();
  // One kept slot for each child, in the same order, so the slots have to follow when rows are
  // added or removed. A slot that answers null is passed over.
  if (keptRows_.size() != rows.size()) keptRows_.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (auto* row = keptRows_[i].Of(rows[i])) row->contentText->color = rowColor;
  if (voicePanel->activeSelf() && VoiceManager::instance) VoiceManager::instance->Poll();
}

std::vector<ChatItem*> ChatUI::Rows() const {
  std::vector<ChatItem*> rows;
  for (auto& c : chatContent->children())
    if (auto* item = c->GetComponent<ChatItem>()) rows.push_back(item);
  return rows;
}

// Reuses rows by position and makes new ones only beyond those there: row 0 stands at y 170, row 3
// at 170 - 150 = 20. With no manager the list stays as it is.
void ChatUI::SetContent() {
  auto* m = Manager();
  if (!m) return;
  auto rows = Rows();
  for (size_t i = 0; i < m->list.size(); ++i) {
    ChatItem* row = i < rows.size() ? rows[i] : nullptr;
    if (!row) {
      auto go = GameObject::Create("ChatItem", chatContent);
      auto* rt = go->AddComponent<RectTransform>();
      rt->sizeDelta = {300, 44};
      rt->SetAnchoredPosition({0, 170 - 50 * static_cast<float>(i)});
      go->AddComponent<Image>();
      row = go->AddComponent<ChatItem>();
    }
    // Copied, because the tap handler keeps it and must not depend on the manager's list staying
    // unchanged.
    BulletScreenInfo info = m->list[i];
    row->gameObject()->SetActive(true);
    row->SetContent(info, [this, info] { OnPresetTap(info); });
  }
  // Rows beyond a shorter list would keep old presets tappable: they go.
  for (size_t i = m->list.size(); i < rows.size(); ++i) GameObject::Destroy(rows[i]->gameObject());
}

// With no manager the callback is never run, so callers must not wait for it.
void ChatUI::GetData(std::function<void()> callback) {
  auto* m = Manager();
  if (!m) return;
  m->RequestPresets(matchType ? matchType() : MatchType::None, std::move(callback));
}

void ChatUI::SendData(int bsId, const std::string& customContent, std::function<void()> callback) {
  auto* m = Manager();
  if (!m) return;
  // type, bsId and content are set after sendFields has run and replace whatever it put there. A
  // preset goes out as its id with empty content, dictated text as -1 with the text.
  BulletScreenManager::SendFields f = sendFields ? sendFields() : BulletScreenManager::SendFields{};
  f.type = static_cast<int>(matchType ? matchType() : MatchType::None);
  f.bsId = bsId;
  f.content = customContent;
  m->Send(f, std::move(callback));
}

void ChatUI::Report(const std::string& page, const std::string& button, const std::string& body) {
  if (reportClick)
    reportClick(page, button, body);
  else
    Telemetry::SendButtonClickEvent(page, button, body);
}

void ChatUI::OnPresetTap(const BulletScreenInfo& info) {
  if (!BulletOn()) return;
  // The list closes even when the tap comes too early and only the hint is shown.
  chatContent->SetActive(false);
  if (isCanSend) {
    SendData(info.id, "", {});
    Report("BulletScreen", "Send", nlohmann::json{{"bsId", std::to_string(info.id)}}.dump());
    // Closes sending until Update has counted the delay.
    isCanSend = false;
    return;
  }
  auto* m = Manager();
  std::string text = Tr("Only one barrage can be sent every {0} seconds",
                          m ? m->delayTime : 5);
  if (toast)
    toast(text);
  else
    api::ApiCall::Toast(text);
}

void ChatUI::OnBulletButton() {
  auto* m = Manager();
  if (!m) return;
  // The new state is the opposite of the present one.
  bool on = !m->isForbidden();
  m->SetShowState(on);
  if (bulletPanel) {
    if (!on) {
      // Rows are cleared before the panel is hidden, so none is left half-way across when it is
      // switched on again; queued comments stay queued.
      bulletPanel->ClearBulletScreenChild();
      chatContent->SetActive(false);
    }
    bulletPanel->gameObject()->SetActive(on);
  }
}

void ChatUI::OnVoiceButton() {
  if (!BulletOn()) return;
  auto* voice = VoiceManager::instance;
  if (voice) {
    voice->InitVoice([] {});
    voice->SetDefaultSpeakerLevel();
  }
  chatContent->SetActive(false);
  voicePanel->SetActive(true);
  PermissionState state = micPermission ? micPermission() : PermissionsState::GetMicrophonePermissionState();
  // Anything but an outright refusal starts listening; a refusal opens the panel that leads to the
  // app settings.
  if (state != PermissionState::NotAllow) {
    listeningPanel->SetActive(true);
    // Sending and cancelling both leave cancelSendVoiceContent true, and OnVoiceResult drops every
    // text while it is set, so a new round must clear it. The old text goes too, so that it cannot
    // be sent again.
    isShowVoiceResult = false;
    voiceRecognizeContent.clear();
    cancelSendVoiceContent = false;
    StartRecord();
    _voiceAnim = animImage->gameObject()->GetComponent<voiceAnim>();
    _voiceAnim->Reset();
    // The animation can end the recording by itself, through the same SayOver as the button.
    _voiceAnim->SetCallback([this] { SayOver(); },
                            [this](int left) {
                              listeningTitle->SetText(Tr("VoiceListening", left));
                            });
  } else {
    noMicPermissionPanel->SetActive(true);
  }
  Report("Voice2Text", "Click");
}

void ChatUI::SayOver() {
  // OnVoiceResult ignores texts while isVoiceRecording is set or the listening panel is open, so
  // both have to end before a result can be taken.
  StopRecord();
  listeningPanel->SetActive(false);
  translatePanel->SetActive(true);
  StartResultWait();
  Report("Voice2Text", "SayOver");
}

void ChatUI::StartRecord() {
  isVoiceRecording = true;
  // Lowered for the length of the recording and put back to 0 in StopRecord, so every start needs
  // its stop.
  if (setMasterVolume) setMasterVolume(-20);
  if (VoiceManager::instance) VoiceManager::instance->StartRecording();
}

void ChatUI::StopRecord() {
  isVoiceRecording = false;
  // Null until the first dictation has begun.
  if (_voiceAnim) _voiceAnim->Reset();
  if (VoiceManager::instance) VoiceManager::instance->StopRecording();
  if (setMasterVolume) setMasterVolume(0);
}

void ChatUI::StartResultWait() {
  // One wait at a time: an earlier one would otherwise report no result too soon for this round.
  voice5Delay.Stop();
  // Hosted by the game controller where there is one, so the wait does not hang on the page's own
  // object; ResultWait therefore checks that the page is still the current one.
  GameObject* host = GameController::manager ? GameController::manager->gameObject() : nullptr;
  voice5Delay = engine::StartRoutine(ResultWait(), host ? host->Handle() : std::weak_ptr<GameObject>{});
}

engine::Task<void> ChatUI::ResultWait() {
  co_await engine::WaitSeconds(5);
  // Five seconds on, the page may be gone or replaced, so this comes before any member is read.
  if (instance != this) co_return;
  // Holds only if the rider has not begun to record again and no notice was given for this round;
  // a text that arrives in time stops the wait itself.
  if (!isVoiceRecording && !listeningPanel->activeSelf() && !isShowVoiceResult) {
    isShowVoiceResult = true;
    ShowNoResult("VocieNoResult");
    // No text came: the engine goes back to room voice, so rooms are never left muted.
    auto* voice = VoiceManager::instance;
    if (voice && !voice->isRecording) voice->SetMode(engine::VoiceEngine::kModeRealTime);
  }
}

void ChatUI::ShowNoResult(const std::string& key) {
  translatePanel->SetActive(false);
  invalidResultText->SetText(Tr(key));
  invalidResultPanel->SetActive(true);
  // Restarted, so that a second notice gets its full two seconds and is not closed by the first
  // one's timer.
  noResultHide_.Stop();
  noResultHide_ = StartCoroutine(NoResultHide());
}

engine::Task<void> ChatUI::NoResultHide() {
  co_await engine::WaitSeconds(2);
  invalidResultPanel->SetActive(false);
  voicePanel->SetActive(false);
}

void ChatUI::OnVoiceResult(const std::string& text) {
  // Drops a text that comes after the rider cancelled or sent, or while a new recording is
  // running.
  if (cancelSendVoiceContent || isVoiceRecording || listeningPanel->activeSelf()) return;
  // An answer has come, even if it proves empty or too long, so the no-result wait must not fire
  // as well.
  voice5Delay.Stop();
  voiceContentText->SetText("");
  VoiceResult r = CleanVoiceText(text);
  if (r.kind == VoiceResult::Empty) {
    ShowNoResult("VocieNoResult");
    return;
  }
  if (r.kind == VoiceResult::TooLong) {
    ShowNoResult("VocieResultTooLong");
    return;
  }
  // A notice from just before may still be waiting to hide, and that would close voicePanel under
  // the send panel.
  noResultHide_.Stop();
  invalidResultPanel->SetActive(false);
  voiceRecognizeContent = r.text;
  voiceContentText->SetText(r.text);
  translatePanel->SetActive(false);
  voicePanel->SetActive(true);
  contentSendPanel->SetActive(true);
  // A newer text gets its own three seconds; the old countdown would send it early.
  countdown_.Stop();
  countdown_ = StartCoroutine(SendCountdown());
}

// Shows 3, 2 and 1 for a second each and then sends. If the rider has tapped Send or Cancel
// meanwhile, the last call does nothing.
engine::Task<void> ChatUI::SendCountdown() {
  for (int left = 3; left >= 1; --left) {
    voiceSendText->SetText(Tr("VoiceSendTime", left));
    co_await engine::WaitSeconds(1.0);
  }
  SendVoiceContent();
}

void ChatUI::SendVoiceContent() {
  if (voiceRecognizeContent.empty() || cancelSendVoiceContent) return;
  // Set before sending, so that the button and the countdown together send the text once; it also
  // shuts out results that come later.
  cancelSendVoiceContent = true;
  SendData(-1, voiceRecognizeContent, {});
  contentSendPanel->SetActive(false);
  voicePanel->SetActive(false);
  Report("Voice2Text", "Send");
}

void ChatUI::CheckZoloButtonEvent(const std::optional<ServerSceneInfo>& scene, const ButtonEventData& eventDat) {
  // Only the answer 1 counts as a press that opens dictation.
  if (ZOLOStatus::ZoloButtonClick(scene, eventDat) != 1) return;
  // The device button obeys the same limits as a tap on the screen: nothing happens while the
  // voice panel is open or the button is disabled, and OnVoiceButton still checks the switch.
  if (voicePanel->activeSelf() || !voiceButton->IsInteractable()) return;
  OnVoiceButton();
}

}  // namespace quorin
