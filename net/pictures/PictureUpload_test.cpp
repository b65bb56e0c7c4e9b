#include "net/pictures/PictureUpload.h"

#include <chrono>
#include <fstream>
#include <future>
#include <random>

#include <gtest/gtest.h>

#include "engine/AppConfig.h"
#include "engine/plugins/gallery/SimGallery.h"
#include "engine/ui/Canvas.h"
#include "foundation/StringExtension.h"
#include "net/http/HttpTestSupport.h"
#include "net/pictures/UploadImgBtn.h"
#include "net/pictures/UploadImgForWeb.h"
#include "net/pictures/UploadPhotoBtn.h"
#include "local/servers/ObjectStorageServer.h"
#include "testing/TempDataDir.h"

namespace quorin {
namespace {

using testing::LocalHttpServer;

class PictureUploadTest : public http_test::HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    ASSERT_TRUE(storage.Start());
    engine::AppConfig::Set("object_storage_url", storage.BaseUrl());
    engine::SimGallery::Install();
    data = std::make_unique<testing::TempDataDir>();
    // The token endpoint proves the key with the settings' prefix and suffix.
    api.Route("POST", "/api/v2/stuffs/file/uptoken", [this](const LocalHttpServer::Request& r) {
      auto body = nlohmann::json::parse(r.body);
      std::string key = body.value("key", "");
      if (body.value("code", "") != StringExtension::ConvertToMD5("qrn#st7" + key + "up!25"))
        return LocalHttpServer::Reply::Json(R"({"code":403,"msg":"bad proof"})");
      nlohmann::json reply = {{"code", 200}, {"data", storage.IssueToken(key)}};
      return LocalHttpServer::Reply::Json(reply.dump());
    });
    go = engine::GameObject::Create("WebPicker");
    picker = go->AddComponent<UploadImgForWeb>();
    picker->SetImgShowedCallback([this] { ++showed; });
  }
  void TearDown() override {
    engine::GameObject::DestroyImmediate(go.get());
    go.reset();
    data.reset();
    engine::SimGallery::Uninstall();
    HttpTest::TearDown();
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = data->Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void Pick(const std::string& path) {
    engine::SimGallery::SetNextPick(path);
    picker->StartFollow();
    loop().RunFrames(2);
  }

  testing::ObjectStorageServer storage;
  std::unique_ptr<testing::TempDataDir> data;
  std::shared_ptr<engine::GameObject> go;
  UploadImgForWeb* picker = nullptr;
  int showed = 0;
};

TEST_F(PictureUploadTest, PickedPictureReachesTheObjectStorageUnderItsKey) {
  const std::string png = engine::Image(40, 30, {10, 200, 30, 255}).EncodeToPNG();
  Pick(WriteFile("ride.PNG", png));
  ASSERT_EQ(showed, 1);
  EXPECT_EQ(picker->checkState, UploadImgForWeb::Accepted);
  EXPECT_TRUE(picker->haveImage);
  EXPECT_EQ(picker->photoLen, static_cast<int64_t>(png.size()));
  EXPECT_EQ(engine::SimGallery::LastPick().back(), "image/*");

  std::string key;
  int failed = 0;
  PictureUpload::SaveImageToServer([p = picker] { return p->showImage; }, "Ann / B", "tok",
                                   [&](const std::string& k) { key = k; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return !key.empty() || failed; }));
  EXPECT_EQ(failed, 0);
  // The nickname is encoded, so it cannot add folders to the key.
  EXPECT_EQ(key.rfind("uploads/quorin/Ann%20%2F%20B", 0), 0u) << key;
  auto stored = storage.Object(key);
  ASSERT_TRUE(stored);
  engine::Image back;
  ASSERT_EQ(engine::Image::Decode(*stored, back), engine::ImageError::None);
  EXPECT_EQ(engine::Image::DetectFormat(*stored), engine::ImageFormat::Jpeg);
  EXPECT_EQ(back.width(), 40);
  auto tokenReq = api.LastRequest("/api/v2/stuffs/file/uptoken");
  ASSERT_TRUE(tokenReq);
  EXPECT_EQ(nlohmann::json::parse(tokenReq->body)["key"], key);
}

