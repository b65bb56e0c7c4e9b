/*
 * Builds and runs the equipment page, where a rider browses items by kind, previews them on a
 * showroom figure and asks the server to wear them. Build wires the widgets, Awake connects them,
 * and the index, detail and photo views are switched by messages published on the game's hub and
 * received by the page itself. Opening a kind fills EquipList with rows from the EquipMan
 * catalogue; selecting a row changes the preview and the button, and Apply sends the choice. The
 * rider's record changes once the server has answered, so the worn state can be put back on the
 * figure after a preview. Replies may arrive after the page is gone, so callbacks check a weak
 * handle before they touch widgets.
 */
#include "rewards/equip/EquipUI.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "account/api/AccountApi.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/Task.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "home/HomeKit.h"
#include "home/previews/IndexPlayer.h"
#include "net/pictures/PictureHolder.h"
#include "net/session/NetworkController.h"
#include "rewards/appearance/AppearanceUI.h"
#include "rewards/equip/EquipMan.h"
#include "rewards/equip/TakePhotosUI.h"
#include "ride/hud/scene/MBikeStyle.h"
#include "ride/hud/scene/Showroom.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "shell/UIManager.h"
#include "settings/SettingsMessages.h"

namespace quorin {

using engine::GameObject;

namespace {
// Points into the game controller's own record and is null without a controller. Callbacks fetch
// it again when they run instead of keeping the pointer across a request.
sync_messages::UserInfo* Rider() { return GameController::manager ? &GameController::manager->userInfo : nullptr; }

// Indexed by the numeric value of api::EquipType, as are the kind buttons, the count texts and the
// camera tables in ShowDetail. Reordering one without the others would put a title on the wrong
// kind.
const char* kTitles[] = {"BIKES", "JERSEYS", "HELMETS", "GLASSES", "DRESS"};

// The language text of a key; the key itself while no language file has it.
std::string Label(const std::string& key) {
  return Tr(key);
}

std::string OneDecimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

// Uses the device's own time zone, so the same second can show as a different day elsewhere.
// tm_mon counts from 0, hence the + 1.
void MonthDay(int64_t seconds, int* month, int* day) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  *month = tm.tm_mon + 1;
  *day = tm.tm_mday;
}

// Without a game controller the message is dropped silently, so buttons that work through messages
// then do nothing.
template <typename M>
void Publish(const M& m) {
  if (auto* gc = GameController::manager) gc->tinyMsgHub.Publish(m);
}

void SetSize(GameObject* go, engine::Vector2 size) {
  if (auto* rt = engine::ui::RectTransform::Of(go)) rt->sizeDelta = size;
}
}  // namespace

// A hook takes precedence over the real scene. Otherwise sex 1 picks figure 1 and anything else, a
// missing rider included, picks figure 0; the index is held to the last figure, so a scene with
// one figure still works. Callers must expect null.
MBikeStyle* EquipShowroom() {
  if (EquipUI::hooks.showroom) return EquipUI::hooks.showroom();
  IndexPlayer* p = IndexPlayer::manager;
  auto* u = Rider();
  if (!p || p->normalBikeWhole.empty()) return nullptr;
  size_t i = u && u->sex == 1 ? 1 : 0;
  GameObject* figure = p->normalBikeWhole[std::min(i, p->normalBikeWhole.size() - 1)];
  return figure ? figure->GetComponent<MBikeStyle>() : nullptr;
}

// Ends a preview: it puts the rider's recorded items and outfit back on the figure, whatever was
// tapped in the list.
void DressShowroomWorn() {
  auto* u = Rider();
  MBikeStyle* style = EquipShowroom();
  if (!u || !style) return;
  style->ChangeSingleEquip(*u);
  style->ChangeFashionEquip(*u);
}

// The result is in milliseconds, while validity times in the catalogue are in seconds, so
// comparisons multiply the latter by 1000. Without a network controller the local clock stands in.
int64_t EquipServerNow() {
  if (EquipUI::hooks.serverNow) return EquipUI::hooks.serverNow();
  return NetworkController::manager ? NetworkController::manager->GetServerTime() : NetworkController::LocalTime();
}

// --- rows ------------------------------------------------------------------------------------

void EquipSelectItem::LoadIcon() {
  if (!iconImage) return;
  // The callback holds this target and not the row, because Clear may destroy the row while its
  // picture is still loading. Get then gives null and the late result is ignored.
  ImageTarget icon = ImageTarget::Of(iconImage);
  const bool started = EquipResource::Load(info.rid, [icon](std::shared_ptr<const EquipResource> r) {
    engine::ui::Image* img = icon.Get();
    if (!img) return;
    img->sprite = r ? r->theIcon : "";
    img->gameObject()->SetActive(r && !r->theIcon.empty());
  });
  // When no load starts, the old picture is cleared here, so the row doesn't go on showing it.
  if (!started) {
    iconImage->sprite.clear();
    iconImage->gameObject()->SetActive(false);
  }
}

// Records the choice and nothing visual: the highlight follows in Update, where the old and the
// new row both compare themselves with selectItem.
void EquipSelectItem::Tap() {
  if (manager) manager->selectItem = this;
  if (onTap) onTap(this);
}

