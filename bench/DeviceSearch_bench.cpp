// One frame of the device search panel: the whole discovery report (300 entries) parsed, with
// 100 of them already listed as rows that the frame refreshes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "devices/bridge/BLEBridge.h"
#include "devices/pages/DeviceSearchPanelUI.h"
#include "devices/pages/DeviceUI.h"
#include "engine/MainLoop.h"
#include "engine/plugins/sim/SimBluetooth.h"
#include "engine/ui/Canvas.h"

namespace {

using namespace quorin;

void BM_DeviceSearchPanelFrame(benchmark::State& state) {
  engine::sim::SimBluetooth::Install(engine::sim::SimBluetooth::DefaultScript());
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto hubObject = engine::GameObject::Create("BLEBridge");
  auto* hub = hubObject->AddComponent<BLEBridge>();
  auto& loop = engine::MainLoop::Get();
  loop.RunFrames(2);
  auto* page = DeviceUI::Build(canvas.get());
  loop.RunFrames(2);
  page->ShowPage(DevicePageType::Search);
  auto* panel = page->deviceSearchPanelUi;
  panel->SetSearchDevice(BLEType::Fec);
  std::string report;
  char entry[128];
  for (int i = 0; i < 300; ++i) {
    // Every third entry is a trainer that the Fec search lists; the others are heart straps.
    int bits = i % 3 == 0 ? 16 : 8;
    std::snprintf(entry, sizeof entry, "%sBB:%02X:%02X,DEVICE %d,0,0,0,-%d,%d,1,1,2,89", i ? ";" : "", i / 256, i % 256,
                  i, 40 + i % 60, bits);
    report += entry;
  }
  hub->devicesString = report;
  panel->Update();  // the first frame adds the rows
  for (auto _ : state) {
    panel->Update();
    benchmark::DoNotOptimize(panel->RowCount());
  }
  state.counters["rows"] = panel->RowCount();
  engine::MainLoop::Reset();
  engine::sim::SimBluetooth::Uninstall();
}
BENCHMARK(BM_DeviceSearchPanelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
