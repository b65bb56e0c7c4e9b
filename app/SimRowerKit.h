// Set-up shared by the rowing app tests: from the home page the rider picks the rowing machine,
// scans, and connects the simulated rower `uuid`, as a rower would.
//
//   ASSERT_NO_FATAL_FAILURE(simrower::PickAndConnect(kSimRower));
//
// Main thread only.
#pragma once

#include <gtest/gtest.h>

#include "devices/bridge/BLEBridge.h"
#include "engine/MainLoop.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Button.h"
#include "home/HomepageUI.h"

namespace quorin::app::simrower {

inline void PickAndConnect(const char* uuid) {
  engine::MainLoop& loop = engine::MainLoop::Get();
  auto* home = HomepageUI::instance;
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(home->sportTypeBtn->Click());
  ASSERT_TRUE(home->selectRowerBtn->Click());
  ASSERT_TRUE(loop.RunUntil([] { return BLEBridge::manager && BLEBridge::manager->connectMode() == ConnectMode::Rower; }, 10));
  BLEBridge* hub = BLEBridge::manager;
  hub->StartScan(ToInt(BLEType::Rower));
  loop.RunFor(1.5);
  bool found = false;
  for (auto& info : hub->ListSearchable(ToInt(BLEType::Rower)))
    if (info.uuid == uuid) {
      hub->Connect(BLEType::Rower, info);
      found = true;
    }
  hub->StopScan();
  ASSERT_TRUE(found) << "the simulated rower was not found in the scan";
  ASSERT_TRUE(loop.RunUntil([uuid] { return engine::sim::SimBluetooth::Instance()->IsConnected(uuid); }, 5));
  loop.RunFor(1.0);
}

}  // namespace quorin::app::simrower
