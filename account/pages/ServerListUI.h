// The real-time node list: one row per node with its name and measured delay; a disabled node
// shows as such; tapping a row chooses the node and closes the list.
//
//   LoginData::ChangeServerPanelStatus(true);
//   list->Row(1)->Click();
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace quorin {

class ServerListUI : public engine::Component {
 public:
  static ServerListUI* Create(engine::GameObject* parent);

  // The row of node `index` (nullptr past the end).
  engine::ui::Button* Row(size_t index) const;
  // The row's text: name, then the delay in ms, or "--" for a disabled node.
  std::string RowText(size_t index) const;
  // How a row's dot is coloured: 0 below the first threshold, 1 below the second, 2 from the
  // second on, 3 disabled.
  static int DelayLevel(bool enable, float delay);

  void Awake() override;
  void OnDestroy() override;
  void FreshView();

 private:
  std::vector<engine::ui::Button*> rows_;
  std::vector<engine::ui::Text*> labels_;
  int freshId_ = 0;
};

}  // namespace quorin
