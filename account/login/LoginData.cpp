#include "account/login/LoginData.h"

#include <utility>

#include "account/login/AccountUtil.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "foundation/StringExtension.h"
#include "foundation/UtilTables.h"
#include "net/session/NetworkController.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

namespace {

struct State {
  LoginStatus status;
  std::vector<std::pair<int, std::function<void()>>> callbacks;
  int nextId = 1;
  std::optional<ServerStatus> selected;
};

std::unique_ptr<State>& Current() {
  static std::unique_ptr<State> state;
  return state;
}

State& S() {
  auto& s = Current();
  if (!s) s = std::make_unique<State>();
  return *s;
}

}  // namespace

LoginStatus::LoginStatus() {
  lastLogServerName = engine::KeyValueStore::Get().GetString("lastLogServerName", "");
  username(Util::GetUsernameFromSettings());
  const std::string remembered = Util::GetPasswordFromSettings();
  if (!remembered.empty()) password(remembered);
}

bool LoginStatus::CanSignInAgain() const { return !md5pass_.empty() || !Util::GetTokenFromSettings().empty(); }

void LoginStatus::username(const std::string& name) {
  username_ = name;
  Util::SaveUsernameSettings(name);
}

void LoginStatus::password(const std::string& typed) {
  md5pass_ = typed.empty() ? "" : StringExtension::ConvertToMD5(typed);
  passwordRemembered_ = Util::SavePasswordSettings(typed) && !typed.empty();
}

LoginStatus& LoginData::status() { return S().status; }

void LoginData::Reset() { Current().reset(); }

int LoginData::AddUIFreshEvent(std::function<void()> callback) {
  int id = S().nextId++;
  S().callbacks.emplace_back(id, std::move(callback));
  return id;
}

void LoginData::RemoveFreshEvent(int id) {
  auto& cbs = S().callbacks;
  std::erase_if(cbs, [id](const auto& c) { return c.first == id; });
}

void LoginData::Fresh() {
  auto cbs = S().callbacks;  // a redraw may add or remove views
  for (auto& [id, cb] : cbs)
    if (cb) cb();
}

void LoginData::ChangeLoginPage(LoginPageType type) {
  status().pageType = type;
  Fresh();
}
void LoginData::ChangeAlertPage(LoginAlertType type) {
  status().alertType = type;
  Fresh();
}
void LoginData::ChangeProtocalStatus(bool flag) {
  status().agreeProtocal = flag;
  Fresh();
}
void LoginData::ChangeAdultStatus(bool flag) {
  status().agreeAdult = flag;
  Fresh();
}
void LoginData::ChangeSettingPanelStatus(bool flag) {
  status().showSetting = flag;
  Fresh();
}
void LoginData::ChangeServerPanelStatus(bool flag) {
  status().showServer = flag;
  Fresh();
}

void LoginData::UpdateUserNameAndPassword(const std::string& name, const std::string& password) {
  status().username(name);
  status().password(password);
  Fresh();
}

bool LoginData::FirstLaunch() { return engine::KeyValueStore::Get().GetString("firstLaunch", "0") == "0"; }

void LoginData::UpdateServerListRequest(const nlohmann::json& data) {
  auto& st = status();
  st.serverList.clear();
  try {
    for (auto& n : data.at("nodes")) st.serverList.push_back(NetworkController::ParseServerStatus(n));
    std::string recommend = data.contains("recommend_node") && data["recommend_node"].is_string()
                                ? data["recommend_node"].get<std::string>()
                                : "";
    std::string last = engine::KeyValueStore::Get().GetString("lastLogServerName", "--");
    const ServerStatus* pick = nullptr;
    for (auto& s : st.serverList)
      if (!pick && !recommend.empty() && s.name == recommend) pick = &s;
    for (auto& s : st.serverList)
      if (!pick && s.name == last) pick = &s;
    if (!pick && !st.serverList.empty()) pick = &st.serverList.front();
    if (pick) SelectServer(*pick);
    Util::delayList.clear();
    if (data.contains("threshold") && data["threshold"].is_array())
      for (auto& t : data["threshold"])
        if (auto ms = JsonInteger<uint32_t>(t)) Util::delayList.push_back(*ms);
  } catch (const std::exception& e) {
    engine::Log::Error("[Account] node list unreadable: ", e.what());
    st.serverList.clear();
  }
  Fresh();
}

void LoginData::UpdateServerDelayStatus(const std::string& name, float delay) {
  for (auto& s : status().serverList) {
    if (s.name != name) continue;
    if (delay > 10000)
      s.enable = false;
    else
      s.delay = delay;
    break;
  }
  Fresh();
}

std::optional<ServerStatus> LoginData::SelectedServer() {
  if (NetworkController::manager && NetworkController::manager->selectedServer)
    return NetworkController::manager->selectedServer;
  return S().selected;
}

void LoginData::SelectServer(const ServerStatus& node) {
  S().selected = node;
  if (NetworkController::manager) NetworkController::manager->selectedServer = node;
}

void LoginData::LoginSuccessful(std::function<void()> success) {
  if (auto node = SelectedServer()) {
    status().lastLogServerName = node->name;
    auto& store = engine::KeyValueStore::Get();
    store.SetString("lastLogServerName", node->name);
    store.SetInt("lastLogNid", node->nid);
    Util::lastLogNid = node->nid;
  }
  Fresh();
  if (success) success();
}

}  // namespace quorin
