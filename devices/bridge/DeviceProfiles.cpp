#include "devices/bridge/DeviceProfiles.h"

#include <charconv>

#include "engine/Log.h"

namespace quorin {
namespace {
bool ParseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
int IntOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return 0;
  if (!it->is_number_integer()) throw std::runtime_error(std::string("not an integer: ") + key);
  return it->get<int>();
}
std::string TextOf(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return "";
  if (!it->is_string()) throw std::runtime_error(std::string("not a text: ") + key);
  return it->get<std::string>();
}
}  // namespace

bool DeviceProfiles::ParseManufactureList(const nlohmann::json& data) {
  std::map<int, std::map<int, DeviceManufactureModel>> table;
  bool ok = true;
  try {
    if (!data.is_object()) throw std::runtime_error("data is not an object");
    for (auto it = data.begin(); it != data.end(); ++it) {
      int manu;
      if (!ParseInt(it.key(), manu)) throw std::runtime_error("bad manufacturer id " + it.key());
      if (!it.value().is_array()) throw std::runtime_error("models are not an array");
      auto& models = table[manu];
      for (auto& e : it.value()) {
        if (!e.is_object()) throw std::runtime_error("model is not an object");
        DeviceManufactureModel m;
        m.modelID = IntOf(e, "modelID");
        m.manufacturer = TextOf(e, "manufacturer");
        m.manufactureID = IntOf(e, "manufactureID");
        m.series = TextOf(e, "series");
        m.name = TextOf(e, "name");
        models[m.modelID] = m;
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Warning("[DEVICE] device profile list: ", e.what());
    ok = false;
  }
  deviceProfiles = std::move(table);
  return ok;
}

bool DeviceProfiles::ParseSpuInfos(const nlohmann::json& data) {
  std::map<int, std::map<int, std::map<int, NewDeviceManufactureModel>>> table;
  bool ok = true;
  try {
    if (!data.is_object()) throw std::runtime_error("data is not an object");
    for (auto it = data.begin(); it != data.end(); ++it) {
      int outer;
      if (!ParseInt(it.key(), outer)) throw std::runtime_error("bad id " + it.key());
      const auto& v = it.value();
      if (!v.is_object()) throw std::runtime_error("entry is not an object");
      int manu = IntOf(v, "manufacture_id");
      auto& products = table[outer][manu];
      auto spus = v.find("spus");
      if (spus == v.end() || !spus->is_array()) throw std::runtime_error("spus is not an array");
      for (auto& e : *spus) {
        if (!e.is_object()) throw std::runtime_error("spu is not an object");
        NewDeviceManufactureModel m;
        m.spu_id = IntOf(e, "spu_id");
        m.brand_name = TextOf(e, "brand_name");
        m.manufacture_id = IntOf(e, "manufacture_id");
        m.spu_short_name = TextOf(e, "spu_short_name");
        m.spu_name = TextOf(e, "spu_name");
        products[m.spu_id] = m;
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Warning("[DEVICE] product profile list: ", e.what());
    ok = false;
  }
  newDeviceProfiles = std::move(table);
  return ok;
}

const DeviceManufactureModel* DeviceProfiles::Find(int manufactorId, int model) const {
  auto m = deviceProfiles.find(manufactorId);
  if (m == deviceProfiles.end()) return nullptr;
  auto e = m->second.find(model);
  return e == m->second.end() ? nullptr : &e->second;
}

namespace {
template <typename Fn>
std::string LookUp(const DeviceProfiles& p, int manu, int model, Fn pick, bool brand) {
  std::string result;
  auto o = p.newDeviceProfiles.find(manu);
  if (o != p.newDeviceProfiles.end()) {
    auto mid = o->second.find(manu);
    if (mid != o->second.end()) {
      auto e = mid->second.find(model);
      if (e != mid->second.end()) result = pick(e->second);
    }
  }
  if (auto* d = p.Find(manu, model)) return brand ? d->manufacturer : d->name;
  return result;
}
}  // namespace

std::string DeviceProfiles::GetDeviceTypeName(int manufactorId, int model) const {
  return LookUp(*this, manufactorId, model, [](const NewDeviceManufactureModel& m) { return m.spu_name; }, false);
}

std::string DeviceProfiles::GetBrandByModelNum(int manufactorId, int model) const {
  return LookUp(*this, manufactorId, model, [](const NewDeviceManufactureModel& m) { return m.brand_name; }, true);
}

}  // namespace quorin