void EquipSelectItem::Update() {
  if (confirmImage) confirmImage->gameObject()->SetActive(manager && manager->confirmItem == this);
  bool now = manager && manager->selectItem == this;
  // Sprites, lock colour and size change only when the selection flips. The confirmed mark above
  // is set on every frame, since confirmItem can change without a change of selection.
  if (now == selected) return;
  selected = now;
  if (selectImage) selectImage->gameObject()->SetActive(now);
  if (normalImage) normalImage->gameObject()->SetActive(!now);
  lockColour = now ? kLockSelected : kLockNormal;
  SetSize(gameObject(), now ? bigSize : normalSize);
}

// --- attribute panel -------------------------------------------------------------------------

void EquipDetailData::Show(const api::EquipInfo& item) {
  if (nameText) nameText->text = item.name;
  // Bicycles and dresses are the kinds whose numbers are shown; for the others the panel is
  // reduced to the name.
  if (values) values->SetActive(item.type == EquipMan::BIKETYPE || item.type == EquipMan::DRESS);
  if (!item.attribute) return;
  const api::EquipAttribute& a = *item.attribute;
  // Lower values fill the bar further. Weight runs from 5 (full) to 15 (empty), so 8 gives 1 -
  // 3/10 = 0.7; posture and aerodynamic run from 0.7 to 1.2, so 0.9 gives 1 - 0.2 * 2 = 0.6. The
  // texts go the other way, as a percentage of the upper end: 8 reads 53.3 and 0.9 reads 75.0.
  weightSlider = 1 - (a.weight - 5) / 10;
  postureSlider = 1 - (a.posture - 0.7f) * 2;
  aeroSlider = 1 - (a.aerodynamic - 0.7f) * 2;
  if (weightText) weightText->text = OneDecimal(a.weight * 100 / 15);
  if (postureText) postureText->text = OneDecimal(a.posture * 100 / 1.2f);
  if (aeroText) aeroText->text = OneDecimal(a.aerodynamic * 100 / 1.2f);
}

void EquipDetailData::OnDisable() { HidePopups(); }

void EquipDetailData::ShowPopup(size_t i) {
  if (i >= popups.size()) return;
  for (size_t k = 0; k < popups.size(); ++k)
    if (popups[k]) popups[k]->SetActive(k == i);
  // Numbers this tap so that its timer can tell whether it is still the latest. With taps at 0 s
  // and 2 s, the first timer wakes at 3 s, finds 2 instead of 1 and leaves the popup open; the
  // second closes it at 5 s.
  const int generation = ++popupGeneration_[i];
  // The lambda captures nothing and takes its values as parameters, because parameters are copied
  // into the coroutine's frame, while captures would die with the temporary lambda before the wait
  // is over.
  engine::StartRoutine(
      [](EquipDetailData* self, size_t i, int generation) -> engine::Task<void> {
        co_await engine::WaitSecondsRealtime(kPopupSeconds);
        // A later tap on the same button starts its own 3 s.
        if (self->popupGeneration_[i] == generation && self->popups[i]) self->popups[i]->SetActive(false);
      }(this, i, generation),
      gameObject()->Handle());
}

void EquipDetailData::HidePopups() {
  for (size_t k = 0; k < popups.size(); ++k) {
    // Raising the number makes timers still waiting out of date, so a popup opened again soon
    // after isn't closed early by an old one.
    ++popupGeneration_[k];
    if (popups[k]) popups[k]->SetActive(false);
  }
}

// --- list ------------------------------------------------------------------------------------

float EquipList::PageStep(float w, float v) {
  // Scroll position runs from 0 to 1 over the hidden width w - v, so one page is v / (w - v). With
  // a view of 900, six rows (900) give 0 and no paging, ten rows (1500) give 1 as a single step
  // reaches the end, and fifteen rows (2250) give 900 / 1350 = 0.67.
  if (w <= v) return 0;
  if (v > w - v) return 1;
  return v / (w - v);
}

// Start and end are in seconds and a value below 1 means no limit on that side; nowMs is in
// milliseconds. With neither limit, shown is false and the text empty.
std::string EquipList::ValidityTip(int64_t start, int64_t end, int64_t nowMs, bool* shown) {
  *shown = start >= 1 || end >= 1;
  if (!*shown) return "";
  bool started = start < 1 || nowMs >= start * 1000;
  // Lit means valid now and picks the coloured text over the grey one. The end counts as valid:
  // with end 1000, a time of 1 000 000 ms is lit and 1 000 001 is not.
  bool lit = started && (end < 1 || nowMs <= end * 1000);
  int sm = 0, sd = 0, em = 0, ed = 0;
  if (start >= 1) MonthDay(start, &sm, &sd);
  if (end >= 1) MonthDay(end, &em, &ed);
  // Each literal is also the key that Tr looks up, so a change to its wording or colour tags means
  // another key. The placeholders count from {0} in each text: {0} is the start month here, but
  // the end month in the text with an end alone.
  if (start >= 1 && end >= 1)
    return lit ? Tr("<color=#C1C4C9>有效期</color><color=#FFCD00>{0}月{1}日~{2}月{3}日</color>", sm, sd, em, ed)
               : Tr("<color=#989DA3>有效期{0}月{1}日~{2}月{3}日</color>", sm, sd, em, ed);
  if (end >= 1)
    return lit ? Tr("<color=#C1C4C9>有效期到</color><color=#FFCD00>{0}月{1}日止</color>", em, ed)
               : Tr("<color=#989DA3>有效期到{0}月{1}日止</color>", em, ed);
  return lit ? Tr("<color=#C1C4C9>有效期从</color><color=#FFCD00>{0}月{1}日始</color>", sm, sd)
             : Tr("<color=#989DA3>有效期从{0}月{1}日始</color>", sm, sd);
}

