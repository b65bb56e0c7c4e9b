// Tests of the large, full-height and awaitable dialogs.
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "foundation/AsyncDialog.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/LargeInfoConfirmAlert.h"
#include "foundation/MaxConfirmAlert.h"
#include "foundation/UtilHooks.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Gives each test a canvas for the dialogs to be created under, and clears the global state they
// touch, the event system and the text source, so that no test sees what another left.
class DialogsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::EventSystem::Reset();
    auto c = engine::GameObject::Create("GlobalCanvas");
    c->AddComponent<engine::ui::Canvas>();
    // LargeDialogButtonsAndBack loads other scenes, and the canvas with its dialog has to outlive
    // them.
    c->DontDestroyOnLoad();
    canvas = c.get();
  }
  void TearDown() override {
    // The text source is global, and a test that sets one would otherwise change the labels in
    // later tests.
    Util::SetTextSource({});
    engine::ui::EventSystem::Reset();
    EngineTest::TearDown();
  }
  static bool Visible(engine::Component* c) { return c->gameObject()->activeInHierarchy(); }
  engine::GameObject* canvas = nullptr;
};

// Follows one dialog through a confirm-only display, a display with a back callback, a stale Close
// and a display requested during the loading scene. log records callbacks in the order they run.
TEST_F(DialogsTest, LargeDialogButtonsAndBack) {
  auto* large = LargeInfoConfirmAlert::Create(canvas);
  std::vector<std::string> log;
  int id = large->ShowWithText("Tips", "body", [&] { log.push_back("ok"); }, {}, "YES", "NO");
  EXPECT_EQ(id, 1);
  EXPECT_FALSE(Visible(large->cancelBtn));  // Double without a fail callback
  large->ShowWithText("Tips", "body", {}, [&] { log.push_back("no"); }, "Go", "Stay", ConfirmAlertType::Double, 24,
                      [&] { log.push_back(large->IsShown() ? "back while shown" : "back after hide"); });
  EXPECT_TRUE(Visible(large->cancelBtn));
  EXPECT_EQ(large->confirmText->text, "YES");  // texts not loaded yet
  EXPECT_EQ(large->titleText->fontSize, 24);
  // Back runs its own callback, not the cancel one, and does so before the dialog hides.
  EXPECT_TRUE(large->backBtn->Click());
  EXPECT_FALSE(large->IsShown());
  int shown = large->ShowWithText("Tips", "again", {}, [&] { log.push_back("no"); });
  // An id from an earlier display must not close the current one.
  large->Close(shown - 1);
  EXPECT_TRUE(large->IsShown());
  EXPECT_TRUE(large->cancelBtn->Click());
  EXPECT_EQ(log, (std::vector<std::string>{"back while shown", "no"}));

  // Deferred while the loading scene is up.
  engine::SceneManager::Register(kLoadingSceneBuildIndex, "Loading", [] {});
  engine::SceneManager::Register(2, "Home", [] {});
  auto op = engine::SceneManager::LoadSceneAsync(kLoadingSceneBuildIndex);
  loop().RunUntil([&] { return op->isDone; }, 5);
  // A deferred request returns 0 in place of an id.
  EXPECT_EQ(large->ShowWithText("Tips", "later", {}, {}, "YES", "NO", ConfirmAlertType::Single, 40), 0);
  loop().RunFor(1);
  EXPECT_FALSE(large->IsShown());
  op = engine::SceneManager::LoadSceneAsync(2);
  loop().RunUntil([&] { return op->isDone; }, 5);
  // The waiting request has to appear within 0.55 s of the loading scene's end.
  loop().RunFor(0.55);
  EXPECT_TRUE(large->IsShown());
  EXPECT_EQ(large->contentText->text, "later");
  // The deferred display has the title at 20, not the 40 passed with the request, while the direct
  // call above applied its 24.
  EXPECT_EQ(large->titleText->fontSize, 20);
}

TEST_F(DialogsTest, MaxDialogRowsAndButtons) {
  auto* max = MaxConfirmAlert::Create(canvas);
  int ok = 0;
  // The last argument, not the Single type, picks the row: false keeps the double row with its
  // close button in place of confirm, true below selects the single row.
  max->ShowAlert("Tips", "terms", [&] { ++ok; }, {}, "YES", "NO", ConfirmAlertType::Single, 20, 190, false);
  EXPECT_TRUE(Visible(max->closeBtn));
  EXPECT_FALSE(Visible(max->confirmBtn));
  EXPECT_TRUE(max->doubleObj->activeSelf());
  EXPECT_FLOAT_EQ(max->bottom->rect().height, 190);
  EXPECT_TRUE(max->closeBtn->Click());
  EXPECT_FALSE(max->IsShown());
  EXPECT_EQ(ok, 0);

  // The first function says the texts are ready and the second wraps a key in brackets, so a
  // bracketed label proves that it went through the lookup.
  Util::SetTextSource({[] { return true; }, [](const std::string& k) { return "[" + k + "]"; }});
  max->ShowAlert("Tips", "terms", [&] { ++ok; }, {}, "YES", "NO", ConfirmAlertType::Single, 20, 210, true);
  EXPECT_TRUE(max->singleObj->activeSelf());
  EXPECT_FALSE(max->doubleObj->activeSelf());
  EXPECT_EQ(max->singleConfirmText->text, "[YES]");
  EXPECT_EQ(max->titleText->text, "[Tips]");
  EXPECT_TRUE(max->singleConfirmBtn->Click());
  EXPECT_EQ(ok, 1);

  max->ShowAlert("Tips", "terms", [&] { ++ok; }, [&] { ok += 10; });
  EXPECT_TRUE(Visible(max->confirmBtn));
  EXPECT_FALSE(Visible(max->closeBtn));
  EXPECT_TRUE(max->cancleBtn->Click());
  // One from the single confirm plus 10 from the cancel callback.
  EXPECT_EQ(ok, 11);
}

