// The bank tiles of the rowing race course on the local asset server: one bundle of the tile
// numbers 01 to 09 in both tile folders (every map but 11, and map 11), loaded by the race
// scene as the own boat comes near.
//
//   RouteLocalRowBanks(assets);   // with the other stand-ins
//
// Main thread only.
#pragma once

#include "local/servers/AssetServer.h"

namespace quorin::app {

void RouteLocalRowBanks(testing::AssetServer& assets);

}  // namespace quorin::app
