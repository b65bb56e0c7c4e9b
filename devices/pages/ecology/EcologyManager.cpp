/*
 * Runs each kit operation as a request whose answer comes back later through an On... callback.
 * Starting goes StartSport, OnStartSportStatus, RegisterSportData, OnRegisterSportDataStatus,
 * FinishSubscription; ending goes EndSport, OnEndSportStatus, UnregisterSportData,
 * OnUnregisterSportDataStatus. The flags isStartingSport and isEndingSport stay set across both
 * steps of their chain, and Update ends a chain whose deadline passes. ecologyType and deviceType
 * together say what is linked, and the queries compare them with the hub's connect mode. Status
 * changes go out as hub messages once the fields are updated, because subscribers read the queries
 * again.
 */
#include "devices/pages/ecology/EcologyManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include "devices/bridge/BLEBridge.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Scene.h"
#include "engine/SystemInfo.h"
#include "engine/text/Texts.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "net/http/Telemetry.h"
#include "shell/GameController.h"
#include "shell/I18N.h"

namespace quorin {

namespace {

constexpr const char* kPage = "Ecology";

// The one clock for all deadlines: they are set as Now() plus kAnswerTimeout and compared with
// Now() in Update and RestartSession, so both sides must keep using it.
double Now() { return engine::MainLoop::Get().UnscaledTime(); }

// Separates the scenes before a ride from the ride itself: it picks the dialog of a failed start
// and keeps a stopped session from triggering the ride's quit sequence.
bool InLoginOrHome() {
  int index = engine::SceneManager::ActiveScene().buildIndex();
  return index == 1 || index == 2;
}

// Can be null, so callers test the result before using it.
BLEBridge* Hub() { return BLEBridge::manager; }


}  // namespace

// Only logged: the rider sees the dialogs of StartFailed.
std::string EcologyDeviceError::GetErrorDetail(int code) {
  // ERR_TIMEOUT (-1) has no case of its own and gets the default text, as does any code the kit
  // might add.
  switch (code) {
    case SUCCESS: return "执行正常";  // not shown: logged
    case FAILED: return "没有安装华为运动健康App";  // not shown: logged
    case PARAM_INVALID:
    case ERR_API_EXECEPTION: return "与运动健康App通信中断";  // not shown: logged
    case ERR_DEVICE_EXCEPTION: return "设备数据读取失败或设备不支持功能";  // not shown: logged
    case ERR_HEALTH_VERSION_IS_NOT_SUPPORTED: return "运动健康App版本较低";  // not shown: logged
    case ERR_HEALTH_SERVICE_DISCONNECTED: return "与运动健康App的连接断开";  // not shown: logged
    case ERR_HMS_UNAVAILABLE_VERSION: return "HMS版本低";  // not shown: logged
    case ERR_REPEAT_EXCEPTION: return "使用相同模型重复订阅日常数据";  // not shown: logged
    case ERR_LIMIT_EXCEPTION: return "订阅日常数据使用模型数超过10个";  // not shown: logged
    case ERR_DEVICE_NOT_CONNECTED: return "未连接设备";  // not shown: logged
    case ERR_WRONG_DEVICE: return "选择了与运动类型不一致的设备类型";  // not shown: logged
    case ERR_CANCEL_SELECT_DEVICE: return "取消选择设备";  // not shown: logged
    case ERR_PERMISSION_EXCEPTION: return "隐私权限校验异常";  // not shown: logged
    case ERR_PRIVACY_USER_DENIED: return "用户未在华为运动健康App上同意隐私协议";  // not shown: logged
    case ERR_NETWORK: return "网络请求失败";  // not shown: logged
    case ERR_BLUETOOTH_NOT_ENABLED: return "蓝牙未开启";  // not shown: logged
    case ERR_LOCATION_PERMISSION_DENIED: return "定位权限未开启";  // not shown: logged
    case ERR_STORAGE_PERMISSION_DENIED: return "存储权限未开启";  // not shown: logged
    default: return "连接失败";  // not shown: logged
  }
}

// Relies on Awake having set `manager` by the time AddComponent returns; the new component is
// never assigned here.
EcologyManager* EcologyManager::Ensure() {
  if (manager) return manager;
  auto go = engine::GameObject::Create(kObjectName);
  go->DontDestroyOnLoad();
  go->AddComponent<EcologyManager>();
  return manager;
}

void EcologyManager::Awake() {
  if (manager && manager != this) {
    // One bridge for the run: a second one goes with its object.
    engine::GameObject::Destroy(gameObject());
    // Leaves before `manager` is touched, so the first bridge stays in place. The duplicate's
    // OnDestroy leaves it alone too, since it clears the pointer only for its own instance.
    return;
  }
  manager = this;
  // Determined once and kept for the run, so a phoneModel hook has to be installed before the
  // bridge is made. The plug-in object exists only when this is true, which is why each kit call
  // is guarded by huawei_.
  huawei_ = IsHuaweiDevice();
  if (huawei_) huaweiHealth = std::make_unique<engine::PluginObject>(kKitClass);
  // The names must match the messages the kit sends, letter for letter. The handlers are
  // registered on every phone, though only a phone with the kit object sends requests.
  auto* receiver = gameObject()->AddComponent<engine::MessageReceiver>();
  receiver->On("OnCheckLoginStatus", [this](const std::string& t) { OnCheckLoginStatus(t); });
  receiver->On("OnCancelAuthStatus", [this](const std::string& t) { OnCancelAuthStatus(t); });
  receiver->On("OnStartSportStatus", [this](const std::string& t) { OnStartSportStatus(t); });
  receiver->On("OnRegisterSportDataStatus", [this](const std::string& t) { OnRegisterSportDataStatus(t); });
  receiver->On("OnSportData", [this](const std::string& t) { OnSportData(t); });
  receiver->On("OnEndSportStatus", [this](const std::string& t) { OnEndSportStatus(t); });
  receiver->On("OnUnregisterSportDataStatus", [this](const std::string& t) { OnUnregisterSportDataStatus(t); });
}

void EcologyManager::OnDestroy() {
  if (manager == this) manager = nullptr;
}

// Turns a callback's text into a result code, accepting it only if the whole text is a number:
// "1004" gives 1004, while "", "0 ok" and a number too large for int give FAILED. An unreadable
// answer therefore takes the failure path and is reported like a real code 1, for example
// "StartSportFail1".
int EcologyManager::Code(const std::string& text) {
  try {
    size_t used = 0;
    int code = std::stoi(text, &used);
    // stoi stops at the first character that is not a digit, so without this check "0 ok" would
    // pass as SUCCESS.
    if (used == text.size()) return code;
  } catch (...) {
  }
  engine::Log::Warning("[Ecology] unreadable result code '", text, "'");
  return EcologyDeviceError::FAILED;
}

ConnectMode EcologyManager::Mode() const {
  auto* hub = Hub();
  // Bicycle is neither of the two modes the bridge serves, so without a hub the mode-dependent
  // queries answer false.
  return hub ? hub->connectMode() : ConnectMode::Bicycle;
}

// Logs the event and reports it once: an installed dataCollection hook replaces Telemetry rather
// than adding to it.
void EcologyManager::Event(const std::string& name) {
  engine::Log::Info("[Ecology] ", name);
  if (hooks.dataCollection) hooks.dataCollection(kPage, name);
  else Telemetry::SendEventToDataCollection(kPage, name);
}

// Sends the authorisation message for true and the connection message for false. Callers update
// flags and types first, since the message carries no state. Without a GameController nothing is
// sent.
void EcologyManager::Publish(bool auth) {
  auto* gc = GameController::manager;
  if (!gc) return;
  if (auth) gc->tinyMsgHub.Publish(ReceiveEcologyAuthStatus{});
  else gc->tinyMsgHub.Publish(ReceiveEcologyConnectStatus{});
}

// ------------------------------------------------------------------ queries

bool EcologyManager::IsHuaweiDevice() const {
  std::string model = hooks.phoneModel ? hooks.phoneModel() : engine::SystemInfo::DeviceModel();
  // The search below is for lower case, so "HUAWEI" and "Huawei" both match. The unsigned char
  // parameter matters because tolower is undefined for negative char values.
  std::transform(model.begin(), model.end(), model.begin(), [](unsigned char c) { return std::tolower(c); });
  return model.find("huawei") != std::string::npos;
}

// Needs mode, ecosystem and machine to agree. deviceType alone proves nothing, because StartSport
// sets it before the kit has answered, and switching the connect mode makes this false while the
// session still runs.
bool EcologyManager::IsConnetedEcologyBike() const {
  return Mode() == ConnectMode::SpinningBike && ecologyType == EcologyType::Huawei &&
         deviceType == EcologyDeviceType::SpinningBike;
}

bool EcologyManager::IsConnetedEcologyRower() const {
  return Mode() == ConnectMode::Rower && ecologyType == EcologyType::Huawei && deviceType == EcologyDeviceType::Rower;
}

bool EcologyManager::IsConnectEcologyInCurMode() const { return IsConnetedEcologyBike() || IsConnetedEcologyRower(); }

// Ignores the connect mode, unlike IsConnectEcologyInCurMode: with a bike linked and the mode on
// Rower this is true and the other is false.
bool EcologyManager::IsConnectEcology() const {
  return ecologyType == EcologyType::Huawei &&
         (deviceType == EcologyDeviceType::SpinningBike || deviceType == EcologyDeviceType::Rower);
}

// A heart value of 0 counts as no reading; ResetDeviceData and the clamping setter both produce
// it.
bool EcologyManager::IsHasHeart() const { return IsConnectEcologyInCurMode() && deviceData.Heart() > 0; }

bool EcologyManager::IsExclusiveDevice(BLEType bleType) const {
  return (bleType == BLEType::SpinningBike && IsConnetedEcologyBike()) ||
         (bleType == BLEType::Rower && IsConnetedEcologyRower());
}

// Leaves ecologyType out on purpose of its callers: they ask before FinishSubscription has set it,
// to see whether the mode still fits the machine the session was started for.
bool EcologyManager::IsConnectCorrectModel() const {
  ConnectMode m = Mode();
  return (deviceType == EcologyDeviceType::SpinningBike && m == ConnectMode::SpinningBike) ||
         (deviceType == EcologyDeviceType::Rower && m == ConnectMode::Rower);
}

// ------------------------------------------------------------------ A. authorisation

void EcologyManager::CheckLoginStatus() {
  if (!huawei_) return;
  if (isCheckingAuth) {
    engine::Log::Info("[Ecology] an authorisation check is already out");
    return;
  }
  // Flag and deadline are set before the call, so they are in place whenever the answer arrives.
  // OnCheckLoginStatus clears both, or Update does after 20 seconds.
  isCheckingAuth = true;
  checkDeadline_ = Now() + kAnswerTimeout;
  huaweiHealth->Call("checkLoginStatus");
}

void EcologyManager::LoginHealth() {
  if (huawei_) huaweiHealth->Call("loginHealth");
}

void EcologyManager::OnCheckLoginStatus(const std::string& text) {
  isAuth = Code(text) == EcologyDeviceError::SUCCESS;
  isCheckingAuth = false;
  checkDeadline_ = 0;
  if (subscriptionAwaitsAuth_) {
    // The subscription accepted while this answer was out goes on or ends now.
    subscriptionAwaitsAuth_ = false;
    // The mode is tested again because it may have changed while the answer was out. On a refusal
    // or a mismatch the link fields are emptied and the session, already running in the kit, is
    // ended.
    if (isAuth && IsConnectCorrectModel()) {
      FinishSubscription();
    } else {
      isStartingSport = false;
      startDeadline_ = 0;
      ecologyType = EcologyType::Empty;
      deviceType = EcologyDeviceType::Empty;
      EndSport();
    }
  }
  Publish(true);
}

// ------------------------------------------------------------------ B. session start

void EcologyManager::StartSport() {
  if (!huawei_) return;
  if (isStartingSport) {
    engine::Log::Info("[Ecology] a session start is already out");
    return;
  }
  // The machine comes from the connect mode at this moment: SpinningBike sends 0, Rower 1 and any
  // other mode -1. ecologyType is not touched, so StartFailed can still tell whether an earlier
  // session was linked.
  switch (Mode()) {
    case ConnectMode::SpinningBike: deviceType = EcologyDeviceType::SpinningBike; break;
    case ConnectMode::Rower: deviceType = EcologyDeviceType::Rower; break;
    default: deviceType = EcologyDeviceType::Empty; break;
  }
  isActivelyStop = false;
  // Must be set before the call, because OnStartSportStatus drops any answer that arrives while it
  // is false, such as one that comes after the time-out.
  isStartingSport = true;
  startDeadline_ = Now() + kAnswerTimeout;
  huaweiHealth->Call("startSport", {static_cast<int64_t>(static_cast<int>(deviceType))});
}

void EcologyManager::OnStartSportStatus(const std::string& text) {
  if (!isStartingSport) {
    engine::Log::Warning("[Ecology] a start answer without a start out (", text, "): ignored");
    return;
  }
  int code = Code(text);
  if (code == EcologyDeviceError::SUCCESS) {
    Event("StartSportSucc");
    // isStartingSport stays true here: the start counts as finished only when the subscription has
    // been answered.
    RegisterSportData();
    return;
  }
  StartFailed(code);
}

void EcologyManager::StartFailed(int code) {
  Event("StartSportFail" + std::to_string(code));
  engine::Log::Warning("[Ecology] start failed: ", EcologyDeviceError::GetErrorDetail(code));
  if (auto* gc = GameController::manager; gc && gc->infoConfirmAlert) {
    // A start can also fail during a ride, through RestartSession, so outside the login and home
    // scenes the text speaks of a lost connection instead of a first attempt.
    if (InLoginOrHome())
      gc->infoConfirmAlert->ShowWithText(
          "Tips",
          Tr("Connection failed, please retry after check the equipment status. * if you want to connect a new device, please in huawei's fitness to add new equipment, Quorin back to connect *"),
          {}, {}, Tr("确定"), "", ConfirmAlertType::Single);
    else
      gc->infoConfirmAlert->ShowWithText("Tips",
                                         Tr("您的设备已断开连接，请检查华为运动健康是否后台运行， 并尝试重新连接设备。"), {},
                                         {}, Tr("我知道了"), "", ConfirmAlertType::Single);
  }
  isStartingSport = false;
  startDeadline_ = 0;
  // Unlinks only if an earlier session had set ecologyType to Huawei. On a first start it is still
  // Empty, both queries are false and the hub's slot is left alone.
  if (auto* hub = Hub()) {
    if (IsConnetedEcologyBike()) hub->UnlinkDevice(BLEType::SpinningBike);
    else if (IsConnetedEcologyRower()) hub->UnlinkDevice(BLEType::Rower);
  }
  Publish(false);
}

// ------------------------------------------------------------------ C. subscription

void EcologyManager::RegisterSportData() {
  if (!huawei_) return;
  // Gives the second step its own 20 seconds, so a start may take up to about 40. Outside a start
  // no deadline is armed, as its answer would be ignored.
  if (isStartingSport) startDeadline_ = Now() + kAnswerTimeout;
  huaweiHealth->Call("registerSportData");
}

void EcologyManager::OnRegisterSportDataStatus(const std::string& text) {
  if (!isStartingSport) {
    engine::Log::Warning("[Ecology] a subscription answer without a start out (", text, "): ignored");
    return;
  }
  int code = Code(text);
  if (code != EcologyDeviceError::SUCCESS) {
    // Emptied before Publish, so subscribers that query the bridge already see no linked machine.
    ecologyType = EcologyType::Empty;
    deviceType = EcologyDeviceType::Empty;
    Event("RegSportFail" + std::to_string(code));
    isStartingSport = false;
    startDeadline_ = 0;
    Publish(false);
    return;
  }
  // Applies only while isAuth is false: a rider already known as authorised goes straight on, even
  // with a new check out.
  if (IsConnectCorrectModel() && !isAuth && isCheckingAuth) {
    // The authorisation check is still out: its answer decides (a late "yes" keeps the session).
    subscriptionAwaitsAuth_ = true;
    // Stops the start's time limit while isStartingSport stays set. From here checkDeadline_
    // bounds the wait; otherwise Update could report a failed start for a session the kit had
    // accepted.
    startDeadline_ = 0;
    return;
  }
  // The kit has a running, subscribed session that the app cannot use, so it is ended instead of
  // merely forgotten.
  if (!IsConnectCorrectModel() || !isAuth) {
    isStartingSport = false;
    startDeadline_ = 0;
    ecologyType = EcologyType::Empty;
    deviceType = EcologyDeviceType::Empty;
    EndSport();
    return;
  }
  FinishSubscription();
}

// Links the machine: sets the types, fills the hub's slot with a virtual device, then closes the
// start. Both callers have checked IsConnectCorrectModel, so the mode is Rower or SpinningBike and
// the else branch below means the bike.
void EcologyManager::FinishSubscription() {
  ecologyType = EcologyType::Huawei;
  BLEType slot = BLEType::SpinningBike;
  BLEBriefInfo info;
  info.isEcology = true;
  if (Mode() == ConnectMode::Rower) {
    deviceType = EcologyDeviceType::Rower;
    slot = BLEType::Rower;
    info.name = "Huawei Health Rower";
    info.uuid = "11111111";
  } else {
    deviceType = EcologyDeviceType::SpinningBike;
    info.name = "Huawei Health Spinning Bike";
    info.uuid = "00000000";
  }
  if (auto* hub = Hub()) {
    // A device in the slot that did not come from the ecosystem is unlinked first, so the virtual
    // one does not take the place of a live link.
    if (auto d = hub->GetDeviceInfoByType(slot); d && !d->isEcology) hub->UnlinkDevice(slot);
    hub->NewDeviceIn(slot, info);
    hub->SetConnectionStatusByType(ToInt(slot), 1);
    hub->SetDefaultPowerDevice(ToInt(slot));
    hub->StoreConnectedDevice();
  }
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
    gc->fullScreenWarningAlert->Show(Tr("You have successfully connected devices"));
  Event("RegSportSucc");
  // Cleared before Publish, so a subscriber sees the start as finished and may begin another
  // request.
  isStartingSport = false;
  startDeadline_ = 0;
  Publish(false);
}

// ------------------------------------------------------------------ D. live data

void EcologyManager::OnSportData(const std::string& text) {
  // With exceptions turned off, bad JSON yields a discarded value, which is not an object and is
  // caught by the next test. A state written as 2.0 is rejected too, since it is not an integer.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("state") || !j["state"].is_number_integer()) {
    engine::Log::Warning("[Ecology] unreadable sport data: ", text.substr(0, 120));
    return;
  }
  int state = j["state"].get<int>();
  // Every state but RUNNING, pause included, zeroes the live values and marks the session for a
  // restart at the next ride entry.
  if (state != EcologyDeviceState::SPORT_STATUS_RUNNING) {
    ResetDeviceData();
    isActivelyStop = true;
    // Before a ride there is nothing to quit; isActivelyStop stays set and lets RestartSession act
    // later. During a ride only STOPPED starts the quit sequence.
    if (InLoginOrHome()) return;
    if (state == EcologyDeviceState::SPORT_STATUS_STOPPED) {
      engine::Log::Info("[Ecology] the health service stopped the session: the ride ends");
      if (hooks.startToQuitGame) hooks.startToQuitGame();
    }
    return;
  }
  deviceData.state = EcologyDeviceState::SPORT_STATUS_RUNNING;
  // Each key in order; a key missing or of the wrong kind ends this message there.
  auto integer = [&](const char* key, auto&& store) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) {
      engine::Log::Warning("[Ecology] sport data: \"", key, "\" missing or not a whole number");
      return false;
    }
    store(it->template get<int>());
    return true;
  };
  // Accepts whole numbers as well as fractions, so a distance of 5 is as good as 5.0.
  auto number = [&](const char* key, auto&& store) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
      engine::Log::Warning("[Ecology] sport data: \"", key, "\" missing or not a number");
      return false;
    }
    store(it->template get<double>());
    return true;
  };
  auto& d = deviceData;
  // The && chain stops at the first bad key, and values stored before it are kept. If "calorie" is
  // missing, cadence is new but calories, distance and everything after them keep their old
  // values. Rounding turns a paddleFrequency of 24.5 into 24 and 25.5 into 26.
  bool ok = integer("resultCode", [&](int v) { d.resultCode = v; }) &&
            // Halves go to the even neighbour (the default rounding mode).
            number("paddleFrequency", [&](double v) { d.PaddleFrequency(static_cast<int>(std::nearbyint(v))); }) &&
            integer("totalPaddle", [&](int v) { d.TotalPaddle(v); }) &&
            integer("cadence", [&](int v) { d.Cadence(v); }) &&
            number("calorie", [&](double v) { d.Cal(static_cast<float>(v)); }) &&
            number("distance", [&](double v) { d.Distance(static_cast<float>(v)); }) &&
            number("duration", [&](double v) { d.Duration(static_cast<float>(v)); }) &&
            integer("heart", [&](int v) { d.Heart(v); }) && integer("level", [&](int v) { d.Level(v); }) &&
            integer("power", [&](int v) { d.Power(v); }) &&
            number("speed", [&](double v) { d.Speed(static_cast<float>(v)); });
  (void)ok;
  auto& rider = BLEBridge::hooks.rider;
  if (IsConnetedEcologyRower() && rider.hasBike && rider.hasBike()) {
    // Read before setStrokeCount stores the new total, so the difference below is the strokes
    // since the last message: 118 before and 120 now advance the animation by 2.
    int before = rider.strokeCount ? rider.strokeCount() : 0;
    if (rider.setStrokeCount) rider.setStrokeCount(d.TotalPaddle());
    if (rider.setStrokeRate) rider.setStrokeRate(static_cast<float>(d.PaddleFrequency()));
    if (rider.advanceAnimation) rider.advanceAnimation(d.TotalPaddle() - before, 1.0f, false, false);
  }
}

