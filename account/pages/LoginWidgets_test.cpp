// The login forms' widgets as a person sees them: the check box draws its box, and its tick
// exactly while on; the field draws its ground and the hint of what goes in it.
#include "account/pages/LoginWidgets.h"

#include "engine/render/FontLibrary.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/RenderTestSupport.h"

namespace quorin {
namespace {

class LoginWidgetsTest : public engine::render::test::RenderTest {
 protected:
  // Light pixels (the box) and dark ones (the tick) in the 28 x 28 box at the screen's middle.
  void Probe(int* light, int* dark) {
    engine::Image img = Draw();
    *light = *dark = 0;
    for (int y = kH / 2 - 14; y < kH / 2 + 14; ++y)
      for (int x = kW / 2 - 14; x < kW / 2 + 14; ++x) {
        engine::Color32 c = img.GetPixel(x, y);
        *light += c.r > 200 && c.g > 200 && c.b > 200;
        *dark += c.r < 90 && c.g < 90 && c.b < 90;
      }
  }
};

TEST_F(LoginWidgetsTest, TheCheckBoxDrawsItsBoxAndItsTickOnlyWhileOn) {
  ASSERT_NE(engine::render::FontLibrary::Get(), nullptr);
  engine::GameObject* canvas = MakeCanvas("Login");
  MakeImage(canvas, "Ground", {}, {kW, kH}, {0.1f, 0.12f, 0.16f, 1});
  engine::ui::Toggle* box = LoginWidgets::MakeToggle(canvas, "agreementToggle");
  int light = 0, dark = 0;
  Probe(&light, &dark);
  EXPECT_GT(light, 28 * 28 * 3 / 4);  // the box, empty
  EXPECT_EQ(dark, 0);
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(Draw(), box->gameObject()));
  box->SetIsOn(true);
  int lightOn = 0, darkOn = 0;
  Probe(&lightOn, &darkOn);
  EXPECT_GT(darkOn, 20);  // the tick
  EXPECT_LT(lightOn, light);
  EXPECT_GT(lightOn, 28 * 28 / 3);
  box->SetIsOn(false);
  Probe(&lightOn, &darkOn);
  EXPECT_EQ(darkOn, 0);
}

TEST_F(LoginWidgetsTest, TheFieldDrawsItsGroundAndTheHintWhileEmpty) {
  ASSERT_NE(engine::render::FontLibrary::Get(), nullptr);
  engine::GameObject* canvas = MakeCanvas("Login");
  MakeImage(canvas, "Ground", {}, {kW, kH}, {0.1f, 0.12f, 0.16f, 1});
  engine::ui::InputField* field = LoginWidgets::MakeInput(canvas, "passwordInput", {}, "Password");
  engine::ui::RectTransform::Of(field->gameObject())->sizeDelta = {160, 40};
  engine::ui::RectTransform::Of(field->placeholder->gameObject())->sizeDelta = {160, 40};
  field->contentType = engine::ui::ContentType::Password;
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(Draw(), field->gameObject()));
  auto* hint = dynamic_cast<engine::ui::Text*>(field->placeholder);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text, "Password");
  // The hint stands out from the field's ground as body text must.
  for (auto& f : engine::render::LayoutCheck::Contrast(Draw())) ADD_FAILURE() << f.Describe();
  field->SetText("secret");
  EXPECT_FALSE(hint->enabled());
}

}  // namespace
}  // namespace quorin
