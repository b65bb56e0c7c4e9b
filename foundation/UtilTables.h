// App-wide constants and shared tables of the Util family: asset folders, map and scene tables,
// unit names, skin colours, input patterns, heart-rate bounds, power-to-weight limits, quit-dialog
// texts, and the credential cipher's key material (settings).
//
//   int scene = Util::sceneDict.at(Util::defaultMapId);          // 5
//   bool ok = Util::IsMatch(Util::nicknameRegexCN, "骑手_01");
//   Util::OverwritePrefix(Util::power_limit_stand, boot["speedWkgLimit"]);
//
// Main thread only (the tables are plain values without locks).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::Util {

// Asset folders.
inline constexpr const char* localePath = "Assets/_AB/Locales/";
inline constexpr const char* falgPath = "Assets/_AB/Flag/";
inline constexpr const char* mapPrefixPath = "Assets/_AB/Maps/";

// Map ids.
inline constexpr int defaultMapId = 6;
inline constexpr int newMapId = 9;
inline constexpr int competitonMapId = 8;

// Terms of the platform configuration ("protocol": last_version, privacy_url, server_url).
struct ProtocolInfo {
  int lastVersion = 0;
  std::string privacyUrl;
  std::string serverUrl;
};
inline ProtocolInfo protocolInfo;

// Latency thresholds of the server-node list (replaced by the node list's "threshold").
inline std::vector<uint32_t> delayList;
inline int maxActivityCount = 8;
inline int maxLTHR = 200;
inline int maxMHR = 220;
inline int minHeartRate = 65;
// Id of the real-time node of the last login (header "Nid").
inline int lastLogNid = 0;
inline bool isFontInit = false;

// Power-to-weight limits in W/kg, one per averaging window of the power limit.
inline std::array<float, 10> power_limit_stand = {15.7f, 12.6f, 10.3f, 8.4f, 6.9f, 5.4f, 4.3f, 3.8f, 3.5f, 3.2f};
// Drafting parameters as delivered by the boot configuration ("breakWind").
inline std::array<float, 15> winds_para = {0.0011f, -0.0236f, 0.1717f, 0.5657f, 0.0026f, -0.0447f, 0.267f, 0.4327f,
                                           0.0038f, -0.0634f, 0.357f,  0.2954f, 1.0f,    1.5f,     7.0f};

// Overwrites `target` from element 0 on with the numbers of the JSON array `values`, as many as
// it holds (at most the target's size); returns how many were written. Non-numbers stop it.
size_t OverwritePrefix(std::span<float> target, const nlohmann::json& values);

// Unit texts of Util::GetUnit (lower-case key to shown text).
const std::map<std::string, std::string>& unitPairs();
// Skin tints by index ("#RRGGBBAA").
inline const std::vector<std::string> skinColorsList = {"#53361EFF", "#8D5524FF", "#C68642FF",
                                                        "#E0AC69FF", "#F1C27DFF", "#F3D9B3FF"};

// Map tables: asset label prefix and scene build index by map id.
inline const std::map<uint32_t, std::string> mapPrefixDict = {{6, ""}, {9, "JJ"}};
inline const std::map<uint32_t, int> sceneDict = {{6, 5}, {9, 7}, {8, 8}};

// Input patterns (case-sensitive, no options).
inline constexpr const char* emailRegex = R"(^\s*([A-Za-z0-9_-]+(\.\w+)*@(\w+\.)+\w{2,5})\s*$)";
inline constexpr const char* nicknameRegex = "^[0-9a-zA-Z_]{1,}$";
inline constexpr const char* nicknameRegexCN = "^[\u4E00-\u9FA5_a-zA-Z0-9_]{1,}$";
inline constexpr const char* verificationCodeRegex = "^.{6,6}$";
// Whether `pattern` matches anywhere in `text` (see StringExtension::RegexMatch).
bool IsMatch(std::string_view pattern, std::string_view text);

// Texts of the in-ride quit confirmations (language keys).
inline constexpr const char* quitGameContent = "Are you sure you to quit the game";
inline constexpr const char* quitShortRideContent =
    "Total ride distance less than 500m - unable to produce an effective riding record";
inline constexpr const char* quitTrainingContent = "you will not be able to evaluate If you exit halfway";
inline constexpr const char* quitGameConfirm = "YES";
inline constexpr const char* quitGameCancel = "NO";
inline constexpr const char* quitGameTitle = "QUIT GAME";
inline constexpr const char* quitTrainingConfirm = "CONFIRM QUIT";
inline constexpr const char* quitTrainingCancel = "KEEP RIDING";
inline constexpr const char* quitTrainingTitle = "QUIT TRAINING";

// App settings (engine::AppConfig; the defaults keep stored credentials readable):
// the credential cipher's AES-128 key (16 characters), setting "credential_key"; a value of
// another length logs an error and the default is used.
std::string CredentialCipherKey();
// Its initialisation vector (16 bytes as 32 hex digits), setting "credential_iv".
std::array<uint8_t, 16> CredentialCipherIv();
// Address of the help article of the help centre, setting "help_url" ("" when unset).
std::string helpUrl();

}  // namespace quorin::Util