// Leaves level, state and resultCode as they were.
void EcologyManager::ResetDeviceData() {
  auto& d = deviceData;
  d.PaddleFrequency(0);
  d.TotalPaddle(0);
  d.Cadence(0);
  d.Cal(0);
  d.Distance(0);
  d.Duration(0);
  d.Heart(0);
  d.Power(0);
  d.Speed(0);
}

// ------------------------------------------------------------------ E./F. session end

void EcologyManager::EndSport() {
  if (!huawei_) return;
  if (isEndingSport) {
    engine::Log::Info("[Ecology] a session end is already out");
    return;
  }
  // Withdraws the restart mark, so one stop leads to at most one restart attempt.
  isActivelyStop = false;
  isEndingSport = true;
  endDeadline_ = Now() + kAnswerTimeout;
  huaweiHealth->Call("endSport");
}

void EcologyManager::OnEndSportStatus(const std::string& text) {
  if (!isEndingSport) {
    engine::Log::Warning("[Ecology] an end answer without an end out (", text, "): ignored");
    return;
  }
  int code = Code(text);
  if (code == EcologyDeviceError::SUCCESS) {
    Event("EndSportSucc");
    // isEndingSport stays true until the unsubscription is answered; clearing it here would make
    // that answer be ignored.
    UnregisterSportData();
    return;
  }
  Event("EndSportFail" + std::to_string(code));
  isEndingSport = false;
  endDeadline_ = 0;
}

