/*
 * Both holders share one Awake routine, each with its own static pointer, and release that pointer
 * in OnDestroy.
 */
#include "services/PersistentHolders.h"

namespace quorin {

NativeManager* NativeManager::Instance = nullptr;
CommonDataManager* CommonDataManager::Instance = nullptr;

namespace {
template <typename T>
void BecomeInstance(T* self, T*& instance) {
  if (instance && instance != self) {
    engine::GameObject::Destroy(self->gameObject());
    return;
  }
  instance = self;
  // A holder under a parent is not marked here.
  if (!self->gameObject()->parent()) self->gameObject()->DontDestroyOnLoad();
}
}  // namespace

void NativeManager::Awake() { BecomeInstance(this, Instance); }
void NativeManager::OnDestroy() {
  // A rejected duplicate is destroyed too; the comparison keeps it from clearing the first
  // holder's pointer.
  if (Instance == this) Instance = nullptr;
}
void CommonDataManager::Awake() { BecomeInstance(this, Instance); }
void CommonDataManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace quorin
