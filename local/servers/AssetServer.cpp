/*
 * Serves a temporary folder over a local HTTP server and answers a handful of start-up API routes
 * from fields held in Impl. The setters change those fields under a mutex, and the route handlers
 * build their JSON under the same mutex, so a change shows in the next reply. Calls that alter the
 * bundles store their input and end in Rebuild, which empties the assets folder, builds it again
 * and then swaps in the new catalogue. While rebuilds are held, Rebuild just records its arguments
 * and leaves a pending mark for ResumeRebuilds. The constructor fills the folder before it starts
 * the server, and the destructor stops the server before it deletes the folder.
 */
#include "local/servers/AssetServer.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/assets/AssetBuilder.h"
#include "engine/assets/ContentHash.h"
#include "engine/render/ArtCanvas.h"
#include "local/servers/LocaleTables.h"

namespace quorin::testing {
namespace fs = std::filesystem;
using json = nlohmann::json;

struct AssetServer::Impl {
  LocalHttpServer http;
  std::string root, assets, apk, apk2;
  engine::AssetCatalog catalog;
  std::string package;

  // Rebuild takes this for the catalogue swap alone, so requests are not blocked while bundles are
  // drawn and packed.
  mutable std::mutex mutex;
  bool maintenance = false;
  int64_t shutdownAt = 0;
  int last = 0;
  Upgrade upgrade = Upgrade::None;
  std::string upgradeMd5;
  int hotStatus = 0;
  std::string hotLink;
  int protocolVersion = 1;
  std::string contentVersion = "1", extraLocaleText;
  int mapRevision = 0;
  std::function<void(engine::AssetBuilder&)> extraBundles;
  int holds = 0;         // HoldRebuilds without their ResumeRebuilds
  bool pending = false;  // a rebuild asked for while held
  std::string terrainList = "BlockA\nBlockB\n";
  std::vector<std::pair<std::string, std::string>> terrainBlocks{
      {"Assets/AddressableStreamingHelper/DATASETS/BlockA.prefab", "block a"}};