void EcologyManager::UnregisterSportData() {
  if (!huawei_) return;
  // Restarts the limit for the second step of the end, as RegisterSportData does for the start.
  if (isEndingSport) endDeadline_ = Now() + kAnswerTimeout;
  huaweiHealth->Call("unregisterSportData");
}

void EcologyManager::OnUnregisterSportDataStatus(const std::string& text) {
  if (!isEndingSport) {
    engine::Log::Warning("[Ecology] an unsubscription answer without an end out (", text, "): ignored");
    return;
  }
  int code = Code(text);
  if (code == EcologyDeviceError::SUCCESS) {
    ecologyType = EcologyType::Empty;
    deviceType = EcologyDeviceType::Empty;
    Event("UnregSportSucc");
    if (auto* hub = Hub()) {
      // The mode has to pick the slot, because the types were emptied just above and the
      // IsConneted queries would both be false.
      if (Mode() == ConnectMode::SpinningBike) hub->UnlinkDevice(BLEType::SpinningBike);
      else if (Mode() == ConnectMode::Rower) hub->UnlinkDevice(BLEType::Rower);
    }
  } else {
    Event("UnregSportFail" + std::to_string(code));
  }
  // Cleared after a failure too, so that another EndSport can go out; in that case the link fields
  // remain.
  isEndingSport = false;
  endDeadline_ = 0;
  Publish(false);
}

