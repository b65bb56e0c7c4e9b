/*
 * Fills, places and draws the views of a guide step. The Show methods write the step's contents,
 * and those with an anchor move their view, or its buttons, onto the scene object of that name.
 * Buttons are wired anew for each step: a press runs the callback GuideManager holds for the step,
 * if any, and then jumps to the target step. For the backdrop, GuideBackgroundUI writes the
 * cut-out into the image's material and GuideBackdropPaint reads it back to leave that area
 * undimmed, so both must work on the same image.
 */
#include "home/guide/GuideElements.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "home/EventPermeate.h"
#include "home/guide/GuideManager.h"
#include "shell/GameController.h"

namespace quorin {

namespace {

// The ground of the guide's cards and bubbles.
constexpr engine::Color kCard{0.1f, 0.11f, 0.14f, 1};

// Returns a plain pointer and drops the shared one, so it relies on the parent to keep the child
// alive.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
  return engine::GameObject::Create(name, parent).get();
}

engine::ui::Button* MakeButton(engine::GameObject* parent, const std::string& name) {
  auto* go = Child(parent, name);
  go->AddComponent<engine::ui::Image>();
  return go->AddComponent<engine::ui::Button>();
}

// Presses of a guide button: the step's hook, then the jump.
void Wire(engine::ui::Button* btn, std::function<void()> hook, int toIndex,
          const std::function<void(int)>& jump) {
  // The views are reused from step to step; without this a press would also run the hooks and
  // jumps of earlier steps.
  btn->onClick.RemoveAllListeners();
  btn->onClick.AddListener([hook, toIndex, jump] {
    if (hook) hook();
    if (jump) jump(toIndex);
  });
}

// Takes the dictionary as a member pointer, so one function serves the left, right and skip
// callbacks. The lookup happens at the press, not when the step is shown, so a callback registered
// in between still counts. With no manager, no entry or an empty entry the press only jumps.
std::function<void()> HookOf(const std::map<int, Util::NoneParamFunction> GuideManager::*dict,
                             int step) {
  return [dict, step] {
    auto* gm = GuideManager::Get();
    if (!gm) return;
    auto it = (gm->*dict).find(step);
    if (it != (gm->*dict).end() && it->second) it->second();
  };
}

}  // namespace

bool MoveToAnchor(engine::GameObject* view, const std::string& anchor, bool rotate) {
  if (anchor.empty() || anchor.find_first_not_of(" \t") == std::string::npos) return false;
  engine::GameObject* target = engine::GameObject::FindObject(anchor);
  if (!target) return false;
  // Copied once: the view does not follow a target that moves later.
  view->transform().SetPosition(target->transform().Position());
  if (rotate) view->transform().SetRotation(target->transform().Rotation());
  return true;
}

GuideConfirmUI* GuideConfirmUI::Build(engine::GameObject* parent, const std::string& name) {
  // A card: the title over the line of text, the two answers under them (the right one the
  // step's own way on, in the accent).
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {760, 380});
  auto* ui = go->AddComponent<GuideConfirmUI>();
  DialogKit::MakeImage(go, "Card", {0, 0}, {760, 380}, kCard);
  ui->titleText = DialogKit::MakeText(go, "Title", {0, 130}, {680, 50}, "", 30);
  ui->titleText->fontStyle = engine::ui::FontStyle::Bold;
  ui->contentText = DialogKit::MakeText(go, "Content", {0, 20}, {680, 140}, "", 22);
  ui->contentText->wrap = true;
  ui->leftBtn = DialogKit::MakeButton(go, "LeftBtn", {-150, -130}, {260, 64}, "").first;
  ui->rightBtn = DialogKit::MakeButton(go, "RightBtn", {150, -130}, {260, 64}, "").first;
  if (auto* face = ui->rightBtn->gameObject()->GetComponent<engine::ui::Image>()) face->color = Util::AccentColor();
  // Stays hidden, with empty texts, until Show fills it.
  go->SetActive(false);
  return ui;
}