TEST_F(DialogsTest, AwaitableDialogCompletesWithTheClick) {
  auto* dialog = AsyncDialog::Create(canvas);
  std::vector<AsyncDialog::DialogResult> results;
  auto await = [&](AsyncDialog* d) {
    // The dialog and the list are parameters, not captures: the closure is gone once this
    // statement ends, while parameters live in the coroutine's frame. The list is held by
    // reference and must outlast each waiting flow.
    engine::StartDetached([](AsyncDialog* d, std::vector<AsyncDialog::DialogResult>& out) -> engine::Task<void> {
      out.push_back(co_await d->Show());
    }(d, results));
  };
  // Listeners bound by the page template are replaced.
  int templateClicks = 0;
  dialog->confirmBtn->onClick.AddListener([&] { ++templateClicks; });
  dialog->SetContent("Maintenance", "Back soon", "OK", "QUIT GAME")->HideConfirm();
  await(dialog);
  EXPECT_FALSE(Visible(dialog->confirmBtn));
  EXPECT_TRUE(dialog->cancelBtn->Click());
  // The click only records the answer; the waiting flow resumes when the loop runs.
  loop().RunFrame();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], AsyncDialog::DialogResult::CancelClicked);
  EXPECT_FALSE(dialog->IsShown());

  dialog->SetContent("Update", "New version", "Update", "Later")->SetCloseOnClick(false);
  EXPECT_TRUE(dialog->confirmBtn->gameObject()->activeSelf());
  await(dialog);
  EXPECT_TRUE(dialog->confirmBtn->Click());
  loop().RunFrame();
  EXPECT_EQ(results.back(), AsyncDialog::DialogResult::ConfirmClicked);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(templateClicks, 0);

  // A second Show ends the first with None; destroying the dialog ends a waiting one too.
  await(dialog);
  await(dialog);
  loop().RunFrame();
  // Third result: the first of the two waits, ended by the second Show. The destruction below ends
  // the second, making four.
  EXPECT_EQ(results.back(), AsyncDialog::DialogResult::None);
  engine::GameObject::DestroyImmediate(dialog->gameObject());
  loop().RunFrame();
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results.back(), AsyncDialog::DialogResult::None);
}

// A dialog over a page is modal: while it shows, a tap anywhere beside its card (above it, in a
// corner) reaches nothing of the page under it; once it has gone, the page answers again.
TEST_F(DialogsTest, AShownDialogTakesEveryTapBesideItsCard) {
  auto* page = DialogKit::MakeRect(canvas, "Page", {0, 0}, {1920, 1080});
  page->AddComponent<engine::ui::Image>();
  int pageClicks = 0;
  page->AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++pageClicks; });
  struct Case {
    const char* name;
    std::function<engine::GameObject*()> show;  // shows the dialog, returns its panel
  };
  const Case cases[] = {
      {"confirm", [&] {
         auto* a = InfoConfirmAlert::Create(canvas);
         a->ShowWithText("Tips", "body");
         return a->gameObject();
       }},
      {"long confirm", [&] {
         auto* a = InfoConfirmAlert::Create(canvas, "LongInfoConfirmAlert", true);
         a->ShowWithText("Tips", "body");
         return a->gameObject();
       }},
      {"large", [&] {
         auto* a = LargeInfoConfirmAlert::Create(canvas);
         a->ShowWithText("Tips", "body");
         return a->gameObject();
       }},
      {"full height", [&] {
         auto* a = MaxConfirmAlert::Create(canvas);
         a->ShowAlert("Tips", "terms");
         return a->gameObject();
       }},
      {"awaitable", [&] {
         auto* d = AsyncDialog::Create(canvas);
         d->SetContent("Update", "New version", "Update", "Later");
         engine::StartDetached([](AsyncDialog* d) -> engine::Task<void> { co_await d->Show(); }(d));
         return d->gameObject();
       }},
  };
  // Points near the edges and in two corners of the 1920 by 1080 page, well away from a card at
  // its centre (960, 540).
  const engine::Vector2 beside[] = {{960, 40}, {960, 1040}, {40, 540}, {1880, 540}, {40, 40}, {1880, 1040}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing tap of the case before landed on the page and was counted.
    pageClicks = 0;
    auto* panel = c.show();
    loop().RunFrame();
    ASSERT_TRUE(panel->activeInHierarchy());
    for (auto at : beside) {
      SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
      EXPECT_NE(engine::ui::EventSystem::ClickAt(at), page);
    }
    EXPECT_EQ(pageClicks, 0);
    EXPECT_TRUE(panel->activeInHierarchy());  // a tap beside the card does not dismiss it
    engine::GameObject::DestroyImmediate(panel);
    // The same point reaches the page once the panel is gone, which shows that the dialog, and not
    // a bad position, kept the earlier taps from it.
    EXPECT_EQ(engine::ui::EventSystem::ClickAt({40, 40}), page);
  }
}

}  // namespace
}  // namespace quorin
