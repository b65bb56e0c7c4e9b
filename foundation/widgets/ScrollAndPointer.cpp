/*
 * Small widgets that turn pointer, drag and per-frame input into optional callbacks or into
 * movement; an unset callback is skipped. The scroll views run the base ScrollRect handler first
 * and only then test the position or call out. Shared by all instances are the static hooks of
 * PassMouseEvent and TssDescription and the random generator of UpDown; the other state belongs to
 * each object.
 */
#include "foundation/widgets/ScrollAndPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/MainLoop.h"
#include "engine/ui/Input.h"
#include "engine/ui/Tweens.h"

namespace quorin {

using engine::ui::PointerEventData;

void ScrollRectEx::OnDrag(PointerEventData& e) {
  ScrollRect::OnDrag(e);
  if (onDragCallback) onDragCallback();
}

void ScrollRectEx::OnEndDrag(PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  if (mDragEventType == DragEvent::None || !callback) return;
  float v = verticalNormalizedPosition();
  // The normalized position is 0 at the end of the list and 1 at its start. Both tests also accept
  // values beyond these, as when the content is released while pulled past its edge.
  if ((mDragEventType == DragEvent::Down && v <= 0) || (mDragEventType == DragEvent::Up && v >= 1)) callback();
}

void DragScrollRect::OnDrag(PointerEventData& e) {
  ScrollRect::OnDrag(e);
  isDrag = true;
}

void DragScrollRect::OnEndDrag(PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  if (verticalNormalizedPosition() <= 0) {
    isDrag = false;
    if (_action) _action();
  }
}

void ProgressScrollRect::OnDrag(PointerEventData& e) {
  ScrollRect::OnDrag(e);
  isDrag = true;
}

void ProgressScrollRect::OnEndDrag(PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  isDrag = false;
  if (_action) _action();
}

// Both layout passes run this in full. It starts afresh from the padding each time, so a repeat
// does not add up. Children without a LayoutElement keep their places.
void AutoFlowLayout::SetHorizontalAndVerticalLayout() {
  auto* self = RectTransform();
  float width = self->rect().width;
  float x = _paddingX, y = -_paddingY, rowHeight = 0;
  for (auto& child : gameObject()->children()) {
    auto* le = child->GetComponent<engine::ui::LayoutElement>();
    if (!le) continue;
    auto* rt = engine::ui::RectTransform::Of(child.get());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    float w = engine::ui::LayoutUtility::GetPreferredWidth(child.get());
    float h = engine::ui::LayoutUtility::GetPreferredHeight(child.get());
    // With width 300, padding 10, spacing 8 and chips of 120 x 30, the third would need 266 + 120
    // + 10 = 396, so it wraps to x = 10, y = -48. rowHeight is the tallest child of the row being
    // left.
    if (width < x + w + _paddingX) {
      x = _paddingX;
      y -= rowHeight + _itemSpacing;
      rowHeight = 0;
    }
    rt->sizeDelta = {w, h};
    rt->SetAnchoredPosition({x, y});
    x += w + _itemSpacing;
    rowHeight = std::max(rowHeight, h);
  }
}

void PointerEvent::OnPointerEnter(PointerEventData&) {
  _isEnter = true;
  if (_enterAction) _enterAction();
}

void PointerEvent::OnPointerExit(PointerEventData&) {
  _isEnter = false;
  // While pressed, the exit waits for OnPointerUp, which sends the up action first and then the
  // exit. A pointer that comes back before the release gets no exit for that trip.
  if (!_isDown && _exitAction) _exitAction();
}

void PointerEvent::OnPointerDown(PointerEventData&) {
  _isDown = true;
  if (_downAction) _downAction();
}

void PointerEvent::OnPointerUp(PointerEventData&) {
  _isDown = false;
  if (_upAction) _upAction();
  if (!_isEnter && _exitAction) _exitAction();
}

std::function<void(PointerEventData&)> PassMouseEvent::resultPagerDown;
std::function<void(PointerEventData&)> PassMouseEvent::resultPagerUp;

void PassMouseEvent::OnPointerDown(PointerEventData& e) {
  if (resultPagerDown) resultPagerDown(e);
}
void PassMouseEvent::OnPointerUp(PointerEventData& e) {
  if (resultPagerUp) resultPagerUp(e);
}

ClickIsOverUI& ClickIsOverUI::Instance() {
  static ClickIsOverUI instance;
  return instance;
}

bool ClickIsOverUI::IsPointerOverUIObject(int fingerID) const {
  return engine::ui::EventSystem::IsPointerOverGameObject(fingerID);
}

bool ClickIsOverUI::IsPointerOverUIObject(engine::Vector2 screenPosition) const {
  return !engine::ui::EventSystem::RaycastAll(screenPosition).empty();
}

bool ClickIsOverUI::IsPointerOverUIObject(const engine::ui::Canvas* canvas, engine::Vector2 screenPosition) const {
  return canvas && !engine::ui::EventSystem::RaycastAll(screenPosition, canvas).empty();
}

void ClickToInvisible::Update() {
  bool tapped = engine::ui::Input::GetMouseButtonDown(0);
  if (!tapped && engine::ui::Input::touchCount() > 0)
    tapped = engine::ui::Input::GetTouch(0).phase == engine::ui::TouchPhase::Began;
  if (!tapped || isPointerInside) return;
  if (hideObj) hideObj->SetActive(false);
  // Only the image component goes off here and its object stays active, while outShowImgs get
  // their whole object switched on.
  for (auto* img : clickHideImgs)
    if (img) img->SetEnabled(false);
  for (auto* img : outShowImgs)
    if (img) img->gameObject()->SetActive(true);
}

std::function<void(bool)> TssDescription::changeStatus;

void HoverOperationButtonUI::Start() {
  if (auto* b = gameObject()->GetComponent<engine::ui::Button>()) b->onClick.AddListener([this] { OnPointerClick(); });
}
void HoverOperationButtonUI::OnPointerClick() {
  if (TssDescription::changeStatus) TssDescription::changeStatus(true);
}
void HoverOperationUI::OnPointerClick(PointerEventData&) {
  if (TssDescription::changeStatus) TssDescription::changeStatus(true);
}

void OnPointShowImage::OnPointerEnter(PointerEventData&) {
  if (codeImage) codeImage->gameObject()->SetActive(true);
}
void OnPointShowImage::OnPointerExit(PointerEventData&) {
  if (codeImage) codeImage->gameObject()->SetActive(false);
}

namespace {
void SetLocalX(engine::GameObject* go, float x) {
  if (!go) return;
  auto p = go->transform().localPosition();
  go->transform().SetLocalPosition({x, p.y, 0});
}
// The tween's lambdas hold a bare pointer to the transform, so the object must outlive their use.
// A missing object yields a null tween.
engine::ui::TweenPtr MoveLocalX(engine::GameObject* go, float x, double duration, double delay) {
  if (!go) return nullptr;
  auto* t = &go->transform();
  auto tw = engine::ui::Tween::To([t] { return t->localPosition().x; },
                                  [t](float v) { auto p = t->localPosition(); p.x = v; t->SetLocalPosition(p); }, x, duration);
  tw->SetLink(go)->SetDelay(delay)->SetEase(engine::ui::Ease::InOutCubic);
  return tw;
}
}  // namespace

// Must run while both panels stand at their final places, because it takes those as the end
// positions. A panel at x = 20 with offset -343 starts from -323.
void InfoAnim::GetStartEndPos() {
  if (targetInfo) infoEndPos = targetInfo->transform().localPosition().x;
  infoStartPos = infoEndPos + infoTargetX;
  if (targetCat) catEndPos = targetCat->transform().localPosition().x;
  catStartPos = catEndPos + catTargetX;
}

void InfoAnim::ResetStartPos() {
  SetLocalX(targetInfo, infoStartPos);
  SetLocalX(targetCat, catStartPos);
}

void InfoAnim::PlayAnim() {
  tweens_.clear();
  tweens_.push_back(MoveLocalX(targetCat, catEndPos, 0.1, 0.1));
  tweens_.push_back(MoveLocalX(targetInfo, infoEndPos, 0.2, 0.1));
}

void InfoAnim::InitAnim() {
  GetStartEndPos();
  ResetStartPos();
  if (targetInfo) targetInfo->SetActive(true);
  if (targetCat) targetCat->SetActive(true);
  PlayAnim();
  isInit = true;
}

// Before InitAnim both panels are hidden. After it, each enable replays the slide of targetInfo
// only; targetCat stays where it is.
void InfoAnim::OnEnable() {
  if (isInit) {
    SetLocalX(targetInfo, infoStartPos);
    tweens_.push_back(MoveLocalX(targetInfo, infoEndPos, moveTime, 0.1));
  } else {
    if (targetInfo) targetInfo->SetActive(false);
    if (targetCat) targetCat->SetActive(false);
  }
}

std::mt19937& UpDown::Random() {
  // A constant seed gives the same sequence in each run; which object gets which numbers depends
  // on the order of the Start calls.
  static std::mt19937 gen(20261227u);
  return gen;
}

void UpDown::Start() {
  range = std::uniform_real_distribution<float>(1.0f, 3.0f)(Random());
  time = std::uniform_real_distribution<float>(0.0f, 6.28f)(Random());
  startPos = transform().localPosition();
}

void UpDown::Update() {
  auto dt = static_cast<float>(engine::Time::deltaTime());
  time += dt;
  if (time > PI2) time -= PI2;
  delta.y = std::sin(time) + range;
  engine::Vector3 target{startPos.x + delta.x, startPos.y + delta.y, startPos.z + delta.z};
  const engine::Vector3 p = transform().localPosition();
  // Each frame covers only the fraction dt of the remaining gap, 2% at dt = 0.02, so the object
  // trails its target and swings less than the sine does. The clamp to 1 prevents overshoot after
  // a long frame.
  float f = std::clamp(dt, 0.0f, 1.0f);
  transform().SetLocalPosition({p.x + (target.x - p.x) * f, p.y + (target.y - p.y) * f, p.z + (target.z - p.z) * f});
}

}  // namespace quorin