void GuideConfirmUI::Show(const GuideConfirmInfo& info, int stepIndex,
                          std::function<void(int)> jump) {
  gameObject()->SetActive(true);
  // The step files are the app's own: their words are keys of the language tables.
  titleText->text = Tr(info.title);
  contentText->text = Tr(info.content);
  Wire(leftBtn, HookOf(&GuideManager::leftCallbackDict, stepIndex), info.leftInfo.toIndex, jump);
  // Cleared even when the step has no right answer, so the button cannot keep the previous step's
  // action.
  rightBtn->onClick.RemoveAllListeners();
  if (info.rightInfo)
    Wire(rightBtn, HookOf(&GuideManager::rightCallbackDict, stepIndex), info.rightInfo->toIndex,
         jump);
  if (auto* label = leftBtn->gameObject()->GetComponentInChildren<engine::ui::Text>(true))
    label->text = Tr(info.leftInfo.text);
  if (auto* label = rightBtn->gameObject()->GetComponentInChildren<engine::ui::Text>(true))
    label->text = info.rightInfo ? Tr(info.rightInfo->text) : "";
  leftBtn->gameObject()->SetActive(true);
  rightBtn->gameObject()->SetActive(info.type == GuideType::confirm1);
  // One answer alone stands in the middle.
  engine::ui::RectTransform::Of(leftBtn->gameObject())->SetAnchoredPosition({info.type == GuideType::confirm1 ? -150.0f : 0.0f, -130});
}

GuideTipUI* GuideTipUI::Build(engine::GameObject* parent, const std::string& name) {
  // A bubble of text on the card's ground, its edge in the accent.
  auto* go = DialogKit::MakeRect(parent, name, {0, 0}, {560, 150});
  auto* ui = go->AddComponent<GuideTipUI>();
  // The edge is 4 units larger than the bubble both ways, which leaves a rim of 2 units on each
  // side.
  ui->edge = DialogKit::MakeImage(go, "Edge", {0, 0}, {564, 154}, Util::AccentColor());
  ui->edge->raycastTarget = false;
  ui->bubble = DialogKit::MakeImage(go, "Bubble", {0, 0}, {560, 150}, kCard);
  ui->bubble->raycastTarget = false;
  ui->showText = DialogKit::MakeText(go, "Text", {0, 0}, {520, 130}, "", 22);
  ui->showText->wrap = true;
  go->SetActive(false);
  return ui;
}

void GuideTipUI::Show(const GuideTipInfo& info) {
  gameObject()->SetActive(true);
  showText->text = Tr(info.content);
  // With a blank or absent anchor the tip still shows its text, but keeps the place and size it
  // had. The same holds for the size when the step gives a width or height of 0.
  if (MoveToAnchor(gameObject(), info.anchor)) {
    width = info.width;
    height = info.height;
    // The bubble takes the step's size: its edge around it, the text inside its margins.
    if (width > 0 && height > 0) {
      engine::ui::RectTransform::Of(gameObject())->sizeDelta = {width, height};
      engine::ui::RectTransform::Of(bubble->gameObject())->sizeDelta = {width, height};
      engine::ui::RectTransform::Of(edge->gameObject())->sizeDelta = {width + 4, height + 4};
      // A step of 300 x 100 gives an edge of 304 x 104 and a text area of 260 x 80. The floor at 0
      // matters for tiny bubbles: a width of 30 would otherwise give the text -10.
      engine::ui::RectTransform::Of(showText->gameObject())->sizeDelta = {std::max(0.0f, width - 40),
                                                                          std::max(0.0f, height - 20)};
    }
  }
}

void GuideTipUI::Show(const GuideAutoHideTipInfo& info) {
  gameObject()->SetActive(true);
  showText->text = Tr(info.content);
  // This kind of tip sets no size, so the bubble keeps its present one.
  MoveToAnchor(gameObject(), info.anchor);
}