// ------------------------------------------------------------------ G. withdrawal

void EcologyManager::CancelScope() {
  if (huawei_) huaweiHealth->Call("cancelScope");
}

// Has no flag or deadline to check, so an answer is accepted whenever it comes. A failed
// withdrawal leaves the rider counted as authorised.
void EcologyManager::OnCancelAuthStatus(const std::string& text) {
  int code = Code(text);
  if (code == EcologyDeviceError::SUCCESS) {
    Event("CancelAuthSucc");
    isAuth = false;
  } else {
    Event("CancelAuthFail" + std::to_string(code));
    isAuth = true;
  }
  Publish(true);
}

// ------------------------------------------------------------------ trainer control

void EcologyManager::SendTargetPower(float power, float cadence) {
  if (!huawei_) return;
  // The fraction is cut off, not rounded: 187.9 is sent as 187.
  huaweiHealth->Call("sendTargetPower", {static_cast<int64_t>(static_cast<int>(power)),
                                         static_cast<int64_t>(static_cast<int>(cadence))});
}

void EcologyManager::SendResistance(float slope, float speed) {
  if (!huawei_) return;
  // Weight comes from the hook if installed, otherwise from the signed-in rider, and stays 0 when
  // there is neither.
  float weight = 0;
  if (hooks.riderWeight) weight = hooks.riderWeight();
  else if (auto* gc = GameController::manager) weight = gc->userInfo.weight;
  // The slope is divided by 100 for the kit: 5 becomes 0.05.
  huaweiHealth->Call("SendResistance", {static_cast<double>(slope / 100.0f), static_cast<double>(speed),
                                        static_cast<double>(weight)});
}

