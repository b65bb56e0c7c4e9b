/*
 * Builds and runs two support pages: a form that sends a question with a topic and up to two
 * photos, and a conversation with customer service. Install registers the shared store and the
 * page templates; a template's Create builds the widgets and wires their listeners. Server answers
 * are parsed into HelpUIDataManager first, and the pages then make rows or bubbles from it.
 * Requests outlive pages, so callbacks that touch a page first test a weak handle to its object.
 * The loading overlay belongs to GameController and not to the page, so the request callbacks take
 * it down themselves.
 */
#include "home/previews/HelpCentre.h"
#include "foundation/DialogKit.h"
#include "foundation/UtilColor.h"
#include "engine/text/Texts.h"

#include <algorithm>
#include <cctype>

#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DateUtils.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/PageGround.h"
#include "home/HomeKit.h"
#include "foundation/WarningAlert.h"
#include "net/http/ServerConfig.h"
#include "net/http/SmartHTTP.h"
#include "net/pictures/UploadPhotoBtn.h"
#include "shell/GameController.h"
#include "shell/HubMessages.h"
#include "shell/I18N.h"
#include "shell/LoadingUI.h"
#include "shell/Resources.h"
#include "shell/UIManager.h"
#include "services/OutsideApps.h"
#include "foundation/JsonNumbers.h"

namespace quorin {

using json = nlohmann::json;
using engine::GameObject;

namespace {

std::string Token() { return GameController::manager ? GameController::manager->serverToken : ""; }
// The configured base address wins over the built-in server setting. Trailing slashes are cut
// because the paths passed in start with one: a base ending in "/" would otherwise give "//api".
std::string Api(const std::string& path) {
  std::string base = engine::AppConfig::GetString("api_base_url");
  if (base.empty()) base = ServerConfig::HttpReqUrl();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + path;
}

void ShowLoading() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->ShowWithText("", 0);
}
void HideLoading() {
  if (auto* gc = GameController::manager; gc && gc->loadingUI) gc->loadingUI->Hide();
}
// The common ending of a network or HTTP failure: overlay off, the network-error toast.
void NetFailure(int64_t) {
  HideLoading();
  if (auto* gc = GameController::manager; gc && gc->fullScreenWarningAlert) gc->fullScreenWarningAlert->Show(Tr("NetworkError"));
}
InfoConfirmAlert* Confirm() { return GameController::manager ? GameController::manager->infoConfirmAlert : nullptr; }

// Reads an integer that may arrive as a number or as text, so 12 and "12" both give 12. A missing
// key, another type, text without leading digits or a value too large for the type gives 0, never
// an exception.
int64_t Int(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number()) return JsonInteger<int64_t>(*it).value_or(0);
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

HelpUIDataItem ItemOf(const json& e) {
  HelpUIDataItem m;
  m.uid = static_cast<int32_t>(Int(e, "uid"));
  m.content = Str(e, "content");
  m.timestamp = Int(e, "timestamp");
  m.replyer = static_cast<int32_t>(Int(e, "replyer"));
  m.from = Str(e, "from");
  return m;
}

engine::ui::Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label) {
  auto go = GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {160, 56};
  go->AddComponent<engine::ui::Image>()->color = {0.23f, 0.25f, 0.31f, 1};  // the app's button plate
  auto* b = go->AddComponent<engine::ui::Button>();
  auto t = GameObject::Create("Text", go.get());
  engine::ui::RectTransform::Of(t.get())->SetStretch();
  auto* caption = t->AddComponent<engine::ui::Text>();
  caption->SetText(label);
  caption->fontSize = 22;
  caption->alignment = engine::ui::TextAnchor::MiddleCenter;  // the widget kit's caption, centred
  return b;
}

// A page's title at its top, or a line of `size` at `pos` showing `text`.
engine::ui::Text* MakeLine(GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 pos,
                           int size) {
  auto go = GameObject::Create(name, parent);
  auto* rt = engine::ui::RectTransform::Of(go.get());
  rt->sizeDelta = {900, 50};
  rt->SetAnchoredPosition(pos);
  auto* t = go->AddComponent<engine::ui::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  return t;
}

