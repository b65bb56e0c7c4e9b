// The help centre: the question page (a topic from the server's list, a text and up to two
// pictures, sent as a new question) and the customer-service conversation (chat bubbles,
// older messages when pulled past the top, new messages), with their data store on the root.
//
//   HelpUIDataManager::Get().selectItemIndex = 1;                 // preselect topic row 1
//   UIManager::instance->ShowPage(UIPageType::HelpIndex);
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/widgets/ChoiceItems.h"
#include "shell/ManagerSlots.h"

namespace quorin {

class UploadPhotoBtn;

struct HelpFAQItem {
  int32_t id = 0;
  std::string content;
};

// One message; timestamps are kept in 64 bits (seconds, or milliseconds as the server sends).
struct HelpUIDataItem {
  int32_t uid = 0;
  std::string content;
  int64_t timestamp = 0;
  int32_t replyer = 0;  // 0: the rider's own message
  std::string from;
};

class HelpUIDataManager : public RootManager {
 public:
  static constexpr int kSlot = 29;
  std::vector<HelpFAQItem> helpFAQItems;
  std::vector<HelpUIDataItem> helpUIMsgList;
  HelpUIDataItem currentPostMsg;
  int32_t selectItemIndex = -1;

  // The root's store (a store of its own when the root has none, as in page tests).
  static HelpUIDataManager& Get();
  void ParesHelpFAQ(const nlohmann::json& data);
  void SetMsgLogging(const nlohmann::json& data);
  void SetCurrentPostMsg(const nlohmann::json& data);
};

// One chat bubble (the rider's or the service's; they differ only in their template).
class HelpChatItem : public engine::Component {
 public:
  engine::ui::Text* time = nullptr;
  engine::ui::Image* msgBg = nullptr;
  engine::ui::Text* msgText = nullptr;
  int32_t chatItemTextMaxWidth = 480;
  bool fromService = false;
  // Text, local "HH:mm:ss" of the timestamp text (10 digits: seconds, else milliseconds), size.
  void SetContent(const std::string& content, const std::string& timestampText);
  void MessageBoxPreshrunk();
  // A bubble under `parent`.
  static HelpChatItem* Create(engine::GameObject* parent, bool fromService);
  static std::string TimeText(const std::string& timestampText);
};

// The question page.
class HelpIndexUI : public engine::Component {
 public:
  engine::ui::Button* backBtn = nullptr;
  engine::ui::Button* helpBtn = nullptr;
  engine::GameObject* choiceItemParent = nullptr;
  UploadPhotoBtn* leftBtn = nullptr;
  UploadPhotoBtn* rightBtn = nullptr;
  engine::ui::InputField* inputText = nullptr;
  engine::ui::Button* sendBtn = nullptr;
  int32_t defaultIndex = 0;
  ChoiceItemManager itemManager;
  std::vector<std::string> uploadImageKeys;

  // Builds the page's widgets under `page` (the page template).
  static HelpIndexUI* Create(engine::GameObject* page);
  void OnEnable() override { ResetUI(); }
  void Update() override;

  void ResetUI();
  void CreateFAQList();
  void SendBtnOnClick();
  void UploadFail();
  // The topic rows (in order).
  std::vector<ChoiceItem*> Rows() const;

 private:
  void UploadNext(size_t index, std::vector<UploadPhotoBtn*> pending);
  void SendMsg();
  void LeftDeleted();
  bool sending_ = false;
};

// The customer-service conversation.
class HelpUI : public engine::Component {
 public:
  engine::ui::Button* backOptionsBtn = nullptr;
  engine::ui::InputField* sendMsg = nullptr;
  engine::ui::Button* sendBtn = nullptr;
  engine::GameObject* itemListParent = nullptr;
  engine::ui::ScrollRect* scrollview = nullptr;
  float chatScrollbar = 0;  // 0 the bottom, 1 the top
  bool requestData = false;
  int32_t preDataSumSize = 0;

  // The new-rider guide's feedback task: running with condition "newguy-feedback", its report
  // after a message was sent (done, then the task ends), and its end when the page is left
  // (the app installs all three).
  static inline std::function<bool()> inFeedbackGuide;
  static inline std::function<void()> finishFeedbackGuide;
  static inline std::function<void()> endFeedbackGuide;

  static HelpUI* Create(engine::GameObject* page);
  void OnEnable() override;
  void Update() override;

  void CreateMsgLog(int n);
  void OnScroll(float vertical);
  void SendBtnOnClick();
  void BackOnClick();
  int BubbleCount() const { return itemListParent ? itemListParent->ChildCount() : 0; }
  engine::Task<void> SetScrollbar(float value);

 private:
  void RequestMessages(int64_t before);
  engine::Task<void> ClearRequestLater();
};

namespace HelpCentre {
// Registers the two page templates ("Pages/HelpIndex", "Pages/Help") and the store's slot.
void Install();
// Opens the question page, as the home page's side menu does.
void OpenQuestionPage();
// The address the thank-you dialog opens (setting "help_article_url").
std::string ArticleUrl();
}  // namespace HelpCentre

}  // namespace quorin
