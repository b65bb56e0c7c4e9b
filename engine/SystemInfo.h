// Facts of the phone the app runs on that pages and bridges read: the maker's model text. On
// this machine it comes from the environment ("QUORIN_DEVICE_MODEL") unless a test or the
// headless runner sets the simulated phone.
//
//   engine::SystemInfo::SetDeviceModel("HUAWEI ELS-AN00");
//   bool huawei = Lower(engine::SystemInfo::DeviceModel()).find("huawei") != npos;
//
// Any thread.
#pragma once

#include <optional>
#include <string>

namespace quorin::engine {

class SystemInfo {
 public:
  // The phone's model text ("" when unknown).
  static std::string DeviceModel();
  // Sets the simulated phone's model; nullopt goes back to the environment's.
  static void SetDeviceModel(std::optional<std::string> model);
};

}  // namespace quorin::engine
