/*
 * Gathers named bundles of assets in memory and writes them as bundle files with a catalogue
 * describing them. Bundle makes one bundle current and Add and AddFile put assets into it; their
 * errors are stored, so calls can be chained, and Build reports the first. Build prepares all
 * bytes and checks the catalogue before writing, and writes the catalogue last, when the files it
 * names are in place.
 */
#include "engine/assets/AssetBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/AssetBundle.h"

namespace quorin::engine {
namespace {

// Keeps the order of first appearance: {a, b} with {b, c, c} becomes {a, b, c}.
void AddUnique(std::vector<std::string>& to, const std::vector<std::string>& from) {
  for (auto& v : from)
    if (std::find(to.begin(), to.end(), v) == to.end()) to.push_back(v);
}

// Closing flushes the last bytes, so the state is read after it; a full disk may show up only
// then.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.close();
  return static_cast<bool>(f);
}

}  // namespace

// A name used before reopens that bundle, adding new labels and dependencies to those it has.
AssetBuilder& AssetBuilder::Bundle(const std::string& name, const std::vector<std::string>& labels,
                                   const std::vector<std::string>& dependencies) {
  auto it = std::find_if(bundles_.begin(), bundles_.end(), [&](const Pending& p) { return p.name == name; });
  if (it == bundles_.end()) {
    bundles_.push_back(Pending{name, {}, {}, {}});
    it = bundles_.end() - 1;
  }
  AddUnique(it->labels, labels);
  AddUnique(it->dependencies, dependencies);
  // An index, because a later push_back may move the elements and leave a pointer dangling.
  current_ = static_cast<size_t>(it - bundles_.begin());
  return *this;
}

AssetBuilder& AssetBuilder::Add(const std::string& address, std::string bytes) {
  // True while there are no bundles, as the size is then 0.
  if (current_ >= bundles_.size()) {
    errors_.push_back("asset '" + address + "' added before any Bundle()");
    return *this;
  }
  bundles_[current_].assets.emplace_back(address, std::move(bytes));
  return *this;
}

AssetBuilder& AssetBuilder::AddFile(const std::string& address, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors_.push_back("cannot read " + path + " for asset '" + address + "'");
    return *this;
  }
  return Add(address, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

AssetBuilder::Result AssetBuilder::Build(const std::string& outputFolder, const std::string& catalogFileName,
                                         HashKind kind) const {
  Result r;
  if (!errors_.empty()) {
    r.error = errors_.front();
    return r;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(outputFolder, ec);
  if (ec) {
    r.error = "cannot make " + outputFolder + ": " + ec.message();
    return r;
  }
  AssetCatalog cat;
  cat.catalogId = catalogId_;
  cat.contentVersion = contentVersion_;
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& p : bundles_) {
    // The name becomes part of a file name below, so it is checked first.
    if (!AssetCatalog::ValidBundleName(p.name)) {
      r.error = "bad bundle name '" + p.name + "'";
      return r;
    }
    std::string error;
    std::string bytes = AssetBundle::Write(p.assets, &error);
    // Empty bytes are the sign of failure here.
    if (bytes.empty()) {
      r.error = "bundle '" + p.name + "': " + error;
      return r;
    }
    BundleInfo info;
    info.name = p.name;
    info.labels = p.labels;
    info.dependencies = p.dependencies;
    info.size = static_cast<int64_t>(bytes.size());
    info.hash = ContentHash::Of(kind, bytes);
    // With part of the hash in the name, changed content gets a new file name: "ui" with a hash
    // starting 0123456789abcdef gives "ui_0123456789abcdef.bundle".
    info.file = p.name + "_" + info.hash.substr(0, 16) + ".bundle";
    for (auto& [address, data] : p.assets) info.assets.push_back(address);
    files.emplace_back(info.file, std::move(bytes));
    cat.bundles.push_back(std::move(info));
  }
  // The written catalogue must be one the asset system accepts.
  std::string text = cat.Dump();
  std::string error;
  AssetCatalog check;
  // Reads the text back before a file is written; the parsed copy is also what the result carries.
  if (!AssetCatalog::Parse(text, check, &error)) {
    r.error = error;
    return r;
  }
  for (auto& [file, bytes] : files)
    if (!WriteFile(fs::path(outputFolder) / file, bytes)) {
      r.error = "cannot write " + file;
      return r;
    }
  fs::path catPath = fs::path(outputFolder) / catalogFileName;
  if (!WriteFile(catPath, text)) {
    r.error = "cannot write " + catPath.string();
    return r;
  }
  r.ok = true;
  r.catalog = std::move(check);
  r.catalogPath = catPath.string();
  return r;
}

}  // namespace quorin::engine