void EquipList::Awake() {
  if (prevBtn) prevBtn->onClick.AddListener([this] { PrevPage(); });
  if (nextBtn) nextBtn->onClick.AddListener([this] { NextPage(); });
}

// Starts from the present position, so a tap during a slide carries on from where it is. The
// target may lie below 0, as Update clamps it. The opposite button is enabled because leaving this
// end makes that direction possible.
void EquipList::PrevPage() {
  tweenFrom_ = position;
  tweenTo_ = position - pageSizeValue;
  tweenT_ = 0;
  tweenForward_ = false;
  if (nextBtn) nextBtn->SetInteractable(true);
}

void EquipList::NextPage() {
  tweenFrom_ = position;
  tweenTo_ = position + pageSizeValue;
  tweenT_ = 0;
  tweenForward_ = true;
  if (prevBtn) prevBtn->SetInteractable(true);
}

void EquipList::Update() {
  // A negative tweenT_ means no slide is running; PrevPage and NextPage start one by setting it to
  // 0.
  if (tweenT_ < 0) return;
  tweenT_ += static_cast<float>(engine::Time::deltaTime());
  float t = std::min(1.0f, tweenT_ / animTime);
  // In-out cubic.
  float e = t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
  // The position is worked out from tweenFrom_, not from the last position. OnScroll snaps values
  // near an end back to that end, so a slide that added to position could stay stuck at 0; this
  // one passes the snap zone as e grows.
  OnScroll(std::clamp(tweenFrom_ + (tweenTo_ - tweenFrom_) * e, 0.0f, 1.0f));
  if (t < 1) return;
  tweenT_ = -1;
  // The button just used is settled last, by whether there is anything left in its direction.
  if (tweenForward_ && nextBtn) nextBtn->SetInteractable(position < 1);
  if (!tweenForward_ && prevBtn) prevBtn->SetInteractable(position > 0);
}

void EquipList::OnScroll(float x) {
  position = x;
  // Positions within 0.06 of an end count as that end: 0.05 becomes 0 and 0.95 becomes 1. This
  // takes up rounding, so that the button for that end is reliably disabled.
  if (std::fabs(x) < 0.06f) {
    position = 0;
    if (prevBtn) prevBtn->SetInteractable(false);
  } else if (prevBtn) {
    prevBtn->SetInteractable(true);
  }
  if (std::fabs(x - 1) < 0.06f) {
    position = 1;
    if (nextBtn) nextBtn->SetInteractable(false);
  } else if (nextBtn) {
    nextBtn->SetInteractable(true);
  }
}

void EquipList::Clear() {
  for (auto* r : rows) GameObject::Destroy(r->gameObject());
  rows.clear();
  position = 0;
  tweenT_ = -1;
  // The manager holds plain pointers to the rows just destroyed. They must be dropped along with
  // the rows, or Apply could read a dead one.
  selectManager = {};
}

