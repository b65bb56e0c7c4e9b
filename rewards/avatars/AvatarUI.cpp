/*
 * Builds the avatar page and moves a choice from preview to use. Enabling the page adopts the boot
 * defaults and asks for the list, and the answer rebuilds the rows; choosing a row updates the
 * header and the state shown under it, and saving asks the server before anything is stored. The
 * catalogue in AvatarManager is the source for the rows, while avatarItemManager holds the
 * previewed row and the confirmed one. Answers may come after the page or a row is gone, so their
 * callbacks check a weak pointer before touching either.
 */
#include "rewards/avatars/AvatarUI.h"

#include "account/pages/ProfileMessages.h"
#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilUi.h"
#include "engine/ui/LayoutGroup.h"
#include "foundation/WarningAlert.h"
#include "home/guide/GuideManager.h"
#include "net/api/ApiCall.h"
#include "net/pictures/AvatarDownload.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "rewards/avatars/AvatarManager.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "settings/SettingsMessages.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"

namespace quorin {

namespace {

constexpr const char* kGuideCondition = "newguy-avatar";

// A set hook replaces the session's request altogether. With neither a hook nor a network
// controller nothing is sent and `parsed` never runs, so the page keeps the state it has.
void RequestList(std::function<void()> parsed) {
  if (AvatarUI::hooks.requestList) return AvatarUI::hooks.requestList(std::move(parsed));
  if (auto* net = NetworkController::manager) net->RequestAvatars(std::move(parsed), true);
}

// `type` is "view" to mark a new avatar as seen and "use" to wear it. As with RequestList,
// `success` is dropped when there is nothing to send through.
void Change(const std::string& aid, const std::string& type, std::function<void()> success) {
  if (AvatarUI::hooks.change) return AvatarUI::hooks.change(aid, type, std::move(success));
  if (auto* net = NetworkController::manager) net->SendChangeAvatar(aid, type, std::move(success));
}

// Goes from a row's number back to the id, so it finds just ids in the form GetAvatarString
// writes: 7 looks up "P50007", and an id spelled "P5007" would not be found although it also reads
// as 7.
const api::AvatarRecord* Entry(int index) {
  auto* am = AvatarManager::Instance();
  return am ? am->Catalogue().Find(Util::GetAvatarString(index)) : nullptr;
}

// True while the guide waits for the avatar step; saving and leaving both ask this before they end
// the task.
bool GuideAvatarTask() {
  auto* gm = GuideManager::Get();
  return gm && gm->isInGuide && gm->condition == kGuideCondition;
}

std::string Text(const std::string& key) {
  return Tr(key);
}

}  // namespace

AvatarUI* AvatarUI::Build(engine::GameObject* parent) {
  auto* go = DialogKit::MakePanel(parent, "AvatarUI");
  auto* ui = go->AddComponent<AvatarUI>();
  DialogKit::MakeImage(go, "Bg", {0, 0}, {1920, 1080}, {0.08f, 0.09f, 0.11f, 1});
  ui->backHomeBtn = DialogKit::MakeBackButton(go, "backHomeBtn").first;
  ui->curAvatarIamge = DialogKit::MakeImage(go, "curAvatarIamge", {-500, 200}, {240, 240});
  ui->curAvatarName = DialogKit::MakeText(go, "curAvatarName", {-500, 40}, {400, 50}, "", 28);
  DialogKit::MakePageTitle(go, "titleText", Tr("My avatar"));
  ui->saveBtn = DialogKit::MakeButton(go, "saveBtn", {-500, -120}, {240, 70}, Tr("Save")).first;
  // "In use" stands where Save stands, on a plate that reads as a state, not as a button.
  ui->usingPlate = DialogKit::MakeImage(go, "usingPlate", {-500, -120}, {240, 70}, {0.16f, 0.35f, 0.22f, 1})->gameObject();
  ui->usingText = DialogKit::MakeText(ui->usingPlate, "usingText", {0, 0}, {240, 70}, Tr("In use"), 24);
  ui->introduceText = DialogKit::MakeText(go, "introduceText", {-500, -200}, {500, 80}, "", 20);
  // The choices' grid starts level with the large preview's top, under the title.
  auto* view = DialogKit::MakeRect(go, "Scroll View", {300, -65}, {900, 770});
  ui->scroll = view->AddComponent<engine::ui::ScrollRect>();
  ui->content = DialogKit::MakeRect(view, "Content", {0, 0}, {900, 770});
  // The choices in a grid of five a row from the top left, owned ones first.
  auto* grid = ui->content->AddComponent<engine::ui::GridLayoutGroup>();
  grid->cellSize = {160, 160};
  grid->spacing = {25, 25};
  grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 5;
  ui->saveBtn->onClick.AddListener([ui] { ui->OnSave(); });
  ui->backHomeBtn->onClick.AddListener([ui] { ui->OnBack(); });
  return ui;
}

// Callers pass exactly one true flag: `save` for an owned avatar not in use, `inUse` for the
// current one, `condition` for a locked one.
void AvatarUI::ShowState(bool save, bool inUse, bool condition) {
  saveBtn->gameObject()->SetActive(save);
  usingPlate->SetActive(inUse);
  usingText->gameObject()->SetActive(inUse);
  introduceText->gameObject()->SetActive(condition);
}

// Changes the preview alone, not the avatar in use. The picture comes from the cache, and an id
// missing from the catalogue gets an empty name.
void AvatarUI::ShowHeader(const std::string& aid) {
  auto* am = AvatarManager::Instance();
  const api::AvatarRecord* e = am ? am->Catalogue().Find(aid) : nullptr;
  PictureHolder::Show(curAvatarIamge, AvatarDownload::GetCachedAvatar(aid));
  curAvatarName->SetText(e ? e->name : "");
}

void AvatarUI::OnEnable() {
  // The page opens as "in use" with no Save button, so nothing can be saved until a row has been
  // chosen.
  ShowState(false, true, false);
  if (scroll) scroll->SetNormalizedPosition({0, 1});
  if (auto* am = AvatarManager::Instance()) {
    // Runs before the request so that the defaults are in the catalogue when the rows are built
    // from it.
    if (auto* net = NetworkController::manager) am->AdoptDefaults(net->bootConfig.avatars);
  }
  // The answer holds a raw `this`, which is valid only while the game object lives. The weak
  // pointer tells whether it does without keeping the page alive.
  std::weak_ptr<engine::GameObject> alive = gameObject()->shared_from_this();
  RequestList([this, alive] {
    if (alive.expired()) return;
    BuildRows();
  });
}

void AvatarUI::OnDisable() {
  auto* am = AvatarManager::Instance();
  // Puts the rider's avatar back to the one the server last named, then moves the selection to the
  // confirmed row, so a choice that was not saved does not outlast the page.
  if (am && GameController::manager) GameController::manager->userInfo.avatar = am->curAid();
  avatarItemManager.SetSelectItem(avatarItemManager.confirmItem);
}

// Compares numbers, not texts, and relies on BuildRows having given the row its avatar number as
// index. An id without a number gives 0, which no row has.
MultipleChoiceItem* AvatarUI::RowOf(const std::string& aid) const {
  int id = Util::GetAvatarID(aid);
  for (auto* r : rows)
    if (r->index == id) return r;
  return nullptr;
}

// Throws away all rows and makes them again from the catalogue, so row pointers taken before the
// call must not be used after it.
void AvatarUI::BuildRows() {
  Util::DeleteChildren(content);
  rows.clear();
  // The manager still points to the deleted rows as selected and confirmed; a fresh one forgets
  // them before new rows register with it.
  avatarItemManager = {};
  auto* am = AvatarManager::Instance();
  if (!am) return;
  int owned = 0;
  for (const auto& e : am->Catalogue().avatars) {
    int index = Util::GetAvatarID(e.aid);
    if (index < 1) {
      engine::Log::Warning("[Avatar] row for ", e.aid, " not made: no avatar number");
      break;
    }
    auto* go = DialogKit::MakeRect(content, "Avatar_" + e.aid, {0, 0}, {160, 160});
    auto* item = go->AddComponent<MultipleChoiceItem>();
    item->showImage = DialogKit::MakeImage(go, "showImage", {0, 0}, {150, 150});
    // The chosen one is framed, its picture seen as the large preview shows it: the frame lies
    // under the picture, its edge around it.
    item->selectImage = DialogKit::MakeImage(go, "selectImage", {0, 0}, {160, 160}, engine::Color::White());
    item->selectImage->sprite = kSelectedFrame;
    item->selectImage->type = engine::ui::ImageType::Sliced;
    item->selectImage->gameObject()->SetSiblingIndex(0);
    item->selectImage->gameObject()->SetActive(false);  // framed only while chosen
    // Marks: a tick on the one in use, a red dot on a new one, a lock on one not won yet.
    item->confirmImage = DialogKit::MakeImage(go, "confirmImage", {56, 56}, {36, 36});
    item->confirmImage->sprite = "Avatar/InUse";
    item->newImage = DialogKit::MakeImage(go, "newImage", {-60, 60}, {24, 24}, {0.9f, 0.2f, 0.2f, 1});
    item->newImage->sprite = "Icon/Dot";
    item->lockImage = DialogKit::MakeImage(go, "lockImage", {0, 0}, {56, 56});
    item->lockImage->sprite = "Seat/Locked";
    item->SetManager(&avatarItemManager, index, [this, item] { OnRowChosen(item); });
    PictureHolder::Show(item->showImage, AvatarDownload::GetCachedAvatar(e.aid));
    item->SetNewImageState(e.isNew);
    item->SetLockImageState(!e.isHas);
    // The row in use becomes both selected and confirmed, so the page starts with its frame and
    // its tick on the same row.
    if (e.aid == am->curAid()) {
      ShowHeader(e.aid);
      avatarItemManager.SetSelectItem(item);
      avatarItemManager.SetConfirmItem(item);
    }
    if (e.isHas) {
      // Owned rows go in front of the locked ones in catalogue order, and a default then moves to
      // the very top. With locked A, owned B, owned C and owned default D the order goes A, then B
      // A, then B C A, then D B C A. The counter also counts defaults, so the next owned row lands
      // behind all owned ones. Of several defaults the last listed stands first.
      go->SetSiblingIndex(owned++);
      if (e.isDefault) go->SetSiblingIndex(0);
    }
  }
  // Collected from the children afterwards because the moves above change the order; gathering
  // rows while making them would give catalogue order, not shown order.
  for (int i = 0; i < content->ChildCount(); ++i)
    if (auto* item = content->Child(i)->GetComponent<MultipleChoiceItem>()) rows.push_back(item);
}

// Runs for locked rows too: they can be previewed with their unlock condition, but get no Save
// button.
void AvatarUI::OnRowChosen(MultipleChoiceItem* row) {
  auto* am = AvatarManager::Instance();
  const api::AvatarRecord* e = Entry(row->index);
  if (!am || !e) return;
  if (row->index == Util::GetAvatarID(am->curAid())) ShowState(false, true, false);
  else if (e->isHas) ShowState(true, false, false);
  else ShowState(false, false, true);
  if (e->isNew) {
    // Watches the row, not the page, because a rebuild can delete the row while the page stays.
    // The red dot goes when the server has answered, so a failed request leaves it in place.
    std::weak_ptr<engine::GameObject> alive = row->gameObject()->shared_from_this();
    Change(Util::GetAvatarString(row->index), "view", [alive, row] {
      if (!alive.expired()) row->SetNewImageState(false);
    });
  }
  ShowHeader(e->aid);
  introduceText->SetText(e->unlockCondition);
}

void AvatarUI::OnSave() {
  auto* row = avatarItemManager.selectItem;
  if (!row) return;
  // Copied now and captured by value, so the stored id is the one that was sent even if another
  // row is chosen before the answer.
  const std::string aid = Util::GetAvatarString(row->index);
  std::weak_ptr<engine::GameObject> alive = gameObject()->shared_from_this();
  // Everything that makes the choice lasting happens in here. A refused or unsent change leaves
  // the Save button, the profile and the stored id as they were.
  Change(aid, "use", [this, alive, aid] {
    if (alive.expired()) return;
    ShowState(false, true, false);
    avatarItemManager.SetConfirmItem(avatarItemManager.selectItem);
    if (auto* gc = GameController::manager) gc->userInfo.avatar = aid;
    engine::KeyValueStore::Get().SetString(AvatarManager::kStoreKey, aid);
    engine::KeyValueStore::Get().Save();
    // Fetches the list again so that the rows are rebuilt from the server's view; the success
    // message waits for that second answer.
    RequestList([alive, this] {
      if (alive.expired()) return;
      BuildRows();
      if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert)
        gc->fullScreenWarningAlert->Show(Text("Save Successful"));
    });
    if (GuideAvatarTask()) {
      auto* gm = GuideManager::Get();
      gm->ReportTask([] {
        engine::Log::Info("[Avatar] the guide's avatar task is complete");
        if (AvatarUI::hooks.challengeTaskReported) AvatarUI::hooks.challengeTaskReported();
      });
      // Called right after the report is started, without waiting for the report's callback.
      gm->EndTask();
    }
  });
}

void AvatarUI::OnBack() {
  if (UIManager::instance)
    UIManager::instance->HidePage(UIPageType::Avatar, [] {
      if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(HomepageUIMessage{});
    });
  if (auto* gc = GameController::manager) {
    gc->tinyMsgHub.Publish(AvatarRefresh{});
    gc->tinyMsgHub.Publish(RefreshActivity{});
  }
  // Leaving the page ends the guide's step as well, but without reporting the task as done.
  if (GuideAvatarTask()) GuideManager::Get()->EndTask();
}

}  // namespace quorin
