/*
 * Queues scene loads and carries them out in request order, each over two Step calls. The first
 * call only reports progress; the second destroys the active scene's roots, puts an empty scene in
 * place, runs the builder, marks the operation done, then calls the listeners and last
 * onCompleted. Loads leave the persistent scene alone; ResetAll empties it as well.
 */
#include "engine/Scene.h"

#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace quorin::engine {
namespace {

struct Entry {
  std::string name;
  SceneManager::Builder builder;
};

struct Pending {
  int buildIndex = -1;
  std::shared_ptr<AsyncOperation> op;
  int stage = 0;
};

struct State {
  std::map<int, Entry> registry;
  std::unique_ptr<Scene> active = std::make_unique<Scene>(-1, "");
  Scene persistent{-2, "DontDestroyOnLoad"};
  std::vector<Pending> pending;
  std::map<int, std::function<void(const Scene&)>> listeners;
  int nextToken = 1;
};

State& S() {
  static State state;
  return state;
}

void DestroyRoots(Scene& scene) {
  // A copy, so the loop stays valid if destroying an object takes it out of the scene's own list.
  auto roots = scene.rootObjects();
  for (auto& r : roots) GameObject::DestroyImmediate(r.get());
}

}  // namespace

void SceneManager::Register(int buildIndex, const std::string& name, Builder builder) {
  S().registry[buildIndex] = Entry{name, std::move(builder)};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  // An unknown index gets an operation that is already finished and never enters the queue.
  if (!S().registry.count(buildIndex)) {
    Log::Error("Scene with build index ", buildIndex, " is not in the build list");
    op->failed = true;
    op->isDone = true;
    return op;
  }
  S().pending.push_back(Pending{buildIndex, op, 0});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '", name, "' is not in the build list");
    auto op = std::make_shared<AsyncOperation>();
    op->failed = true;
    op->isDone = true;
    return op;
  }
  return LoadSceneAsync(index);
}

Scene& SceneManager::ActiveScene() { return *S().active; }
Scene& SceneManager::PersistentScene() { return S().persistent; }
bool SceneManager::IsRegistered(int buildIndex) { return S().registry.count(buildIndex) > 0; }

// With duplicate names the lowest build index wins, as the map is walked in ascending order.
int SceneManager::BuildIndexOf(const std::string& name) {
  for (auto& [i, e] : S().registry)
    if (e.name == name) return i;
  return -1;
}

std::string SceneManager::NameOf(int buildIndex) {
  auto it = S().registry.find(buildIndex);
  return it == S().registry.end() ? "" : it->second.name;
}

int SceneManager::AddSceneLoadedListener(std::function<void(const Scene&)> listener) {
  int token = S().nextToken++;
  S().listeners[token] = std::move(listener);
  return token;
}

void SceneManager::RemoveSceneLoadedListener(int token) { S().listeners.erase(token); }

bool SceneManager::IsLoading() { return !S().pending.empty(); }

void SceneManager::Step() {
  if (S().pending.empty()) return;
  Pending& p = S().pending.front();
  if (p.stage == 0) {
    // First frame: the load is under way.
    p.op->progress = 0.5f;
    p.stage = 1;
    return;
  }
  // Taken off the queue before any callback runs: a builder or listener may call LoadSceneAsync,
  // and growing the vector would leave p dangling.
  Pending done = std::move(p);
  S().pending.erase(S().pending.begin());
  Entry entry = S().registry[done.buildIndex];
  done.op->progress = 0.9f;
  DestroyRoots(*S().active);
  // Holds the old Scene until Step returns, so references to it last through the builder and
  // callbacks.
  auto old = std::move(S().active);
  S().active = std::make_unique<Scene>(done.buildIndex, entry.name);
  Log::Info("[Scene] loaded ", entry.name, " (", done.buildIndex, ")");
  if (entry.builder) {
    // After a std::exception the load still completes, with whatever the builder had made by then.
    try {
      entry.builder();
    } catch (const std::exception& e) {
      Log::Error("Building scene ", entry.name, " threw: ", e.what());
    }
  }
  done.op->progress = 1.0f;
  done.op->isDone = true;
  // Iterating a copy lets listeners add or remove others; one removed during this round is still
  // called.
  auto listeners = S().listeners;
  for (auto& [t, l] : listeners) l(*S().active);
  if (done.op->onCompleted) done.op->onCompleted();
}

void SceneManager::ResetAll() {
  DestroyRoots(*S().active);
  DestroyRoots(S().persistent);
  // ActiveScene() dereferences this pointer, so an empty scene replaces the old one. nextToken
  // keeps counting, so a token from before the reset cannot remove a later listener.
  S().active = std::make_unique<Scene>(-1, "");
  S().pending.clear();
  S().listeners.clear();
  S().registry.clear();
}

}  // namespace quorin::engine