void EquipList::Fill(api::EquipType type) {
  Clear();
  kind = type;
  if (tip) tip->SetActive(false);
  auto* u = Rider();
  // Takes off what was previewed on the list shown before. The outfit goes back on for the dress
  // page alone; on the other pages it is hidden, so that the single items can be seen.
  if (MBikeStyle* style = EquipShowroom(); style && u) {
    style->ChangeSingleEquip(*u);
    if (type == api::EquipType::dress && !u->dressInfo.eid.empty()) style->ChangeFashionEquip(u->dressInfo.eid, u->dressInfo.rid, true);
    else style->ChangeFashionEquip("", "", false);
  }
  if (prevBtn) prevBtn->SetInteractable(false);
  if (nextBtn) nextBtn->SetInteractable(false);
  EquipMan* em = EquipMan::Instance();
  const std::string key(api::EquipTypeName(type));
  // A kind without a catalogue group leaves an empty list with no equip button, and paging stays
  // disabled.
  if (!em || !em->equipDic.count(key)) {
    if (equipBtn) equipBtn->gameObject()->SetActive(false);
    return;
  }
  if (equipBtn) equipBtn->gameObject()->SetActive(false);
  if (lockText) lockText->gameObject()->SetActive(false);
  const std::string worn = EquipUtil::GetUserCurEid(type);
  EquipSelectItem* wornRow = nullptr;
  for (const api::EquipInfo& item : em->equipDic[key]) {
    auto* go = DialogKit::MakeRect(content, "Row_" + item.eid, {0, 0}, {140, 140});
    auto* row = go->AddComponent<EquipSelectItem>();
    row->info = item;
    row->manager = &selectManager;
    row->normalImage = DialogKit::MakeImage(go, "normal", {0, 0}, {140, 140});
    row->selectImage = DialogKit::MakeImage(go, "selected", {0, 0}, {140, 140});
    row->confirmImage = DialogKit::MakeImage(go, "confirmed", {0, -60}, {140, 10});
    row->lockImage = DialogKit::MakeImage(go, "lock", {50, 50}, {30, 30});
    row->iconImage = DialogKit::MakeImage(go, "icon", {0, 0}, {110, 110});
    // Hidden before LoadIcon runs, not after it: a picture that is ready at once switches the
    // image on, and hiding it later would undo that.
    row->iconImage->gameObject()->SetActive(false);
    row->LoadIcon();
    row->selectImage->gameObject()->SetActive(false);
    row->confirmImage->gameObject()->SetActive(false);
    row->lockImage->gameObject()->SetActive(item.state == 0);
    row->onTap = [this](EquipSelectItem* r) { Select(r); };
    // Owned and worn rows move to the front (so they end in reverse catalogue order).
    if (item.eid == worn && !worn.empty()) {
      // The worn row gets its mark here but no fixed first place, since owned rows that come later
      // are put in front of it. A catalogue of owned A, locked B, owned C and locked D ends as C,
      // A, B, D.
      selectManager.confirmItem = row;
      wornRow = row;
      rows.insert(rows.begin(), row);
    } else if (item.state == 1) {
      rows.insert(rows.begin(), row);
    } else {
      rows.push_back(row);
    }
  }
  // Rows are placed after the loop because inserting at the front shifts those already there. The
  // pitch of 150 is a row's 140 plus a gap of 10.
  for (size_t i = 0; i < rows.size(); ++i)
    if (auto* rt = engine::ui::RectTransform::Of(rows[i]->gameObject())) rt->SetAnchoredPosition({150.0f * static_cast<float>(i), 0});
  if (wornRow) {
    // Select doesn't record the selection itself; Tap normally does that. It has to be set by hand
    // here, or Apply would find no row.
    selectManager.selectItem = wornRow;
    Select(wornRow);
  } else if (type == api::EquipType::dress && data && u) {
    // With no dress worn, the panel shows the values of the rider's bicycle, provided the
    // catalogue knows its eid.
    if (auto it = u->equipmentDict.find(EquipMan::BIKETYPE); it != u->equipmentDict.end())
      if (const api::EquipInfo* bike = em->equipEidNameDic.Find(it->second.eid)) data->Show(*bike);
  }
  // The paging step from the content and view widths.
  pageSizeValue = PageStep(150.0f * static_cast<float>(rows.size()), 900);
  // A new list starts at position 0, so next is the one direction that can be open.
  if (nextBtn && pageSizeValue > 0) nextBtn->SetInteractable(true);
}

void EquipList::Select(EquipSelectItem* row) {
  if (!row) return;
  const api::EquipInfo& item = row->info;
  auto* u = Rider();
  if (MBikeStyle* style = EquipShowroom()) {
    // The preview changes the figure alone. The rider's record stays as it is until the server's
    // reply in SendApply, which is why DressShowroomWorn can undo this.
    style->ChangeSingleEquip(item.eid, item.rid, item.type);
    if (kind == api::EquipType::dress) style->ChangeFashionEquip(item.eid, item.rid, true);
    else style->ChangeFashionEquip("", "", false);
  }
  if (data) data->Show(item);
  if (lockText) lockText->text = item.obtainStr;
  const bool owned = item.state != 0;
  if (equipBtn) equipBtn->gameObject()->SetActive(owned);
  if (lockText) lockText->gameObject()->SetActive(!owned);
  const bool dressShown = u && u->dressInfo.visible;
  // An outfit covers the single items, so an item counts as worn only if its layer is the one on
  // show. While a dress is visible, the recorded jersey still offers EQUIP, and tapping it makes
  // Apply take the dress off first.
  const bool sameLayer = kind == api::EquipType::dress ? dressShown : !dressShown;
  const bool worn = sameLayer && item.eid == EquipUtil::GetUserCurEid(kind);
  if (equipText) equipText->text = Label(worn ? "EQUIPED" : "EQUIP");
  if (equipBtn) equipBtn->SetInteractable(!worn);
  const int64_t now = EquipServerNow();
  // Runs after the owned and worn checks and overrides them: outside its period an item shows a
  // disabled button with its own text, even if it is owned.
  if ((item.validity_start_at > 0 && now < item.validity_start_at * 1000) ||
      (item.validity_end_at > 0 && item.validity_end_at * 1000 < now)) {
    if (equipBtn) {
      equipBtn->gameObject()->SetActive(true);
      equipBtn->SetInteractable(false);
    }
    if (equipText) equipText->text = Tr("无法装备");
  }
  bool shown = false;
  std::string text = ValidityTip(item.validity_start_at, item.validity_end_at, now, &shown);
  if (tip) tip->SetActive(shown);
  if (tipText) tipText->text = text;
}