// Moves a widget (made at its page's centre) to `pos`.
void Place(GameObject* go, engine::Vector2 pos) { engine::ui::RectTransform::Of(go)->SetAnchoredPosition(pos); }
void Place(engine::Component* c, engine::Vector2 pos) { Place(c->gameObject(), pos); }

engine::ui::InputField* MakeInput(GameObject* parent, const std::string& name) {
  auto go = GameObject::Create(name, parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {600, 120};
  // A field of the page's own dark ground, lighter than the page; what is typed and the hint
  // stand inside it with a margin.
  go->AddComponent<engine::ui::Image>()->color = {0.15f, 0.17f, 0.21f, 1};
  // On a stretched rect, sizeDelta is relative to the parent, so negative values shrink it: inside
  // the 600 by 120 field, text and hint get 568 by 92.
  auto inset = [](GameObject* g) {
    auto* rt = engine::ui::RectTransform::Of(g);
    rt->SetStretch();
    rt->sizeDelta = {-32, -28};
  };
  auto t = GameObject::Create("Text", go.get());
  inset(t.get());
  auto* text = t->AddComponent<engine::ui::Text>();
  text->color = engine::Color::White();
  text->fontSize = 22;
  auto* in = go->AddComponent<engine::ui::InputField>();
  in->textComponent = text;
  // What goes in, shown while the field is empty.
  auto p = GameObject::Create("Placeholder", go.get());
  inset(p.get());
  auto* hint = p->AddComponent<engine::ui::Text>();
  // The hint lies over the field, so it must not catch the taps meant for the input.
  hint->raycastTarget = false;
  hint->text = Tr("Describe your question");
  hint->fontSize = 22;
  hint->color = {0.6f, 0.62f, 0.66f, 1};
  in->placeholder = hint;
  return in;
}

}  // namespace

// --- the store ---------------------------------------------------------------------------------

HelpUIDataManager& HelpUIDataManager::Get() {
  // The store installed with the controller is preferred. The static one serves when there is no
  // controller or its slot is empty; the two share no data, so what was written to one does not
  // show up in the other.
  if (auto* gc = GameController::manager)
    if (auto* m = gc->Get<HelpUIDataManager>()) return *m;
  static HelpUIDataManager own;
  return own;
}

// Appends to the topics already held, so the caller has to clear the list before a reload, as
// ResetUI does. Entries that are not objects are skipped.
void HelpUIDataManager::ParesHelpFAQ(const json& data) {
  if (!data.is_array()) return;
  for (const auto& e : data) {
    if (!e.is_object()) continue;
    helpFAQItems.push_back({static_cast<int32_t>(Int(e, "id")), Str(e, "name")});
  }
}

// Adds a page of messages behind those already loaded. The order matters: CreateMsgLog draws the
// tail of this list, and OnScroll takes the last entry's timestamp as the point to load further
// from.
void HelpUIDataManager::SetMsgLogging(const json& data) {
  if (!data.is_array()) return;
  for (const auto& e : data)
    if (e.is_object()) helpUIMsgList.push_back(ItemOf(e));
}

void HelpUIDataManager::SetCurrentPostMsg(const json& data) {
  if (data.is_object()) currentPostMsg = ItemOf(data);
}

// --- bubbles -----------------------------------------------------------------------------------

std::string HelpChatItem::TimeText(const std::string& ts) {
  int64_t v = 0;
  if (ts.empty() || !std::all_of(ts.begin(), ts.end(), [](unsigned char c) { return std::isdigit(c); })) return "";
  try {
    v = std::stoll(ts);
  } catch (const std::exception&) {
    return "";
  }
  // Ten digits are taken as seconds and any other length as milliseconds: "1700000000" becomes
  // 1700000000000, while a 13-digit stamp is used as it is.
  int64_t ms = ts.size() == 10 ? v * 1000 : v;
  return DateTime::FromUnixMillisecondsLocal(ms).ToString("HH:mm:ss");
}

