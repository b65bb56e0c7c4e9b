// PoolManager: the app-wide pool of reusable scene objects, keyed by a text tag (free objects
// are reused last in, first out), with a cache of object templates by resource path and a small
// registry of named windows. The map icons of the mini-map and of the map panel come from it.
//
//   PoolManager::RegisterTemplate("OtherBikeMapIcon", [](engine::GameObject* parent) { ... });
//   engine::GameObject* dot = PoolManager::GetInstance()->GetGameObjectFromPool(
//       "OtherBikeMapIcon", "OtherBikeMapIcon", layer);
//   PoolManager::GetInstance()->ReturnGameObjectToPool(dot);
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace quorin {

// A window the pool opens by name from a template.
struct PoolObject {
  std::string name;        // registry key and the object's name
  std::string prefabPath;  // resource path of the template
  engine::GameObject* go = nullptr;
};

class PoolManager : public engine::Component {
 public:
  // Makes one object from a template under `parent` (nullptr: a root object).
  using Template = std::function<std::shared_ptr<engine::GameObject>(engine::GameObject* parent)>;

  static PoolManager* instance;
  static PoolManager* GetInstance() { return instance; }
  // The pool of the run, made on its own surviving object when there is none yet.
  static PoolManager* Ensure();

  // The resources the pool loads templates from, by path (nullptr removes).
  static void RegisterTemplate(const std::string& path, Template make);
  static void ClearTemplates();

  std::map<std::string, PoolObject> gameWindows;
  std::map<std::string, Template> loadedPrefabs;  // an empty entry: the load failed
  // Objects are held by handle: an object destroyed with its scene drops out of the lists. The
  // object itself is read only while its handle has not expired (objects live and die on the
  // main thread, as the pool works), so a walk of a list takes no reference on each.
  struct Entry {
    std::weak_ptr<engine::GameObject> handle;
    engine::GameObject* object = nullptr;
    // The object while it lives and is not being destroyed, else nullptr.
    engine::GameObject* Live() const { return !handle.expired() && !object->destroyed() ? object : nullptr; }
  };
  using List = std::vector<Entry>;
  // Changed only through the calls below, which count each change (ListChanges).
  std::map<std::string, List> createdGameObjects;  // free, per tag
  std::map<std::string, List> usingGameObjects;    // handed out, per tag
  // How often any pool's lists changed so far (an object taken, returned, the lists pruned,
  // made or cleared): while the count stands, every list holds the entries it held, in order.
  static uint64_t ListChanges() { return listChanges_; }

  void Awake() override;
  void OnDestroy() override;

  // A free object of the tag (the last returned), or a new one from the template at
  // `prefabPath`; named `tagStr`, under `parent` when given, not activated. nullptr (and nothing
  // recorded) when the template cannot be loaded.
  engine::GameObject* GetGameObjectFromPool(const std::string& tagStr,
                                            const std::string& prefabPath,
                                            engine::GameObject* parent = nullptr);
  // Deactivates the object and keeps it for its tag (its name); an object the pool does not
  // manage only logs.
  void ReturnGameObjectToPool(engine::GameObject* go);
  // Returns every handed-out object of the tag.
  void ReturnGameObjectToPoolByTag(const std::string& tagStr);
  // Destroys the tag's free objects and forgets its free list.
  void ClearCreatedGameObjects(const std::string& tagStr);
  // The tag's live handed-out (free) objects in list order; nullopt when the tag has no list.
  std::optional<std::vector<engine::GameObject*>> GetUsingGameObjects(
      const std::string& tagStr) const;
  std::optional<std::vector<engine::GameObject*>> GetCreatedGameObjects(
      const std::string& tagStr) const;
  std::optional<std::vector<engine::GameObject*>> GetCreatedGameObjectByType(
      const std::string& tagStr) const {
    return GetCreatedGameObjects(tagStr);
  }
  // Off: every fetch prunes both of the tag's lists, as if any object could have gone since
  // (tests compare the two).
  static inline bool pruneOnlyAfterChanges = true;
  // Makes the tag's lists (no object is made).
  void PreCreateGameObject(const std::string& tagStr, const std::string& prefabPath,
                           engine::GameObject* parent);

  // Shows the window of that name, creating it from its template the first time; nullptr (and
  // a log line) when the template is missing.
  engine::GameObject* OpenWindow(PoolObject dataStruct, engine::GameObject* parent,
                                 std::function<void()> callback = nullptr);
  // Hides the window; with `destory` it is also destroyed and forgotten (no callback).
  void HideWindow(const std::string& windowName, bool destory,
                  std::function<void()> callback = nullptr);

 private:
  Template LoadTemplate(const std::string& path, bool store);
  // Takes the entries of objects gone out of `list`, unless no object was freed or destroyed
  // since its last prune (then every entry is live still: the lists only ever get live objects
  // from a fetch, and a list given anything else is forgotten here).
  void PruneStale(List& list);
  static inline uint64_t listChanges_ = 0;
  // The hierarchy's count at each list's last prune (every entry live then).
  std::map<const List*, uint64_t> prunedAt_;
};

}  // namespace quorin
