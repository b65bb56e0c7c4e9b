/*
 * Turns catalogue JSON into checked bundle records, writes them back as JSON, and answers queries
 * by name, asset and label. Parse builds a local catalogue and hands it over only when the last
 * check has passed. The queries scan `bundles` in order and return pointers into that vector, so
 * their results hold only until it is changed or destroyed. The label and dependency queries share
 * one graph walk, which also copes with bundles that depend on each other.
 */
#include "engine/assets/AssetCatalog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "engine/assets/ContentHash.h"

namespace quorin::engine {
namespace {

using nlohmann::json;

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Appends the texts under `key` to `out`. An absent optional key succeeds and adds nothing. On
// failure `why` is set, and `out` may already hold the values before the bad one.
bool ReadStringList(const json& obj, const char* key, bool required, std::vector<std::string>& out,
                    std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) why = std::string("missing \"") + key + "\"";
    return !required;
  }
  if (!it->is_array()) {
    why = std::string("\"") + key + "\" is not a list";
    return false;
  }
  for (auto& v : *it) {
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
      why = std::string("\"") + key + "\" holds a value that is not a non-empty text";
      return false;
    }
    out.push_back(v.get<std::string>());
  }
  return true;
}

// A relative file inside the catalogue's location, or an absolute http(s) address.
bool SafeFile(const std::string& f) {
  if (f.empty() || f.size() > 2048) return false;
  if (f.rfind("http://", 0) == 0 || f.rfind("https://", 0) == 0) {
    return f.find_first_of(" \r\n\t\\") == std::string::npos;
  }
  // Refusing ':' keeps out drive letters and any scheme other than the two handled above, such as
  // "file:".
  if (f[0] == '/' || f.find('\\') != std::string::npos || f.find(':') != std::string::npos) return false;
  if (f.find('\0') != std::string::npos || f.find_first_of("\r\n?#") != std::string::npos) return false;
  size_t start = 0;
  // Checks the path part by part. The <= matters for a trailing slash: for "a/" start becomes 2,
  // equal to the size, and one more round finds the empty part and refuses it.
  while (start <= f.size()) {
    size_t slash = f.find('/', start);
    std::string part = f.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool BundleInfo::HasLabel(const std::string& label) const {
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// "." and ".." consist of allowed characters, so they have to be refused by name.
bool AssetCatalog::ValidBundleName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

bool AssetCatalog::Parse(std::string_view text, AssetCatalog& out, std::string* error) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    return Fail(error, std::string("catalogue is not JSON: ") + e.what());
  }
  if (!doc.is_object()) return Fail(error, "catalogue is not a JSON object");
  AssetCatalog cat;
  // Types are tested before values are converted; the catch turns anything the JSON library still
  // throws into an ordinary error return.
  try {
    auto fmt = doc.find("format");
    if (fmt == doc.end() || !fmt->is_number_integer()) return Fail(error, "missing \"format\"");
    if (fmt->get<int64_t>() != kFormat) return Fail(error, "unsupported catalogue format " + fmt->dump());
    if (auto id = doc.find("catalog_id"); id != doc.end()) {
      if (!id->is_string() || id->get_ref<const std::string&>().empty()) return Fail(error, "bad \"catalog_id\"");
      cat.catalogId = id->get<std::string>();
    }
    if (auto v = doc.find("content_version"); v != doc.end()) {
      if (!v->is_string()) return Fail(error, "bad \"content_version\"");
      cat.contentVersion = v->get<std::string>();
    }
    auto list = doc.find("bundles");
    if (list == doc.end() || !list->is_array()) return Fail(error, "missing \"bundles\" list");
    // Both sets span the whole catalogue, so an address repeated within a single bundle is refused
    // too.
    std::set<std::string> names, addresses;
    for (size_t i = 0; i < list->size(); ++i) {
      const json& b = (*list)[i];
      std::string where = "bundle " + std::to_string(i);
      if (!b.is_object()) return Fail(error, where + " is not an object");
      BundleInfo info;
      auto str = [&](const char* key, std::string& dst) {
        auto it = b.find(key);
        if (it == b.end() || !it->is_string()) return false;
        dst = it->get<std::string>();
        return true;
      };
      if (!str("name", info.name) || !ValidBundleName(info.name)) return Fail(error, where + ": bad \"name\"");
      where = "bundle '" + info.name + "'";
      if (!names.insert(info.name).second) return Fail(error, where + " is listed twice");
      if (!str("file", info.file) || !SafeFile(info.file)) return Fail(error, where + ": bad \"file\"");
      auto size = b.find("size");
      if (size == b.end() || !size->is_number_integer() || size->get<int64_t>() < 0)
        return Fail(error, where + ": bad \"size\"");
      info.size = size->get<int64_t>();
      if (!str("hash", info.hash) || !ContentHash::KindOf(info.hash)) return Fail(error, where + ": bad \"hash\"");
      // Hex digits may arrive in upper case; storing them in lower case keeps the rule stated for
      // BundleInfo::hash.
      info.hash = Lower(info.hash);
      std::string why;
      if (!ReadStringList(b, "labels", false, info.labels, why) ||
          !ReadStringList(b, "assets", true, info.assets, why) ||
          !ReadStringList(b, "dependencies", false, info.dependencies, why))
        return Fail(error, where + ": " + why);
      for (auto& a : info.assets)
        if (!addresses.insert(a).second) return Fail(error, where + ": asset '" + a + "' is in two bundles");
      cat.bundles.push_back(std::move(info));
    }
    // Done after the loop because a bundle may depend on one listed later. Cycles are not refused
    // here; the dependency walk has to end on its own.
    for (auto& b : cat.bundles)
      for (auto& d : b.dependencies)
        if (!names.count(d)) return Fail(error, "bundle '" + b.name + "' depends on unknown bundle '" + d + "'");
  } catch (const std::exception& e) {
    return Fail(error, std::string("catalogue could not be read: ") + e.what());
  }
  out = std::move(cat);
  return true;
}

std::string AssetCatalog::Dump() const {
  json doc;
  doc["format"] = kFormat;
  doc["catalog_id"] = catalogId;
  doc["content_version"] = contentVersion;
  // Without this an empty catalogue would write null here, and Parse would refuse it for lacking a
  // list.
  doc["bundles"] = json::array();
  for (auto& b : bundles) {
    doc["bundles"].push_back({{"name", b.name},
                              {"file", b.file},
                              {"labels", b.labels},
                              {"size", b.size},
                              {"hash", b.hash},
                              {"assets", b.assets},
                              {"dependencies", b.dependencies}});
  }
  return doc.dump(1);
}

const BundleInfo* AssetCatalog::FindBundle(const std::string& name) const {
  for (auto& b : bundles)
    if (b.name == name) return &b;
  return nullptr;
}

// Parse lets an address appear only once. In a catalogue filled by hand, the first bundle listing
// it wins.
const BundleInfo* AssetCatalog::BundleOfAsset(const std::string& address) const {
  for (auto& b : bundles)
    if (std::find(b.assets.begin(), b.assets.end(), address) != b.assets.end()) return &b;
  return nullptr;
}

// Depth-first walk with its own stack, appending to what `out` already holds. If a needs b and c,
// and b needs d, the result is a, b, d, c.
void AssetCatalog::AddWithDependencies(const BundleInfo* b, std::vector<const BundleInfo*>& out) const {
  std::vector<const BundleInfo*> stack{b};
  while (!stack.empty()) {
    const BundleInfo* cur = stack.back();
    stack.pop_back();
    // A bundle can be pushed several times before it is first taken, so the test belongs here. It
    // also ends cycles: with a and b needing each other, the second a is dropped.
    if (std::find(out.begin(), out.end(), cur) != out.end()) continue;
    out.push_back(cur);
    // Pushed in reverse so that the first dependency listed is the first one popped.
    for (auto it = cur->dependencies.rbegin(); it != cur->dependencies.rend(); ++it)
      if (const BundleInfo* d = FindBundle(*it)) stack.push_back(d);
  }
}

// The order follows the labels first, then the catalogue within one label. A bundle's dependencies
// come right after it, so if A needs X and B needs nothing, A and B give A, X, B. `unknown` is
// appended to, not cleared, and a label asked for twice in vain is added twice.
std::vector<const BundleInfo*> AssetCatalog::BundlesForLabels(const std::vector<std::string>& labels,
                                                              std::vector<std::string>* unknown) const {
  std::vector<const BundleInfo*> direct;
  for (auto& label : labels) {
    bool found = false;
    for (auto& b : bundles)
      if (b.HasLabel(label)) {
        found = true;
        if (std::find(direct.begin(), direct.end(), &b) == direct.end()) direct.push_back(&b);
      }
    if (!found && unknown) unknown->push_back(label);
  }
  std::vector<const BundleInfo*> out;
  for (auto* b : direct) AddWithDependencies(b, out);
  return out;
}

// Duplicates are found by pointer, so `bundle` should be an element of this catalogue. With a
// copy, a cycle leading back to it would list both the copy and the original.
std::vector<const BundleInfo*> AssetCatalog::WithDependencies(const BundleInfo& bundle) const {
  std::vector<const BundleInfo*> out;
  AddWithDependencies(&bundle, out);
  return out;
}

std::vector<std::string> AssetCatalog::Labels() const {
  // The set removes repeats and sorts by character code, which puts upper case before lower case.
  std::set<std::string> all;
  for (auto& b : bundles) all.insert(b.labels.begin(), b.labels.end());
  return {all.begin(), all.end()};
}

}  // namespace quorin::engine
