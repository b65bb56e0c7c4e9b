// The login state of the run: which login page and dialog show, the two consents, the panels,
// the remembered user name, the password digest typed in this run, and the real-time node list
// with the chosen node. Every change goes through a LoginData operation, which then redraws
// every registered view. Also the hub messages of the login pages.
//
//   int id = LoginData::AddUIFreshEvent([this] { FreshView(); });
//   LoginData::ChangeAlertPage(LoginAlertType::AccountLogin);
//   LoginData::RemoveFreshEvent(id);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/realtime/RoomMan.h"
#include "net/session/SessionRide.h"  // LoginEventMsg, LoginViewEvent
#include "shell/MessageHub.h"

namespace quorin {

enum class LoginPageType : int { None = 0, IndexLogin = 1, QuickLogin = 2 };
enum class LoginAlertType : int { None = 0, SwitchAccount = 1, AccountLogin = 2, Register = 3, Find = 4, Register1 = 5 };
// The remembered nickname changed (the quick-login greeting redraws).
struct UpdateNickNameUIMsg : HubMessage {};

class LoginStatus {
 public:
  // Loads the remembered user name and password (moving an earlier version's stored values
  // into the keyring) and turns the password into this run's digest.
  LoginStatus();

  std::vector<ServerStatus> serverList;
  std::string lastLogServerName;
  bool showServer = false, showSetting = false;
  bool agreeProtocal = false, agreeAdult = false;
  LoginPageType pageType = LoginPageType::None;
  LoginAlertType alertType = LoginAlertType::None;

  const std::string& username() const { return username_; }
  // Sets the user name and remembers it (Util::SaveUsernameSettings).
  void username(const std::string& name);
  // Keeps the MD5 digest of the typed password for this run and remembers the password in the
  // desktop keyring when one answers ("" forgets it).
  void password(const std::string& typed);
  const std::string& md5pass() const { return md5pass_; }
  // True when the last password set was remembered in the keyring.
  bool passwordRemembered() const { return passwordRemembered_; }
  // Whether the remembered login can sign in again without the password being typed: a token
  // in the keyring, or a password digest (remembered in the keyring, or typed in this run).
  bool CanSignInAgain() const;

 private:
  std::string username_, md5pass_;
  bool passwordRemembered_ = false;
};

class LoginData {
 public:
  // The state (created on first use).
  static LoginStatus& status();
  // Forgets the state and the callbacks (tests, a fresh run).
  static void Reset();

  // Registers a redraw; returns its id for RemoveFreshEvent.
  static int AddUIFreshEvent(std::function<void()> callback);
  static void RemoveFreshEvent(int id);
  // Calls every redraw in registration order.
  static void Fresh();

  static void ChangeLoginPage(LoginPageType type);
  static void ChangeAlertPage(LoginAlertType type);
  static void ChangeProtocalStatus(bool flag);
  static void ChangeAdultStatus(bool flag);
  static void ChangeSettingPanelStatus(bool flag);
  static void ChangeServerPanelStatus(bool flag);
  // Sets the user name (stored) and this run's password digest, then redraws.
  static void UpdateUserNameAndPassword(const std::string& name, const std::string& password);
  // True while the agreement was never accepted on this installation ("firstLaunch" is "0").
  static bool FirstLaunch();

  // Rebuilds the node list from a node-list reply and selects a node: the recommended one, else
  // the last used, else the first. Unreadable data empties the list. Redraws.
  static void UpdateServerListRequest(const nlohmann::json& data);
  // A ping result: above 10000 ms the first node of that name is disabled, else its delay.
  static void UpdateServerDelayStatus(const std::string& name, float delay);
  // The chosen node (also the session's selectedServer when the session exists).
  static std::optional<ServerStatus> SelectedServer();
  static void SelectServer(const ServerStatus& node);
  // Remembers the chosen node ("lastLogServerName", "lastLogNid"), redraws, runs `success`.
  static void LoginSuccessful(std::function<void()> success);
};

}  // namespace quorin