void HelpChatItem::SetContent(const std::string& content, const std::string& timestampText) {
  if (msgText) msgText->SetText(content);
  if (time) time->SetText(TimeText(timestampText));
  // The bubble is measured from its text, so this has to follow the SetText above.
  MessageBoxPreshrunk();
}

// Fits the bubble to its text. Short text only narrows the plate to the preferred width. Text at
// or over the limit gets both plate and text fixed at the limit, and the height is asked for after
// that, since it depends on the width at which the lines wrap. The height only grows: a plate 40
// high stays 40 for text needing 30 and becomes 75 for text needing 75.
void HelpChatItem::MessageBoxPreshrunk() {
  if (!msgText || !msgBg) return;
  auto* bg = engine::ui::RectTransform::Of(msgBg->gameObject());
  float preferred = msgText->preferredWidth();
  if (preferred >= static_cast<float>(chatItemTextMaxWidth)) {
    bg->SetWidth(static_cast<float>(chatItemTextMaxWidth));
    auto* rt = engine::ui::RectTransform::Of(msgText->gameObject());
    rt->SetWidth(static_cast<float>(chatItemTextMaxWidth));
    bg->SetHeight(std::max(bg->sizeDelta.y, msgText->preferredHeight()));
  } else {
    bg->SetWidth(preferred);
  }
}

HelpChatItem* HelpChatItem::Create(GameObject* parent, bool fromService) {
  auto go = GameObject::Create(fromService ? "HelpServiceItem" : "HelpUserItem", parent);
  engine::ui::RectTransform::Of(go.get())->sizeDelta = {700, 80};
  auto* item = go->AddComponent<HelpChatItem>();
  item->fromService = fromService;
  auto t = GameObject::Create("Time", go.get());
  item->time = t->AddComponent<engine::ui::Text>();
  auto bg = GameObject::Create("MsgBg", go.get());
  engine::ui::RectTransform::Of(bg.get())->sizeDelta = {100, 40};
  item->msgBg = bg->AddComponent<engine::ui::Image>();
  item->msgBg->color = fromService ? engine::Color{0.9f, 0.9f, 0.9f, 1} : engine::Color{0.55f, 0.85f, 0.35f, 1};
  auto m = GameObject::Create("MsgText", bg.get());
  item->msgText = m->AddComponent<engine::ui::Text>();
  item->msgText->color = engine::Color::Black();
  return item;
}

// --- the question page -------------------------------------------------------------------------

HelpIndexUI* HelpIndexUI::Create(GameObject* page) {
  auto* ui = page->AddComponent<HelpIndexUI>();
  PageGround::MakeGround(page);
  ui->backBtn = DialogKit::MakeBackButton(page, "BackBtn").first;
  ui->helpBtn = MakeButton(page, "HelpBtn", "?");
  engine::ui::RectTransform::Of(ui->helpBtn->gameObject())->sizeDelta = {64, 64};
  MakeLine(page, "TitleText", Tr("Help centre"), {0, 480}, 34);
  auto list = GameObject::Create("FAQList", page);
  engine::ui::RectTransform::Of(list.get())->sizeDelta = {600, 300};
  list->AddComponent<engine::ui::VerticalLayoutGroup>();
  ui->choiceItemParent = list.get();
  ui->leftBtn = UploadPhotoBtn::Create(page, "LeftPhoto");
  ui->rightBtn = UploadPhotoBtn::Create(page, "RightPhoto");
  ui->inputText = MakeInput(page, "InputText");
  ui->sendBtn = MakeButton(page, "SendBtn", Tr("Send"));
  // Back and help in the top corners, the questions, the photos, the message and its send.
  Place(ui->helpBtn, {856, 476});
  Place(ui->choiceItemParent, {0, 250});
  Place(ui->leftBtn, {-380, -80});
  Place(ui->rightBtn, {-240, -80});
  Place(ui->inputText, {120, -80});
  Place(ui->sendBtn, {0, -260});
  ui->backBtn->onClick.AddListener([] {
    if (!UIManager::instance) return;
    // Home is shown before this page is hidden, so there is a page beneath it as it goes. The
    // message to the home page waits for the hide callback.
    UIManager::instance->ShowPage(UIPageType::HomePage);
    UIManager::instance->HidePage(UIPageType::HelpIndex, [] {
      if (GameController::manager) GameController::manager->tinyMsgHub.Publish(HomepageUIMessage{});
    });
  });
  ui->helpBtn->onClick.AddListener([] {
    if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::Help);
  });
  ui->sendBtn->onClick.AddListener([ui] { ui->SendBtnOnClick(); });
  // Switches sending off once editing ends with neither text nor photo. Update only switches it on
  // for content, so this listener covers the emptied field.
  ui->inputText->onEndEdit.AddListener([ui](const std::string& text) {
    if (text.empty() && !ui->leftBtn->haveImage && !ui->rightBtn->haveImage) ui->sendBtn->SetInteractable(false);
  });
  // Only the left slot needs this callback: when it is emptied, a photo on the right has to move
  // over.
  ui->leftBtn->SetDelBtnCallback([ui] { ui->LeftDeleted(); });
  return ui;
}

