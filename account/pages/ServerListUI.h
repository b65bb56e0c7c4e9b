// The real-time node panel: one row per node (ServerItem) with its name, its delay dot and the
// selected look; the name of the node of the last successful sign-in; a close button. Tapping a
// row chooses the node and closes the panel.
//
//   LoginData::ChangeServerPanelStatus(true);
//   list->Row(1)->button->Click();
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace quorin {

class ServerItem;

class ServerListUI : public engine::Component {
 public:
  static ServerListUI* Create(engine::GameObject* parent);
  // The nodes' rows from the panel's top down (its centre 0; the panel's top at 300).
  static constexpr float kFirstRowY = 150, kRowStep = 50;

  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Text* lastServerNameText = nullptr;
  engine::GameObject* serverParent = nullptr;

  // The row of node `index` (nullptr past the end).
  ServerItem* Row(size_t index) const;
  size_t RowCount() const { return rows_.size(); }

  void Awake() override;
  // The panel redraws each time it opens.
  void OnEnable() override;
  void OnDestroy() override;
  // Rebuilds the rows from the node list (reusing rows, deleting the surplus) and the last
  // node's name; nothing while the panel is closed.
  void FreshView();

 private:
  engine::ui::Image* background_ = nullptr;
  std::vector<ServerItem*> rows_;
  int freshId_ = 0;
};

}  // namespace quorin
