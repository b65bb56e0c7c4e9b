// The boot configuration as the app keeps it: the record read from the whole reply by name, and
// the values kept for owners that read them later (experience levels, workout quotas, local
// equipment, trainer models, default avatars, supported brands, music-race timing, service
// pictures, map catalogue, sign-in address). Parse functions return "" or an error text; they
// never throw and fill nothing on error unless they say so.
//
//   api::BootConfig cfg;
//   std::string err = api::ParseBootConfigRecord(data, cfg);
//   auto rows = api::ParseTrainerModels(data["traditionalStation"].get<std::string>());
//
// Main thread only (plain values).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorin::api {

struct SerQrcode {
  std::string serBikeImg, serSpinImg;
};
struct ComQrcode {
  std::string comBikeImg, comSpinImg, comBoatImg;
};

// One local equipment entry ("equipment" → type → list).
struct LocalEquip {
  std::string type;
  int64_t idx = 0, sex = 0;
  std::string eid, rid;
  float weight = 0, posture = 0, aerodynamic = 0;
};

// One speed-based trainer model ("traditionalStation" line).
struct TrainerModel {
  std::string id, manufacturerEnName, manufacturerZhName, deviceEnName, deviceZhName;
  int userSettingLevel = 0;
  float numA = 0, numB = 0, numC = 0, numD = 0;
};

struct DefaultAvatar {
  std::string aid, name, addr, hash;
  bool isDefault = false;
};

struct SupportedBrand {
  std::string key, name, thumb;
};

// One downloadable map of the catalogue ("map_info").
struct AddressableMapInfo {
  int64_t map_id = 0;
  std::string map_name, label;
  int64_t map_size = 0;
  bool isReverseX = false, isReverseZ = false;
  double offsetX = 0, offsetZ = 0, scaleFactorX = 1, scaleFactorZ = 1;
  double correspondingLongitude = 0, correspondingLatitude = 0;
  float progress = 0;
  int downloadState = 0;  // Default
};

struct BootConfig {
  // --- the record read from the whole object by name ---
  SerQrcode serQrcode;
  std::string serBikeImg, serSpinImg;
  ComQrcode comQrcode;
  std::string name, img;
  std::string shopStatsUrl;

  // --- values kept for their owners ---
  std::vector<int64_t> experienceLevels;               // 0, then each "end_EXP"
  std::map<int64_t, int64_t> teamWorkoutQuota;         // rider count → metres
  std::map<std::string, std::vector<LocalEquip>> localEquip;
  std::string traditionalStation;                      // as handed on (always ends with "\n")
  std::map<std::string, std::vector<TrainerModel>> trainerModels;  // by manufacturerEnName
  int64_t newUserChallengeID = 0;
  std::map<std::string, DefaultAvatar> avatars;        // by aid
  std::map<std::string, std::vector<SupportedBrand>> supportedBrands;  // "spin_bike", "heartrate", "boat"
  int64_t musicStartDistance = 300;
  int64_t musicMatchTime = 12;
  std::string serviceBikeImg, serviceSpinImg, serviceRowerImg;  // customer-service pictures
  std::string huaweiHelpUrl;
  std::map<int64_t, AddressableMapInfo> mapInfo;       // by map_id
  std::string pcLoginUrl;                              // desktop sign-in page
  nlohmann::json wkgLimit;                             // as handed to the power limit
};

// Reads the record members (serQrcode … shopStatsUrl) from the whole object; members that are
// absent keep their defaults, a member of the wrong kind is an error and `out` is left unchanged.
std::string ParseBootConfigRecord(const nlohmann::json& data, BootConfig& out);

// Parses trainer-model lines "id,makerEn,makerZh,deviceEn,deviceZh,level,a,b,c,d" separated by
// line feeds (the last line counts whether or not a line feed follows it; empty lines are
// skipped). On a bad line: error, `out` holds the lines before it.
std::string ParseTrainerModels(const std::string& text, std::vector<TrainerModel>& out);

// Parses "map_info" (array of map objects); on error `out` holds the entries before it.
std::string ParseMapInfo(const nlohmann::json& list, std::map<int64_t, AddressableMapInfo>& out);

// Parses one "equipment" list of a type; on error `out` holds the entries before it.
std::string ParseLocalEquip(const std::string& type, const nlohmann::json& list, std::vector<LocalEquip>& out);

}  // namespace quorin::api
