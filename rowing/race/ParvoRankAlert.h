// ParvoRankAlert: the finisher banner of a rowing race. Each finisher (real-time message 4611)
// is queued for 2 s of game time; the own finish reads "恭喜完赛" with the place badge, another
// rower's "恭喜<name>获得第<rank>名". The banner lives with the app root and keeps its queue
// across rides.
//
//   ParvoRankAlert* banner = ParvoRankAlert::Create(rootCanvas);
//   banner->Show(uid, 2, "Rower 2002", {});
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"

namespace quorin {

// `text` as plain text inside rich text: a tag in it is not read as markup.
std::string PlainInRichText(const std::string& text);

class ParvoRankAlert : public engine::Component {
 public:
  struct WarningAlertInfo {
    uint32_t id = 0;
    int rank = 0;
    std::string name;
    float time = 2;
    std::function<void()> callback;
  };

  // Builds the banner (hidden) under `parent`.
  static ParvoRankAlert* Create(engine::GameObject* parent);
  // The banner of the app root, or nullptr.
  static ParvoRankAlert* instance;
  // The signed-in rider's id (the own finish reads differently).
  static inline std::function<uint32_t()> selfId;

  engine::ui::Text* warningText = nullptr;
  engine::ui::Text* rankText = nullptr;
  engine::GameObject* rankObj = nullptr;

  // Announces one finisher.
  void Show(uint32_t id, int rank, const std::string& name, std::function<void()> callback);
  // Hides the banner and empties its text.
  void Hide();
  bool IsShown() const { return gameObject()->activeSelf(); }
  size_t Queued() const { return queue_.size(); }

  void Update() override;
  void OnDestroy() override;

 private:
  void Write(const WarningAlertInfo& e);
  std::deque<WarningAlertInfo> queue_;
  bool running_ = false;
  bool waiting_ = false;  // the current entry's time runs
  double left_ = 0;
  WarningAlertInfo currentEntry_;
};

}  // namespace quorin