void EquipList::Apply() {
  EquipSelectItem* row = selectManager.selectItem;
  EquipMan* em = EquipMan::Instance();
  auto* u = Rider();
  if (!row || !em || !u) return;
  const bool dressPage = em->curPageType == api::EquipType::dress;
  // A copy, because the row may be destroyed by a refill of the list before the reply arrives.
  api::EquipInfo item = row->info;
  if (!dressPage && u->dressInfo.visible) {
    // The outfit comes off first; the item follows once the server has taken it off.
    auto* net = NetworkController::manager;
    if (!net) return;
    std::weak_ptr<GameObject> alive = gameObject()->Handle();
    // Two requests in a row: the flag false takes the outfit off, and the item is sent from the
    // reply's callback. The handle is tested before this is used, so closing the page in between
    // means the item isn't sent.
    net->ReplaceEquipment(SocialApi::EquipmentBody(EquipMan::DRESS, u->dressInfo.eid, false),
                          [this, alive, item] {
                            if (!alive.expired()) SendApply(item, false);
                          });
    return;
  }
  SendApply(item, dressPage);
}

void EquipList::SendApply(api::EquipInfo item, bool dress) {
  auto* net = NetworkController::manager;
  if (!net) return;
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  EquipSelectItem* row = selectManager.selectItem;
  net->ReplaceEquipment(SocialApi::EquipmentBody(item.type, item.eid, dress), [this, alive, item, dress, row] {
    // The rider's record is brought up to date even when the page has gone, as the change has
    // already happened on the server. Everything after the alive check touches widgets.
    auto* u = Rider();
    if (u) {
      if (dress) {
        bool visible = u->dressInfo.visible;  // the reply's flag, set before this runs
        u->dressInfo = EquipUtil::GetFashionInfo(item);
        // GetFashionInfo builds a whole new record, which would otherwise overwrite the flag saved
        // above.
        u->dressInfo.visible = visible;
      } else {
        u->equipmentDict[item.type] = EquipUtil::GetEquipInfo(item);
      }
    }
    if (alive.expired()) return;
    if (equipText) equipText->text = Label("EQUIPED");
    if (equipBtn) equipBtn->SetInteractable(false);
    // The list may have been refilled during the request, so the row's pointer is compared with
    // the present rows and never followed. If it isn't among them, no mark is moved.
    for (auto* r : rows)
      if (r == row) selectManager.confirmItem = row;
  });
}

// --- index tab -------------------------------------------------------------------------------

void EquipBtns::OnEnable() {
  auto* net = NetworkController::manager;
  if (!net) return;
  std::weak_ptr<GameObject> alive = gameObject()->Handle();
  // The counts are asked for again whenever this view is enabled, and they change when the reply
  // comes; until then the old figures stay.
  net->RequestEquipList([this, alive] {
    if (alive.expired()) return;
    DressShowroomWorn();
    if (IndexPlayer::manager) IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::WholeBody, 20);
    EquipMan* em = EquipMan::Instance();
    // The position of a text is the number of its kind. A kind that the catalogue didn't list
    // shows 0.
    for (size_t i = 0; i < equipCountText.size(); ++i) {
      std::string key(api::EquipTypeName(static_cast<api::EquipType>(i)));
      int n = 0;
      if (em)
        if (auto it = em->acquiredEquip.find(key); it != em->acquiredEquip.end()) n = it->second;
      equipCountText[i]->text = std::to_string(n);
    }
  });
}

// --- page ------------------------------------------------------------------------------------