std::vector<ChoiceItem*> HelpIndexUI::Rows() const {
  std::vector<ChoiceItem*> out;
  if (!choiceItemParent) return out;
  for (const auto& c : choiceItemParent->children())
    if (auto* item = c->GetComponent<ChoiceItem>()) out.push_back(item);
  return out;
}

// Returns the form to its empty state and loads the topics anew. The request is asynchronous: the
// fields below are normally reset while the list is still on its way, and the rows appear when the
// answer comes.
void HelpIndexUI::ResetUI() {
  auto& data = HelpUIDataManager::Get();
  // Immediate destruction makes the child count fall within the loop, which is what ends it.
  if (choiceItemParent)
    while (choiceItemParent->ChildCount() > 0) GameObject::DestroyImmediate(choiceItemParent->Child(0));
  // The selection pointed at one of the rows just destroyed. Update and SendBtnOnClick test this
  // pointer, so it must not be left dangling.
  itemManager.selectItem = nullptr;
  data.helpFAQItems.clear();
  ShowLoading();
  // The callback captures a raw this, which is good only as long as the page object lives; the
  // weak handle is what can be asked about that later.
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  SmartHTTP::GET(
      Api("/api/v2/customer/faq/list"), Token(),
      [this, self](const json& d) {
        if (self.expired()) return;
        HelpUIDataManager::Get().ParesHelpFAQ(d);
        CreateFAQList();
        HideLoading();
      },
      NetFailure,
      [](int64_t code) {
        engine::Log::Warning("[HelpIndexUI] topics code ", code);
        HideLoading();
      });
  if (inputText) inputText->SetTextWithoutNotify("");
  if (sendBtn) sendBtn->SetInteractable(false);
  if (leftBtn) leftBtn->ResetBtn();
  if (rightBtn) {
    rightBtn->ResetBtn();
    rightBtn->gameObject()->SetActive(false);
  }
}

