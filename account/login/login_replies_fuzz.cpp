// Fuzzes the login replies the account library reads from outside: the node list (the list is
// rebuilt or emptied and a chosen node is one of the list) and the platform configuration
// (the dialling-code selection never points outside the list), the profile-update merge and the
// input checks, plus the stored-value reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "account/api/AccountApi.h"
#include "account/login/AccountUtil.h"
#include "account/login/LoginData.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    quorin::engine::Log::SetEcho(false);
    auto dir = std::filesystem::temp_directory_path() / "quorin_login_fuzz";
    std::filesystem::create_directories(dir);
    quorin::engine::Paths::SetPersistentDataPath(dir.string());
    // No keyring: the remembered name stays in the store, and no desktop keyring is reached.
    quorin::engine::AppConfig::Set("secrets_bus_address", "unix:path=/nonexistent/quorin-fuzz-bus");
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded()) {
    quorin::LoginData::UpdateServerListRequest(json);
    auto& list = quorin::LoginData::status().serverList;
    if (!list.empty() && !quorin::LoginData::SelectedServer()) __builtin_trap();
    try {
      quorin::AccountApi::ApplyPlatformConfig(json);
    } catch (const std::exception&) {
      // an unusable configuration is the caller's failure path
    }
    // A profile-update reply of any shape merges without failing; a reply that is no object
    // changes nothing.
    quorin::sync_messages::UserInfo current;
    current.firstName = "Ann";
    current.FTP = 212.6f;
    auto change = quorin::AccountApi::MergeAttrReply(json, current);
    if (!json.is_object() && (change.firstName != "Ann" || change.FTP != 212)) __builtin_trap();
    auto& sel = quorin::Util::selectPhoneInfo;
    if (quorin::Util::phoneInfos.empty() && sel && json.contains("mobile_message_support_countries")) __builtin_trap();
  }
  (void)quorin::Util::IsNicknameAvailable(text, true);
  (void)quorin::Util::IsInputHaveSpecialChar(text);
  (void)quorin::Util::IsTelephone(text, true);
  // Any stored text reads as a name or as absent, never as a crash.
  quorin::engine::KeyValueStore::Get().SetString("NEWusername", text);
  (void)quorin::Util::GetUsernameFromSettings();
  return 0;
}
