// The bridge to the phone maker's health ecosystem: on a phone of that maker a spinning bike or
// rowing machine linked in its health service becomes a device of the app without pairing. The
// bridge asks the service's kit (a native plug-in) whether the rider has authorised the app,
// starts and ends a sport session, subscribes to its live data, puts a virtual device into the
// machine's slot, keeps the latest values for the device hub, forwards the ride's trainer
// control and restarts a session the service stopped at the next ride entry. On any other phone
// every operation does nothing and every query answers false.
//
//   auto* eco = EcologyManager::Ensure();        // one for the whole run
//   eco->CheckLoginStatus();
//   eco->StartSport();                           // answers arrive as kit callbacks
//   if (eco->IsConnetedEcologyBike()) power = eco->deviceData.Power();
//
// Main thread only: the kit's callbacks are engine messages delivered on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/DeviceTypes.h"
#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/plugins/NativePlugin.h"
#include "shell/MessageHub.h"

namespace quorin {

enum class EcologyType : int { Empty = 0, Huawei = 1 };
enum class EcologyDeviceType : int { Empty = -1, SpinningBike = 0, Rower = 1 };

// The session states the sport data reports.
struct EcologyDeviceState {
  static constexpr int SPORT_STATUS_STARTED = 0;
  static constexpr int SPORT_STATUS_PAUSED = 1;
  static constexpr int SPORT_STATUS_RUNNING = 2;
  static constexpr int SPORT_STATUS_RESUMED = 3;
  static constexpr int SPORT_STATUS_STOPPED = 4;
};

// The result codes of the kit's status callbacks.
struct EcologyDeviceError {
  static constexpr int SUCCESS = 0;
  static constexpr int FAILED = 1;
  static constexpr int PARAM_INVALID = 2;
  static constexpr int ERR_API_EXECEPTION = 4;
  static constexpr int ERR_DEVICE_EXCEPTION = 5;
  static constexpr int ERR_HEALTH_VERSION_IS_NOT_SUPPORTED = 30;
  static constexpr int ERR_HEALTH_SERVICE_DISCONNECTED = 31;
  static constexpr int ERR_HMS_UNAVAILABLE_VERSION = 32;
  static constexpr int ERR_REPEAT_EXCEPTION = 101;
  static constexpr int ERR_LIMIT_EXCEPTION = 102;
  static constexpr int ERR_DEVICE_NOT_CONNECTED = 150;
  static constexpr int ERR_WRONG_DEVICE = 151;
  static constexpr int ERR_CANCEL_SELECT_DEVICE = 152;
  static constexpr int ERR_PERMISSION_EXCEPTION = 1001;
  static constexpr int ERR_PRIVACY_USER_DENIED = 1003;
  static constexpr int ERR_NETWORK = 1004;
  static constexpr int ERR_BLUETOOTH_NOT_ENABLED = 1005;
  static constexpr int ERR_LOCATION_PERMISSION_DENIED = 1006;
  static constexpr int ERR_STORAGE_PERMISSION_DENIED = 1007;
  // Our own code for a request the kit left unanswered for `EcologyManager::kAnswerTimeout`.
  static constexpr int ERR_TIMEOUT = -1;
  // The description text of a code ("连接失败" for any code not listed).
  static std::string GetErrorDetail(int code);
};

// The latest live values of the linked machine; each setter clamps as its comment says.
class EcologyDeviceData {
 public:
  int Power() const { return _power; }
  void Power(int v) { _power = v < 0 ? 0 : v; }  // negative: 0
  float Speed() const { return _speed; }
  void Speed(float v) { _speed = v <= 0 ? 0 : v; }
  int Cadence() const { return _cadence; }
  void Cadence(int v) { _cadence = v < 0 ? 0 : v; }
  float Distance() const { return _distance; }
  void Distance(float v) { _distance = v <= 0 ? 0 : v; }
  float Duration() const { return _duration; }
  void Duration(float v) { _duration = v <= 0 ? 0 : v; }
  int Level() const { return _level; }
  void Level(int v) { _level = v; }  // kept as it comes, negative included
  float Cal() const { return _cal; }
  void Cal(float v) { _cal = v <= 0 ? 0 : v; }
  int Heart() const { return _heart; }
  void Heart(int v) { _heart = v < 0 ? 0 : v; }
  int TotalPaddle() const { return _totalPaddle; }
  void TotalPaddle(int v) { _totalPaddle = v < 0 ? 0 : v; }
  int PaddleFrequency() const { return _paddleFrequency; }
  void PaddleFrequency(int v) { _paddleFrequency = v < 0 ? 0 : v; }