TEST_F(PictureUploadTest, UploadFailuresEndInFailOnce) {
  auto tex = std::make_shared<engine::Texture2D>(engine::Image(8, 8, {1, 2, 3, 255}));
  struct Outcome {
    int succ = 0, fail = 0;
  };
  auto start = [&](Outcome& o, std::shared_ptr<engine::Texture2D> t) {
    PictureUpload::SaveImageToServer([t] { return t; }, "rider", "tok", [&o](const std::string&) { ++o.succ; },
                                     [&o] { ++o.fail; });
  };

  // A wrong proof gets no token.
  engine::AppConfig::Set("picture_proof_suffix", "other");
  Outcome wrongProof;
  start(wrongProof, tex);
  ASSERT_TRUE(Wait([&] { return wrongProof.fail > 0; }));
  engine::AppConfig::Set("picture_proof_suffix", "up!25");

  // The storage refuses the blocks (the token is not one it issued).
  api.Route("POST", "/api/v2/stuffs/file/uptoken", [](const auto&) {
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":"not-a-storage-token"})");
  });
  Outcome refused;
  start(refused, tex);
  ASSERT_TRUE(Wait([&] { return refused.fail > 0; }));

  // No picture: nothing is put and the upload times out 60 s after it started. The frames that
  // wait for the token take no game time, so a loaded machine's slow answer does not count.
  Outcome empty;
  const size_t asked = api.RequestsTo("/api/v2/stuffs/file/uptoken").size();
  const double began = engine::Time::unscaledTime();
  start(empty, nullptr);
  ASSERT_TRUE(loop().RunUntilFrozen(
      [&] {
        return api.RequestsTo("/api/v2/stuffs/file/uptoken").size() > asked && engine::WebRequest::PendingCount() == 0;
      },
      10));
  loop().RunFor(1);
  loop().RunFor(58 - (engine::Time::unscaledTime() - began));
  EXPECT_EQ(empty.fail, 0);
  loop().RunFor(3);
  EXPECT_EQ(empty.fail, 1);

  // A token that comes after the 5 s wait is not used: the upload has failed by then, once.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  api.Route("POST", "/api/v2/stuffs/file/uptoken", [released](const auto&) {
    released.wait_for(std::chrono::seconds(10));  // held until the test has stepped past the wait
    return LocalHttpServer::Reply::Json(R"({"code":200,"data":"late-token"})");
  });
  Outcome late;
  start(late, tex);
  loop().RunFor(5.5);
  EXPECT_EQ(late.fail, 1);
  release->set_value();
  ASSERT_TRUE(Wait([] { return engine::WebRequest::PendingCount() == 0; }));
  loop().RunFor(1);
  EXPECT_EQ(late.succ, 0);
  EXPECT_EQ(late.fail, 1);

  for (auto* o : {&wrongProof, &refused, &empty}) {
    EXPECT_EQ(o->succ, 0);
    EXPECT_EQ(o->fail, 1);
  }
}

TEST_F(PictureUploadTest, PickOutcomes) {
  struct Case {
    const char* file;
    std::string bytes;
    int32_t state;
  };
  const std::string png = engine::Image(4, 4, {9, 9, 9, 255}).EncodeToPNG();
  const Case cases[] = {{"a.gif", png, UploadImgForWeb::Unsupported},
                        {"b.jpg", "not a picture", UploadImgForWeb::NoPicture},
                        {"c.HEIC", png, UploadImgForWeb::Accepted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    loop().RunFor(3.1);  // past the cool-down
    showed = 0;
    Pick(WriteFile(c.file, c.bytes));
    EXPECT_EQ(picker->checkState, c.state);
    EXPECT_EQ(showed, 1);
  }
  // A second gallery pick within 3 s does not open the gallery.
  const int opened = engine::SimGallery::PicksOpened();
  showed = 0;
  Pick(WriteFile("d.png", png));
  EXPECT_EQ(engine::SimGallery::PicksOpened(), opened);
  EXPECT_EQ(picker->checkState, UploadImgForWeb::NoPicture);
  EXPECT_EQ(showed, 1);

  // Cancelled, and refused permission.
  loop().RunFor(3.1);
  Pick("");
  EXPECT_EQ(picker->checkState, UploadImgForWeb::NoPicture);
  loop().RunFor(3.1);
  engine::SimGallery::SetPermission(false);
  showed = 0;
  Pick(WriteFile("e.png", png));
  EXPECT_EQ(showed, 0);

  // The size limit: 5,242,879 bytes accepted, 5,242,880 (5 MiB) rejected.
  auto tex = std::make_shared<engine::Texture2D>(engine::Image(2, 2));
  picker->photoLen = 5242879;
  picker->ShowImage(tex);
  EXPECT_EQ(picker->checkState, UploadImgForWeb::Accepted);
  picker->photoLen = 5242880;
  picker->ShowImage(tex);
  EXPECT_EQ(picker->checkState, UploadImgForWeb::TooLarge);

  // A picture larger than 2048 pixels is scaled down.
  int64_t len = 0;
  auto big = UploadImgForWeb::LoadPicked(WriteFile("big.png", engine::Image(3000, 10).EncodeToPNG()), len);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->width(), 2048);
  EXPECT_GT(len, 0);
}

