/*
 * Brings the panel's parts in by fading their alphas and sliding three blocks from recorded start
 * positions to finish points. Awake creates the parts if there is no light image yet and records
 * the positions, so it has to run before ResetAnim, which puts the blocks back there. StartAnim
 * stops a running sequence, resets the panel at once and builds the new sequence a frame later. A
 * generation counter shared with that delayed step lets only the latest start build one.
 */
#include "results/finish/ElectricResultAnim.h"

#include "engine/ui/Tweens.h"
#include "results/finish/ResultLayout.h"
#include "results/finish/ResultWidgets.h"

namespace quorin {

namespace {

// A null image is skipped, so a panel without one of these pictures can still be reset.
void SetAlphaZero(engine::ui::Image* img) {
  if (img) img->color.a = 0;
}
void SetAlphaZero(engine::ui::CanvasGroup* g) {
  if (g) g->alpha = 0;
}

}  // namespace

void ElectricResultAnim::Awake() {
  if (!lightImage) Build();
  // The positions are taken before the layout call below, so they are the ones Build or the page
  // set.
  titleRectInitialPos = titleRect->transform().localPosition();
  electricenergyRectInitialPos = electricenergyRect->transform().localPosition();
  co2RectInitialPos = co2Rect->transform().localPosition();
  ResultLayout::EnergyAnim(*this);
}

void ElectricResultAnim::Build() {
  using ResultWidgets::MakeImage;
  using ResultWidgets::MakeObject;
  engine::GameObject* go = gameObject();
  // Awake tests this pointer to decide whether the parts exist, so a page that gives its own parts
  // must set it.
  lightImage = MakeImage(go, "LightImage");
  bg = MakeImage(go, "Bg");
  titleRect = MakeObject(go, "TitleRect");
  titleImage = MakeImage(titleRect, "TitleImage");
  electricenergyRect = MakeObject(go, "ElectricEnergyRect");
  electricenergyGroup = electricenergyRect->AddComponent<engine::ui::CanvasGroup>();
  co2Rect = MakeObject(go, "Co2Rect");
  co2Group = co2Rect->AddComponent<engine::ui::CanvasGroup>();
  ecoIconGroup = MakeObject(go, "EcoIcons")->AddComponent<engine::ui::CanvasGroup>();
  closebutton = MakeImage(go, "CloseButtonImage");
  // The blocks slide up into place.
  titleRect->transform().SetLocalPosition({0, 140, 0});
  electricenergyRect->transform().SetLocalPosition({0, 20, 0});
  co2Rect->transform().SetLocalPosition({0, -80, 0});
  // Each finish point lies 40 units above its block's start: the title goes from 140 to 180, the
  // energy block from 20 to 60, the CO2 block from -80 to -40.
  titleRectFinishPoint = MakeObject(go, "TitleRectFinishPoint");
  titleRectFinishPoint->transform().SetLocalPosition({0, 180, 0});
  electricenergyRectFinishpoint = MakeObject(go, "ElectricEnergyRectFinishPoint");
  electricenergyRectFinishpoint->transform().SetLocalPosition({0, 60, 0});
  co2RectFinishPoint = MakeObject(go, "Co2RectFinishPoint");
  co2RectFinishPoint->transform().SetLocalPosition({0, -40, 0});
}

void ElectricResultAnim::ResetAnim() {
  SetAlphaZero(lightImage);
  SetAlphaZero(bg);
  SetAlphaZero(titleImage);
  SetAlphaZero(closebutton);
  SetAlphaZero(electricenergyGroup);
  SetAlphaZero(co2Group);
  SetAlphaZero(ecoIconGroup);
  titleRect->transform().SetLocalPosition(titleRectInitialPos);
  electricenergyRect->transform().SetLocalPosition(electricenergyRectInitialPos);
  co2Rect->transform().SetLocalPosition(co2RectInitialPos);
}

void ElectricResultAnim::StartAnim() {
  // An earlier sequence would go on driving the same alphas and positions against the reset below.
  if (sequence) {
    sequence->Kill();
    sequence = nullptr;
  }
  ResetAnim();
  // Two starts in the same frame take generations 1 and 2; when the first callback runs it finds 2
  // and leaves, so one timeline is built.
  int generation = ++generation_;
  auto build = [this, generation] {
    if (generation != generation_) return;  // a later start replaced this one
    using engine::ui::Ease;
    namespace ui = engine::ui;
    ++starts;
    auto seq = ui::Sequence::Create();
    seq->Insert(0, ui::FadeTo(lightImage, 1, lightImageFadeDuration)->SetEase(Ease::Linear));
    seq->Insert(0, ui::FadeTo(bg, bgEndAlpha, bgFadeDuration)->SetEase(Ease::Linear));
    seq->Insert(0, ui::FadeTo(titleImage, 1, titleImageFadeDuration)->SetEase(Ease::InOutCirc));
    seq->Insert(0, ui::LocalMoveTo(titleRect, titleRectFinishPoint->transform().localPosition(), titleRectMoveDuration)
                       ->SetEase(Ease::InOutCirc));
    // With the default times the energy block starts at 0.2 s, while the title still moves until
    // 0.28 s, and ends at 0.6 s.
    seq->Insert(electricenergyGroupInsertTime,
                ui::FadeTo(electricenergyGroup, 1, electricenergyGroupFadeDuration)->SetEase(Ease::InOutCirc));
    seq->Insert(electricenergyGroupInsertTime,
                ui::LocalMoveTo(electricenergyRect, electricenergyRectFinishpoint->transform().localPosition(),
                                electricenergyRectMoveDuration)
                    ->SetEase(Ease::InOutCirc));
    // Starts later but is shorter: 0.36 + 0.24 ends at 0.6 s, together with the energy block.
    seq->Insert(co2GroupInsertTime, ui::FadeTo(co2Group, 1, co2GroupFadeDuration)->SetEase(Ease::InOutCirc));
    seq->Insert(co2GroupInsertTime,
                ui::LocalMoveTo(co2Rect, co2RectFinishPoint->transform().localPosition(), co2RectMoveDuration)
                    ->SetEase(Ease::InOutCirc));
    seq->Insert(ecoIconGroupInsertTime, ui::FadeTo(ecoIconGroup, 1, ecoIconGroupFadeDuration)->SetEase(Ease::Linear));
    // The last tween to end, at 0.88 + 0.32 = 1.2 s, which sets the length of the timeline.
    seq->Insert(closebuttonInsertTime, ui::FadeTo(closebutton, 1, closebuttonFadeDuration)->SetEase(Ease::Linear));
    seq->SetLink(gameObject());
    // Dropping the finished sequence leaves the next StartAnim nothing to kill.
    seq->OnComplete([this] { sequence = nullptr; });
    sequence = seq;
  };
  // One frame passes before the timeline starts.
  ResultWidgets::AfterFrames(gameObject(), 1, build);
}

}  // namespace quorin
