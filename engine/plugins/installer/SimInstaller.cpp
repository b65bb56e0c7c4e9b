#include "engine/plugins/installer/SimInstaller.h"

#include <filesystem>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/plugins/NativePlugin.h"

namespace quorin::engine::sim {
namespace {

std::vector<SimInstaller::HandOver>& Calls() {
  static std::vector<SimInstaller::HandOver> c;
  return c;
}
bool& FailFlag() {
  static bool f = false;
  return f;
}

class InstallerPlugin : public NativePlugin {
 public:
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name != "StartInstall") {
      Log::Warning("[Installer] unknown method ", name);
      return "";
    }
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0]))
      throw std::invalid_argument("StartInstall takes one path");
    if (FailFlag()) {
      FailFlag() = false;
      throw std::runtime_error("cannot open package");
    }
    const std::string& path = std::get<std::string>(args[0]);
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    Calls().push_back({path, ec ? -1 : static_cast<int64_t>(size)});
    Log::Info("[Installer] StartInstall ", path);
    return "";
  }
};

}  // namespace

void SimInstaller::Install() {
  Calls().clear();
  FailFlag() = false;
  PluginRegistry::Register(kClassName, [](const PluginArgs&) { return std::make_unique<InstallerPlugin>(); });
}

void SimInstaller::Uninstall() { PluginRegistry::Unregister(kClassName); }

const std::vector<SimInstaller::HandOver>& SimInstaller::HandOvers() { return Calls(); }

void SimInstaller::FailNext() { FailFlag() = true; }

}  // namespace quorin::engine::sim
