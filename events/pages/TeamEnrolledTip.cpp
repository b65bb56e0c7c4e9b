/*
 * Composes the team invitation, copies it, and runs the small dialog that offers it after an
 * enrolment. ShowTip keeps the text in copyString and registers it with SystemCopyBuffer; the copy
 * button passes that stored text to CopyTeamInvite and closes the tip. CopyTip therefore relies on
 * an earlier ShowTip, as copyString is empty until then.
 */
#include "events/pages/TeamEnrolledTip.h"

#include "engine/Clipboard.h"
#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "events/pages/MatchDetailUI.h"
#include "foundation/TextUtil.h"
#include "foundation/UtilColor.h"
#include "net/api/ApiCall.h"
#include "net/http/Telemetry.h"
#include "ride/hud/panels/PanelKit.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/SystemCopyBuffer.h"

namespace quorin {

namespace {
// The invitation format the clipboard reader understands, while no language table has one.
constexpr const char* kInviteFormat = "团体参赛：我在“{0}”等你，{1}-{2}]";  // not shown: copied, read back by the clipboard reader
}  // namespace

// Tr gives back the key when it has no text for it, which is how the missing format is noticed.
// With kInviteFormat, "Alpha", "123" and kind 0 produce a text that ends in "123-0]".
std::string TeamInviteText(const std::string& teamName, const std::string& code, int kind) {
  std::string format = Tr("matchTeamInvite");
  if (format == "matchTeamInvite") format = kInviteFormat;
  return TextUtil::Format(format, teamName, Tr("RoomInviteCode") + code, kind);
}

void CopyTeamInvite(const std::string& text) {
  // Registered before the clipboard is written, so the text is already known as the rider's own
  // when it can first be read there.
  if (auto* gc = GameController::manager)
    if (auto* scb = gc->Get<SystemCopyBuffer>()) scb->AddMyCode(text);
  engine::Clipboard::SetText(text);
  Telemetry::SendButtonClickEvent("MatchTeamInfoPanel", "copyTeamCodeBtn");
  const std::string done = Tr("teamInviteCodeCopySucc");
  // An installed hook replaces the API toast, so the message is shown once.
  if (MatchDetailUI::hooks.toast) return MatchDetailUI::hooks.toast(done, {});
  api::ApiCall::Toast(done);
}

TeamEnrolledTip* TeamEnrolledTip::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("TeamEnrolledTip", parent);
  auto* t = go->AddComponent<TeamEnrolledTip>();
  panels::MakeBox(go.get(), "Bg", {660, 340}, {600, 400}, {0, 0, 0, 0.85f});
  t->tipText = panels::MakeText(go.get(), "TipText", {700, 380}, {520, 160}, 24);
  auto button = [&](const char* name, engine::Vector2 pos) {
    auto* box = panels::MakeBox(go.get(), name, pos, {220, 70}, Util::GetColorFromString("#C0FF35"));
    box->GetComponent<engine::ui::Image>()->raycastTarget = true;
    panels::MakeText(box, "Text", {0, 0}, {220, 70}, 20);
    return box->AddComponent<engine::ui::Button>();
  };
  t->copyBtn = button("CopyBtn", {850, 600});
  t->closeBtn = button("CloseBtn", {1180, 350});
  t->copyBtn->onClick.AddListener([t] { t->CopyTip(); });
  t->closeBtn->onClick.AddListener([t] { t->CloseTip(); });
  // The first tip built stays the shared one; OnDestroy clears the pointer only for that tip.
  if (!instance) instance = t;
  go->SetActive(false);
  return t;
}

void TeamEnrolledTip::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void TeamEnrolledTip::ShowTip(const std::string& tn, int mType, const std::string& code,
                              int joinOrCreate) {
  gameObject()->SetActive(true);
  copyString = TeamInviteText(tn, code, mType);
  // Registered at once: the rider's own invitation is never read back as someone else's.
  if (auto* gc = GameController::manager)
    if (auto* scb = gc->Get<SystemCopyBuffer>()) scb->AddMyCode(copyString);
  const char* key = joinOrCreate == 1 ? "createdteamip" : "jointeamip";
  tipText->text = Tr(key);
}

void TeamEnrolledTip::CopyTip() {
  CopyTeamInvite(copyString);
  CloseTip();
}

void TeamEnrolledTip::CloseTip() { gameObject()->SetActive(false); }

}  // namespace quorin