// Makes one row per stored topic under the list parent, then picks the starting selection. It adds
// rows without removing old ones, so it relies on ResetUI having emptied the parent.
void HelpIndexUI::CreateFAQList() {
  auto& data = HelpUIDataManager::Get();
  std::vector<ChoiceItem*> rows;
  for (const auto& topic : data.helpFAQItems) {
    auto go = GameObject::Create("FAQItem", choiceItemParent);
    // A row of the page's list look: a slate plate, its words clear of its edges, a line under it.
    engine::ui::RectTransform::Of(go.get())->sizeDelta = {600, 60};
    go->AddComponent<engine::ui::Image>()->color = {0.15f, 0.17f, 0.21f, 1};
    auto chosen = GameObject::Create("Selected", go.get());  // the chosen topic in the accent
    engine::ui::RectTransform::Of(chosen.get())->sizeDelta = {600, 60};
    auto* chosenImage = chosen->AddComponent<engine::ui::Image>();
    chosenImage->color = Util::AccentColor();
    auto t = GameObject::Create("Text", go.get());
    // 552 of the row's 600 leaves 24 free on each side.
    engine::ui::RectTransform::Of(t.get())->sizeDelta = {552, 60};
    auto* text = t->AddComponent<engine::ui::Text>();
    text->alignment = engine::ui::TextAnchor::MiddleLeft;
    text->fontSize = 22;
    text->SetText(topic.content);
    text->color = engine::Color::White();
    auto line = GameObject::Create("Divider", go.get());
    auto* lr = engine::ui::RectTransform::Of(line.get());
    lr->sizeDelta = {600, 1};
    lr->SetAnchoredPosition({0, -29.5f});
    line->AddComponent<engine::ui::Image>()->color = {0.3f, 0.32f, 0.37f, 1};
    auto* item = go->AddComponent<ChoiceItem>();
    item->targetText = {text};
    item->selectImage = chosenImage;
    // The row is registered under the topic's id, whereas the two starting indexes below are
    // positions in the list.
    item->SetManager(&itemManager, topic.id);
    rows.push_back(item);
  }
  int n = static_cast<int>(rows.size());
  // A requested position is used once and then reset to -1, so the next reload falls back to the
  // default. With 5 rows, a request for 7 is ignored and stays pending. If neither index fits,
  // nothing is selected and sending stays off.
  if (data.selectItemIndex >= 0 && data.selectItemIndex < n) {
    itemManager.selectItem = rows[static_cast<size_t>(data.selectItemIndex)];
    data.selectItemIndex = -1;
  } else if (defaultIndex >= 0 && defaultIndex < n) {
    itemManager.selectItem = rows[static_cast<size_t>(defaultIndex)];
  }
}

// Derives the widgets' state from the form in each frame. The right photo slot is offered only
// while the left one holds a picture, so the slots fill from left to right.
void HelpIndexUI::Update() {
  if (!leftBtn || !rightBtn || !sendBtn || !inputText) return;
  rightBtn->gameObject()->SetActive(leftBtn->haveImage);
  bool anything = !inputText->text().empty() || leftBtn->haveImage || rightBtn->haveImage;
  // Without a topic the question cannot be sent (its "qid" would be missing).
  if (!itemManager.selectItem) sendBtn->SetInteractable(false);
  else if (anything) sendBtn->SetInteractable(true);
}

// Moves the right photo into the emptied left slot, so that a lone photo is always on the left.
// Without this, Update would hide the right slot with its picture still in it. Picture and path
// are copied out before the resets, which come first so that the left slot starts clean.
void HelpIndexUI::LeftDeleted() {
  if (!rightBtn || !rightBtn->haveImage) return;
  auto tex = rightBtn->preview;
  std::string path = rightBtn->imagePath;
  leftBtn->ResetBtn();
  rightBtn->ResetBtn();
  leftBtn->imagePath = path;
  leftBtn->ShowImage(tex);
}

void HelpIndexUI::SendBtnOnClick() {
  // One question at a time: the flag stays set through the uploads and the post, and is cleared
  // where either of them ends. A second tap in between does nothing.
  if (sending_ || !itemManager.selectItem) return;
  sending_ = true;
  ShowLoading();
  // A retry starts over with all photos. If the left one went up and the right one failed, keeping
  // the old key would list the left photo twice.
  uploadImageKeys.clear();
  std::vector<UploadPhotoBtn*> pending;
  if (leftBtn && leftBtn->haveImage) pending.push_back(leftBtn);
  if (rightBtn && rightBtn->haveImage) pending.push_back(rightBtn);
  UploadNext(0, pending);
}

// Uploads the photos one after another, each success starting the next, so the keys end up in slot
// order. With two photos the calls run with index 0, 1 and 2, and the last one posts the question;
// with none, index 0 posts at once. The list is copied into the callbacks because this call has
// returned by the time they run.
void HelpIndexUI::UploadNext(size_t index, std::vector<UploadPhotoBtn*> pending) {
  if (index >= pending.size()) {
    SendMsg();
    return;
  }
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  pending[index]->SaveImageToServer(
      [this, self, index, pending](const std::string& key) {
        if (self.expired()) return;
        uploadImageKeys.push_back(key);
        UploadNext(index + 1, pending);
      },
      [this, self] {
        if (self.expired()) return;
        UploadFail();
      });
}