// The team picture button: the choice panel, the type check with its toast, and a rejection
// whose message names the 5 MiB limit that applies.
TEST_F(PictureUploadTest, PictureButtonChecksTypeAndSizeWithAgreeingMessage) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto* btn = UploadImgBtn::Create(canvas.get());
  std::vector<std::string> tips, toasts;
  btn->showTips = [&](const std::string& title, const std::string& text) { tips.push_back(title + "|" + text); };
  btn->showToast = [&](const std::string& text) { toasts.push_back(text); };
  int showedBtn = 0;
  btn->SetImgShowedCallback([&] { ++showedBtn; });

  ASSERT_TRUE(btn->selfBtn->Click());
  EXPECT_TRUE(btn->choiceGO->activeSelf());
  engine::SimGallery::SetNextPick(WriteFile("x.HEIC", engine::Image(4, 4).EncodeToPNG()));
  ASSERT_TRUE(btn->galleryBtn->Click());
  loop().RunFrames(2);
  EXPECT_FALSE(btn->choiceGO->activeSelf());  // picking closes the panel
  EXPECT_EQ(toasts, std::vector<std::string>{"图片格式不支持"});
  EXPECT_EQ(showedBtn, 0);

  ASSERT_TRUE(btn->selfBtn->Click());
  EXPECT_TRUE(btn->choiceGO->activeSelf());
  engine::SimGallery::SetNextPick(WriteFile("ok.jpg", engine::Image(4, 4, {5, 5, 5, 255}).EncodeToJPG()));
  ASSERT_TRUE(btn->takePhotoBtn->Click());
  loop().RunFrames(2);
  EXPECT_EQ(engine::SimGallery::LastPick().front(), "takePhoto");
  EXPECT_TRUE(btn->haveImage);
  EXPECT_TRUE(btn->showImage->gameObject()->activeSelf());
  auto accepted = btn->preview;

  btn->photoLen = UploadImgBtn::kMaxPhotoBytes;
  btn->ShowImage(std::make_shared<engine::Texture2D>(engine::Image(2, 2)));
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_NE(tips[0].find("5MB"), std::string::npos) << tips[0];
  EXPECT_EQ(tips[0].find("20MB"), std::string::npos);
  EXPECT_EQ(btn->preview, accepted);  // the previous picture stays
  engine::GameObject::DestroyImmediate(canvas.get());
}

// The feedback page's photo button: the panel opens only while no photo is held, an accepted
// photo shows with the delete button, delete forgets it and tells the page, a PNG of 20 MiB or
// more is refused with the 20 MB message and the held photo stays, and the photo uploads.
TEST_F(PictureUploadTest, PhotoButtonHoldsDeletesAndUploadsOnePhoto) {
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto* btn = UploadPhotoBtn::Create(canvas.get());
  std::vector<std::string> tips;
  btn->showTips = [&](const std::string& title, const std::string& text) { tips.push_back(title + "|" + text); };
  int deleted = 0;
  btn->SetDelBtnCallback([&] { ++deleted; });
  EXPECT_FALSE(btn->delBtn->gameObject()->activeSelf());

  // A cancelled pick and an unreadable file change nothing.
  for (std::string path : {std::string(), WriteFile("broken.png", "not a picture")}) {
    ASSERT_TRUE(btn->selfBtn->Click());
    engine::SimGallery::SetNextPick(path);
    ASSERT_TRUE(btn->galleryBtn->Click());
    loop().RunFrames(2);
    EXPECT_FALSE(btn->haveImage);
    EXPECT_FALSE(btn->choiceGO->activeSelf());
  }

  ASSERT_TRUE(btn->selfBtn->Click());
  engine::SimGallery::SetNextPick(WriteFile("photo.jpg", engine::Image(16, 12, {9, 90, 200, 255}).EncodeToJPG()));
  ASSERT_TRUE(btn->galleryBtn->Click());
  loop().RunFrames(2);
  ASSERT_TRUE(btn->haveImage);
  EXPECT_TRUE(btn->showImage->gameObject()->activeSelf());
  EXPECT_TRUE(btn->delBtn->gameObject()->activeSelf());
  ASSERT_TRUE(btn->selfBtn->Click());
  EXPECT_FALSE(btn->choiceGO->activeSelf());  // holding a photo: the panel stays closed
  auto held = btn->preview;

  // Noise does not compress: 2300 x 2300 RGBA encodes to more than 20 MiB of PNG.
  engine::Image noise(2300, 2300);
  std::mt19937 rng(7);
  for (auto& b : noise.pixels()) b = static_cast<uint8_t>(rng());
  btn->ShowImage(std::make_shared<engine::Texture2D>(std::move(noise)));
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_NE(tips[0].find("20MB"), std::string::npos) << tips[0];
  EXPECT_EQ(btn->preview, held);
  EXPECT_TRUE(btn->haveImage);

  std::string key;
  int failed = 0;
  btn->SaveImageToServer([&](const std::string& k) { key = k; }, [&] { ++failed; });
  ASSERT_TRUE(Wait([&] { return !key.empty() || failed; }));
  EXPECT_EQ(failed, 0);
  auto stored = storage.Object(key);
  ASSERT_TRUE(stored);
  engine::Image back;
  ASSERT_EQ(engine::Image::Decode(*stored, back), engine::ImageError::None);
  EXPECT_EQ(back.width(), 16);

  ASSERT_TRUE(btn->delBtn->Click());
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(btn->haveImage);
  EXPECT_FALSE(btn->tempTex);
  EXPECT_FALSE(btn->showImage->gameObject()->activeSelf());
  EXPECT_FALSE(btn->delBtn->gameObject()->activeSelf());
  ASSERT_TRUE(btn->selfBtn->Click());
  EXPECT_TRUE(btn->choiceGO->activeSelf());
  engine::GameObject::DestroyImmediate(canvas.get());
}

}  // namespace
}  // namespace quorin
