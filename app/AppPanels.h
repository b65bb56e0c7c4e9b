// The app's in-ride panels: the live-data strips, the power chart, the nearby list, the drafting
// bar, the status bar and the ride's data menu, put on each ride scene's display root.
//
//   comp->display = holder->AddComponent<GameUIControl>();
//   InstallRidePanels(holder.get());
//
// Main thread only.
#pragma once

namespace quorin::engine {
class GameObject;
}

namespace quorin::app {

// Adds the panels to the display root on `holder` (they build once the display has its modes).
void InstallRidePanels(engine::GameObject* holder);

}  // namespace quorin::app
