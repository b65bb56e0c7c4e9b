/*
 * The tests drive the help pages (the question form, the chat bubbles and the conversation)
 * against HTTP servers run inside the test. Work is asynchronous, so a test acts on a page, runs
 * the engine loop until a condition holds, and then checks both the page and what the server
 * recorded. The fixture builds the controller and dialogs the pages reach through
 * GameController::manager, and puts shared state back afterwards. That shared state is the
 * HelpUIDataManager singleton, the manager pointer and the configuration overrides.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/WarningAlert.h"
#include "home/previews/HelpCentre.h"
#include "net/pictures/UploadPhotoBtn.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "testing/EngineTest.h"
#include "local/servers/HelpDeskServer.h"
#include "local/servers/LocalHttpServer.h"
#include "local/servers/ObjectStorageServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using testing::LocalHttpServer;
using json = nlohmann::json;

// Builds the controller, the loading notice and both dialogs under one canvas, and signs in with a
// made-up token. Only the question page's object is made here; conversation tests add their own
// beside it.
class HelpTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = std::make_unique<testing::TempDataDir>();
    desk = std::make_unique<testing::HelpDeskServer>(api, 3);
    api.Route("POST", "/api/v2/stuffs/file/uptoken", [this](const LocalHttpServer::Request& r) {
      // Counts from 1, so failTokenCall = 2 refuses the second request and -1 refuses none. A
      // refused call still counts, so a retry gets past it: calls 1 and 2 (refused), then 3 and 4.
      if (++tokenCalls == failTokenCall) return LocalHttpServer::Reply::Json(R"({"code":500,"msg":"down"})");
      std::string key = json::parse(r.body).value("key", "");
      return LocalHttpServer::Reply::Json(json({{"code", 200}, {"data", storage.IssueToken(key)}}).dump());
    });
    ASSERT_TRUE(api.Start());
    ASSERT_TRUE(storage.Start());
    engine::AppConfig::Set("api_base_url", api.BaseUrl());
    engine::AppConfig::Set("object_storage_url", storage.BaseUrl());
    root = engine::GameObject::Create("GameController");
    gc = root->AddComponent<GameController>();
    GameController::manager = gc;
    gc->serverToken = "tok";
    gc->userInfo.nickname = "Ann";
    auto canvas = engine::GameObject::Create("Canvas", root.get());
    canvas->AddComponent<engine::ui::Canvas>();
    gc->loadingUI = LoadingUI::Create(canvas.get());
    gc->infoConfirmAlert = InfoConfirmAlert::Create(canvas.get());
    gc->fullScreenWarningAlert = WarningAlert::Create(canvas.get());
    page = engine::GameObject::Create("HelpIndex", canvas.get());
    // Kept inactive so that a test can set defaultIndex and selectItemIndex before SetActive(true)
    // starts the page.
    page->SetActive(false);
    HelpUIDataManager::Get() = HelpUIDataManager{};
  }
  // The singleton and the static manager pointer outlive a test, so they are cleared here or the
  // next test would start with this one's topics and messages.
  void TearDown() override {
    HelpUIDataManager::Get() = HelpUIDataManager{};
    GameController::manager = nullptr;
    engine::AppConfig::ResetOverrides();
    EngineTest::TearDown();
    data.reset();
  }
  // Returns false when the limit passes without the condition holding. Wrap it in ASSERT_TRUE
  // where later lines index rows or bubbles, so that a timeout ends the test before they are read.
  bool Wait(const std::function<bool()>& f) { return loop().RunUntil(f, 10); }
  // The value goes into both the green channel and the name, so a test can tell which picture a
  // button holds: Picture(150) is "pic150".
  std::shared_ptr<engine::Texture2D> Picture(uint8_t g) {
    return std::make_shared<engine::Texture2D>(engine::Image(30, 20, {10, g, 30, 255}), "pic" + std::to_string(g));
  }

  std::unique_ptr<testing::TempDataDir> data;
  // Atomic, so the route's handler may use them from another thread while the test sets
  // failTokenCall.
  std::atomic<int> tokenCalls{0}, failTokenCall{-1};
  LocalHttpServer api;
  testing::ObjectStorageServer storage;
  // Declared after the api server it was given, so it is destroyed first and never outlives that
  // server.
  std::unique_ptr<testing::HelpDeskServer> desk;
  std::shared_ptr<engine::GameObject> root, page;
  GameController* gc = nullptr;
};

TEST_F(HelpTest, TopicRowsAndPreselection) {
  desk->SetTopics({{11, "No device"}, {12, "Connection failed"}, {13, "Other"}, {14, "App"}, {15, "Account"}});
  auto* ui = HelpIndexUI::Create(page.get());
  ui->defaultIndex = 2;
  // A row position, not a topic id: 1 means the second row, topic 12. It wins over defaultIndex,
  // which would pick row 2.
  HelpUIDataManager::Get().selectItemIndex = 1;
  page->SetActive(true);
  ASSERT_TRUE(Wait([&] { return ui->Rows().size() == 5; }));
  EXPECT_EQ(ui->itemManager.selectItem, ui->Rows()[1]);
  EXPECT_EQ(ui->Rows()[1]->index, 12);  // bound by the topic's id
  EXPECT_EQ(HelpUIDataManager::Get().selectItemIndex, -1);  // used once
  // A row beyond the list is ignored: the page's default row.
  HelpUIDataManager::Get().selectItemIndex = 7;
  ui->ResetUI();
  ASSERT_TRUE(Wait([&] { return ui->Rows().size() == 5; }));
  EXPECT_EQ(ui->itemManager.selectItem, ui->Rows()[2]);
  // A position that matched no row is left as it was; only a used one goes back to -1.
  EXPECT_EQ(HelpUIDataManager::Get().selectItemIndex, 7);
}

TEST_F(HelpTest, QuestionWithTwoPicturesAndRetry) {
  desk->SetTopics({{21, "Bluetooth"}});
  auto* ui = HelpIndexUI::Create(page.get());
  page->SetActive(true);
  ASSERT_TRUE(Wait([&] { return ui->Rows().size() == 1; }));
  ui->inputText->SetText("The trainer drops out");
  ui->leftBtn->ShowImage(Picture(100));
  // The page updates its buttons in a frame, so one must run before the right button can be
  // checked.
  loop().RunFrame();
  EXPECT_TRUE(ui->rightBtn->gameObject()->activeSelf());  // shown once the left one holds a picture
  ui->rightBtn->ShowImage(Picture(200));
  loop().RunFrame();
  ASSERT_TRUE(ui->sendBtn->interactable());

  // The second upload fails: the retry dialog, nothing sent.
  failTokenCall = 2;
  ui->sendBtn->Press();
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->gameObject()->activeSelf(); }));
  // Token call 1 succeeded and left its key; call 2 was refused.
  EXPECT_EQ(ui->uploadImageKeys.size(), 1u);
  EXPECT_TRUE(desk->Questions().empty());
  // RETRY uploads both again, one after the other, then sends the question.
  gc->infoConfirmAlert->ConfirmButtonOnClick();
  ASSERT_TRUE(Wait([&] { return desk->Questions().size() == 1; }));
  json q = desk->Questions()[0];
  // The topic's id is sent, not its row, which is 0 here.
  EXPECT_EQ(q["qid"], 21);
  EXPECT_EQ(q["content"], "The trainer drops out");
  // Two and not three: the key left by the failed try must not go out with those of the retry.
  ASSERT_EQ(q["pics"].size(), 2u);
  EXPECT_EQ(q["pics"][0], ui->uploadImageKeys[0]);
  EXPECT_EQ(q["pics"][1], ui->uploadImageKeys[1]);
  EXPECT_EQ(storage.CompletedCount(q["pics"][1].get<std::string>()), 1);
  // The thank-you dialog; BACK resets the page.
  ASSERT_TRUE(Wait([&] { return gc->infoConfirmAlert->gameObject()->activeSelf(); }));
  gc->infoConfirmAlert->CancelButtonOnClick();
  ASSERT_TRUE(Wait([&] { return ui->Rows().size() == 1; }));
  EXPECT_EQ(ui->inputText->text(), "");
  EXPECT_FALSE(ui->leftBtn->haveImage);
}

TEST_F(HelpTest, LonePictureMovesLeftAndNoTopicNoSend) {
  auto* ui = HelpIndexUI::Create(page.get());
  page->SetActive(true);  // the server has no topics
  // With no topics there is no row to wait for, so the request itself is awaited; the frames after
  // it let the empty answer reach the page.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/customer/faq/list").size() == 1; }));
  loop().RunFrames(3);
  ui->leftBtn->ShowImage(Picture(50));
  loop().RunFrame();
  ui->rightBtn->ShowImage(Picture(150));
  ui->inputText->SetText("hello");
  loop().RunFrame();
  EXPECT_FALSE(ui->sendBtn->interactable());  // no topic: nothing to send it under
  // Calls the handler directly, past the disabled button, to check that it refuses by itself.
  ui->SendBtnOnClick();
  loop().RunFrames(3);
  EXPECT_TRUE(api.RequestsTo("/api/v2/customer/faq/new").empty());
  // Deleting the left picture moves the right one into the left button.
  ui->leftBtn->delBtn->Press();
  loop().RunFrame();
  EXPECT_TRUE(ui->leftBtn->haveImage);
  // The name proves the right picture moved: the deleted one was "pic50".
  EXPECT_EQ(ui->leftBtn->preview->name, "pic150");
  EXPECT_FALSE(ui->rightBtn->haveImage);
}

TEST_F(HelpTest, BubbleTimesAndWidth) {
  std::string secs = "1700000000";
  // Ten digits are read as seconds and multiplied by 1000; the 13 and 11 digit texts below are
  // taken as milliseconds. Expected texts use the same local conversion, so the computer's time
  // zone does not matter.
  EXPECT_EQ(HelpChatItem::TimeText(secs), DateTime::FromUnixMillisecondsLocal(1700000000000).ToString("HH:mm:ss"));
  EXPECT_EQ(HelpChatItem::TimeText("1700000000123"), DateTime::FromUnixMillisecondsLocal(1700000000123).ToString("HH:mm:ss"));
  EXPECT_EQ(HelpChatItem::TimeText("17000000001"), DateTime::FromUnixMillisecondsLocal(17000000001).ToString("HH:mm:ss"));
  // Millisecond stamps survive the store: 64 bits.
  auto& d = HelpUIDataManager::Get();
  d.SetMsgLogging(json::parse(R"([{"uid":1,"content":"x","timestamp":1700000000123,"replyer":0}])"));
  EXPECT_EQ(d.helpUIMsgList.back().timestamp, 1700000000123);
  auto* item = HelpChatItem::Create(page.get(), true);
  std::string longText(400, 'W');
  item->SetContent(longText, secs);
  float w = engine::ui::RectTransform::Of(item->msgBg->gameObject())->sizeDelta.x;
  // Checks first that the text really wants 480 or more, as otherwise the width below would not
  // show the cap at work.
  ASSERT_GE(item->msgText->preferredWidth(), 480);
  EXPECT_FLOAT_EQ(w, 480);
  // The same bubble is filled again, so its width must shrink back as well as grow.
  item->SetContent("ok", secs);
  EXPECT_LT(engine::ui::RectTransform::Of(item->msgBg->gameObject())->sizeDelta.x, 480);
}

// The first message of an empty conversation: the line saying it is empty goes, and the bubble
// carries the time it was sent by the computer's clock.
TEST_F(HelpTest, AFirstMessageReplacesTheEmptyLineAndCarriesTheTimeItWasSent) {
  auto conv = engine::GameObject::Create("Help", page->parent());
  conv->SetActive(false);
  auto* ui = HelpUI::Create(conv.get());
  conv->SetActive(true);
  engine::GameObject* empty = conv->Find("EmptyText");
  ASSERT_NE(empty, nullptr);
  // The empty conversation came back: the loading notice is gone.
  ASSERT_TRUE(Wait([&] { return api.RequestsTo("/api/v2/customer/service").size() == 1 && !gc->loadingUI->Visible(); }));
  EXPECT_TRUE(empty->activeInHierarchy());
  const auto before = std::chrono::system_clock::now();
  ui->sendMsg->SetText("Where is my ride?");
  ui->SendBtnOnClick();
  ASSERT_TRUE(Wait([&] { return ui->BubbleCount() == 1; }));
  const auto after = std::chrono::system_clock::now();
  EXPECT_FALSE(empty->activeInHierarchy());
  auto* bubble = ui->itemListParent->Child(0)->GetComponent<HelpChatItem>();
  auto local = [](std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Integer division drops the part of a second: 1700000000987 becomes 1700000000000.
    return DateTime::FromUnixMillisecondsLocal(ms / 1000 * 1000).ToString("HH:mm:ss");
  };
  // The clock may pass into the next second between the two readings, so the text of either is
  // accepted.
  EXPECT_TRUE(bubble->time->text == local(before) || bubble->time->text == local(after)) << bubble->time->text;
}

TEST_F(HelpTest, ConversationLoadsOlderOncePerPull) {
  // One second apart, odd ones from the service. The seven arrive newest first in loads of 3, 3
  // and 1: m4 to m6, m1 to m3, then m0.
  for (int i = 0; i < 7; ++i) desk->AddMessage({"m" + std::to_string(i), 1700000000 + i, i % 2});
  auto conv = engine::GameObject::Create("Help", page->parent());
  conv->SetActive(false);
  auto* ui = HelpUI::Create(conv.get());
  conv->SetActive(true);
  ASSERT_TRUE(Wait([&] { return ui->BubbleCount() == 3; }));
  // Oldest at the top, newest at the bottom; service replies from their own template.
  auto* top = ui->itemListParent->Child(0)->GetComponent<HelpChatItem>();
  auto* bottom = ui->itemListParent->Child(2)->GetComponent<HelpChatItem>();
  EXPECT_EQ(top->msgText->text, "m4");
  EXPECT_EQ(bottom->msgText->text, "m6");
  EXPECT_FALSE(bottom->fromService);
  EXPECT_TRUE(ui->itemListParent->Child(1)->GetComponent<HelpChatItem>()->fromService);
  loop().RunFrames(3);
  EXPECT_FLOAT_EQ(ui->chatScrollbar, 0);  // p 0: the bottom
  // Two pulls within 2 s: one request.
  ui->OnScroll(1.06f);
  ui->OnScroll(1.2f);
  ASSERT_TRUE(Wait([&] { return ui->BubbleCount() == 6; }));
  EXPECT_EQ(api.RequestsTo("/api/v2/customer/service").size(), 2u);
  EXPECT_EQ(ui->itemListParent->Child(0)->GetComponent<HelpChatItem>()->msgText->text, "m1");
  loop().RunFrames(3);
  // 3 / 6 = 0.5: the view stays by the bubbles already loaded instead of jumping to the older ones
  // or back to the bottom.
  EXPECT_FLOAT_EQ(ui->chatScrollbar, 0.5f);  // p 3 of 6 stay on view
  // Passes the 2 s in which a further pull is ignored, so the next one loads m0.
  loop().RunFor(2.1);
  ui->OnScroll(1.1f);
  ASSERT_TRUE(Wait([&] { return ui->BubbleCount() == 7; }));

  // Sending: white space sends nothing; a text adds the answer at the bottom.
  ui->sendMsg->SetText("   ");
  // Checked by the request count further down: loads and sends share one address, so a blank send
  // would make it 5 instead of 4.
  ui->SendBtnOnClick();
  ui->sendMsg->SetText("Thanks!");
  int guideDone = 0;
  HelpUI::inFeedbackGuide = [] { return true; };
  HelpUI::finishFeedbackGuide = [&] { ++guideDone; };
  ui->SendBtnOnClick();
  ASSERT_TRUE(Wait([&] { return ui->BubbleCount() == 8; }));
  EXPECT_EQ(desk->Messages().back().content, "Thanks!");
  EXPECT_EQ(api.RequestsTo("/api/v2/customer/service").size(), 4u);  // 3 loads + 1 send
  EXPECT_EQ(ui->itemListParent->Child(7)->GetComponent<HelpChatItem>()->msgText->text, "Thanks!");
  EXPECT_EQ(guideDone, 1);
  EXPECT_EQ(ui->sendMsg->text(), "");
  // Leaving ends the guide's task without reporting it done again.
  int guideEnded = 0;
  HelpUI::endFeedbackGuide = [&] { ++guideEnded; };
  // inFeedbackGuide still answers true here, so the guide counts as running when the page is left;
  // only the end hook may be called.
  ui->BackOnClick();
  EXPECT_EQ(guideDone, 1);
  EXPECT_EQ(guideEnded, 1);
  // The hooks are static and two of them capture this test's local counters by reference, so they
  // must be cleared before those counters go out of scope.
  HelpUI::inFeedbackGuide = nullptr;
  HelpUI::finishFeedbackGuide = nullptr;
  HelpUI::endFeedbackGuide = nullptr;
  // Leaving empties the bubbles and the message store together, so reopening does not start from
  // old messages.
  EXPECT_EQ(ui->BubbleCount(), 0);
  EXPECT_TRUE(HelpUIDataManager::Get().helpUIMsgList.empty());
}

}  // namespace
}  // namespace quorin