// ------------------------------------------------------------------ H. restart at ride entry

void EcologyManager::EnterGame() { engine::StartRoutine(RestartSession(), gameObject()->Handle()); }

// Only a linked session in the current mode that was marked as stopped is restarted. The old one
// must end first, because its late unsubscription answer would empty the types that StartSport
// sets.
engine::Task<void> EcologyManager::RestartSession() {
  if (!huawei_ || !IsConnectEcologyInCurMode() || !isActivelyStop) co_return;
  engine::Log::Info("[Ecology] the stopped session is restarted for the ride");
  EndSport();
  double deadline = Now() + kAnswerTimeout;
  // Polls for the types that OnUnregisterSportDataStatus empties. This one limit covers both
  // answers of the end, though each has its own deadline in Update.
  co_await engine::WaitUntil([this, deadline] {
    return !(IsConnetedEcologyBike() || IsConnetedEcologyRower()) || Now() >= deadline;
  });
  if (IsConnetedEcologyBike() || IsConnetedEcologyRower()) {
    engine::Log::Warning("[Ecology] the session did not end within ", kAnswerTimeout, " s: no restart");
    co_return;
  }
  StartSport();
}

// ------------------------------------------------------------------ time limits

void EcologyManager::Update() {
  double now = Now();
  if (checkDeadline_ > 0 && now >= checkDeadline_) {
    engine::Log::Warning("[Ecology] the authorisation check got no answer");
    checkDeadline_ = 0;
    isCheckingAuth = false;
    // No answer is treated like a refusal: the subscription waiting for it is dropped and the
    // kit's session ended. isAuth itself keeps its last value.
    if (subscriptionAwaitsAuth_) {
      subscriptionAwaitsAuth_ = false;
      isStartingSport = false;
      ecologyType = EcologyType::Empty;
      deviceType = EcologyDeviceType::Empty;
      EndSport();
    }
    Publish(true);
  }
  // Covers both the start and the subscription, which share this deadline. It is zeroed first so
  // the failure is handled once, and the event reads "StartSportFail-1".
  if (startDeadline_ > 0 && now >= startDeadline_) {
    engine::Log::Warning("[Ecology] the session start got no answer");
    startDeadline_ = 0;
    StartFailed(EcologyDeviceError::ERR_TIMEOUT);
  }
  if (endDeadline_ > 0 && now >= endDeadline_) {
    engine::Log::Warning("[Ecology] the session end got no answer");
    // The link fields are kept, since nothing confirmed that the session ended; only the request
    // is released so it can be sent again.
    endDeadline_ = 0;
    Event("EndSportFail" + std::to_string(EcologyDeviceError::ERR_TIMEOUT));
    isEndingSport = false;
    Publish(false);
  }
}

}  // namespace quorin
