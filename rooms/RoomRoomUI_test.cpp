#include "rooms/RoomRoomUI.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/render/LayoutCheck.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "net/api/ApiTestSupport.h"

namespace quorin {
namespace {

class RoomPageTest : public api_test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    RoomApi::roomManager = {};
    rooms = std::make_unique<RoomManager>();
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::ui::Canvas::SetScreenSize(1920, 1080);
  }
  void TearDown() override {
    canvas.reset();
    loop().RunFrames(1);
    rooms.reset();
    RoomApi::roomManager = {};
    ApiTest::TearDown();
  }
  std::unique_ptr<RoomManager> rooms;
  std::shared_ptr<engine::GameObject> canvas;
};

// Before the room is read, and while nobody sits in it, the page says so under its title; the
// line goes once a rider sits, and every seat is drawn as a place to sit.
TEST_F(RoomPageTest, AnEmptyRoomSaysSoUnderItsTitleAndSeatsAreDrawn) {
  engine::render::Renderer renderer(1920, 1080);
  RoomRoomUI* page = RoomRoomUI::Build(canvas.get());
  loop().RunFrames(2);
  renderer.DrawFrame();
  engine::Image frame = renderer.FrameImage();
  EXPECT_EQ(page->roomNameText->text, "Online room");
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->roomNameText->gameObject()));
  ASSERT_TRUE(page->noParticipantText->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->noParticipantText->text, "No rider is in this room yet");
  EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->noParticipantText->gameObject()));

  rooms->basicRoomSettingInfo.limit = 8;
  rooms->participantInfoDic[7].uid = 7;
  rooms->memberInfos[7].memberName = "Rider 7";
  page->UpdateUI();
  loop().RunFrames(1);
  renderer.DrawFrame();
  frame = renderer.FrameImage();
  EXPECT_FALSE(page->noParticipantText->gameObject()->activeInHierarchy());
  EXPECT_EQ(page->SeatTexts().front(), "Rider 7");
  ASSERT_EQ(page->SeatTexts().size(), 8u);
  for (int i = 0; i < page->participantItemParent->ChildCount(); ++i)
    EXPECT_TRUE(engine::render::LayoutCheck::ShowsItself(frame, page->participantItemParent->Child(i))) << "seat " << i + 1;

  // Everybody gone again: the line is back.
  rooms->participantInfoDic.clear();
  page->UpdateUI();
  EXPECT_TRUE(page->noParticipantText->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace quorin