void GuideOutlineUI::Show(const GuideOutlineInfo& info) {
  gameObject()->SetActive(true);
  if (MoveToAnchor(gameObject(), info.anchor)) {
    width = info.width;
    height = info.height;
    // The frame is optional and is resized only for a positive size; otherwise it keeps its last
    // one.
    if (frame && width > 0 && height > 0) engine::ui::RectTransform::Of(frame->gameObject())->sizeDelta = {width, height};
  }
}

void GuideContinueBtnUI::Show(const GuideContinueBtnInfo& info, std::function<void(int)> jump) {
  gameObject()->SetActive(true);
  // Continue has no callback dictionary, so the empty hook leaves only the jump.
  Wire(continueBtn, {}, info.toIndex, jump);
}

void GuideSkipBtnUI::Show(const GuideSkipBtnInfo& info, int stepIndex,
                          std::function<void(int)> jump) {
  gameObject()->SetActive(true);
  label->text = info.showText;
  Wire(skipBtn, HookOf(&GuideManager::skipCallbackDict, stepIndex), info.toIndex, jump);
}

void GuideArrowUI::Show(const GuideArrowInfo& info) {
  gameObject()->SetActive(true);
  // The arrow also takes the target's rotation, so the anchor object decides which way it points.
  MoveToAnchor(gameObject(), info.anchor, true);
}

void GuideImageUI::Show(const GuideImageInfo& info, int stepIndex, bool canChoose,
                        std::function<void(int)> jump) {
  auto* gc = GameController::manager;
  std::string language = gc && gc->settingsInfo ? gc->settingsInfo->language : "";
  engine::Log::Info("[Guide] image language ", language);
  // Every language but "zh-cn" uses spritesEn, and so does a start without a game controller or
  // settings.
  const auto& set = language == "zh-cn" ? spritesSim : spritesEn;
  // The step number is the index into the set: with five pictures, steps 0 to 4 have one. Beyond
  // that the image keeps its present picture.
  if (selfImage && stepIndex >= 0 && stepIndex < static_cast<int>(set.size()))
    selfImage->sprite = set[static_cast<size_t>(stepIndex)];
  Wire(leftBtn, HookOf(&GuideManager::leftCallbackDict, stepIndex), info.leftInfo.toIndex, jump);
  Wire(rightBtn, HookOf(&GuideManager::rightCallbackDict, stepIndex), info.rightInfo.toIndex, jump);
  // An anchor only moves the buttons; `canChoose` decides whether they show just for steps without
  // one.
  if (!info.anchor.empty()) {
    if (!MoveToAnchor(btns, info.anchor)) return;
  } else {
    btns->SetActive(canChoose);
  }
}

// The caller gets the shared pointer. Both picture lists are empty here, and until they are filled
// Show leaves the image's sprite alone.
std::shared_ptr<engine::GameObject> BuildTipImage(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("TipImgBg", parent);
  auto* ui = go->AddComponent<GuideImageUI>();
  ui->selfImage = Child(go.get(), "Image")->AddComponent<engine::ui::Image>();
  ui->btns = Child(go.get(), "Btns");
  ui->leftBtn = MakeButton(ui->btns, "LeftBtn");
  ui->rightBtn = MakeButton(ui->btns, "RightBtn");
  return go;
}

engine::Rect GuideBackdropPaint::Hole(engine::Rect box) const {
  auto m = image ? image->SharedMaterial() : nullptr;
  if (!m) return {};
  const float w = m->GetFloat("_Width"), h = m->GetFloat("_Height");
  // A size of 0 is how the background view says that there is no cut-out.
  if (w <= 0 || h <= 0) return {};
  // The pass-through's reading: units of an 812 x 375 screen from the screen's centre, y up.
  const float s = std::min(box.width / 812.0f, box.height / 375.0f);
  // In a box of 1624 x 750 at the origin s is 2. A centre of (100, 50) and a size of 80 x 40 then
  // give the middle (1012, 275) and the hole {932, 235, 160, 80}. The y term is subtracted because
  // the painter counts downwards.
  const float cx = box.x + box.width / 2 + s * m->GetFloat("_Center_x");
  const float cy = box.y + box.height / 2 - s * m->GetFloat("_Center_y");
  return {cx - s * w / 2, cy - s * h / 2, s * w, s * h};
}

