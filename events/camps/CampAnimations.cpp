/*
 * Builds the camp page's overlay and runs its two flows. The opening letter leads to a welcome
 * card that closes on a timer; a certificate offers buttons that capture its share area to a
 * picture file, save that to the gallery and, for the chat and Moments buttons, share it. Closing
 * the card or a certificate switches off the whole layer, and the Show methods do not switch it on
 * again, so the caller must activate it first. Sharing reads the file the capture wrote, so it has
 * to wait for the capture's callback.
 */
#include "events/camps/CampAnimations.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/media/ScreenCapture.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DateUtils.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilDelay.h"
#include "home/previews/ScreenshortTool.h"
#include "net/http/Telemetry.h"
#include "net/pictures/AvatarDownload.h"
#include "net/realtime/NetManager.h"
#include "shell/GameController.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/I18N.h"
#include "services/PermissionUtils.h"

namespace quorin {

using DialogKit::MakeButton;
using DialogKit::MakeImage;
using DialogKit::MakeRect;
using DialogKit::MakeText;

namespace {

const char* kPage = "CampAnimations";

// Empty when there is no game controller, so the texts built from it still work without a name.
std::string SelfName() { return GameController::manager ? GameController::manager->userInfo.nickname : ""; }

// Replaces the button's listeners instead of adding to them. The Show methods bind on every call,
// and without the removal a second showing would make one click run the action twice, once with
// the old user. A null button is passed over.
engine::ui::Button* Rebind(engine::ui::Button* b, std::function<void()> f) {
  if (!b) return nullptr;
  b->onClick.RemoveAllListeners();
  b->onClick.AddListener(std::move(f));
  return b;
}

struct Certificate {
  engine::GameObject* root;
  engine::ui::Text *nickname, *des;
  engine::ui::Button *close, *chat, *moments, *save;
};

// One certificate template: its picture, salutation, text, share area and buttons.
void BuildCertificate(engine::GameObject* parent, const char* name, engine::GameObject*& root,
                      engine::ui::Text*& nickname, engine::ui::Text*& des, engine::GameObject*& shareRect,
                      engine::ui::Button*& close, engine::ui::Button*& chat, engine::ui::Button*& moments,
                      engine::ui::Button*& save) {
  // The results go straight into the caller's fields, since the parameters are references to
  // pointers; the two certificates share this layout but keep separate widgets.
  root = MakeRect(parent, name, {0, 0}, {1920, 1080});
  // What belongs in the picture hangs under shareRect, while the buttons hang under root and lie
  // outside its area. Measured from centres, the area spans -490 to 410 vertically and the lower
  // buttons start at 438; keep that gap when moving either, or the buttons will show up in the
  // capture.
  shareRect = MakeImage(root, "shareRect", {0, -40}, {700, 900}, {0.98f, 0.95f, 0.88f, 1})->gameObject();
  nickname = MakeText(shareRect, "nickname", {-150, -300}, {360, 50}, "", 26);
  nickname->color = {0.25f, 0.21f, 0.36f, 1};
  des = MakeText(shareRect, "des", {0, -100}, {600, 300}, "", 22);
  des->color = {0.25f, 0.21f, 0.36f, 1};
  close = MakeButton(root, "closeBtn", {420, -470}, {64, 64}, "x").first;
  chat = MakeButton(root, "weChatMsgBtn", {-240, 470}, {200, 64}, Tr("WeChat")).first;
  moments = MakeButton(root, "weChatMomentBtn", {0, 470}, {200, 64}, Tr("Moments")).first;
  save = MakeButton(root, "downloadBtn", {240, 470}, {200, 64}, Tr("Save")).first;
  root->SetActive(false);
}

}  // namespace

// The letter, the card and both certificates are each left inactive, so only the mask is active
// under the panel until a Show method turns one of them on.
CampAnimations* CampAnimations::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "CampAnimations");
  auto* a = go->AddComponent<CampAnimations>();
  MakeImage(go, "Mask", {0, 0}, {1920, 1080}, {0, 0, 0, 0.7f});
  // The letter and the welcome card.
  auto* letter = MakeImage(go, "openCampAni1", {0, 0}, {600, 400}, engine::Color::White());
  letter->sprite = kLetterSprite;  // the envelope, sealed
  a->openCampAni1 = letter->gameObject();
  // What the letter is, written on its flap above the seal.
  auto* words = MakeText(a->openCampAni1, "letterText", {0, 140}, {520, 50}, Tr("Your training camp has a letter for you"), 26);
  words->color = {0.36f, 0.07f, 0.07f, 1};
  a->openLetterBtn = MakeButton(a->openCampAni1, "openLetterBtn", {0, -140}, {240, 64}, Tr("Open")).first;
  a->openCampAni1->SetActive(false);
  a->openCampAni2 = MakeImage(go, "openCampAni2", {0, 0}, {700, 900}, {0.98f, 0.95f, 0.88f, 1})->gameObject();
  auto* card = a->openCampAni2;
  a->welcomeTip = MakeText(card, "welcomeTip", {-120, -360}, {400, 40}, "", 24);
  a->curCampDes = MakeText(card, "curCampDes", {0, -300}, {600, 60}, "", 20);
  a->avatar = MakeImage(card, "avatar", {0, -150}, {140, 140});
  a->nickName = MakeText(card, "nickName", {0, -40}, {500, 40}, "", 24);
  a->traninerId = MakeText(card, "traninerId", {0, 20}, {500, 36}, "", 20);
  a->joinCampTime = MakeText(card, "joinCampTime", {0, 80}, {500, 36}, "", 20);
  a->finishCampTime = MakeText(card, "finishCampTime", {0, 130}, {500, 36}, "", 20);
  for (auto* t : {a->welcomeTip, a->curCampDes, a->nickName, a->traninerId, a->joinCampTime, a->finishCampTime})
    t->color = {0.25f, 0.21f, 0.36f, 1};
  a->openCampAni2->SetActive(false);
  BuildCertificate(go, "finishCampAni", a->finishCampAni, a->finishNickname, a->finishDes, a->finishShareRect,
                   a->closeFinishBtn, a->weChatMsgFinishBtn, a->weChatMomentFinishBtn, a->downloadFinishBtn);
  BuildCertificate(go, "unFinishCampAni", a->unFinishCampAni, a->unFinishNickname, a->unFinishDes,
                   a->unFinishShareRect, a->closeUnFinishBtn, a->weChatMsgUnFinishBtn, a->weChatMomentUnFinishBtn,
                   a->downloadUnFinishBtn);
  return a;
}