  static json Envelope(const json& data, int code = 200) { return json{{"code", code}, {"data", data}}; }
};

namespace {
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Repeatable filler: the seed is hashed into a starting number and a generator runs on from it.
// The same seed and size give the same bytes, so rebuilding unchanged content gives unchanged
// bundle input.
std::string Filler(const std::string& seed, size_t size) {
  std::string s;
  s.reserve(size);
  uint32_t x = 2166136261u;
  // The cast makes the hash the same whether char is signed or not.
  for (char c : seed) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  for (size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
    x = x * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after a short run; the
    // lowest byte would cycle every 256 steps.
    s.push_back(static_cast<char>(x >> 24));
  }
  return s;
}
// A language's flag: a blue field with a white and red cross, or a red field with a yellow
// star, 96 x 64.
std::string FlagPng(bool star) {
  engine::render::ArtCanvas art(96, 64);
  if (star) {
    art.FillRoundedRect({0, 0, 96, 64}, 0, {0.87f, 0.16f, 0.06f, 1});
    std::vector<engine::Vector2> points;
    // Ten corners 36 degrees apart (0.6283 rad), radius 13 for the points and 5.5 for the notches
    // between them. The first angle is -90 degrees, so corner 0 lies at (20, 5), straight above
    // the centre (20, 18).
    for (int i = 0; i < 10; ++i) {
      float a = -1.5708f + static_cast<float>(i) * 0.6283f, r = i % 2 ? 5.5f : 13.0f;
      points.push_back({20 + r * std::cos(a), 18 + r * std::sin(a)});
    }
    art.FillPolygon(points, {1, 0.87f, 0, 1});
  } else {
    art.FillRoundedRect({0, 0, 96, 64}, 0, {0.0f, 0.14f, 0.49f, 1});
    // The white bars go down before the red ones, which would otherwise be covered. The upright
    // white bar spans x 38 to 58 and the red one 42 to 54, leaving a 4 pixel white edge on both
    // sides.
    art.FillRoundedRect({38, 0, 20, 64}, 0, {1, 1, 1, 1});
    art.FillRoundedRect({0, 22, 96, 20}, 0, {1, 1, 1, 1});
    art.FillRoundedRect({42, 0, 12, 64}, 0, {0.78f, 0.06f, 0.18f, 1});
    art.FillRoundedRect({0, 26, 96, 12}, 0, {0.78f, 0.06f, 0.18f, 1});
  }
  return art.ToImage().EncodeToPNG();
}
}  // namespace

AssetServer::AssetServer() : impl_(std::make_unique<Impl>()) {
  std::string pattern = (fs::temp_directory_path() / "quorin-assets-XXXXXX").string();
  // mkdtemp replaces the X's in place, so after this call the pattern holds the real folder name.
  if (!::mkdtemp(pattern.data())) std::abort();
  impl_->root = pattern;
  impl_->assets = (fs::path(pattern) / "assets").string();
  impl_->apk = (fs::path(pattern) / "apk").string();
  impl_->apk2 = (fs::path(pattern) / "apk2").string();
  fs::create_directories(impl_->apk);
  fs::create_directories(impl_->apk2);
  // The content is in place before Start below, so the first request already finds a catalogue and
  // a package.
  Rebuild("1");
  SetPackage(300 * 1024);
  // The handlers keep this raw pointer. It stays good because the destructor stops the server
  // while Impl is still alive.
  auto* im = impl_.get();
  auto& h = impl_->http;
  h.ServeStatic("/assets/", impl_->assets);
  h.ServeStatic("/apk/", impl_->apk);
  h.ServeStatic("/apk2/", impl_->apk2);
  h.Route("GET", "/api/v2/match/maintenance", [im](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    json data = im->maintenance ? json{{"type", "maintain"}, {"shutdown_at", im->shutdownAt}, {"last", im->last}}
                                : json{{"type", ""}};
    return LocalHttpServer::Reply::Json(Impl::Envelope(data).dump());
  });
  h.Route("POST", "/api/v3/match/version/upgrade", [im, this](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    if (im->upgrade == Upgrade::None) return LocalHttpServer::Reply::Json(json{{"code", 404}, {"data", nullptr}}.dump());
    // The digest is worked out from the current package unless SetUpgrade gave one, so a test can
    // offer a digest that does not match the download.
    json data{{"title", "New version"},
              {"content", "A new version is ready"},
              {"is_force_update", im->upgrade == Upgrade::Forced ? 1 : 0},
              {"update_info",
               {{"android_url_primary", PackageUrl()},
                {"android_url_secondary", SecondaryPackageUrl()},
                {"android_apk_md5", im->upgradeMd5.empty() ? engine::ContentHash::Of(engine::HashKind::Md5, im->package)
                                                            : im->upgradeMd5}}}};
    return LocalHttpServer::Reply::Json(Impl::Envelope(data).dump());
  });
  h.Route("GET", "/api/v2/match/hotupdates", [im](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    return LocalHttpServer::Reply::Json(Impl::Envelope(json{{"status", im->hotStatus}, {"link", im->hotLink}}).dump());
  });
  h.Route("GET", "/api/account/v1/config", [im](const LocalHttpServer::Request&) {
    std::lock_guard lock(im->mutex);
    json data{{"protocol",
               {{"last_version", im->protocolVersion},
                {"privacy_url", "https://example.test/privacy"},
                {"server_url", "https://example.test/terms"}}}};
    return LocalHttpServer::Reply::Json(Impl::Envelope(data).dump());
  });
  if (!h.Start()) engine::Log::Error("[AssetServer] cannot start");
}

AssetServer::~AssetServer() {
  // Stopped first, so that no request is reading the folder or Impl while they go away.
  impl_->http.Stop();
  std::error_code ec;
  // The error_code form reports a failure without throwing, which a destructor must not do.
  fs::remove_all(impl_->root, ec);
}

LocalHttpServer& AssetServer::http() { return impl_->http; }
std::string AssetServer::BaseUrl() const { return impl_->http.BaseUrl(); }
std::string AssetServer::CatalogUrl() const { return BaseUrl() + "/assets/catalog.json"; }
const std::string& AssetServer::Folder() const { return impl_->root; }

void AssetServer::SetStreamedTerrain(std::string list, std::vector<std::pair<std::string, std::string>> blocks) {
  impl_->terrainList = std::move(list);
  impl_->terrainBlocks = std::move(blocks);
  Rebuild(impl_->contentVersion, impl_->extraLocaleText, impl_->mapRevision);
}

void AssetServer::SetExtraBundles(std::function<void(engine::AssetBuilder&)> add) {
  impl_->extraBundles = std::move(add);
  Rebuild(impl_->contentVersion, impl_->extraLocaleText, impl_->mapRevision);
}

// Wraps the earlier callback and the new one in a single function, earlier first. An empty
// function on either side is skipped, so adding an empty one just causes a rebuild.
void AssetServer::AddExtraBundles(std::function<void(engine::AssetBuilder&)> add) {
  auto before = std::move(impl_->extraBundles);
  SetExtraBundles([before, add](engine::AssetBuilder& b) {
    if (before) before(b);
    if (add) add(b);
  });
}

void AssetServer::HoldRebuilds() { ++impl_->holds; }

void AssetServer::ResumeRebuilds() {
  // The zero test comes first, so an unmatched resume cannot take the count below zero. With two
  // holds the first resume goes from 2 to 1 and returns; the second reaches 0 and builds if a
  // rebuild was asked for meanwhile.
  if (impl_->holds == 0 || --impl_->holds > 0 || !impl_->pending) return;
  Rebuild(impl_->contentVersion, impl_->extraLocaleText, impl_->mapRevision);
}

void AssetServer::Rebuild(const std::string& contentVersion, const std::string& extraLocaleText, int mapRevision) {
  // The arguments may be references to these same members, as when SetStreamedTerrain calls;
  // assigning a string to itself leaves it unchanged.
  impl_->contentVersion = contentVersion;
  impl_->extraLocaleText = extraLocaleText;
  impl_->mapRevision = mapRevision;
  // Recorded before returning, so the last arguments given during a hold are the ones built. When
  // nothing is held this also clears the mark left by a finished hold.
  impl_->pending = impl_->holds > 0;
  if (impl_->pending) return;
  // The language tables (local/locales/); a fault in them is the build's, reported once.
  static const local::LocaleTables tables = [] {
    local::LocaleTables t = local::MergeLocaleTables(local::LocaleFragments());
    if (!t.error.empty()) engine::Log::Error("[AssetServer] language tables: ", t.error);
    return t;
  }();
  json en{{"id", "en"}, {"languageName", "English"}, {"flagName", "en"}};
  // update overwrites keys that are already there, so a table entry wins over the three set above,
  // and "extra" below wins over the tables.
  en.update(tables.texts.at("en"));
  if (!extraLocaleText.empty()) en["extra"] = extraLocaleText;
  json zh{{"id", "zh-cn"}, {"languageName", "简体中文"}, {"flagName", "cn"}};
  zh.update(tables.texts.at("zh-cn"));
  engine::AssetBuilder b("main", contentVersion);
  b.Bundle("locales", {"default"})
      .Add("Assets/_AB/Locales/url.json", R"({"FileName":"en.json,zh-cn.json"})")
      .Add("Assets/_AB/Locales/en.json", en.dump())
      .Add("Assets/_AB/Locales/zh-cn.json", zh.dump())
      // The languages' flags, drawn.
      .Add("Assets/_AB/Flag/en.png", FlagPng(false))
      .Add("Assets/_AB/Flag/cn.png", FlagPng(true));
  b.Bundle("preload_pack", {"preload"}).Add("Assets/_AB/Medal/_Items/12.prefab", Filler("medal", 96 * 1024));
  b.Bundle("shared_road").Add("Assets/_AB/Shared/road.bytes", Filler("road", 8 * 1024));
  for (const char* label : {"NKS", "HY"}) {
    std::string L = label;
    std::string name = "map_" + std::string(L == "NKS" ? "nks" : "hy");
    // The revision goes into the seed and not the size: revision 3 fills from "NKSterrain3" and 0
    // from "NKSterrain", both 128 KB long.
    b.Bundle(name, {L}, {"shared_road"})
        .Add("Assets/_AB/Maps/" + L + "/" + L + "_Terrain.prefab", Filler(L + "terrain" + (mapRevision ? std::to_string(mapRevision) : ""), 128 * 1024))
        .Add("Assets/_AB/Maps/" + L + "/" + L + "_MiniMap.prefab", Filler(L + "mini", 16 * 1024))
        .Add("Assets/_AB/Maps/" + L + "/" + L + "_RouteNet.prefab", Filler(L + "route", 32 * 1024));
  }
  auto& scenery = b.Bundle("scenery", {"scenery"}).Add("Terrain", impl_->terrainList).Add("Terrain_751", "BlockA\n");
  for (const auto& [address, content] : impl_->terrainBlocks) scenery.Add(address, content);
  if (impl_->extraBundles) impl_->extraBundles(b);
  std::error_code ec;
  // Clears the last build, so files of bundles that are no longer built do not stay on offer.
  fs::remove_all(impl_->assets, ec);
  auto built = b.Build(impl_->assets);
  if (!built.ok) engine::Log::Error("[AssetServer] ", built.error);
  std::lock_guard lock(impl_->mutex);
  // The catalogue is replaced even after a failed build, which is logged above.
  impl_->catalog = built.catalog;
}

// Looks in the last built catalogue, so a bundle added during a hold is not found until the hold
// ends.
std::string AssetServer::BundleFile(const std::string& bundleName) const {
  std::lock_guard lock(impl_->mutex);
  const auto* b = impl_->catalog.FindBundle(bundleName);
  return b ? b->file : "";
}

void AssetServer::CorruptBundle(const std::string& bundleName) {
  std::string file = BundleFile(bundleName);
  std::string path = (fs::path(impl_->assets) / file).string();
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return;
  // The size is kept and the catalogue is left alone, so a length check still passes and the
  // content hash is what differs. The next rebuild writes the proper bytes again.
  WriteFile(path, Filler("corrupt", size));
}

int64_t AssetServer::BytesOfLabels(const std::string& labelsCsv) const {
  std::vector<std::string> labels;
  std::stringstream ss(labelsCsv);
  // Names are split at commas and not trimmed: "NKS, HY" gives "NKS" and " HY".
  for (std::string l; std::getline(ss, l, ',');) labels.push_back(l);
  std::lock_guard lock(impl_->mutex);
  int64_t total = 0;
  for (const auto* b : impl_->catalog.BundlesForLabels(labels, nullptr)) total += b->size;
  return total;
}

std::string AssetServer::SetPackage(int64_t size) {
  // The size is part of the seed, so a package of another size is not just a longer or shorter cut
  // of the same bytes.
  std::string bytes = Filler("package" + std::to_string(size), static_cast<size_t>(size));
  WriteFile((fs::path(impl_->apk) / "app.apk").string(), bytes);
  WriteFile((fs::path(impl_->apk2) / "app.apk").string(), bytes);
  std::lock_guard lock(impl_->mutex);
  impl_->package = bytes;
  return engine::ContentHash::Of(engine::HashKind::Md5, bytes);
}

std::string AssetServer::PackageUrl() const { return BaseUrl() + "/apk/app.apk"; }
std::string AssetServer::SecondaryPackageUrl() const { return BaseUrl() + "/apk2/app.apk"; }
// The reference is to the stored string itself, so a later SetPackage changes what the caller
// sees.
const std::string& AssetServer::PackageBytes() const { return impl_->package; }
std::string AssetServer::PackageMd5() const { return engine::ContentHash::Of(engine::HashKind::Md5, impl_->package); }

void AssetServer::SetMaintenance(bool on, int64_t shutdownAt, int last) {
  // One lock covers the three fields, so a reply cannot mix old and new values.
  std::lock_guard lock(impl_->mutex);
  impl_->maintenance = on;
  impl_->shutdownAt = shutdownAt;
  impl_->last = last;
}

void AssetServer::SetUpgrade(Upgrade mode, const std::string& md5) {
  std::lock_guard lock(impl_->mutex);
  impl_->upgrade = mode;
  impl_->upgradeMd5 = md5;
}

void AssetServer::SetHotUpdate(int status, const std::string& link) {
  std::lock_guard lock(impl_->mutex);
  impl_->hotStatus = status;
  impl_->hotLink = link;
}

void AssetServer::SetProtocolVersion(int version) {
  std::lock_guard lock(impl_->mutex);
  impl_->protocolVersion = version;
}

}  // namespace quorin::testing
