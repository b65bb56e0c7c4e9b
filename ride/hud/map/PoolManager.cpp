/*
 * Hands out scene objects by tag and takes them back, so that markers are reused instead of
 * rebuilt. A fetch prunes the tag's free and used lists, takes the last free object or makes one
 * from a template, and moves it to the used list; a return finds those lists again through the
 * object's name, which therefore has to stay the tag. Registered templates are shared by the whole
 * process, while each pool keeps its own cache of what it looked up. Named windows use the same
 * templates but live in their own registry, outside the tag lists.
 */
#include "ride/hud/map/PoolManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/detail/Scheduler.h"

namespace quorin {

PoolManager* PoolManager::instance = nullptr;

namespace {
// The map is built on first use, so a template can be registered from another file's static
// initialiser, whatever order those run in.
std::map<std::string, PoolManager::Template>& Resources() {
  static std::map<std::string, PoolManager::Template> r;
  return r;
}

// Takes a snapshot of raw pointers in list order and skips dead entries without removing them.
// Callers can destroy or reparent the objects while the list itself stays untouched.
std::vector<engine::GameObject*> Live(const PoolManager::List& list) {
  std::vector<engine::GameObject*> out;
  out.reserve(list.size());
  for (const PoolManager::Entry& e : list)
    if (engine::GameObject* go = e.Live()) out.push_back(go);
  return out;
}

void Prune(PoolManager::List& list) {
  std::erase_if(list, [](const PoolManager::Entry& e) { return !e.Live(); });
}
}  // namespace

void PoolManager::RegisterTemplate(const std::string& path, Template make) {
  if (make)
    Resources()[path] = std::move(make);
  else
    Resources().erase(path);
}

void PoolManager::ClearTemplates() { Resources().clear(); }

PoolManager* PoolManager::Ensure() {
  if (instance) return instance;
  auto go = engine::GameObject::Create("PoolManager");
  go->DontDestroyOnLoad();
  return go->AddComponent<PoolManager>();
}

// The newest pool becomes the instance. The persistence check covers a pool placed on an ordinary
// object, since Ensure has already marked the one it makes.
void PoolManager::Awake() {
  instance = this;
  if (!gameObject()->persistent()) gameObject()->DontDestroyOnLoad();
}

void PoolManager::OnDestroy() {
  // Cleared only by its current holder: a pool that took over in the meantime must not lose its
  // place when the older one goes.
  if (instance == this) instance = nullptr;
}

// The pool's own cache wins over the registry. Once a path is stored, registering another template
// for it, or removing it, no longer changes what this pool makes. OpenWindow passes `store` as
// false, so a window path missing today is looked up again at the next call.
PoolManager::Template PoolManager::LoadTemplate(const std::string& path, bool store) {
  if (auto it = loadedPrefabs.find(path); it != loadedPrefabs.end()) return it->second;
  auto r = Resources().find(path);
  Template t = r != Resources().end() ? r->second : Template{};
  if (store) loadedPrefabs[path] = t;  // a failed load is remembered too
  return t;
}

engine::GameObject* PoolManager::GetGameObjectFromPool(const std::string& tagStr,
                                                       const std::string& prefabPath,
                                                       engine::GameObject* parent) {
  ++listChanges_;
  // Both lists are made here even if the load fails below. References into a std::map stay valid
  // when other tags are added, so `free` and `used` hold for the whole call.
  List& free = createdGameObjects[tagStr];
  List& used = usingGameObjects[tagStr];
  // A crowd's markers are fetched by the thousand while thousands are in use: the lists are
  // walked only when an object may have gone since.
  PruneStale(free);
  PruneStale(used);
  std::shared_ptr<engine::GameObject> go;
  if (free.empty()) {
    Template t = LoadTemplate(prefabPath, true);
    if (!t) {
      engine::Log::Warning("[Pool] no template at ", prefabPath);
      return nullptr;
    }
    go = t(parent);
    if (!go) return nullptr;
  } else {
    // Relies on the prune above: the last entry is live, so lock() yields an object.
    go = free.back().handle.lock();
    free.pop_back();
    if (parent) {
      // Reparenting may shift the object, so its world position is read before and written back
      // after. A newly made object skips this, because its template already received the parent.
      engine::Vector3 world = go->transform().Position();
      go->SetParent(parent);
      go->transform().SetPosition(world);
    }
  }
  // The name is the key that ReturnGameObjectToPool looks up; an object renamed while handed out
  // would not find its lists again.
  go->SetName(tagStr);
  used.push_back({go, go.get()});
  return go.get();
}

void PoolManager::PruneStale(List& list) {
  const uint64_t now = engine::detail::HierarchyGeneration();
  // Counts are kept by list address. A list without a count is always pruned, which is how the
  // return calls force a walk: they erase the count.
  auto [at, fresh] = prunedAt_.try_emplace(&list, 0);
  if (!fresh && at->second == now && pruneOnlyAfterChanges) return;
  Prune(list);
  at->second = now;
}

void PoolManager::ReturnGameObjectToPool(engine::GameObject* go) {
  if (!go) return;
  const std::string t = go->name();
  auto u = usingGameObjects.find(t);
  auto f = createdGameObjects.find(t);
  if (u == usingGameObjects.end() || f == createdGameObjects.end()) {
    engine::Log::Warning("return error:  not under the pool managerment", t);
    return;
  }
  ++listChanges_;
  // The address is compared only while the handle is alive, because a freed object's address can
  // be given to a new one.
  std::erase_if(u->second, [go](const Entry& e) { return !e.handle.expired() && e.object == go; });
  f->second.push_back({go->Handle(), go});  // perhaps an object being destroyed
  // The object may already be marked destroyed with no later change in the hierarchy's count, so
  // the old count cannot vouch for this list any more.
  prunedAt_.erase(&f->second);
  go->SetActive(false);
  engine::Vector3 world = go->transform().Position();
  go->SetParent(gameObject());
  go->transform().SetPosition(world);
}

void PoolManager::ReturnGameObjectToPoolByTag(const std::string& tagStr) {
  auto u = usingGameObjects.find(tagStr);
  auto f = createdGameObjects.find(tagStr);
  if (u == usingGameObjects.end() || f == createdGameObjects.end()) {
    engine::Log::Warning(" return error:  not under the pool managerment:", tagStr);
    return;
  }
  ++listChanges_;
  // Objects join the free list in the order they were handed out. With A, B and C in use, the next
  // fetch of the tag gets C.
  for (engine::GameObject* go : Live(u->second)) {
    go->SetActive(false);
    go->SetParent(gameObject());
    f->second.push_back({go->Handle(), go});
  }
  u->second.clear();
  prunedAt_.erase(&f->second);
}

void PoolManager::ClearCreatedGameObjects(const std::string& tagStr) {
  auto f = createdGameObjects.find(tagStr);
  if (f == createdGameObjects.end()) return;
  ++listChanges_;
  for (engine::GameObject* go : Live(f->second)) engine::GameObject::Destroy(go);
  // The count goes before the list does: a later list could be placed at the same address and
  // would inherit it.
  prunedAt_.erase(&f->second);
  createdGameObjects.erase(f);
}

std::optional<std::vector<engine::GameObject*>> PoolManager::GetUsingGameObjects(
    const std::string& tagStr) const {
  auto u = usingGameObjects.find(tagStr);
  if (u == usingGameObjects.end()) return std::nullopt;
  return Live(u->second);
}

std::optional<std::vector<engine::GameObject*>> PoolManager::GetCreatedGameObjects(
    const std::string& tagStr) const {
  auto f = createdGameObjects.find(tagStr);
  if (f == createdGameObjects.end()) return std::nullopt;
  return Live(f->second);
}

void PoolManager::PreCreateGameObject(const std::string& tagStr, const std::string&,
                                      engine::GameObject* parent) {
  ++listChanges_;
  createdGameObjects.try_emplace(tagStr);
  usingGameObjects.try_emplace(tagStr);
  engine::Log::Warning(tagStr, " =预创建  ", Live(createdGameObjects[tagStr]).size(),
                       " parent:", parent ? parent->name() : std::string());
}

engine::GameObject* PoolManager::OpenWindow(PoolObject dataStruct, engine::GameObject* parent,
                                            std::function<void()> callback) {
  engine::GameObject* go = nullptr;
  // A window already registered is only shown again; the `parent` and template path of this call
  // are then ignored.
  if (auto it = gameWindows.find(dataStruct.name); it != gameWindows.end() && it->second.go) {
    go = it->second.go;
    go->SetActive(true);
  } else {
    Template t = LoadTemplate(dataStruct.prefabPath, false);
    if (!t) {
      engine::Log::Warning("No prefab named : ", dataStruct.prefabPath);
      return nullptr;
    }
    auto made = t(parent);
    if (!made) {
      engine::Log::Warning("No prefab named : ", dataStruct.prefabPath);
      return nullptr;
    }
    // The local position the template gave is kept across the reparenting and activation, so the
    // window sits at the same offset under its new parent.
    engine::Vector3 local = made->transform().localPosition();
    made->SetName(dataStruct.name);
    if (parent && made->parent() != parent) made->SetParent(parent);
    dataStruct.go = made.get();
    gameWindows[dataStruct.name] = dataStruct;
    made->SetActive(true);
    made->transform().SetLocalPosition(local);
    go = made.get();
  }
  // Runs for a new window and for one shown again, but not after a failed load, which has returned
  // above.
  if (callback) callback();
  return go;
}

void PoolManager::HideWindow(const std::string& windowName, bool destory,
                             std::function<void()> callback) {
  auto it = gameWindows.find(windowName);
  if (it == gameWindows.end()) return;
  if (it->second.go) it->second.go->SetActive(false);
  if (destory) {
    if (it->second.go) engine::GameObject::Destroy(it->second.go);
    gameWindows.erase(it);
    return;
  }
  if (callback) callback();
}

}  // namespace quorin
