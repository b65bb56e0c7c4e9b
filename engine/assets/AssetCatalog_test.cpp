/*
 * Tests bundle files, content hashes and the catalogue, from single byte edits up to a full build
 * on disk. Valid input is checked first, then broken variants made by changing one detail of it,
 * so that a refusal points at that detail. The builder test writes real files to a temporary
 * folder, reads the catalogue back and compares it with those files.
 */
#include "engine/assets/AssetCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetBuilder.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ContentHash.h"

namespace quorin::engine {
namespace {

// Joins the names with commas, so one comparison covers both the content and the order of a
// result.
std::string Names(const std::vector<const BundleInfo*>& v) {
  std::string out;
  for (auto* b : v) out += (out.empty() ? "" : ",") + b->name;
  return out;
}

TEST(AssetBundleTest, RoundTripsAssetsAndRejectsMalformedFiles) {
  std::string bytes = AssetBundle::Write({{"a.json", "{}"}, {"b/empty.bin", ""}, {"c.png", std::string(300, 'x')}});
  AssetBundle b;
  std::string error;
  ASSERT_TRUE(AssetBundle::Read(bytes, b, &error)) << error;
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(*b.Find("a.json"), "{}");
  EXPECT_EQ(*b.Find("b/empty.bin"), "");
  EXPECT_EQ(b.Find("c.png")->size(), 300u);
  EXPECT_EQ(b.Find("missing"), nullptr);

  // Overwrites the little-endian count in bytes 4 to 7 and leaves the rest valid. The file is 392
  // bytes long, while 1000 entries would need at least 21000.
  auto withCount = [&](uint32_t n) {
    std::string s = bytes;
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
  };
  std::string outside = bytes;
  // Magic, count, length and the six letters of "a.json" take 18 bytes, so this is byte 21, the
  // fourth byte of the offset, which grows from 90 to 0xF000005A.
  outside[4 + 4 + 4 + 6 + 3] = static_cast<char>(0xF0);  // first entry's offset far past the end
  // Write refuses repeated addresses, so the clash has to be made by editing the finished bytes.
  std::string dup = AssetBundle::Write({{"a", "1"}, {"b", "2"}});
  dup[4 + 4 + 4] = 'b';  // first address becomes "b" too
  // The 20-byte cut still claims three entries; 3 * 21 = 63 exceeds 20, so the count check refuses
  // it before an entry is read.
  struct {
    const char* what;
    std::string data;
  } bad[] = {
      {"empty", ""},
      {"wrong magic", "QAB2" + bytes.substr(4)},
      {"table cut short", bytes.substr(0, 20)},
      {"count larger than the file", withCount(1000)},
      {"entry outside the file", outside},
      {"repeated address", dup},
  };
  for (auto& c : bad) {
    AssetBundle out;
    EXPECT_FALSE(AssetBundle::Read(c.data, out, &error)) << c.what;
    EXPECT_EQ(out.size(), 0u) << c.what;
  }
  EXPECT_EQ(AssetBundle::Write({{"x", "1"}, {"x", "2"}}, &error), "");
  EXPECT_NE(error.find("repeated"), std::string::npos);
  EXPECT_EQ(AssetBundle::Write({{"", "1"}}), "");
}

TEST(ContentHashTest, KnownDigestsAndKinds) {
  EXPECT_EQ(ContentHash::Of(HashKind::Md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ContentHash::Of(HashKind::Sha256, "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Upper-case hex must match as well.
  EXPECT_TRUE(ContentHash::Matches("900150983CD24FB0D6963F7D28E17F72", "abc"));
  EXPECT_FALSE(ContentHash::Matches("900150983cd24fb0d6963f7d28e17f72", "abd"));
  EXPECT_FALSE(ContentHash::KindOf("xyz"));
  // The length fits SHA-256, but 'g' is not a hex digit.
  EXPECT_FALSE(ContentHash::KindOf(std::string(64, 'g')));
}

TEST(AssetCatalogTest, BuilderOutputParsesAndLabelsResolveWithDependencies) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("quorin_catalog_" + std::to_string(::getpid()));
  AssetBuilder builder("main", "v1");
  // "shared" has no label, so only the dependencies of "pre" and "map" can bring it into a result.
  builder.Bundle("shared").Add("Assets/Shared/road.bin", "road");
  builder.Bundle("base", {"default"}).Add("Assets/_AB/Locales/url.json", R"({"FileName":"en.json"})");
  builder.Bundle("pre", {"preload", "default"}, {"shared"}).Add("Assets/_AB/Medal/_Items/12.prefab", "m12");
  builder.Bundle("map", {"NKS"}, {"shared"}).Add("Assets/_AB/Maps/NKS/NKS_Terrain.prefab", "t");
  auto built = builder.Build(dir.string());
  ASSERT_TRUE(built.ok) << built.error;

  std::ifstream in(built.catalogPath);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  AssetCatalog cat;
  std::string error;
  ASSERT_TRUE(AssetCatalog::Parse(text, cat, &error)) << error;
  EXPECT_EQ(cat.contentVersion, "v1");
  EXPECT_EQ(cat.BundleOfAsset("Assets/_AB/Maps/NKS/NKS_Terrain.prefab")->name, "map");

  std::vector<std::string> unknown;
  // "default" finds base and pre, "preload" finds pre again and adds nothing, and pre then pulls
  // in shared. It comes last here although the catalogue lists it first.
  EXPECT_EQ(Names(cat.BundlesForLabels({"default", "preload"}, &unknown)), "base,pre,shared");
  EXPECT_TRUE(unknown.empty());
  EXPECT_EQ(Names(cat.BundlesForLabels({"NKS", "XX"}, &unknown)), "map,shared");
  EXPECT_EQ(unknown, (std::vector<std::string>{"XX"}));
  EXPECT_EQ(cat.Labels(), (std::vector<std::string>{"NKS", "default", "preload"}));

  // Every bundle file the builder wrote matches the catalogue's size and hash.
  for (auto& b : cat.bundles) {
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(dir / b.file)), b.size);
    EXPECT_TRUE(ContentHash::FileMatches(b.hash, (dir / b.file).string()));
  }
  std::filesystem::remove_all(dir);

  AssetBuilder broken;
  // No bundle has been started. Add returns the builder and not a status, so the mistake shows
  // only in the result of Build.
  broken.Add("orphan", "x");
  EXPECT_FALSE(broken.Build(dir.string()).ok);
  AssetBuilder missing;
  missing.Bundle("b").AddFile("a", "/no/such/file");
  EXPECT_NE(missing.Build(dir.string()).error.find("cannot read"), std::string::npos);
}

TEST(AssetCatalogTest, RejectsUnsafeOrInconsistentCatalogues) {
  // Parse checks only the form of a hash, so any 64 hex digits will do.
  const std::string hash(64, 'a');
  // The asset address is made from the name, so bundles with different names do not clash. `extra`
  // goes in before the closing brace and must start with its own comma.
  auto bundle = [&](const std::string& name, const std::string& file, const std::string& extra = "") {
    return R"({"name":")" + name + R"(","file":")" + file + R"(","size":10,"hash":")" + hash +
           R"(","assets":["A/)" + name + R"("])" + extra + "}";
  };
  auto doc = [](const std::string& bundles) { return R"({"format":1,"bundles":[)" + bundles + "]}"; };
  AssetCatalog ok;
  // Shows that the helpers produce accepted text, and that a subfolder and an https address are
  // both allowed.
  ASSERT_TRUE(AssetCatalog::Parse(doc(bundle("a", "sub/a.bundle") + "," + bundle("b", "https://cdn.test/b.bundle")), ok));

  // Order matters in some cases: the repeated name also repeats the address "A/a", but the name is
  // checked first. The shared asset needs a hand-written second bundle, since the helper would
  // give it another address. The backslash case reaches Parse as an escaped pair, which JSON
  // decodes to a single one.
  struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"not json", "{"},
      {"no format", R"({"bundles":[]})"},
      {"future format", R"({"format":2,"bundles":[]})"},
      {"parent folder", doc(bundle("a", "../../etc/passwd"))},
      {"absolute path", doc(bundle("a", "/etc/passwd"))},
      {"file scheme", doc(bundle("a", "file:///etc/passwd"))},
      {"backslash", doc(bundle("a", "x\\\\y.bundle"))},
      {"name with slash", doc(bundle("a/b", "a.bundle"))},
      {"name dot dot", doc(bundle("..", "a.bundle"))},
      {"bad hash", R"({"format":1,"bundles":[{"name":"a","file":"a","size":1,"hash":"zz","assets":[]}]})"},
      {"negative size", R"({"format":1,"bundles":[{"name":"a","file":"a","size":-1,"hash":")" + hash + R"(","assets":[]}]})"},
      {"size as text", R"({"format":1,"bundles":[{"name":"a","file":"a","size":"1","hash":")" + hash + R"(","assets":[]}]})"},
      {"repeated name", doc(bundle("a", "a") + "," + bundle("a", "b"))},
      {"asset in two bundles",
       doc(bundle("a", "a") + R"(,{"name":"b","file":"b","size":1,"hash":")" + hash + R"(","assets":["A/a"]})")},
      {"unknown dependency", doc(bundle("a", "a", R"(,"dependencies":["zz"])"))},
      {"label not text", doc(bundle("a", "a", R"(,"labels":[3])"))},
  };
  for (auto& c : bad) {
    AssetCatalog out;
    std::string error;
    EXPECT_FALSE(AssetCatalog::Parse(c.text, out, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // A refused catalogue must leave nothing behind, even when its first bundle was valid.
    EXPECT_TRUE(out.bundles.empty()) << c.what;
  }
}

}  // namespace
}  // namespace quorin::engine
