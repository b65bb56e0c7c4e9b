// The menu asset of a scene (`BookHolder`: a list of menu entries with their id, type, name,
// icon, mesh, material and texture) and the component that writes its entries to the log
// when it starts, one line a menu.
//
//   Resources::SetText("resource", R"({"menus": [{"m_Id": "1", "m_name": "Bike"}]})");
//   go->AddComponent<ReadHolders>();   // Start logs "[Holders] 1 ... Bike ..."
//
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace quorin {

struct Menu {
  std::string m_Id, m_type, m_name, m_icon, m_mesh, m_material, m_texture;
};

struct BookHolder {
  std::vector<Menu> menus;
  // The asset from its text: an object with "menus", a list of objects of text fields (missing
  // fields read empty). Nullopt, with `error` set, for anything else.
  static std::optional<BookHolder> Parse(const std::string& text, std::string* error);
};

class ReadHolders : public engine::Component {
 public:
  std::string assetName = "resource";
  std::vector<std::string> lines;  // the lines written at the last start
  void Start() override;
};

}  // namespace quorin