void CampAnimations::ShowOpenCampAni1(int32_t tc_id, const CampUserPtr& user) {
  openCampAni1->SetActive(true);
  // Bound anew on each showing, so the button opens the card for the user given last.
  Rebind(openLetterBtn, [this, tc_id, user] {
    openCampAni1->SetActive(false);
    ShowOpenCampAni2(tc_id, user);
  });
}

void CampAnimations::ShowOpenCampAni2(int32_t, const CampUserPtr& user) {
  openCampAni2->SetActive(true);
  // Numbers this showing so that an older timer cannot close a newer card. Shown at 0 s and again
  // at 2 s, the first timer fires at 3.8 s, finds 1 against 2 and does nothing; the second closes
  // the card at 5.8 s.
  const int generation = ++cardGeneration_;
  // The timer can outlast the layer, so it holds a weak handle and tests it before reading any
  // member through this.
  std::weak_ptr<engine::GameObject> alive = gameObject()->Handle();
  Util::DelayExecuteWithSecond(kCardSeconds, [this, alive, generation] {
    if (alive.expired() || generation != cardGeneration_) return;
    openCampAni2->SetActive(false);
    gameObject()->SetActive(false);
  });
  const std::string name = SelfName();
  welcomeTip->SetText(Tr("honorific") + name + ":");
  curCampDes->SetText(Tr("Welcome to Zemba fat reduction training camp!"));
  if (auto* gc = GameController::manager) AvatarDownload::SetAvatarImage(ImageTarget::Of(avatar), gc->userInfo.avatar, {}, true);
  nickName->SetText(name);
  // Without a user record the card still opens with the name and still times out; the three lines
  // below keep the text they had.
  if (!user) return;
  traninerId->SetText(Tr("Student number") + user->stu_sn);
  joinCampTime->SetText(Tr("Date of admission") + CampDate(user->joined_at, Tr("yyyy年MM月dd日")));
  finishCampTime->SetText(Tr("Graduation date") + CampDate(user->graduated_at, Tr("yyyy年MM月dd日")));
}

// Only 1 gives the first form (Mr). Any other value gives the second (Ms), including the 0 that
// ShowCertificate passes when there is no game controller.
std::string CampAnimations::Salutation(const std::string& nickname, int32_t sex) {
  return sex == 1 ? Tr("{0}先生:", nickname) : Tr("{0}女士:", nickname);
}

// Both wordings fill in the camp name, the rank and the date in that order. They differ in the
// verdict: results up to standard and graduated, or not up to standard and merely completed. The
// rank is wrapped in colour and bold tags, which must stay paired in any translation. The date
// comes from graduated_at in both cases.
std::string CampAnimations::CertificateText(bool graduation, const CampEntranceInfo& camp, const CampRankInfo& rank,
                                            const CampUserInfo& user) {
  const std::string date = CampDate(user.graduated_at, Tr("yyyy年MM月dd日"));
  if (graduation)
    return Tr("{0}学员成绩合格，获得第<color=#41355B><b>{1}</b></color>名,于{2}顺利毕业。", camp.name, rank.rank, date);
  return Tr("{0}学员成绩不合格，获得第<color=#41355B><b>{1}</b></color>名,于{2}顺利结业。", camp.name, rank.rank, date);
}

