/*
 * Builds the reward list, its rows and the receipt panel in code, then fills them from
 * UserActivityMan. Show on the list starts a load that puts the rows in place before it turns the
 * panel on; a drag with at least twenty records held runs the same load again and then moves the
 * scroll position. A tap on a row's button stores its record in UserActivityMan::rewardRecordInfo
 * and publishes a message, and the receipt's Show reads that same field, so the record has to be
 * stored first. The receipt's save button encodes the displayed picture, asks for permission and
 * hands the bytes to the gallery.
 */
#include "rewards/activity/ActivityRewardRecord.h"

#include <cmath>

#include "engine/Log.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilUi.h"
#include "net/pictures/PictureHolder.h"
#include "rewards/activity/ActivityKit.h"
#include "shell/GameController.h"
#include "shell/LoadingUI.h"
#include "services/PermissionUtils.h"
#include "services/PermissionsState.h"
#include "settings/SettingsMessages.h"

namespace quorin {

namespace K = ActivityKit;

ActivityAwardRecordItem* ActivityAwardRecordItem::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "ActivityAwardRecordItem", {0, 0}, {800, 100});
  auto* row = go->AddComponent<ActivityAwardRecordItem>();
  row->rewardImage = DialogKit::MakeImage(go, "rewardImage", {-340, 0}, {80, 80});
  row->rewardName = DialogKit::MakeText(go, "rewardName", {-100, 15}, {380, 40}, "", 22);
  row->timeText = DialogKit::MakeText(go, "timeText", {-100, -25}, {380, 30}, "", 16);
  row->maskObject = DialogKit::MakeRect(go, "maskObject", {180, 0}, {140, 40});
  row->stateText = DialogKit::MakeText(row->maskObject, "stateText", {0, 0}, {140, 40}, "", 18);
  row->receiveButton = DialogKit::MakeButton(go, "receiveButton", {330, 0}, {130, 50}, K::Text("TaskCenterRewardDetail")).first;
  return row;
}

// May be called again on the same row: both branches set the visibility of the button and of the
// mask, so neither keeps the state of the previous record.
void ActivityAwardRecordItem::SetContent(const RewardRecordItem& record) {
  item = record;
  rewardName->SetText(record.name);
  timeText->SetText(record.get_at);
  K::Download(record.img, rewardImage);
  // Listeners add up, so without this a row filled twice would publish twice for one tap.
  receiveButton->onClick.RemoveAllListeners();
  if (record.type == "manual") {
    receiveButton->gameObject()->SetActive(true);
    if (record.status == 1) {
      stateText->SetText(K::Text("TaskCenterRewardStateShipped"));
      maskObject->SetActive(true);
    } else {
      maskObject->SetActive(false);
    }
    // Reads the row's own `item` at the time of the tap, because the `record` reference may be
    // gone by then. The record is stored before the message goes out, so that a handler opening
    // the receipt finds the tapped one.
    receiveButton->onClick.AddListener([this] {
      if (auto* uam = UserActivityMan::Instance()) uam->rewardRecordInfo = item;
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(UserActivityRewardStatus{{this}});
    });
  } else {
    maskObject->SetActive(false);
    receiveButton->gameObject()->SetActive(false);
  }
}

ActivityRewardRecord* ActivityRewardRecord::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "rewardRecord", {0, 0}, {1000, 800});
  auto* p = go->AddComponent<ActivityRewardRecord>();
  DialogKit::MakeImage(go, "bg", {0, 0}, {1000, 800}, {0.1f, 0.1f, 0.14f, 1});
  auto* view = DialogKit::MakeRect(go, "Scroll View", {0, -20}, {900, 680});
  p->scroll = view->AddComponent<DragScrollRect>();
  p->container = DialogKit::MakeRect(view, "Content", {0, 0}, {900, 680});
  p->blankObject = DialogKit::MakeText(go, "blankObject", {0, 0}, {600, 60}, K::Text("TaskCenterRewardEmpty"), 22)->gameObject();
  p->closeButton = DialogKit::MakeButton(go, "closeButton", {450, 360}, {60, 60}, "X").first;
  p->closeButton->onClick.AddListener([go] { go->SetActive(false); });
  p->scroll->SetAction([p] {
    auto* uam = UserActivityMan::Instance();
    // Fewer than twenty records means the first page was not filled, so no further page is asked
    // for: 19 records do nothing, 20 start a load.
    if (uam && uam->rewardRecordItemList.size() > 19)
      engine::StartRoutine(p->RequestMore(), p->gameObject()->Handle());
  });
  go->SetActive(false);
  return p;
}

void ActivityRewardRecord::Show() {
  // The panel is hidden until loaded: the load runs on the page that holds it.
  engine::GameObject* host = gameObject()->parent() ? gameObject()->parent() : gameObject();
  engine::StartRoutine(RequestRewardRecordList(), host->Handle());
}

