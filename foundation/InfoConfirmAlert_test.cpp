/*
 * Drives a real dialog on a canvas through button clicks and the test loop, and checks its texts,
 * layout, ids and which callbacks ran. Each test gets a fresh dialog whose id counter starts at 0,
 * so the expected ids are exact numbers. Clicks act at once, while deferred requests and awaited
 * answers need the loop to run.
 */
#include "foundation/InfoConfirmAlert.h"

#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "foundation/UtilHooks.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Holds the dialog under test as a plain pointer; the canvas object above it carries its lifetime.
class InfoConfirmAlertTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::EventSystem::Reset();
    auto canvas = engine::GameObject::Create("GlobalCanvas");
    canvas->AddComponent<engine::ui::Canvas>();
    // The canvas has to outlive scene changes, since one test loads two scenes and goes on using
    // the same dialog.
    canvas->DontDestroyOnLoad();
    alert = InfoConfirmAlert::Create(canvas.get());
  }
  void TearDown() override {
    // The text source is shared by the whole process; left set, it would put bracketed words into
    // later tests.
    Util::SetTextSource({});
    engine::ui::EventSystem::Reset();
    EngineTest::TearDown();
  }
  bool Visible(engine::Component* c) { return c->gameObject()->activeInHierarchy(); }
  // Registers the index once with an empty builder, then runs the loop until the load is done, for
  // 5 s at most.
  void LoadScene(int index, const std::string& name) {
    if (!engine::SceneManager::IsRegistered(index)) engine::SceneManager::Register(index, name, [] {});
    auto op = engine::SceneManager::LoadSceneAsync(index);
    loop().RunUntil([&] { return op->isDone; }, 5.0);
  }
  InfoConfirmAlert* alert = nullptr;
};

TEST_F(InfoConfirmAlertTest, OwnWordsWaitForTheLanguageTexts) {
  alert->ShowWithText("Titel", "body", {}, {}, "JA", "NEIN");
  EXPECT_EQ(alert->titleText->text, "Tips");
  EXPECT_EQ(alert->confirmText->text, "YES");
  EXPECT_EQ(alert->cancelText->text, "NO");
  EXPECT_EQ(alert->contentText->text, "body");

  // The first function says the texts are ready, the second looks a word up. The brackets mark a
  // word that went through the lookup; "NEIN" differs from the default "NO" and so stays as given.
  Util::SetTextSource({[] { return true; }, [](const std::string& k) { return "[" + k + "]"; }});
  alert->ShowWithText("Tips", "body", {}, {}, "YES", "NEIN");
  EXPECT_EQ(alert->titleText->text, "[Tips]");
  EXPECT_EQ(alert->confirmText->text, "[YES]");
  EXPECT_EQ(alert->cancelText->text, "NEIN");
}

TEST_F(InfoConfirmAlertTest, ANewRequestReplacesTheShownOne) {
  int first = 0, second = 0;
  alert->ShowWithText("Tips", "one", [&] { ++first; }, [&] { ++first; });
  // 30, 250 and UpperLeft differ from the defaults 20, 160 and MiddleCenter, so the checks show
  // that the values really arrive.
  alert->ShowWithText("Tips", "two", [&] { ++second; }, {}, "YES", "NO", ConfirmAlertType::Single, 30, 250,
                      engine::ui::TextAnchor::UpperLeft);
  EXPECT_EQ(alert->contentText->text, "two");
  EXPECT_FALSE(Visible(alert->cancelBtn));
  EXPECT_EQ(alert->titleText->fontSize, 30);
  EXPECT_EQ(alert->contentText->alignment, engine::ui::TextAnchor::UpperLeft);
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(alert->Bg->gameObject())->rect().height, 250);
  EXPECT_TRUE(alert->confirmBtn->Click());
  EXPECT_FALSE(alert->IsShown());
  // Counts both callbacks of the replaced request, so neither its success nor its fail may have
  // run.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // A missing callback only closes the dialog.
  alert->ShowWithText("Tips", "three");
  // The single-button request before this one hid the cancel button; a default request has to
  // bring it back.
  EXPECT_TRUE(Visible(alert->cancelBtn));
  EXPECT_TRUE(alert->cancelBtn->Click());
  EXPECT_FALSE(alert->IsShown());
}

