#include "home/guide/HomeGuideUI.h"

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Input.h"
#include "shell/Resources.h"

namespace quorin {

void HomeGuideUI::Awake() {
  for (auto* s : steps) s->SetActive(false);
}

void HomeGuideUI::ShowStep(int index) {
  for (size_t i = 0; i < steps.size(); ++i) steps[i]->SetActive(static_cast<int>(i) == index);
}

void HomeGuideUI::End() {
  engine::Log::Info("End...");
  gameObject()->SetActive(false);
  engine::GameObject::Destroy(gameObject());
}

void HomeGuideUI::Update() {
  if (engine::ui::Input::touchCount() > 0) End();
}

bool HomeGuideUI::NotShown(const std::string& key, uint32_t uid) {
  return engine::KeyValueStore::Get().GetString(key + std::to_string(uid), "--") == "--";
}

HomeGuideUI* HomeGuideUI::Open(int index) {
  auto go = Resources::Instantiate("Guide/HomeGuide", nullptr);
  auto* ui = go ? go->GetComponent<HomeGuideUI>() : nullptr;
  if (!ui) {
    engine::Log::Warning("[Guide] no home guide template");
    return nullptr;
  }
  ui->ShowStep(index);
  return ui;
}

HomeGuideUI* HomeGuideUI::ShowOnce(const std::string& key, const std::string& value, uint32_t uid,
                                   int index) {
  if (!NotShown(key, uid)) return nullptr;
  HomeGuideUI* ui = Open(index);
  if (ui) engine::KeyValueStore::Get().SetString(key + std::to_string(uid), value);
  return ui;
}

std::shared_ptr<engine::GameObject> HomeGuideUI::Build(engine::GameObject* parent, int count) {
  auto go = engine::GameObject::Create("HomeGuide", parent);
  go->SetActive(false);
  auto* ui = go->AddComponent<HomeGuideUI>();
  for (int i = 0; i < count; ++i)
    ui->steps.push_back(engine::GameObject::Create("Step" + std::to_string(i), go.get()).get());
  for (auto* st : ui->steps) st->SetActive(false);
  go->SetActive(true);
  return go;
}

NewRiderGuideUI* NewRiderGuideUI::Build(engine::GameObject* parent) {
  auto go = engine::GameObject::Create("NewRiderGuideUI", parent);
  go->SetActive(false);
  auto* ui = go->AddComponent<NewRiderGuideUI>();
  for (int i = 0; i < 3; ++i) {
    auto* page = engine::GameObject::Create("Tip" + std::to_string(i), go.get()).get();
    ui->tips.push_back(page);
    auto* btn = engine::GameObject::Create("Btn", page).get();
    auto* b = btn->AddComponent<engine::ui::Button>();
    (i == 0 ? ui->btn1 : i == 1 ? ui->btn2 : ui->btn3) = b;
  }
  return ui;
}

void NewRiderGuideUI::OnEnable() {
  if (!started_) StartGuide();
}

void NewRiderGuideUI::StartGuide() {
  engine::Log::Info("Start Guide");
  started_ = true;
  for (auto* t : tips) t->SetActive(false);
  if (!tips.empty()) tips[0]->SetActive(true);
  isInGuide = true;
  btn1->onClick.RemoveAllListeners();
  btn2->onClick.RemoveAllListeners();
  btn3->onClick.RemoveAllListeners();
  btn1->onClick.AddListener([this] {
    tips[0]->SetActive(false);
    tips[1]->SetActive(true);
  });
  btn2->onClick.AddListener([this] {
    tips[1]->SetActive(false);
    tips[2]->SetActive(true);
  });
  btn3->onClick.AddListener([this] {
    tips[2]->SetActive(false);
    EndGuide();
  });
}

void NewRiderGuideUI::EndGuide() {
  engine::Log::Info("End Guide");
  isInGuide = false;
  gameObject()->SetActive(false);
  engine::GameObject::Destroy(gameObject());
}

void NewRiderGuideUI::OnDestroy() { isInGuide = false; }

void GameGuideResultUI::Start() { Show(0); }

void GameGuideResultUI::Show(int index) {
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetActive(static_cast<int>(i) == index);
}

}  // namespace quorin
