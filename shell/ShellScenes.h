// The shell's scene content: the launcher (build index 0) with BeforeLoginLoad, the login scene
// (1) with the bootstrap GameIniter, and the root's template "Prefabs/GameController" (the root
// object with its busy overlay and language texts). Later subsystems add their pages and
// scenes on top.
//
//   RegisterShellScenes();
//   engine::SceneManager::LoadSceneAsync(0);
//
// Main thread only.
#pragma once

#include <functional>

namespace quorin {

// Registers the scenes and templates above (replacing earlier registrations).
void RegisterShellScenes();
// What the login scene builds after its GameIniter (the login page of the account library);
// kept across RegisterShellScenes calls.
void SetLoginSceneContent(std::function<void()> build);

}  // namespace quorin