TEST_F(InfoConfirmAlertTest, QueuedRequestsFollowEachDismissal) {
  std::vector<std::string> log;
  // needCache is set here too, but nothing is on screen, so the request is shown at once and gets
  // id 1.
  int id = alert->ShowWithText("Tips", "a", [&] { log.push_back("a ok"); }, {}, "YES", "NO", ConfirmAlertType::Double,
                               20, 160, engine::ui::TextAnchor::MiddleCenter, true, true, [&] { log.push_back("a x"); });
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(Visible(alert->closeBtn));
  EXPECT_EQ(alert->ShowWithText("Tips", "b", {}, [&] { log.push_back("b no"); }, "YES", "NO",
                                ConfirmAlertType::Double, 20, 160, engine::ui::TextAnchor::MiddleCenter, true),
            0);
  // The close button follows the latest request even when that one is queued: "b" has just
  // switched it off on "a", and "c" switches it on again. Without that the click on the cross
  // below could not work.
  EXPECT_EQ(alert->ShowWithText("Tips", "c", [&] { log.push_back("c ok"); }, {}, "YES", "NO",
                                ConfirmAlertType::Double, 20, 160, engine::ui::TextAnchor::MiddleCenter, true, true,
                                [&] { log.push_back("c x"); }),
            0);
  EXPECT_EQ(alert->contentText->text, "a");
  EXPECT_EQ(alert->popData.size(), 2u);

  // The cross ends "a" and brings up "b" (without a close button).
  ASSERT_TRUE(Visible(alert->closeBtn));
  EXPECT_TRUE(alert->closeBtn->Click());
  EXPECT_EQ(alert->contentText->text, "b");
  EXPECT_TRUE(alert->IsShown());
  EXPECT_FALSE(Visible(alert->closeBtn));
  // "b" got its id on reaching the screen; its earlier return value was 0.
  EXPECT_EQ(alert->dialogID, 2);
  EXPECT_TRUE(alert->cancelBtn->Click());
  EXPECT_EQ(alert->contentText->text, "c");
  EXPECT_TRUE(alert->confirmBtn->Click());
  EXPECT_FALSE(alert->IsShown());
  EXPECT_EQ(log, (std::vector<std::string>{"a x", "b no", "c ok"}));  // the queued close callback is not kept
}

TEST_F(InfoConfirmAlertTest, IdsWrapAndCloseWithdrawsOnlyItsOwnRequest) {
  int id = 0;
  // Each pass replaces the request before it, so the ids run from 1 to 25534. The next is (25534 +
  // 1) % 25535 = 0, and the one after that is 1.
  for (int i = 0; i < 25534; ++i) id = alert->ShowWithText("Tips", "x");
  EXPECT_EQ(id, 25534);
  EXPECT_EQ(alert->ShowWithText("Tips", "x"), 0);
  int current = alert->ShowWithText("Tips", "current");
  EXPECT_EQ(current, 1);
  alert->ShowWithText("Tips", "queued", {}, {}, "YES", "NO", ConfirmAlertType::Double, 20, 160,
                      engine::ui::TextAnchor::MiddleCenter, true);
  alert->Close(0);  // a late close of an older request
  EXPECT_EQ(alert->contentText->text, "current");
  // The id matches, so "current" is hidden and the queued request takes its place in the same
  // call.
  alert->Close(current);
  EXPECT_TRUE(alert->IsShown());
  EXPECT_EQ(alert->contentText->text, "queued");
}