EquipUI* EquipUI::Build(GameObject* parent) {
  GameObject* page = DialogKit::MakePanel(parent, "EquipUI");
  auto* ui = page->AddComponent<EquipUI>();
  PageGround::MakeGround(page);
  GameObject* view = DialogKit::MakeRect(page, "ShowroomView", {0, 0}, {1920, 1080});
  engine::ui::RectTransform::Of(view)->SetStretch();
  ui->showroomView = view->AddComponent<engine::ui::RawImage>();
  ui->showroomView->color = PageGround::kPageGround;  // the page's ground until the rider is drawn
  // The picture fills the whole page, so it must not take the taps meant for the controls.
  ui->showroomView->raycastTarget = false;
  ui->backBtn = DialogKit::MakeBackButton(page, "BackBtn").first;
  DialogKit::MakePageTitle(page, "TitleText", Label("My equipment"));
  ui->saveBtn = DialogKit::MakeButton(page, "SaveBtn", {600, 330}, {120, 60}, Label("Save")).first;
  // Tab i, page i and the EquipPageType value i belong together; ShowTab and the toggle handlers
  // rely on that order.
  for (int i = 0; i < 2; ++i) {
    auto* tab = DialogKit::MakeRect(page, "Tab" + std::to_string(i), {-100.0f + 200 * i, 330}, {180, 60});
    ui->tabPlates.push_back(DialogKit::MakeImage(tab, "Background", {0, 0}, {180, 60}, {53 / 255.f, 59 / 255.f, 76 / 255.f, 1}));
    DialogKit::MakeText(tab, "Label", {0, 0}, {180, 60}, Label(i == 0 ? "Gears" : "Appearance"));
    ui->toggles.push_back(tab->AddComponent<engine::ui::Toggle>());
    ui->pages.push_back(DialogKit::MakeRect(page, "Page" + std::to_string(i), {0, 0}, {1280, 600}));
  }
  // The index tab: its view with one button and one count per kind, the detail and photo views.
  GameObject* tab0 = ui->pages[0];
  ui->indexView = DialogKit::MakeRect(tab0, "EquipBtns", {0, 0}, {1280, 600});
  ui->btns = ui->indexView->AddComponent<EquipBtns>();
  for (int i = 0; i < 5; ++i) {
    // One column on the left: the showroom rider stands on the right.
    auto [btn, label] = DialogKit::MakeButton(ui->indexView, std::string("Kind") + std::to_string(i),
                                              {-400, 200.0f - 100 * i}, {260, 86}, Label(kTitles[i]));
    // The caption moves left to leave room for the count. In a button 260 wide it covers -120 to
    // 60, and the count covers 75 to 125.
    auto* caption = engine::ui::RectTransform::Of(label->gameObject());
    caption->sizeDelta = {180, 86};
    caption->SetAnchoredPosition({-30, 0});
    ui->btns->equipTypeBtns.push_back(btn);
    ui->btns->equipCountText.push_back(DialogKit::MakeText(btn->gameObject(), "Count", {100, 0}, {50, 30}, "0"));
  }
  GameObject* det = DialogKit::MakeRect(tab0, "EquipDetailUI", {0, 0}, {1280, 600});
  ui->detail = det->AddComponent<EquipDetailUI>();
  ui->detail->backBtn = DialogKit::MakeButton(det, "BackBtn", {-600, 250}, {80, 60}, "<").first;
  ui->detail->photoBtn = DialogKit::MakeButton(det, "PhotoBtn", {600, 250}, {80, 60}, Tr("Photo")).first;
  ui->detail->title = DialogKit::MakeText(det, "Title", {0, 250}, {400, 50});
  GameObject* listGo = DialogKit::MakeRect(det, "EquipList", {0, -150}, {1280, 300});
  EquipList* list = listGo->AddComponent<EquipList>();
  ui->detail->list = list;
  auto [eb, et] = DialogKit::MakeButton(listGo, "EquipBtn", {450, 120}, {200, 60}, Label("EQUIP"));
  list->equipBtn = eb;
  list->equipText = et;
  list->lockText = DialogKit::MakeText(listGo, "LockText", {450, 120}, {300, 60});
  list->tip = DialogKit::MakeRect(listGo, "ValidityTip", {0, 120}, {500, 40});
  list->tipText = DialogKit::MakeText(list->tip, "Text", {0, 0}, {500, 40});
  list->content = DialogKit::MakeRect(listGo, "Content", {0, 0}, {900, 160});
  list->prevBtn = DialogKit::MakeButton(listGo, "PrevBtn", {-560, 0}, {60, 60}, "<").first;
  list->nextBtn = DialogKit::MakeButton(listGo, "NextBtn", {560, 0}, {60, 60}, ">").first;
  GameObject* dataGo = DialogKit::MakeRect(det, "EquipDetailData", {-450, 50}, {300, 300});
  list->data = dataGo->AddComponent<EquipDetailData>();
  list->data->nameText = DialogKit::MakeText(dataGo, "Name", {0, 120}, {300, 40});
  list->data->values = DialogKit::MakeRect(dataGo, "Values", {0, 0}, {300, 200});
  list->data->weightText = DialogKit::MakeText(list->data->values, "Weight", {0, 60}, {300, 40});
  list->data->postureText = DialogKit::MakeText(list->data->values, "Posture", {0, 0}, {300, 40});
  list->data->aeroText = DialogKit::MakeText(list->data->values, "Aero", {0, -60}, {300, 40});
  {
    const char* names[] = {"Weight", "Posture", "Aero"};
    for (size_t i = 0; i < 3; ++i) {
      const float y = 60.0f - 60.0f * static_cast<float>(i);
      list->data->popupBtns[i] = DialogKit::MakeButton(list->data->values, std::string(names[i]) + "Btn", {170, y}, {36, 36}, "?").first;
      list->data->popups[i] = DialogKit::MakeRect(list->data->values, std::string(names[i]) + "Popup", {330, y}, {280, 80});
      DialogKit::MakeText(list->data->popups[i], "Text", {0, 0}, {280, 80});
      // The index is captured by value, since the loop variable is gone by the time of a tap.
      list->data->popupBtns[i]->onClick.AddListener([d = list->data, i] { d->ShowPopup(i); });
    }
    list->data->HidePopups();
  }
  det->SetActive(false);
  ui->photos = TakePhotosUI::Build(tab0);
  ui->photos->gameObject()->SetActive(false);
  ui->appearance = AppearanceUI::Build(ui->pages[1], AppearanceUI::AppearanceUseSceneType::Setting);
  ui->pages[1]->SetActive(false);
  // Activation comes last: Awake uses the buttons, views and lists wired above without null
  // checks, so they must be in place before it runs.
  page->SetActive(true);
  return ui;
}