void GuideBackdropPaint::OnPaint(engine::render::Painter& painter, engine::Rect box) {
  if (!image || image->color.a <= 0) return;
  const engine::Color c = image->color;
  engine::Rect hole = Hole(box);
  if (hole.width <= 0 || hole.height <= 0) {
    painter.FillRoundedRect(box, 0, c);
    return;
  }
  // The dim around the hole: the bands above and below it, then left and right of it.
  const float x0 = std::clamp(hole.x, box.x, box.x + box.width), x1 = std::clamp(hole.x + hole.width, box.x, box.x + box.width);
  // Clamping cuts a hole that sticks out down to the box. One that lies wholly outside collapses
  // to an empty span, and the bands then dim the whole box.
  const float y0 = std::clamp(hole.y, box.y, box.y + box.height), y1 = std::clamp(hole.y + hole.height, box.y, box.y + box.height);
  auto fill = [&](float l, float t, float r, float b) {
    // Skips bands without area, such as the upper one when the hole touches the top edge.
    if (r > l && b > t) painter.FillRoundedRect({l, t, r - l, b - t}, 0, c);
  };
  fill(box.x, box.y, box.x + box.width, y0);
  fill(box.x, y1, box.x + box.width, box.y + box.height);
  // The side bands run only from y0 to y1. If they overlapped the upper and lower bands, the
  // translucent colour would be laid on twice and show darker there. For the hole {932, 235, 160,
  // 80} they cover x 0 to 932 and 1092 to 1624, between y 235 and 315.
  fill(box.x, y0, x0, y1);
  fill(x1, y0, box.x + box.width, y1);
}

// Needs `backgroundImage` to be set; it is not checked here.
engine::ui::Material& GuideBackgroundUI::mat() { return backgroundImage->GetMaterial(); }

void GuideBackgroundUI::ResetState() {
  auto& m = mat();
  m.SetFloat("_IsCircle", 0);
  m.SetFloat("_Center_x", 0);
  m.SetFloat("_Center_y", 0);
  m.SetFloat("_Height", 0);
  m.SetFloat("_Width", 0);
  m.SetFloat("_Radius", 0);
  auto* gm = GuideManager::Get();
  // This alpha is part of the image's colour, with which the backdrop is painted.
  backgroundImage->SetAlpha(gm && gm->condition == "newguy-device" ? 0.5f : 0.1f);
}

void GuideBackgroundUI::SetRectState(const GuideOutlineInfo& info, bool canHandle) {
  auto& m = mat();
  m.SetFloat("_IsCircle", 0);
  // Without `canHandle` the scene is not searched, and the step is treated like one whose anchor
  // is absent.
  engine::GameObject* target = canHandle ? engine::GameObject::FindObject(info.anchor) : nullptr;
  if (!target) {
    // Zeros are written rather than leaving the material alone, or the previous step's cut-out
    // would stay open.
    m.SetFloat("_Center_x", 0);
    m.SetFloat("_Center_y", 0);
    m.SetFloat("_Width", 0);
    m.SetFloat("_Height", 0);
    return;
  }
  // The local position serves as the offset from the screen's centre, in the units that Hole
  // scales.
  engine::Vector3 p = target->transform().localPosition();
  m.SetFloat("_Center_x", p.x);
  m.SetFloat("_Center_y", p.y);
  m.SetFloat("_Height", info.height);
  m.SetFloat("_Width", info.width);
  engine::Log::Info("[Guide] cut-out ", p.x, ",", p.y, " ", info.width, "x", info.height);
}

}  // namespace quorin
