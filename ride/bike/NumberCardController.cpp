/*
 * Builds a number plate under a bike and feeds it to the 3D world as a textured box.
 * LoadNumberCard checks that the card asset loads, then has Make assemble the parts in code and
 * SetContent fill in the number. While the resource is enabled, its WorldView callback reads the
 * card's pose and asks Picture() for the texture, so changed text shows the next time the callback
 * runs.
 */
#include "ride/bike/NumberCardController.h"

#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/render/ArtCanvas.h"
#include "engine/render/Camera.h"

namespace quorin {

using engine::GameObject;

NumberCardResource* NumberCardResource::Make(GameObject* parent) {
  auto model = GameObject::Create(NumberCardController::kCard, parent);
  auto* r = model->AddComponent<NumberCardResource>();
  r->bracket = GameObject::Create("Bracket", model.get()).get();
  auto card = GameObject::Create("NumberCard", model.get());
  card->transform().SetLocalPosition(kPlateAt);
  r->numberCard = card.get();
  r->textMesh = card->AddComponent<engine::TextMesh>();
  return r;
}

void NumberCardResource::SetContent(const std::string& text) {
  if (textMesh) textMesh->text = text;
}

std::shared_ptr<const engine::Texture2D> NumberCardResource::Picture() {
  const std::string text = textMesh ? textMesh->text : std::string();
  // picture_ is tested as well as the text because pictured_ starts empty: without that test an
  // empty text would match it and return null. For "102" the texture is named "RNC_BASIC_01_102".
  if (!picture_ || pictured_ != text) {
    engine::render::ArtCanvas art(96, 64);
    art.FillRoundedRect({0, 0, 96, 64}, 6, {0.98f, 0.98f, 0.97f, 1});
    art.StrokeRoundedRect({2, 2, 92, 60}, 5, {0.1f, 0.1f, 0.12f, 1}, 3);
    art.Text(text, {6, 6, 84, 52}, 40, {0.05f, 0.05f, 0.07f, 1});
    picture_ = std::make_shared<engine::Texture2D>(art.ToImage(), std::string(NumberCardController::kCard) + "_" + text);
    pictured_ = text;
  }
  return picture_;
}

void NumberCardResource::OnEnable() {
  if (source_) return;
  auto handle = gameObject()->Handle();
  NumberCardResource* self = this;
  source_ = engine::render::WorldView::AddBoxes(
      [handle, self](const engine::render::Camera& camera, std::vector<engine::render::WorldBox>& out) {
        // self is a raw pointer, so the handle must be tested before it is touched; numberCard is
        // null until Make has set it.
        if (handle.expired() || !self->numberCard || !self->numberCard->activeInHierarchy()) return;
        engine::Vector3 at;
        engine::Quaternion turn;
        self->numberCard->transform().Pose(at, turn);
        // Riders further off than their detail reaches show no card.
        if (engine::Vector3::Distance(at, camera.transform().Position()) > 120) return;
        engine::render::WorldBox plate{at, turn * engine::Vector3::Forward(), kPlateHalf, {0.98f, 0.98f, 0.97f, 1}};
        plate.picture = self->Picture();
        out.push_back(plate);
      });
}

void NumberCardResource::OnDisable() {
  if (source_) engine::render::WorldView::RemoveBoxes(*source_);
  // Cleared so that the next OnEnable registers again instead of returning early.
  source_.reset();
}

void NumberCardController::LoadNumberCard(const std::string& number) {
  AddressableManager* am = AddressableManager::Instance();
  // The old handle goes back before the next line overwrites it.
  if (handle.IsValid()) engine::Assets::Release(handle);
  handle = am ? am->GetNumberCardResource(kCard) : AddressableManager::AssetHandle{};
  if (!am || !handle.Succeeded() || !handle.Result()) {
    engine::Log::Warning("[Style] no number card ", kCard);
    return;
  }
  // A repeated call replaces the earlier card, so plates do not pile up.
  if (card) GameObject::Destroy(card);
  auto* resource = NumberCardResource::Make(gameObject());
  resource->SetContent(number);
  card = resource->gameObject();
  text = number;
  loaded = true;
}

void NumberCardController::OnDestroy() {
  if (handle.IsValid()) engine::Assets::Release(handle);
}

}  // namespace quorin
