// Scenes by build index and name, loaded asynchronously; objects that survive loads.
//
//   engine::SceneManager::Register(2, "Home", [] { BuildHomeScene(); });
//   auto op = engine::SceneManager::LoadSceneAsync("Home");
//   op->onCompleted = [] { ... };
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin::engine {

class GameObject;

class Scene {
 public:
  Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  const std::vector<std::shared_ptr<GameObject>>& rootObjects() const { return roots_; }

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class MainLoop;
  int buildIndex_;
  std::string name_;
  std::vector<std::shared_ptr<GameObject>> roots_;
};

// Progress of a scene load; `onCompleted` runs once the new scene is active.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  bool failed = false;  // no scene with that index or name
  std::function<void()> onCompleted;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  // Adds a scene to the build list; `builder` creates its objects when it loads.
  static void Register(int buildIndex, const std::string& name, Builder builder);
  // Starts loading; the old scene's objects (but persistent ones) are destroyed and the new
  // scene's builder runs over the next frames.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // The scene objects are created in (by default the current scene).
  static Scene& ActiveScene();
  // The scene holding objects that survive loads.
  static Scene& PersistentScene();
  static bool IsRegistered(int buildIndex);
  static int BuildIndexOf(const std::string& name);  // -1 when unknown
  static std::string NameOf(int buildIndex);         // "" when unknown
  // Called after each scene becomes active (name, build index).
  static int AddSceneLoadedListener(std::function<void(const Scene&)> listener);
  static void RemoveSceneLoadedListener(int token);
  // True while a load has started and not completed.
  static bool IsLoading();

 private:
  friend class MainLoop;
  static void Step();  // advances pending loads; the loop calls it once a frame
  static void ResetAll();
};

}  // namespace quorin::engine
