// Built-in resources: texts, pictures and page templates the app carries with it, by path
// ("Pages/url", "Res/resource", "Pages/GuideUI"). Templates are builders that create a scene
// object tree under a parent.
//
//   Resources::SetText("Pages/url", R"({"HomePage":"HomePage"})");
//   Resources::RegisterTemplate("Pages/HomePage", [](engine::GameObject* parent) {
//     return BuildHomePage(parent); });
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/image/Texture2D.h"

namespace quorin {

class Resources {
 public:
  using Template = std::function<std::shared_ptr<engine::GameObject>(engine::GameObject* parent)>;
  static void SetText(const std::string& path, std::string text);
  // The text at `path`, or nullopt when there is none.
  static std::optional<std::string> LoadText(const std::string& path);
  // Pictures the app carries ("Image/<name>").
  static void SetSprite(const std::string& path, std::shared_ptr<engine::Sprite> sprite);
  // The picture at `path`; nullptr when there is none (or what is there is not a picture).
  static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path);
  static void RegisterTemplate(const std::string& path, Template t);
  static bool HasTemplate(const std::string& path);
  // Creates an instance of the template under `parent`; nullptr when there is no such template.
  static std::shared_ptr<engine::GameObject> Instantiate(const std::string& path, engine::GameObject* parent);
  static void Clear();
  // Adds page names (page name -> template name) to the page table "Pages/url", keeping the
  // entries it holds (an unreadable table starts empty).
  static void AddPageNames(const std::vector<std::pair<std::string, std::string>>& names);
};

}  // namespace quorin