void HelpIndexUI::UploadFail() {
  // Must be cleared before the alert offers a retry, since SendBtnOnClick returns at once while it
  // is set.
  sending_ = false;
  HideLoading();
  if (auto* alert = Confirm())
    alert->ShowWithText("Tips", Tr("Sending failed, please check network connection."), [this] { SendBtnOnClick(); }, {},
                        Tr("RETRY"), Tr("BACK"));
}

// Posts the topic, the uploaded photo keys and the text. It runs only after the last upload has
// succeeded, so the keys are complete. The form is emptied when the user answers the thank-you
// alert, not when the server replies; after a failure it keeps its content for another try.
void HelpIndexUI::SendMsg() {
  json body = {{"qid", itemManager.selectItem ? itemManager.selectItem->index : 0},
               {"pics", uploadImageKeys},
               {"content", inputText ? inputText->text() : ""}};
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  SmartHTTP::POST(
      Api("/api/v2/customer/faq/new"), Token(), body.dump(),
      [this, self](const json&) {
        if (self.expired()) return;
        sending_ = false;
        HideLoading();
        if (auto* alert = Confirm())
          alert->ShowWithText(
              "Tips",
              Tr("Thank you very much for your feedback. I'm sorry that we can't solve your problem immediately. You can follow Quorin-Facebook to learn about Quorin version updates."),
              [this, self] {
                // The alert can be answered long after the reply, so the page is tested again
                // here.
                if (self.expired()) return;
                ResetUI();
                Util::OpenURL(HelpCentre::ArticleUrl());
              },
              [this, self] {
                if (!self.expired()) ResetUI();
              },
              Tr("Quorin WeiXin"), Tr("BACK"));
      },
      [this, self](int64_t code) {
        if (!self.expired()) sending_ = false;
        NetFailure(code);
      },
      [this, self](int64_t code) {
        if (!self.expired()) sending_ = false;
        engine::Log::Warning("[HelpIndexUI] question code ", code);
        HideLoading();
      });
}

// --- the conversation --------------------------------------------------------------------------

HelpUI* HelpUI::Create(GameObject* page) {
  auto* ui = page->AddComponent<HelpUI>();
  PageGround::MakeGround(page);
  ui->backOptionsBtn = DialogKit::MakeBackButton(page, "BackBtn").first;
  MakeLine(page, "TitleText", Tr("Customer service"), {0, 480}, 34);
  // While the conversation holds no message: a line that says so, where the messages stand.
  MakeLine(page, "EmptyText", Tr("No messages yet: write your question below"), {0, 60}, 22);
  auto view = GameObject::Create("Scroll View", page);
  engine::ui::RectTransform::Of(view.get())->sizeDelta = {720, 800};
  ui->scrollview = view->AddComponent<engine::ui::ScrollRect>();
  auto content = GameObject::Create("Content", view.get());
  ui->scrollview->content = engine::ui::RectTransform::Of(content.get());
  content->AddComponent<engine::ui::VerticalLayoutGroup>();
  ui->itemListParent = content.get();
  ui->sendMsg = MakeInput(page, "SendMsg");
  ui->sendBtn = MakeButton(page, "SendBtn", Tr("Send"));
  // Back in the top corner, the conversation, the message and its send under it.
  Place(view.get(), {0, 60});
  Place(ui->sendMsg, {-80, -430});
  Place(ui->sendBtn, {315, -430});
  ui->sendBtn->SetInteractable(false);
  // Reacts to typing at once; Update repeats the same rule per frame and so also covers text set
  // from code.
  ui->sendMsg->onValueChanged.AddListener([ui](const std::string& t) { ui->sendBtn->SetInteractable(!t.empty()); });
  ui->sendBtn->onClick.AddListener([ui] { ui->SendBtnOnClick(); });
  ui->backOptionsBtn->onClick.AddListener([ui] { ui->BackOnClick(); });
  ui->scrollview->onValueChanged.AddListener([ui](engine::Vector2 v) { ui->OnScroll(v.y); });
  return ui;
}

