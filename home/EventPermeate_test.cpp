// The guide background's hole: which clicks pass (geometry on a 1624 x 750 screen, 2 pixels a
// layout unit) and where a passed click lands.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "home/EventPermeate.h"
#include "home/HomeKit.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

class EventPermeateTest : public testing::EngineTest {};

TEST_F(EventPermeateTest, HoleGeometry) {
  const engine::Vector2 screen{1624, 750}, mid{812, 375};
  // The fields run center, radius, height, width, so this rectangle is 40 high and 100 wide. At 2
  // pixels a unit it spans 100 to 300 across and -40 to 40 down, measured from the screen centre.
  EventPermeate::Hole rect{{100, 0}, 0, 40, 100, false};
  // Its radius is 80 pixels around (200, 0). The diagonal case lies sqrt(55 * 55 + 55 * 55), about
  // 77.8 pixels, from that centre, so it is inside.
  EventPermeate::Hole circle{{100, 0}, 40, 0, 0, true};
  struct Case { const char* what; const EventPermeate::Hole* hole; engine::Vector2 fromCentre; bool inside; } cases[] = {
      {"rect right edge inside", &rect, {299, 39}, true},
      {"rect beyond its right edge", &rect, {301, 0}, false},
      {"rect left edge", &rect, {100, 0}, true},
      {"rect above", &rect, {200, 41}, false},
      {"circle 79 px from its centre", &circle, {279, 0}, true},
      {"circle 81 px from its centre", &circle, {281, 0}, false},
      {"circle diagonal inside", &circle, {200 + 55, 55}, true},
  };
  for (auto& c : cases)
    EXPECT_EQ(EventPermeate::InsideHole(screen, mid + c.fromCentre, *c.hole), c.inside) << c.what;
}

TEST_F(EventPermeateTest, ClickInsideReachesTheButtonUnlessAPictureCatchesItFirst) {
  // Sets the scale to 2, which puts the material's centre of 100 units at 200 pixels, over the
  // button.
  engine::ui::Canvas::SetScreenSize(1624, 750);
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  int clicks = 0;
  auto* button = HomeKit::MakeButton(canvas.get(), "target", {200, 0}, {80, 60});
  button->onClick.AddListener([&] { ++clicks; });
  auto* cover = HomeKit::MakeImage(canvas.get(), "cover", {200, 0}, {80, 60});
  auto* bg = HomeKit::MakeImage(canvas.get(), "guideBg", {0, 0}, {1624, 750}, {0, 0, 0, 0.6f});
  // Makes the background itself a catching picture, so the clicks below also depend on the handler
  // skipping its own object.
  bg->raycastTarget = true;
  auto material = std::make_shared<engine::ui::Material>();
  material->SetFloat("_Center_x", 100);
  material->SetFloat("_Center_y", 0);
  material->SetFloat("_Width", 100);
  material->SetFloat("_Height", 40);
  material->SetFloat("_IsCircle", 0);
  bg->SetMaterial(material);
  auto* permeate = bg->gameObject()->AddComponent<EventPermeate>();
  loop().RunFrames(1);
  engine::ui::PointerEventData e;
  e.position = {812 + 200, 375};
  // A plain picture that catches clicks lies over the button: nothing is clicked.
  cover->raycastTarget = true;
  // The handler is called directly, so the outcome depends on its own raycast and not on event
  // dispatch.
  permeate->OnPointerClick(e);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(permeate->swallowed, 1);
  cover->raycastTarget = false;
  // The cover is still there but no longer catches clicks, so the search goes on to the button.
  // This click counts in passedOn, which is why swallowed is only 2 at the end.
  permeate->OnPointerClick(e);
  EXPECT_EQ(clicks, 1);
  // Outside the hole the background keeps the click.
  e.position = {812 + 320, 375};
  // 320 pixels is 120 from the hole's centre, beyond its half width of 100.
  permeate->OnPointerClick(e);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(permeate->swallowed, 2);
  // The size is set through a static call and not on this test's canvas, so it is changed back
  // from 1624 x 750 here.
  engine::ui::Canvas::SetScreenSize(1920, 1080);
}

}  // namespace
}  // namespace quorin
