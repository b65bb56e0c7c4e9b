// What the home and in-ride device pages share: the search cache and the calls the panels make
// on their page (switch panels, the speed-trainer choice, the flywheel kind).
//
//   root->devCache.clear();                       // a search starts
//   root->ShowFlywheelTypePanel();                // a spinning bike connected
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "devices/pages/DevicePageRules.h"
#include "engine/GameObject.h"

namespace quorin {

class DevicePageRoot : public engine::Component {
 public:
  // Search rows by device uuid for the current search (rows may be gone; the uuid still counts).
  std::map<std::string, std::weak_ptr<engine::GameObject>> devCache;

  virtual bool IsHome() const = 0;
  // Makes one panel the visible one (a value outside the panels hides them all).
  virtual void ShowPage(DevicePageType type) = 0;
  // The speed-trainer model choice on top of the current panel.
  virtual void ShowSpeedTypePanel() = 0;
  // Settles the flywheel kind after a spinning bike connected.
  virtual void ShowFlywheelTypePanel() = 0;
  // The device check before a ride re-evaluates its tip (in-ride page after a connection).
  virtual void AfterConnected() {}
};

}  // namespace quorin