  int state = EcologyDeviceState::SPORT_STATUS_STARTED;
  int resultCode = 0;

 private:
  int _power = 0;
  float _speed = 0;
  int _cadence = 0;
  float _distance = 0, _duration = 0;
  int _level = 0;
  float _cal = 0;
  int _heart = 0, _totalPaddle = 0, _paddleFrequency = 0;
};

// Hub messages of the bridge (no data: subscribers read the queries again).
struct ReceiveEcologyAuthStatus : HubMessage {};
struct ReceiveEcologyConnectStatus : HubMessage {};

class EcologyManager : public engine::Component {
 public:
  static constexpr const char* kKitClass = "com.halvik.quorinMatch.HuaweiHealthExtentedKit";
  // The kit addresses its callbacks to the object of this name.
  static constexpr const char* kObjectName = "EcologyManager";
  // Seconds an outstanding request (and the restart's wait for the session to end) may take.
  static constexpr double kAnswerTimeout = 20.0;

  // What the bridge needs of parts built after the device pages; every member may stay empty.
  struct Hooks {
    std::function<std::string()> phoneModel;   // default: the system's model text
    std::function<void()> startToQuitGame;     // the ride's quit sequence
    std::function<float()> riderWeight;        // default: the signed-in rider's weight
    std::function<void(const std::string& page, const std::string& event)> dataCollection;
  };
  static inline Hooks hooks;

  static inline EcologyManager* manager = nullptr;

  EcologyType ecologyType = EcologyType::Empty;
  EcologyDeviceType deviceType = EcologyDeviceType::Empty;
  bool isActivelyStop = false;
  EcologyDeviceData deviceData;
  std::string huaweiHelpUrl;
  bool isAuth = false;
  std::unique_ptr<engine::PluginObject> huaweiHealth;
  bool isCheckingAuth = false;
  bool isStartingSport = false;
  bool isEndingSport = false;

  // The bridge of the run, made (on an object that survives scene changes) on first use.
  static EcologyManager* Ensure();

  void CheckLoginStatus();
  void LoginHealth();
  void CancelScope();
  void StartSport();
  void EndSport();
  void RegisterSportData();
  void UnregisterSportData();
  void SendTargetPower(float power, float cadence);
  void SendResistance(float slope, float speed);
  // Restarts a session the health service stopped (asynchronous; nobody waits for it).
  void EnterGame();
  void ResetDeviceData();

  // The kit's callbacks (their text: a result code in decimal, or the sport data).
  void OnCheckLoginStatus(const std::string& text);
  void OnCancelAuthStatus(const std::string& text);
  void OnStartSportStatus(const std::string& text);
  void OnRegisterSportDataStatus(const std::string& text);
  void OnSportData(const std::string& text);
  void OnEndSportStatus(const std::string& text);
  void OnUnregisterSportDataStatus(const std::string& text);

  bool IsHuaweiDevice() const;
  bool IsConnetedEcologyBike() const;
  bool IsConnetedEcologyRower() const;
  bool IsConnectEcologyInCurMode() const;
  bool IsConnectEcology() const;
  bool IsHasHeart() const;
  bool IsExclusiveDevice(BLEType bleType) const;
  bool IsConnectCorrectModel() const;
  bool IsAuth() const { return isAuth; }
  bool IsCheckingAuth() const { return isCheckingAuth; }
  bool IsStartingSport() const { return isStartingSport; }
  bool IsEndingSport() const { return isEndingSport; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Task<void> RestartSession();
  void Event(const std::string& name);
  void Publish(bool auth);
  void FinishSubscription();
  // Handles a start that failed with `code` (the kit's answer or our time-out).
  void StartFailed(int code);
  static int Code(const std::string& text);
  ConnectMode Mode() const;

  bool huawei_ = false;
  // When each outstanding request times out (0: none outstanding).
  double checkDeadline_ = 0, startDeadline_ = 0, endDeadline_ = 0;
  // A subscription was accepted while the authorisation check was still out: it waits for that
  // answer instead of ending the session.
  bool subscriptionAwaitsAuth_ = false;
};

}  // namespace quorin