void EquipUI::Awake() {
  instance = this;
  backBtn->onClick.AddListener([this] { Back(); });
  saveBtn->onClick.AddListener([this] {
    size_t i = static_cast<size_t>(pageType);
    if (i < interfacesList.size() && interfacesList[i]) interfacesList[i]->SaveSettings({});
  });
  // Ordered by EquipPageType, because the save button and CheckUnsaved look up the open tab by its
  // number.
  interfacesList = {btns, appearance};
  for (size_t i = 0; i < toggles.size(); ++i) {
    int index = static_cast<int>(i);
    toggles[i]->onValueChanged.AddListener([this, index](bool on) {
      // Ignores the toggle being switched off and a toggle whose tab is already open, so code that
      // sets pageType first can move the toggle without raising the save question.
      if (!on || index == static_cast<int>(pageType)) return;
      CheckUnsaved([this, index] { ShowTab(index); });
    });
  }
  for (size_t i = 0; i < btns->equipTypeBtns.size(); ++i) {
    auto type = static_cast<api::EquipType>(i);
    btns->equipTypeBtns[i]->onClick.AddListener([this, type] { Publish(ShowEquipDetailMsg{{this}, type}); });
  }
  // Leaving a kind puts the worn items back on the figure before the index shows, so a preview
  // that wasn't applied doesn't linger.
  detail->backBtn->onClick.AddListener([this] {
    DressShowroomWorn();
    Publish(ShowEquipIndexMsg{{this}});
    if (CmeraOrbit::manager) CmeraOrbit::manager->SetAtEquipPos(true);
    if (detail->list->tip) detail->list->tip->SetActive(false);
  });
  detail->photoBtn->onClick.AddListener([this] { Publish(ShowEquipTakePhotosMsg{{this}}); });
  detail->list->equipBtn->onClick.AddListener([this] { detail->list->Apply(); });
  photos->onBack = [this] {
    EquipMan* em = EquipMan::Instance();
    // Returns to the kind the photos were opened from; ShowDetail fills its list afresh.
    Publish(ShowEquipDetailMsg{{this}, em ? em->curPageType : api::EquipType::bicycle});
  };
  if (auto* gc = GameController::manager) {
    // The handlers capture this, so their tokens are kept and given back in OnDestroy; otherwise
    // the hub would call into a destroyed page.
    tokens_.push_back(gc->tinyMsgHub.Subscribe<ShowEquipIndexMsg>([this](const ShowEquipIndexMsg&) { ShowIndex(); }));
    tokens_.push_back(
        gc->tinyMsgHub.Subscribe<ShowEquipDetailMsg>([this](const ShowEquipDetailMsg& m) { ShowDetail(m.equipType); }));
    tokens_.push_back(
        gc->tinyMsgHub.Subscribe<ShowEquipTakePhotosMsg>([this](const ShowEquipTakePhotosMsg&) { ShowPhotos(); }));
  }
}

void EquipUI::OnEnable() {
  if (EquipMan* em = EquipMan::Instance()) em->curPageType = api::EquipType::bicycle;
  if (IndexPlayer::manager) IndexPlayer::manager->SetPlayerCamera(PlayerCameraType::WholeBody, 20);
  if (CmeraOrbit::manager) CmeraOrbit::manager->SetAtEquipPos(false);
  const bool rower = HomeKit::Machine() == ConnectMode::Rower;
  for (auto* t : toggles) t->gameObject()->SetActive(!rower);
  // On a rowing machine the tab buttons are hidden and the appearance tab is the one open. On
  // other machines the first opening shows the gear tab in full, while later ones reset pageType
  // alone and rely on Back having left that tab on show.
  if (rower) ShowTab(static_cast<int>(EquipPageType::AppearanceUI));
  else if (!created_) ShowTab(0);
  else pageType = EquipPageType::EquipBtnsUI;
  // Comes after ShowTab(0), which has set pageType, so the toggle's handler sees its tab already
  // open and does nothing.
  if (!rower && !created_) toggles[0]->SetIsOn(true);
  created_ = true;
}

void EquipUI::OnDisable() {
  if (EquipMan* em = EquipMan::Instance()) em->curPageType = api::EquipType::bicycle;
}

void EquipUI::OnDestroy() {
  // A newer page may have registered itself by now, and its entry must not be wiped.
  if (instance == this) instance = nullptr;
  if (auto* gc = GameController::manager)
    for (auto& t : tokens_) gc->tinyMsgHub.Unsubscribe(t);
  tokens_.clear();
}

void EquipUI::Update() {
  const bool appearanceOpen = pageType == EquipPageType::AppearanceUI && pages[1]->activeSelf();
  saveBtn->gameObject()->SetActive(appearanceOpen);
  // The state is polled on each frame, so saving opens up as soon as something has changed and the
  // input is valid, and closes again after a save or an undo.
  if (appearanceOpen) saveBtn->SetInteractable(appearance->IsAnythingChanged() && appearance->IsCorrectInput());
}

