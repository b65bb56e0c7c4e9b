// Helpers for the UI tests: a fixture with a fresh loop and event system, and builders of a
// canvas and of widgets with a rectangle.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "testing/EngineTest.h"

namespace quorin::engine::ui::test {

class UiTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventSystem::Reset();
  }
  void TearDown() override {
    EventSystem::Reset();
    EngineTest::TearDown();
  }
  // A root canvas object kept alive by the scene.
  GameObject* MakeCanvas(const std::string& name, int order = 0) {
    auto go = GameObject::Create(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go.get();
  }
  // A child with a rectangle of `size` centred at `pos` (anchored to the parent's centre).
  GameObject* MakeRect(GameObject* parent, const std::string& name, Vector2 pos = {}, Vector2 size = {100, 100}) {
    auto go = GameObject::Create(name, parent);
    auto* rt = RectTransform::Of(go.get());
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return go.get();
  }
  // A full-screen image that catches every tap (a modal's dimmed background).
  GameObject* MakeBlocker(GameObject* parent, const std::string& name) {
    auto go = GameObject::Create(name, parent);
    RectTransform::Of(go.get())->SetStretch();
    go->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
    return go.get();
  }
};

}  // namespace quorin::engine::ui::test
