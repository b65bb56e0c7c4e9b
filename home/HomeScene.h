// The home scene (build index 2, "Index") and the home pages' templates: the page manager with
// the home scene controller, the page table entries of the home page, the sport type page and
// the guide result page (with the first-class questionnaire), and the home data store's root
// slot. Page table entries of other subsystems already set are kept.
//
//   RegisterHomeScene();                    // after RegisterShellScenes, before the login
//   engine::SceneManager::LoadSceneAsync(2);
//
// Main thread only.
#pragma once

namespace quorin {

void RegisterHomeScene();

}  // namespace quorin
