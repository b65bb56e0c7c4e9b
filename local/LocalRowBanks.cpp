/*
 * Registers a callback that adds the bank tiles to the asset catalogue as one bundle of short
 * placeholder texts.
 */
#include "local/LocalRowBanks.h"

#include <string>

#include "engine/assets/AssetBuilder.h"
#include "rowing/race/UnlimitRowingLoad.h"

namespace quorin::app {

void RouteLocalRowBanks(testing::AssetServer& assets) {
  assets.AddExtraBundles([](engine::AssetBuilder& b) {
    b.Bundle("row_banks", {"rowbanks"});
    // Two folders of nine tiles make 18 assets; the fixed "0" suits single digits only.
    for (const char* folder : {UnlimitRowingLoad::kFolderG, UnlimitRowingLoad::kFolderY})
      for (int n = 1; n <= 9; ++n) b.Add(std::string(folder) + "0" + std::to_string(n) + ".prefab", "bank tile " + std::to_string(n));
  });
}

}  // namespace quorin::app