engine::Task<void> ActivityRewardRecord::RequestRewardRecordList() {
  auto* gc = GameController::manager;
  if (gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
  auto* uam = UserActivityMan::Instance();
  std::optional<std::vector<RewardRecordItem>> list;
  if (uam) list = co_await uam->RequestReceiveRewardList(uam->currentActivityId);
  // A missing manager, a request without a result and an empty list end the same way: the old rows
  // are deleted and the empty text is shown. Both branches go on to show the panel and hide the
  // loading display.
  if (list && !list->empty()) {
    blankObject->SetActive(false);
    Util::RenderItemList<ActivityAwardRecordItem, RewardRecordItem>(
        container, *list, [](engine::GameObject* p) { return ActivityAwardRecordItem::Build(p); },
        [](ActivityAwardRecordItem* row, const RewardRecordItem& r, int) { row->SetContent(r); });
  } else {
    blankObject->SetActive(true);
    Util::DeleteChildren(container);
  }
  gameObject()->SetActive(true);
  if (gc && gc->loadingUI) gc->loadingUI->Hide();
}

// Gives the share of the grown list that is new, rounded to three decimals. From 20 to 40 records
// it is 1 - 0.5 = 0.5; from 20 to 30 it is 1 - 0.667 = 0.333. A list that did not grow gives 0,
// which also keeps an empty list out of the division.
float ActivityRewardRecord::ScrollAfterMore(size_t before, size_t after) {
  if (after <= before || after == 0) return 0;
  return 1 - static_cast<float>(std::round(static_cast<double>(before) / after * 1000.0) / 1000.0);
}

// Takes the record count on both sides of the load, since the manager's list is what grows. The
// position is set after the wait because it refers to the newly rendered rows.
engine::Task<void> ActivityRewardRecord::RequestMore() {
  auto* uam = UserActivityMan::Instance();
  const size_t before = uam ? uam->rewardRecordItemList.size() : 0;
  co_await RequestRewardRecordList();
  const size_t after = uam ? uam->rewardRecordItemList.size() : 0;
  scroll->SetVerticalNormalizedPosition(ScrollAfterMore(before, after));
}

ActivityRewardRecordDetail* ActivityRewardRecordDetail::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakeRect(parent, "rewardRecordDetail", {0, 0}, {700, 700});
  auto* d = go->AddComponent<ActivityRewardRecordDetail>();
  DialogKit::MakeImage(go, "bg", {0, 0}, {700, 700}, {0.12f, 0.12f, 0.16f, 1});
  d->titleText = DialogKit::MakeText(go, "titleText", {0, 300}, {600, 50}, "", 28);
  d->receiveType = DialogKit::MakeText(go, "receiveType", {0, 230}, {600, 60}, "", 20);
  d->contactImage = DialogKit::MakeImage(go, "contactImage", {0, -10}, {360, 360});
  d->saveButton = DialogKit::MakeButton(go, "saveButton", {0, -280}, {260, 70}, K::Text("TaskCenterRewardSave")).first;
  d->closeButton = DialogKit::MakeButton(go, "closeButton", {320, 320}, {60, 60}, "X").first;
  d->closeButton->onClick.AddListener([d] { d->Close(); });
  d->saveButton->onClick.AddListener([d] { engine::StartRoutine(d->TakePhotos(), d->gameObject()->Handle()); });
  go->SetActive(false);
  return d;
}

// Does nothing without a manager, so the panel stays as it was. Otherwise it shows whichever
// record was stored last.
void ActivityRewardRecordDetail::Show() {
  auto* uam = UserActivityMan::Instance();
  if (!uam) return;
  const RewardRecordItem& r = uam->rewardRecordInfo;
  ShowWithText(r.name, K::Text("TaskCenterRewardStateType", {r.contact}), r.code_img);
}

void ActivityRewardRecordDetail::ShowWithText(const std::string& title, const std::string& content,
                                              const std::string& codeImage) {
  titleText->SetText(title);
  receiveType->SetText(K::Limit(receiveType, content, 380));
  K::Download(codeImage, contactImage);
  gameObject()->SetActive(true);
}

void ActivityRewardRecordDetail::Close() {
  gameObject()->SetActive(false);
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(RefreshActivity{{this}});
}

// tm_year counts from 1900 while tm_mon and tm_yday count from 0, hence the additions. The 5th of
// March 2024 at 09:07:03 gives 2024, 3, 65, 9, 7 and 3, so "2024365973.png".
std::string ActivityRewardRecordDetail::PhotoName(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) + std::to_string(t.tm_yday + 1) +
         std::to_string(t.tm_hour) + std::to_string(t.tm_min) + std::to_string(t.tm_sec) + ".png";
}

engine::Task<void> ActivityRewardRecordDetail::TakePhotos() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Named before the waits below, so the name carries the time of the tap and not the time the
  // permission was answered.
  const std::string name = PhotoName(local);
  co_await engine::WaitEndOfFrame{};
  auto sprite = PictureHolder::SpriteOf(contactImage);
  if (!sprite || !sprite->texture) {
    engine::Log::Warning("[Activity] no QR image to save");
    co_return;
  }
  // A copy of the picture's pixels, encoded on its own.
  engine::Texture2D copy(sprite->texture->image());
  // Encoded before the permission request, so the bytes stay those of this picture even if the
  // receipt is filled anew while the request is open.
  const std::string bytes = copy.EncodeToPNG();
  co_await PermissionUtils::PerMission(PermissionUtils::PermissionType::Read);
  // The wait above yields no answer, so the permission is looked up afterwards; without it the
  // routine ends with neither a toast nor a log line.
  if (!PermissionUtils::CheckPermission(PermissionUtils::PermissionType::Read)) co_return;
  if (!PermissionsState::SaveToGallery(PermissionUtils::kAlbum, name, bytes)) {
    engine::Log::Warning("[Activity] the gallery did not save ", name);
    co_return;
  }
  K::Toast(K::Text("Save Successful"));
}

}  // namespace quorin