void CampAnimations::ShowCertificate(bool graduation, const CampUserPtr& user, const CampRankPtr& rank,
                                     const CampEntrancePtr& camp) {
  // All three records are needed for the text; if one is missing, nothing is shown and no button
  // is rebound.
  if (!user || !rank || !camp) return;
  engine::GameObject* root = graduation ? finishCampAni : unFinishCampAni;
  engine::ui::Text* nick = graduation ? finishNickname : unFinishNickname;
  engine::ui::Text* des = graduation ? finishDes : unFinishDes;
  root->SetActive(true);
  const int32_t sex = GameController::manager ? GameController::manager->userInfo.sex : 0;
  nick->SetText(Salutation(SelfName(), sex));
  des->SetText(CertificateText(graduation, *camp, *rank, *user));
  Rebind(graduation ? closeFinishBtn : closeUnFinishBtn, [this, root, user] {
    // The flag is read when the button is pressed, not when the certificate opens.
    if (user->animState.end_video_play) Telemetry::SentRidingSettingClickMsg(kPage, "Close", "", "");
    gameObject()->SetActive(false);
    // The certificate's own flag must be cleared as well as the layer's. StartTakeScreenshot looks
    // at finishCampAni's own flag, so one left set would make a later capture frame the graduation
    // area while the other certificate is on view.
    root->SetActive(false);
  });
  Rebind(graduation ? weChatMsgFinishBtn : weChatMsgUnFinishBtn,
         [this, user] { StartTakeScreenshot(false, [this, user] { Share(0, user); }); });
  // Sharing runs as the capture's callback because it sends the file that capture writes. The
  // picture is saved to the gallery on this path too, only without the tip.
  Rebind(graduation ? weChatMomentFinishBtn : weChatMomentUnFinishBtn,
         [this, user] { StartTakeScreenshot(false, [this, user] { Share(1, user); }); });
  Rebind(graduation ? downloadFinishBtn : downloadUnFinishBtn, [this] { StartTakeScreenshot(true, nullptr); });
}

void CampAnimations::ShowFinishCampAni(const CampUserPtr& user, const CampRankPtr& rank, const CampEntrancePtr& camp) {
  ShowCertificate(true, user, rank, camp);
}

void CampAnimations::ShowUnFinishCampAni(const CampUserPtr& user, const CampRankPtr& rank,
                                         const CampEntrancePtr& camp) {
  ShowCertificate(false, user, rank, camp);
}

// The scale comes from the screen width alone and applies to both sides, so the area keeps its
// proportions. The scaled area is centred on the screen and then shifted by localPos. On a 1624 by
// 750 screen the scale is 2: an area of 300 by 200 at (0, 0) becomes 600 by 400, starting at x =
// (1624 - 600) / 2 = 512 and y = (750 - 400) / 2 = 175.
engine::Rect CampAnimations::CaptureRect(engine::Vector2 localPos, engine::Vector2 areaSize, engine::Vector2 screen) {
  const float s = screen.x / kDesignWidth;
  return {localPos.x + (screen.x - s * areaSize.x) / 2, localPos.y + (screen.y - s * areaSize.y) / 2, s * areaSize.x,
          s * areaSize.y};
}

void CampAnimations::StartTakeScreenshot(bool showSaveTip, Util::NoneParamFunction callback) {
  ScreenshortTool::StartAShareFollow();
  // Should both certificates be active, the graduation one is captured.
  engine::GameObject* area = finishCampAni->activeSelf() ? finishShareRect : unFinishShareRect;
  auto* rt = engine::ui::RectTransform::Of(area);
  const engine::Vector2 screen{static_cast<float>(engine::ScreenCapture::screenWidth()),
                               static_cast<float>(engine::ScreenCapture::screenHeight())};
  const engine::Rect rect = CaptureRect(rt->anchoredPosition(), rt->sizeDelta, screen);
  engine::Log::Info("[Camp] certificate capture ", rect.x, ",", rect.y, " ", rect.width, "x", rect.height);
  // Captured by value, since this runs when the picture is ready, possibly after the method has
  // returned.
  auto saved = [showSaveTip, callback] {
    // The picture the capture wrote, to the gallery under the local time.
    std::ifstream in(ScreenshortTool::FileName(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Precise to the second and joined with dashes, as colons are not allowed in file names
    // everywhere.
    const std::string name =
        DateTime::FromUnixMillisecondsLocal(NetManager::GetTime()).ToString("yyyy-MM-dd-HH-mm-ss") + ".png";
    engine::Log::Info("[Camp] certificate captured to ", ScreenshortTool::FileName(), ": ", bytes.str().size(), " bytes");
    // A file that is missing or has no content both end up as an empty string here: it is logged
    // and not saved. The callback below runs in either case, so it must not take a saved picture
    // for granted.
    if (bytes.str().empty()) engine::Log::Warning("[Camp] the certificate capture is empty");
    else PermissionUtils::SaveImageToGallery(bytes.str(), name, showSaveTip);
    if (callback) callback();
  };
  Util::StartOnRoot(ScreenshortTool::GetScreenTexture(rect, saved));
}

void CampAnimations::Share(int type, const CampUserPtr& user) {
  // A null user is reported as "False", like one whose end video has not been played.
  const bool self = user && user->animState.end_video_play;
  Telemetry::SentRidingSettingClickMsg(kPage, "Share", "isSelfClick", self ? "True" : "False");
  ShareUtils::Share(type, ScreenshortTool::FileName());
}

}  // namespace quorin
