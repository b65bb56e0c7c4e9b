// What the HTTP pipeline needs from the app around it: the rider's session values that go into
// headers, reports and logs, and the hooks it calls on failures (busy overlay, forced return to
// the login scene, toasts, language texts). The app shell installs its own implementation; until
// then a default with plain values is used.
//
//   class ShellHttpEnvironment : public HttpEnvironment {
//     std::string ServerToken() override { return GameController::instance->serverToken; }
//     void KickOffByHttp() override { Util::KickOffByHttp(); }
//   };
//   HttpEnvironment::Set(std::make_shared<ShellHttpEnvironment>());
//
// The value getters may be called from worker threads (the general-purpose client), so an
// implementation keeps them thread-safe (for example a snapshot refreshed on the main thread). A
// getter that throws makes its header use the fallback of the pipeline. The hooks are called on
// the main thread only.
//
// Sources in the app: token, guest flag, consent, version and region from the root state object
// (serverToken, bGuestLogined, privacyAgreed, version, gameServerType); the language from I18N;
// "UserID" from the key-value store; the node id and the device, session and show ids from the
// Util family; the machine from the device bridge; the hooks are LoadingUI::Hide, the forced
// return to the login scene, the root's full-screen toast and I18N::GetText.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/http/ServerConfig.h"

namespace quorin {

// Facts of the device for error reports and logs (sent only with privacy consent).
struct DeviceFacts {
  std::string os;                     // operating system description
  std::string deviceModel;            // "" when unknown
  std::string graphicsDeviceName;
  std::string graphicsDeviceVersion;  // graphics API version text
  std::string processorType;
  int processorFrequencyMHz = 0;
  int processorCount = 0;
  int64_t systemMemoryMB = 0;
  int64_t graphicsMemoryMB = 0;
};

class HttpEnvironment {
 public:
  virtual ~HttpEnvironment() = default;

  // --- Values (any thread) ---
  // Current language code as the app holds it (the headers lower-case it); "zh-cn" by default.
  virtual std::string Language() { return "zh-cn"; }
  // The rider's machine as a ConnectMode number (0 bicycle, 1 spinning bike, 2 rower).
  virtual int ConnectMode() { return 0; }
  // Node id of the rider's last successful login; 0 when none.
  virtual int64_t LastLogNid() { return 0; }
  // The signed-in rider's API token; "" before sign-in.
  virtual std::string ServerToken() { return ""; }
  // The stored user id text ("UserID" in the key-value store); "" when absent.
  virtual std::string StoredUserId() { return ""; }
  // The signed-in rider's user id; nothing when no one is signed in.
  virtual std::optional<uint32_t> SignedInUserId() { return std::nullopt; }
  // Signed in as a guest.
  virtual bool IsGuest() { return false; }
  // The install's id (GUID, lower-case, hyphenated). The default keeps one per process.
  virtual std::string DeviceId();
  // A GUID made once per process run.
  virtual std::string SessionId();
  // The show id, replaced each time the app returns to the foreground. The default keeps one.
  virtual std::string ShowId();
  // The application version text.
  virtual std::string AppVersion() { return "1.0.0"; }
  // The rider's region; China by default.
  virtual GameServerType ServerRegion() { return static_cast<GameServerType>(0); }
  // Privacy consent is known; device facts and the login name are sent only then.
  virtual bool PrivacyAgreed() { return false; }
  // Facts of this device (the default reads them from the system).
  virtual DeviceFacts Device();
  // Id of the ride content in use (for the riding-setting click); "" when none.
  virtual std::string ShareBehaviorId() { return ""; }
  // Game type code of the current ride mode for the rider's machine; 0 when none.
  virtual int GameType() { return 0; }

  // --- Hooks (main thread) ---
  // Hides the busy overlay; harmless when hidden.
  virtual void HideBusyOverlay() {}
  // The forced return to the login scene after code 599.
  virtual void KickOffByHttp();
  // Queues a full-screen toast.
  virtual void ShowWarning(const std::string& text);
  // The language text of a key; "" when missing.
  virtual std::string GetText(const std::string& key) { return ""; }
  // Name of the active scene (the default asks the engine).
  virtual std::string CurrentSceneName();

  // The environment in use (the default one until Set). Any thread.
  static std::shared_ptr<HttpEnvironment> Get();
  // Installs an environment; nullptr restores the default.
  static void Set(std::shared_ptr<HttpEnvironment> environment);

  // A new random GUID in 36-character hyphenated lower-case form.
  static std::string NewGuid();
};

}  // namespace quorin
