// Two persistent scene objects: NativeManager (the single native-bridge holder) and
// CommonDataManager (the materials of the rider models, by skin colour). The first instance of
// each becomes the static instance and survives scene loads; a later one destroys its object.
//
//   auto* common = CommonDataManager::Instance;
//   const std::string& head = common->maleMaterialHeadList.at(skin);
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace quorin {

class NativeManager : public engine::Component {
 public:
  static NativeManager* Instance;
  void Awake() override;
  void OnDestroy() override;
};

class CommonDataManager : public engine::Component {
 public:
  static CommonDataManager* Instance;
  // Material names indexed by skin colour.
  std::vector<std::string> maleMaterialHeadList, maleMaterialBodyList, femaleMaterialHeadList, femaleMaterialBodyList;
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace quorin