// Starts the conversation with a request at timestamp 0. The bubble count is taken beforehand
// because CreateMsgLog uses it to place the scroll position; after BackOnClick has emptied the
// page it is 0.
void HelpUI::OnEnable() {
  requestData = false;
  preDataSumSize = BubbleCount();
  ShowLoading();
  RequestMessages(0);
}

void HelpUI::Update() {
  if (sendBtn && sendMsg) sendBtn->SetInteractable(!sendMsg->text().empty());
}

void HelpUI::RequestMessages(int64_t before) {
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  SmartHTTP::GET(
      Api("/api/v2/customer/service?timestamp=" + std::to_string(before)), Token(),
      [this, self](const json& d) {
        // Hidden before the page is tested, so the overlay also goes away when the page was
        // destroyed during the request.
        HideLoading();
        if (self.expired()) return;
        HelpUIDataManager::Get().SetMsgLogging(d);
        CreateMsgLog(d.is_array() ? static_cast<int>(d.size()) : 0);
      },
      NetFailure,
      [](int64_t code) {
        engine::Log::Warning("[HelpUI] conversation code ", code);
        HideLoading();
      });
}

// Makes bubbles for the n entries just added at the end of the list: with 30 stored and n = 10 it
// covers 20 to 29. The max keeps the start at 0 if n exceeds what is stored. A non-zero replyer
// marks a message from the service side.
void HelpUI::CreateMsgLog(int n) {
  auto& list = HelpUIDataManager::Get().helpUIMsgList;
  if (auto* empty = gameObject()->Find("EmptyText")) empty->SetActive(list.empty());
  int m = static_cast<int>(list.size());
  for (int i = std::max(0, m - n); i < m; ++i) {
    const auto& e = list[static_cast<size_t>(i)];
    auto* item = HelpChatItem::Create(itemListParent, e.replyer != 0);
    // Each bubble goes to the top, so entries later in the list stand higher. A further page
    // therefore lands above the messages already shown.
    item->gameObject()->SetSiblingIndex(0);
    item->SetContent(e.content, std::to_string(e.timestamp));
  }
  int p = preDataSumSize;
  // Position 0 is the bottom and 1 the top. The first load has p = 0 and goes to the bottom; with
  // 20 old bubbles and 10 new ones the result is 0.67, roughly where the old messages begin, so
  // the reader keeps their place. The test avoids dividing zero by zero.
  float value = n + p == 0 ? 0.0f : static_cast<float>(p) / static_cast<float>(n + p);
  StartCoroutine(SetScrollbar(value));
}

engine::Task<void> HelpUI::SetScrollbar(float value) {
  // The position is a fraction of the content's height, so the new bubbles get two frames to be
  // laid out before it is applied.
  co_await engine::WaitEndOfFrame{};
  co_await engine::WaitEndOfFrame{};
  chatScrollbar = value;
  if (scrollview) scrollview->SetVerticalNormalizedPosition(value);
}

void HelpUI::OnScroll(float vertical) {
  auto& list = HelpUIDataManager::Get().helpUIMsgList;
  // Above 1 the view is pulled past its top; 1.05 asks for a clear pull rather than a mere arrival
  // there. An empty list has no last timestamp to load from.
  if (vertical > 1.05f && !requestData && !list.empty()) {
    requestData = true;
    // Counted before the request, while only the old bubbles exist.
    preDataSumSize = BubbleCount();
    RequestMessages(list.back().timestamp);
    StartCoroutine(ClearRequestLater());
  }
}

// Releases the paging lock after two seconds of real time, whether or not the answer has come, so
// that a failed request does not block paging for good.
engine::Task<void> HelpUI::ClearRequestLater() {
  co_await engine::WaitSecondsRealtime(2.0);
  requestData = false;
}

