/*
 * Turns a rider's JSON record into a card that respects the rider's own list of public keys.
 * FromJson reads the record leniently, Build creates the hidden object tree and wires its buttons,
 * and ShowInfo fills the texts, bars and avatar and switches rows on or off. Build has to come
 * first, since ShowInfo uses the widget pointers it sets. ShowInfo finds many rows by climbing
 * from a text or bar cell to its parents, so the nesting made in Build and the level counts used
 * later must change together.
 */
#include "spectator/PlayerInfoCardUI.h"

#include <algorithm>
#include <sstream>

#include "engine/Task.h"
#include "foundation/DialogKit.h"
#include "net/pictures/ImageCache.h"
#include "net/pictures/PictureHolder.h"
#include "shell/GameController.h"
#include "engine/text/Texts.h"

namespace quorin {

namespace {
std::string Str(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  // Other JSON types become their JSON text, so a card number stored as 12 reads "12".
  return it->dump();
}
float Num(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number()) return it->get<float>();
  if (it->is_string()) {
    try {
      // std::stof reads a leading number and ignores what follows, so "72.5kg" gives 72.5. Text
      // without a leading number, or a value out of range, throws and ends as 0.
      return std::stof(it->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}
// The default number form: no trailing zeros.
std::string Number(float v) {
  std::ostringstream o;
  // Default stream formatting keeps six significant digits: 70 prints as "70" and 72.5 as "72.5".
  o << v;
  return o.str();
}
}  // namespace

bool PlayerCardInfo::IsPublic(const std::string& key) const {
  return std::find(publicKeys.begin(), publicKeys.end(), key) != publicKeys.end();
}

PlayerCardInfo PlayerCardInfo::FromJson(const nlohmann::json& j) {
  PlayerCardInfo p;
  // Anything but an object, null included, yields a record of defaults with no public keys.
  if (!j.is_object()) return p;
  p.team_name = Str(j, "team_name");
  p.card = Str(j, "card");
  p.picture = Str(j, "picture");
  p.name = Str(j, "name");
  p.email = Str(j, "email");
  p.birth = Str(j, "birth");
  p.address = Str(j, "address");
  p.phone = Str(j, "phone");
  p.wxno = Str(j, "wxno");
  // Only an integer is accepted here; a sex sent as a string stays at -1, unknown.
  if (auto it = j.find("sex"); it != j.end() && it->is_number_integer()) p.sex = it->get<int>();
  p.weight = Num(j, "weight");
  p.ftp = Num(j, "ftp");
  p.position = Str(j, "position");
  p.honor = Str(j, "honor");
  p.gradeability = Num(j, "gradeability");
  p.sprintability = Num(j, "sprintability");
  if (auto it = j.find("publicKeys"); it != j.end() && it->is_array())
    for (const auto& k : *it)
      if (k.is_string()) p.publicKeys.push_back(k.get<std::string>());
  return p;
}

PlayerInfoCardUI* PlayerInfoCardUI::Build(engine::GameObject* parent) {
  using DialogKit::MakeRect;
  using DialogKit::MakeText;
  auto* root = MakeRect(parent, "PlayerInfoCardUI", {-500, 0}, {360, 560});
  DialogKit::MakeImage(root, "bg", {0, 0}, {360, 560}, {0, 0, 0, 0.75f});
  auto* card = root->AddComponent<PlayerInfoCardUI>();
  card->baseInfoObj = MakeRect(root, "baseInfo", {0, 180}, {360, 200});
  card->avatarImg = DialogKit::MakeImage(card->baseInfoObj, "avatarImg", {-120, 40}, {80, 80});
  card->avatarImg->sprite = card->defaultAvatar;
  // The name text gets a row object of its own, so that ShowInfo can switch the row one level
  // above the text.
  card->nameTxt = MakeText(MakeRect(card->baseInfoObj, "nameRow", {40, 60}, {220, 30}), "nameTxt", {0, 0}, {220, 30});
  // The team text sits two levels below its row, unlike the other texts, and ShowInfo climbs two
  // levels to match.
  auto* teamRow = MakeRect(card->baseInfoObj, "teamRow", {40, 20}, {220, 30});
  card->teamTxt = MakeText(MakeRect(teamRow, "teamValue", {0, 0}, {220, 30}), "teamTxt", {0, 0}, {220, 30});
  card->bikeNoTxt = MakeText(card->baseInfoObj, "bikeNoTxt", {40, -20}, {220, 30});
  card->content = MakeRect(root, "content", {0, -60}, {360, 260});
  // Makes one detail row with its text and returns the text; the row object is handed out only
  // when a holder is given.
  auto row = [&](const char* name, float y, engine::GameObject** holder) {
    auto* r = MakeRect(card->content, name, {0, y}, {340, 26});
    if (holder) *holder = r;
    return MakeText(r, std::string(name) + "Txt", {0, 0}, {340, 26}, "", 16);
  };
  card->sexTxt = row("sex", 120, nullptr);
  card->weightTxt = row("weight", 94, nullptr);
  card->emailTxt = row("email", 68, &card->emailParentObj);
  card->birthdayTxt = row("birth", 42, nullptr);
  card->addressTxt = row("address", 16, nullptr);
  card->phoneTxt = row("phone", -10, nullptr);
  card->wxTxt = row("wxno", -36, nullptr);
  card->descTxt = row("honor", -62, nullptr);
  // FTP and position share one row but have separate halves, so either can be hidden alone.
  auto* ftpPos = MakeRect(card->content, "ftpPosRow", {0, -88}, {340, 26});
  card->ftpParentObj = MakeRect(ftpPos, "ftp", {-85, 0}, {170, 26});
  card->FTPTxt = MakeText(card->ftpParentObj, "FTPTxt", {0, 0}, {170, 26}, "", 16);
  card->posParentObj = MakeRect(ftpPos, "position", {85, 0}, {170, 26});
  card->posTxt = MakeText(card->posParentObj, "posTxt", {0, 0}, {170, 26}, "", 16);
  auto bars = [&](const char* name, float y, std::array<engine::ui::Image*, 5>& cells) {
    auto* r = MakeRect(card->content, name, {0, y}, {340, 20});
    // The cells sit in a holder inside the row, which puts the row two parents above each cell.
    auto* holder = MakeRect(r, "bars", {40, 0}, {200, 20});
    for (int k = 0; k < 5; ++k) {
      cells[static_cast<size_t>(k)] = DialogKit::MakeImage(holder, "bar" + std::to_string(k), {-80.0f + 40.0f * k, 0}, {34, 14});
      // The filled type is what makes the fill amount visible as a partly drawn cell.
      cells[static_cast<size_t>(k)]->type = engine::ui::ImageType::Filled;
      cells[static_cast<size_t>(k)]->SetFillAmount(0);
    }
  };
  bars("climbing", -114, card->climbingImgs);
  bars("sprint", -140, card->sprintAbilityImgs);
  card->moreInfoObj = MakeRect(root, "moreInfo", {0, -240}, {360, 60});
  card->hideBtn = DialogKit::MakeButton(card->moreInfoObj, "hideBtn", {0, 0}, {120, 30}, "-").first;
  card->showBtn = DialogKit::MakeButton(root, "showBtn", {0, -240}, {120, 30}, "+").first;
  card->closeBtn = DialogKit::MakeButton(root, "closeBtn", {160, 260}, {30, 30}, "x").first;
  // The raw card pointer can be captured because the buttons are descendants of the card's own
  // object.
  card->hideBtn->onClick.AddListener([card] { card->HideInfo(); });
  card->showBtn->onClick.AddListener([card] { card->ShowMore(); });
  card->closeBtn->onClick.AddListener([card] { card->HideInfoView(); });
  // Both objects start inactive; ShowInfo activates the card, and ShowMore the extra part.
  card->moreInfoObj->SetActive(false);
  root->SetActive(false);
  return card;
}

// Climbs parent by parent and returns null if the text is null or the tree ends first, so callers
// test the result.
engine::GameObject* PlayerInfoCardUI::Above(engine::ui::Text* t, int levels) {
  engine::GameObject* go = t ? t->gameObject() : nullptr;
  for (int i = 0; i < levels && go; ++i) go = go->parent();
  return go;
}

// An ability of 2.5 fills cells 0 and 1, half fills cell 2 and leaves 3 and 4 empty. Any fraction
// counts as a half, so 2.1 looks the same, while exactly 2 leaves cell 2 empty.
float PlayerInfoCardUI::BarFill(float g, int k) {
  if (g <= 0) return 0;
  if (g >= static_cast<float>(k + 1)) return 1;
  if (g > static_cast<float>(k)) return 0.5f;
  return 0;
}

// Fills every widget again from the given record, so that nothing visible remains from the rider
// shown before. Without a record it returns at once and leaves the card as it was, shown or
// hidden.
void PlayerInfoCardUI::ShowInfo(const std::optional<PlayerCardInfo>& info) {
  if (!info) return;
  const PlayerCardInfo& p = *info;
  // The card keeps the public details only.
  PlayerCardInfo kept;
  kept.team_name = p.team_name;
  kept.card = p.card;
  kept.sex = p.sex;
  kept.weight = p.weight;
  kept.publicKeys = p.publicKeys;
  auto pub = [&](const char* key) { return p.IsPublic(key); };
  if (pub("name")) kept.name = p.name;
  if (pub("email")) kept.email = p.email;
  if (pub("birth")) kept.birth = p.birth;
  if (pub("address")) kept.address = p.address;
  if (pub("phone")) kept.phone = p.phone;
  if (pub("wxno")) kept.wxno = p.wxno;
  if (pub("honor")) kept.honor = p.honor;
  if (pub("ftp")) kept.ftp = p.ftp;
  if (pub("position")) kept.position = p.position;
  if (pub("gradeability")) kept.gradeability = p.gradeability;
  if (pub("sprintability")) kept.sprintability = p.sprintability;
  if (pub("picture")) kept.picture = p.picture;
  player = kept;
  gameObject()->SetActive(true);
  teamTxt->text = p.team_name;
  if (auto* r = Above(teamTxt, 2)) r->SetActive(!p.team_name.empty());
  bikeNoTxt->text = p.card;
  // The default picture goes in before the download starts, so the previous rider's avatar doesn't
  // stay while the new one loads or when there is none.
  avatarImg->sprite = defaultAvatar;
  if (pub("picture") && !p.picture.empty()) {
    auto* gc = GameController::manager;
    engine::StartRoutine(ImageCache::DownloadImage(p.picture, ImageTarget::Of(avatarImg)),
                         gc ? gc->gameObject()->Handle() : std::weak_ptr<engine::GameObject>{});
  }
  // The text is replaced even when its row gets hidden, so a private detail doesn't leave the
  // former rider's value in the widget.
  auto detail = [&](engine::ui::Text* t, const char* key, const std::string& value, bool alwaysShown) {
    t->text = pub(key) ? value : Tr("未知");
    if (engine::GameObject* r = Above(t, 1)) r->SetActive(alwaysShown || pub(key));
  };
  detail(nameTxt, "name", p.name, true);
  detail(emailTxt, "email", p.email, false);
  detail(birthdayTxt, "birth", p.birth, false);
  detail(addressTxt, "address", p.address, false);
  detail(phoneTxt, "phone", p.phone, false);
  detail(wxTxt, "wxno", p.wxno, false);
  // A private sex and an unknown one (-1) read the same; 0 is female and any other number male.
  sexTxt->text = !pub("sex") || p.sex == -1 ? Tr("未知") : p.sex == 0 ? Tr("女") : Tr("男");
  weightTxt->text = pub("weight") ? Number(p.weight) + "KG" : Tr("未知");
  descTxt->text = pub("honor") ? p.honor : Tr("无");
  if (engine::GameObject* r = Above(descTxt, 1)) r->SetActive(pub("honor"));
  // The shared row goes only when both halves are private; otherwise each half follows its own
  // key.
  ftpParentObj->parent()->SetActive(pub("ftp") || pub("position"));
  ftpParentObj->SetActive(pub("ftp"));
  FTPTxt->text = pub("ftp") ? Number(p.ftp) + "W" : "";
  posParentObj->SetActive(pub("position"));
  posTxt->text = pub("position") ? p.position : "";
  auto barsRow = [&](std::array<engine::ui::Image*, 5>& cells, const char* key, float ability) {
    // Climbs from the cell through the holder to the row, so the whole bar is switched and not
    // just its cells.
    engine::GameObject* row = cells[0]->gameObject()->parent()->parent();
    row->SetActive(pub(key));
    if (!pub(key)) return;
    for (int k = 0; k < 5; ++k) cells[static_cast<size_t>(k)]->SetFillAmount(BarFill(ability, k));
  };
  barsRow(climbingImgs, "gradeability", p.gradeability);
  barsRow(sprintAbilityImgs, "sprintability", p.sprintability);
  // A newly filled card starts collapsed, even if the last rider's was left expanded.
  moreInfoObj->SetActive(false);
  showBtn->gameObject()->SetActive(GetActiveChildCount(content) > 0);
}

// Collapses the extra part and brings back the button that opens it. The hide button is a child of
// that part and disappears with it.
void PlayerInfoCardUI::HideInfo() {
  moreInfoObj->SetActive(false);
  showBtn->gameObject()->SetActive(true);
}

void PlayerInfoCardUI::ShowMore() {
  moreInfoObj->SetActive(true);
  showBtn->gameObject()->SetActive(false);
}

// Closes the whole card and resets it to the collapsed state; the stored rider and the texts are
// left in place.
void PlayerInfoCardUI::HideInfoView() {
  moreInfoObj->SetActive(false);
  gameObject()->SetActive(false);
  showBtn->gameObject()->SetActive(true);
}

// Counts direct children by their own active flag, so the result doesn't depend on whether the
// parent itself is visible. A null parent counts as 0.
int PlayerInfoCardUI::GetActiveChildCount(engine::GameObject* parent) {
  if (!parent) return 0;
  int n = 0;
  for (int i = 0; i < parent->ChildCount(); ++i)
    if (parent->Child(i)->activeSelf()) ++n;
  return n;
}

}  // namespace quorin
