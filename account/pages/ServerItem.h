// One row of the real-time node list: the node's name, a dot coloured by how fast the node
// answered its ping, and the selected look while its node is the chosen one (checked every
// frame, so a choice made anywhere shows within one frame). Clicking the row chooses its node
// (also a disabled one) and closes the list.
//
//   auto* row = ServerItem::Create(parent, "ServerItem0");
//   row->SetContent(LoginData::status().serverList[0]);
//
// Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "net/realtime/RoomMan.h"

namespace quorin {

class ServerItem : public engine::Component {
 public:
  static ServerItem* Create(engine::GameObject* parent, const std::string& name);

  engine::ui::Image* dotImage = nullptr;
  engine::ui::Text* nameText = nullptr;
  engine::ui::Image* selectedImage = nullptr;
  engine::ui::Image* normalImage = nullptr;
  engine::ui::Button* button = nullptr;
  // Fast, medium, slow, disabled.
  std::array<engine::Color, 4> dotColors = {engine::Color{0.2f, 0.8f, 0.3f, 1}, engine::Color{0.95f, 0.75f, 0.1f, 1},
                                            engine::Color{0.9f, 0.2f, 0.2f, 1}, engine::Color{0.5f, 0.5f, 0.5f, 1}};
  std::optional<ServerStatus> status;
  bool selected = false;

  // Which colour a node's dot takes: 3 disabled; else 0 below the first threshold, 1 below the
  // second, 2 from the second on; nullopt (colour kept) for a negative delay.
  static std::optional<int> DelayLevel(bool enable, float delay);

  // Keeps the selected look on the row of the chosen node.
  void Update() override;
  // Shows a node: its name and the dot of its delay.
  void SetContent(const ServerStatus& node);
  // The colour index the dot shows now (-1 before any node).
  int DotLevel() const { return dotLevel_; }

 private:
  int dotLevel_ = -1;
};

}  // namespace quorin
