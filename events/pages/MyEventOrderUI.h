// The event orders page (page 19): the rider's paid event orders, one server page at a time; the
// first page slides in row by row, the next page loads when the list reaches its end. The orders
// live in EventOrderManager (root slot 1).
//
//   UIManager::instance->ShowPage(UIPageType::MyEventOrderUI);   // page 1, then the slide-in
//   page->OnScrolled({0, 0});                                    // at the end: page 2
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/ManagerSlots.h"

namespace quorin {

struct EventOrderInfo {
  int order_id = 0;
  std::string order_sn, good_name, add_time, good_price;
  int order_status = 0;
  std::string match_name, thumb;
};

class EventOrderManager : public RootManager {
 public:
  static constexpr int kSlot = 1;
  static EventOrderManager* Instance();
  std::vector<EventOrderInfo> orders;
  int page_count = 0;
  int pageIndex = 1;
  // Reads one page; `add` false starts afresh. "" or why it cannot be read (then nothing changes).
  std::string ParseMatchRankInfo(const nlohmann::json& jsonData, bool add);
};

class EventOrderItem : public engine::Component {
 public:
  engine::ui::Image* image = nullptr;
  engine::ui::Text *goodNameText = nullptr, *matchNameText = nullptr, *timeText = nullptr,
                   *orderSnText = nullptr, *symbolText = nullptr, *priceText = nullptr;
  std::string sp = "Order/Placeholder";
  static EventOrderItem* Build(engine::GameObject* parent);
  void SetContent(const EventOrderInfo& info);
};

class MyEventOrderUI : public engine::Component {
 public:
  static constexpr float offsetX = -644, moveTime = 0.2f, offsetTime = 0.06f;
  engine::GameObject *content = nullptr, *noOrderGO = nullptr, *scrollview = nullptr;
  bool requestData = false;
  float noOderGoEndPos = 0;

  static MyEventOrderUI* Build(engine::GameObject* parent);
  void OnEnable() override;
  void Update() override;

  void SetContent();
  void SetItemAnim();
  // The list's scroll position; at its end (vertical ≤ 0) the next page is asked for.
  void OnScrolled(engine::Vector2 normalized);
  std::vector<EventOrderItem*> Rows() const;
  // The list's and the notice's opacity (0 until the first page is there).
  float listAlpha = 0, noticeAlpha = 0;

 private:
  void RequestPage(int page, bool add);
  struct Slide {
    engine::GameObject* go;
    float endX, delay;
  };
  std::vector<Slide> slides_;
  double slideStart_ = -1;
  bool built_ = false;
};

}  // namespace quorin