void HelpUI::SendBtnOnClick() {
  if (!sendMsg) return;
  std::string text = sendMsg->text();
  // Empty text passes this test as well, so neither it nor pure white space is sent. The unsigned
  // char parameter matters: isspace is undefined for negative values, which bytes of UTF-8 text
  // can be.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) return;
  sendMsg->SetText("");
  std::weak_ptr<GameObject> self = gameObject()->Handle();
  SmartHTTP::POST(
      Api("/api/v2/customer/service?timestamp="), Token(), json({{"content", text}}).dump(),
      [this, self](const json& d) {
        if (self.expired()) return;
        auto& data = HelpUIDataManager::Get();
        data.SetCurrentPostMsg(d);
        // The bubble shows what the server returned, including its timestamp, so it appears only
        // after the post has succeeded. As the newest child it stands last, and scrolling to 0
        // brings it into view.
        auto* item = HelpChatItem::Create(itemListParent, false);
        item->SetContent(data.currentPostMsg.content, std::to_string(data.currentPostMsg.timestamp));
        StartCoroutine(SetScrollbar(0));
        // The guide's task counts as finished only here, once the server has taken a message.
        if (inFeedbackGuide && inFeedbackGuide() && finishFeedbackGuide) finishFeedbackGuide();
      },
      NetFailure,
      [](int64_t code) {
        engine::Log::Warning("[HelpUI] message code ", code);
        if (code == 422) engine::Log::Warning("The message was incorrectly formatted!");
      });
}

// Empties both the stored messages and their bubbles before leaving. OnEnable loads from the start
// again and SetMsgLogging appends, so anything left behind would stay in front of the newly loaded
// messages.
void HelpUI::BackOnClick() {
  if (sendMsg) sendMsg->SetTextWithoutNotify("");
  HelpUIDataManager::Get().helpUIMsgList.clear();
  if (itemListParent)
    while (itemListParent->ChildCount() > 0) GameObject::DestroyImmediate(itemListParent->Child(0));
  if (UIManager::instance)
    UIManager::instance->HidePage(UIPageType::Help, [] {
      if (GameController::manager) GameController::manager->tinyMsgHub.Publish(HomepageUIMessage{});
    });
  else
    gameObject()->SetActive(false);
  // Leaving without a message ends the task; it is not reported done.
  if (inFeedbackGuide && inFeedbackGuide() && endFeedbackGuide) endFeedbackGuide();
}

// --- installation ------------------------------------------------------------------------------

void HelpCentre::OpenQuestionPage() {
  if (UIManager::instance) UIManager::instance->ShowPage(UIPageType::HelpIndex);
  else engine::Log::Warning("[HelpCentre] no page manager: the question page cannot open");
}

std::string HelpCentre::ArticleUrl() {
  std::string url = engine::AppConfig::GetString("help_article_url");
  return url.empty() ? "https://mp.weixin.qq.com/" : url;
}

void HelpCentre::Install() {
  // The check lets Install run again without replacing a store already in the slot. The factory
  // only describes how to make the store.
  if (!ManagerSlots::IsInstalled(HelpUIDataManager::kSlot))
    ManagerSlots::Install(HelpUIDataManager::kSlot, "helpUIDataManager", [] { return std::make_unique<HelpUIDataManager>(); });
  // Registers a builder, not a page: the widgets are made when the template is used. The object is
  // stretched over its parent before Create fills it, and the returned handle passes it to the
  // caller.
  Resources::RegisterTemplate("Pages/HelpIndex", [](GameObject* parent) {
    auto go = GameObject::Create("HelpIndex", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    HelpIndexUI::Create(go.get());
    return go;
  });
  Resources::RegisterTemplate("Pages/Help", [](GameObject* parent) {
    auto go = GameObject::Create("Help", parent);
    engine::ui::RectTransform::Of(go.get())->SetStretch();
    HelpUI::Create(go.get());
    return go;
  });
}

}  // namespace quorin