TEST_F(InfoConfirmAlertTest, RequestsWaitForTheLoadingSceneToGo) {
  LoadScene(kLoadingSceneBuildIndex, "Loading");
  bool ok = false;
  // Asks for a size, height, alignment and close button that the replay gives up; the text, the
  // success callback and the single-button type are kept.
  EXPECT_EQ(alert->ShowWithText("Tips", "late", [&] { ok = true; }, {}, "YES", "NO", ConfirmAlertType::Single, 40, 300,
                                engine::ui::TextAnchor::UpperLeft, false, true),
            0);
  // Two seconds cover several 0.5 s tries, each of which must put the request off again.
  loop().RunFor(2.0);
  EXPECT_FALSE(alert->IsShown());
  LoadScene(2, "Home");
  double left = loop().Time();
  loop().RunUntil([&] { return alert->IsShown(); }, 5.0);
  // One retry step of 0.5 s, plus 0.05 s of slack for frame time.
  EXPECT_LE(loop().Time() - left, 0.55);
  EXPECT_EQ(alert->contentText->text, "late");
  EXPECT_EQ(alert->titleText->fontSize, 20);
  EXPECT_FLOAT_EQ(engine::ui::RectTransform::Of(alert->Bg->gameObject())->rect().height, 160);
  EXPECT_EQ(alert->contentText->alignment, engine::ui::TextAnchor::MiddleCenter);
  EXPECT_FALSE(Visible(alert->closeBtn));
  EXPECT_FALSE(Visible(alert->cancelBtn));
  EXPECT_TRUE(alert->confirmBtn->Click());
  EXPECT_TRUE(ok);
}

TEST_F(InfoConfirmAlertTest, AwaitedRequestsAlwaysComplete) {
  std::vector<std::optional<bool>> answers;
  auto ask = [&](std::string content) {
    // The values go in as parameters, not captures. The lambda object is a temporary that is gone
    // after this statement, while the coroutine is still suspended; its parameters live on in the
    // coroutine frame, and out refers to a vector of the test.
    engine::StartDetached([](InfoConfirmAlert* a, std::string c, std::vector<std::optional<bool>>& out) -> engine::Task<void> {
      out.push_back(co_await a->ShowWithTextAsync("Tips", c));
    }(alert, std::move(content), answers));
  };
  ask("first");
  EXPECT_FALSE(Visible(alert->closeBtn));
  // No frame has run since ask, so this also shows that the request reaches the screen as soon as
  // the coroutine is started.
  EXPECT_TRUE(alert->confirmBtn->Click());
  // The click just marks the answer; the waiting coroutine picks it up when the loop runs.
  loop().RunFrame();
  ask("second");
  EXPECT_TRUE(alert->cancelBtn->Click());
  loop().RunFrame();
  ask("replaced");
  // A plain request ends the awaited one through its dropped notice, which gives nullopt instead
  // of false.
  alert->ShowWithText("Tips", "other");
  loop().RunFrame();
  ask("withdrawn");
  alert->Close(alert->dialogID);
  loop().RunFrame();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], std::optional<bool>(true));
  EXPECT_EQ(answers[1], std::optional<bool>(false));
  EXPECT_EQ(answers[2], std::nullopt);
  EXPECT_EQ(answers[3], std::nullopt);

  // A queued awaited request is answered once it is shown and clicked; one whose dialog goes
  // away completes too.
  alert->ShowWithText("Tips", "busy");
  // The last argument is needCache, so this request waits behind "busy" and its coroutine stays
  // suspended through the click that ends "busy".
  engine::StartDetached([](InfoConfirmAlert* a, std::vector<std::optional<bool>>& out) -> engine::Task<void> {
    out.push_back(co_await a->ShowWithTextAsync("Tips", "queued", "YES", "NO", ConfirmAlertType::Double, 20, 160,
                                                engine::ui::TextAnchor::MiddleCenter, true));
  }(alert, answers));
  EXPECT_EQ(alert->contentText->text, "busy");
  EXPECT_TRUE(alert->confirmBtn->Click());
  EXPECT_EQ(alert->contentText->text, "queued");
  // Destroying the dialog fires the notice, and the frame after it lets the coroutine finish
  // although its dialog is gone.
  engine::GameObject::DestroyImmediate(alert->gameObject());
  loop().RunFrame();
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[4], std::nullopt);
}

}  // namespace
}  // namespace quorin