void EquipUI::ShowTab(int i) {
  pageType = static_cast<EquipPageType>(i);
  for (size_t k = 0; k < pages.size(); ++k) pages[k]->SetActive(static_cast<int>(k) == i);
  // The tab of the page shown stands out from the other.
  for (size_t k = 0; k < tabPlates.size(); ++k)
    DialogKit::SetTabLook(tabPlates[k]->gameObject()->parent(), static_cast<int>(k) == i, tabPlates[k]);
}

// Runs then once the open tab may be left, which can be at once, after an answer, or not at all. A
// caller must put everything that depends on leaving inside then.
void EquipUI::CheckUnsaved(std::function<void()> then) {
  size_t i = static_cast<size_t>(pageType);
  SettingInterface* tab = i < interfacesList.size() ? interfacesList[i] : nullptr;
  InfoConfirmAlert* alert = GameController::manager ? GameController::manager->infoConfirmAlert : nullptr;
  if (!tab) {
    if (then) then();
    return;
  }
  // Checked before the test for changes, so invalid input keeps the rider on the tab even if
  // nothing was altered.
  if (!tab->IsCorrectInput()) {
    if (alert)
      alert->ShowWithText("Tips", Label("Please complete the information"), {}, {}, Label("OK"), "",
                          ConfirmAlertType::Single);
    return;
  }
  if (!tab->IsAnythingChanged()) {
    if (then) then();
    return;
  }
  if (!alert) return;
  // Both answers lead on: OK hands then to SaveSettings, while Cancel first brings back the old
  // data and then goes ahead. Cancel therefore discards changes and doesn't stay on the tab.
  alert->ShowWithText(
      "Tips", Label("Save Settings?"), [tab, then] { tab->SaveSettings(then); },
      [tab, then] {
        tab->RecoveryData();
        if (then) then();
      },
      Label("OK"), Label("Cancel"));
}

void EquipUI::ShowIndex() {
  indexView->SetActive(true);
  detail->gameObject()->SetActive(false);
  photos->gameObject()->SetActive(false);
}

void EquipUI::ShowDetail(api::EquipType type) {
  indexView->SetActive(false);
  detail->kind = type;
  detail->gameObject()->SetActive(true);
  detail->list->Fill(type);
  // Apply and the photo view read curPageType to learn which kind is open, so it has to follow the
  // list on show.
  if (EquipMan* em = EquipMan::Instance()) em->curPageType = type;
  // Both tables are indexed by kind. Kind 2, for example, takes the Helmet camera with 20, the
  // title HELMETS and the upper-body position.
  static const PlayerCameraType kCameras[] = {PlayerCameraType::WholeBody, PlayerCameraType::WholeBody,
                                              PlayerCameraType::Helmet, PlayerCameraType::Glass,
                                              PlayerCameraType::WholeBody};
  static const float kFov[] = {14, 18, 20, 20, 18};
  const auto i = static_cast<size_t>(type);
  if (IndexPlayer::manager && i < 5) IndexPlayer::manager->SetPlayerCamera(kCameras[i], kFov[i]);
  // The helmet and the glasses are seen from the upper-body position, the rest whole.
  if (CmeraOrbit::manager && i < 5) {
    if (kCameras[i] == PlayerCameraType::WholeBody) CmeraOrbit::manager->SetAtEquipWholeBodyPos(true);
    else CmeraOrbit::manager->SetAtEquipUpperBodyPos(true);
  }
  if (i < 5) detail->title->text = Label(kTitles[i]);
  photos->gameObject()->SetActive(false);
}

void EquipUI::ShowPhotos() {
  indexView->SetActive(false);
  detail->gameObject()->SetActive(false);
  EquipMan* em = EquipMan::Instance();
  // Set before the view is activated, so the kind is in place when the view's own start-up code
  // runs.
  photos->curEquipType = em ? em->curPageType : api::EquipType::bicycle;
  photos->gameObject()->SetActive(true);
}

void EquipUI::Back() {
  if (CmeraOrbit::manager) CmeraOrbit::manager->SetAtIndexPos(false);
  if (auto* cam = GameObject::FindObject("Camera_00")) cam->transform().SetRotation(engine::Quaternion::Identity());
  CmeraOrbit::IsFreeze = true;
  // The camera is put back at once, but leaving waits for CheckUnsaved. With invalid input the
  // lambda never runs and the page stays open.
  CheckUnsaved([this] {
    if (!toggles.empty()) toggles[0]->SetIsOn(true);
    ShowTab(0);
    ShowIndex();
    // The account is read again before the figure is dressed, so it shows the rider's current
    // record and no leftover preview.
    AccountApi::GetUserInfo([] { DressShowroomWorn(); });
    if (UIManager::instance) UIManager::instance->HidePage(UIPageType::Equip);
    // The flag holds for one visit: it is cleared here, so the next Back goes home. This way out
    // also skips the home page message below.
    if (toEquipFromTaskCenter) {
      toEquipFromTaskCenter = false;
      if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::UserTaskCenterUI);
      return;
    }
    Publish(HomepageUIMessage{{this}});
    if (hooks.backHome) hooks.backHome();
    else if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HomePage);
  });
  // Published straight away, without waiting for an answer to the save question.
  Publish(RefreshActivity{{this}});
}

}  // namespace quorin
