// The sponsor spaces of the ride world: banners, arches, ground prints and the like, each a
// world material whose main texture ("_MainTex") shows a picture named by a key of the sponsor
// reply. When the world starts every space gets its default picture, the decorations of
// organised events or of other rides are switched on, and the reply's pictures are painted;
// world parts loaded later register their material (`AdAddressableMatSetter`) and show the
// same picture as the sponsor material of the same name.
//
//   auto* ads = world->AddComponent<AdManager>();
//   ads->materials = {arch}; ads->materialKeys = {"arch"}; ads->defaultTextures = {plain};
//   // Start runs DoWork: defaults, decorations, the request and the painting.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/render/WorldMaterial.h"
#include "shell/RideTypes.h"

namespace quorin {

class AdManager : public engine::Component {
 public:
  static inline AdManager* manager = nullptr;
  static constexpr const char* kMainTex = "_MainTex";

  // What the request reads of the app (defaults: the root's mode, the sponsor record's hooks).
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<bool()> spinning;
    std::function<int64_t()> mapId;
    std::function<std::string(MatchType)> sid;  // "-1" when the mode has none
    // Downloads a picture (default: the shared image download and cache).
    std::function<void(const std::string& url, std::function<void(std::shared_ptr<engine::Texture2D>)>)> download;
  };
  static inline Hooks hooks;

  std::vector<std::shared_ptr<engine::WorldMaterial>> materials;
  std::vector<std::string> materialKeys;
  std::vector<std::shared_ptr<engine::Texture2D>> defaultTextures;
  std::vector<engine::GameObject*> normalObjs, matchObjs;
  bool isActivity = false;
  std::vector<std::shared_ptr<engine::WorldMaterial>> matInAddressables;
  int replies = 0;  // sponsor replies handled (or failed)

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void DoWork();
  void SetToDefault();
  void SwitchOnOffObjects();
  void HandleTextureUrls(const nlohmann::json& data);
  void DownLoadImage(const std::string& url, const std::shared_ptr<engine::WorldMaterial>& mat, const std::string& imgName,
                     const std::shared_ptr<engine::Texture2D>& texture);
  void UpdateMatInAddressable();
  void RegisterMatForAddressable(const std::shared_ptr<engine::WorldMaterial>& m);
  // Organised events: Competition, Match, TeamWorkout and MusicTeam.
  static bool IsEventMode(MatchType t);
};

// Placed on a world part loaded later: registers the part's first drawn material.
class AdAddressableMatSetter : public engine::Component {
 public:
  void Start() override;
};

}  // namespace quorin
