#include "local/servers/AssetServer.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetBuilder.h"
#include "testing/TempDataDir.h"

namespace quorin::testing {
namespace {

// Held rebuilds: a set-up of several bundle changes draws and packs the bundles once, and
// the catalogue has them all from then on.
TEST(AssetServerTest, HeldRebuildsBuildOnceWithEveryChange) {
  TempDataDir data;
  AssetServer srv;
  int drawn = 0;
  srv.HoldRebuilds();
  srv.SetExtraBundles([&](engine::AssetBuilder& b) {
    ++drawn;
    b.Bundle("first_extra", {"one"}).Add("Assets/one.bytes", "one");
  });
  srv.AddExtraBundles([](engine::AssetBuilder& b) { b.Bundle("second_extra", {"two"}).Add("Assets/two.bytes", "two"); });
  srv.SetStreamedTerrain("BlockC\n", {{"Assets/AddressableStreamingHelper/DATASETS/BlockC.prefab", "block c"}});
  srv.HoldRebuilds();  // nested: only the outer resume builds
  srv.ResumeRebuilds();
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(srv.BundleFile("first_extra"), "");
  srv.ResumeRebuilds();
  EXPECT_EQ(drawn, 1);
  EXPECT_NE(srv.BundleFile("first_extra"), "");
  EXPECT_NE(srv.BundleFile("second_extra"), "");
  EXPECT_GT(srv.BytesOfLabels("two"), 0);
  srv.ResumeRebuilds();  // unmatched: nothing more
  srv.AddExtraBundles({});  // not held: at once
  EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace quorin::testing
