/*
 * Runs I18N from an in-memory set of locale files through to the texts shown on labels. The
 * fixture's loader notes each requested address and answers from a map on a later turn of the main
 * loop, so a test starts the load, runs a few frames and then checks tables, labels or log lines.
 * Tests alter the map or the stored language before InitTranslation, since the load reads both.
 * The restart test swaps in loaders of its own, one that holds its answers back and one that
 * answers at once.
 */
#include "shell/I18N.h"

#include <algorithm>
#include <map>

#include "engine/Log.h"
#include "engine/text/Texts.h"
#include "engine/ui/Text.h"
#include "shell/Resources.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// The loader and the language source read these members when they are called, not when they are
// installed, so a test can still change `assets` and `stored` after SetUp.
class I18NTest : public quorin::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    assets = {
        {"Assets/_AB/Locales/url.json", R"({"FileName":"en.json,zh.json"})"},
        {"Assets/_AB/Locales/en.json", R"({"id":"en","languageName":"English","QUIT GAME":"Quit game","num":5})"},
        {"Assets/_AB/Locales/zh.json", R"({"id":"zh-cn","languageName":"中文","QUIT GAME":"退出游戏"})"},
    };
    order.clear();
    I18N::SetLoader([this](const std::string& address, std::function<void(std::optional<std::string>)> done) {
      order.push_back(address);
      auto it = assets.find(address);
      std::optional<std::string> text;
      if (it != assets.end()) text = it->second;
      engine::MainLoop::Post([done, text] { done(text); });  // asynchronous, like the asset layer
    });
    stored = "en";
    I18N::SetStoredLanguageSource([this] { return stored; });
    auto go = engine::GameObject::Create("I18N");
    i18n = go->AddComponent<I18N>();
  }
  // Both callbacks capture this fixture and are installed through static functions, so they
  // outlive the I18N object; clearing them keeps a later load from calling into a destroyed
  // fixture.
  void TearDown() override {
    EngineTest::TearDown();
    I18N::SetLoader(nullptr);
    I18N::SetStoredLanguageSource(nullptr);
  }
  std::map<std::string, std::string> assets;
  std::vector<std::string> order;
  std::optional<std::string> stored;
  I18N* i18n = nullptr;
};

TEST_F(I18NTest, LoadsInIndexOrderAndSelectsStoredLanguage) {
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "");
  stored = "zh-cn";
  i18n->InitTranslation();
  // The loads are chained: the index names the files, and each file is asked for after the one
  // before has answered. Three answers, each posted to the loop, fit in five frames.
  loop().RunFrames(5);
  EXPECT_TRUE(i18n->initFinish);
  EXPECT_EQ(order, (std::vector<std::string>{"Assets/_AB/Locales/url.json", "Assets/_AB/Locales/en.json",
                                             "Assets/_AB/Locales/zh.json"}));
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "退出游戏");
  EXPECT_EQ(I18N::GetText("languageName"), "中文");
  EXPECT_TRUE(i18n->ChangeLang("en"));
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "Quit game");
  EXPECT_EQ(I18N::GetText("num"), "");  // not a text
  EXPECT_EQ(I18N::GetText("missing"), "");
  // An unknown id is refused and leaves the language alone, here the "en" chosen a few lines
  // above.
  EXPECT_FALSE(i18n->ChangeLang("fr"));
  EXPECT_EQ(i18n->currentLang, "en");
}

// A picture named by a language text: the built-in one, or none when the text or the picture
// is missing.
TEST_F(I18NTest, SpritesByKeyAreNoneWhenMissing) {
  // Three cases: "logo" has a text and a picture, "ghost" has a text but no picture of that name,
  // and "no such key" has no text, so its path is the key itself, where no picture is registered
  // either.
  assets["Assets/_AB/Locales/en.json"] = R"({"id":"en","languageName":"English","logo":"logo_en","ghost":"nothing_here"})";
  i18n->InitTranslation();
  loop().RunFrames(5);
  auto logo = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), "logo_en");
  Resources::SetSprite("Image/logo_en", logo);
  EXPECT_EQ(I18N::GetSprite("logo"), logo);
  EXPECT_EQ(I18N::GetSprite("ghost"), nullptr);
  EXPECT_EQ(I18N::GetSprite("no such key"), nullptr);
  EXPECT_EQ(I18N::GetSpritePath("logo"), "Image/logo_en");
  EXPECT_EQ(I18N::GetSpritePath("img_bike"), "img_bike");  // no text: the app's own picture
  // The sprite table is static and would carry this picture into the next test.
  Resources::Clear();
}

// The unreadable file is logged with its address and content and adds no language, but loading
// goes on to the end. The stored "zh-cn" is then unknown, so the default "en" is selected.
TEST_F(I18NTest, BadFileIsSkippedAndUnknownStoredLanguageFallsBackToEnglish) {
  assets["Assets/_AB/Locales/zh.json"] = "{not json";
  stored = "zh-cn";
  engine::Log::StartCapture();
  i18n->InitTranslation();
  loop().RunFrames(5);
  EXPECT_TRUE(engine::Log::CapturedContains("Assets/_AB/Locales/zh.json {not json"));
  engine::Log::StopCapture();
  EXPECT_EQ(i18n->currentLang, "en");
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "Quit game");
}

// The index is split at the comma alone, so the second name is " zh.json" with its blank, an
// address the loader has no text for. Unlike a file with bad JSON, a file that cannot be loaded
// ends the whole load: en.json was read, yet no language is selected.
TEST_F(I18NTest, BlankAfterCommaIsPartOfTheNameAndEndsLoadingWithoutALanguage) {
  assets["Assets/_AB/Locales/url.json"] = R"({"FileName":"en.json, zh.json"})";
  i18n->InitTranslation();
  loop().RunFrames(5);
  EXPECT_EQ(order.back(), "Assets/_AB/Locales/ zh.json");
  EXPECT_FALSE(i18n->initFinish);
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "");
}

// For a key without a text the label still takes the new language's font but leaves its text and
// picture as they are.
TEST_F(I18NTest, LabelsFollowLanguageSwitchAndKeepTextForEmptyTranslation) {
  i18n->InitTranslation();
  loop().RunFrames(5);
  auto go = engine::GameObject::Create("Label");
  auto* label = go->AddComponent<I18NText>();
  std::string text = "old", font;
  label->key = "QUIT GAME";
  label->fontType = FontType::Bold;
  label->setText = [&](const std::string& t) { text = t; };
  label->setFont = [&](const std::string& f) { font = f; };
  std::vector<std::string> pictures;
  label->setPicture = [&](const std::string& p) { pictures.push_back(p); };
  // The label first fills itself when a frame runs its Start, which is why the key and the setters
  // are given before this.
  loop().RunFrame();
  EXPECT_EQ(text, "Quit game");
  EXPECT_EQ(pictures, std::vector<std::string>{"Image/Quit game"});
  // The font depends on both the language and fontType: Bold gives the Barlow face in English and
  // the PuHuiTi face in Chinese.
  EXPECT_EQ(font, "Font/Global/Barlow-Bold");
  i18n->ChangeLang("zh-cn");
  EXPECT_EQ(text, "退出游戏");
  EXPECT_EQ(font, "Font/China/Alibaba-PuHuiTi-Bold");
  label->key = "no such key";
  pictures.clear();
  i18n->ChangeLang("en");
  EXPECT_EQ(text, "退出游戏");
  EXPECT_TRUE(pictures.empty()) << "an untranslated key keeps its picture: " << pictures.front();
  EXPECT_EQ(font, "Font/Global/Barlow-Bold");
  engine::GameObject::DestroyImmediate(go.get());
  i18n->ChangeLang("zh-cn");  // a destroyed label is dropped, not touched
}

// With no setters given, the label finds the Text widget on its own object and sets both text and
// font there. The font is the Medium face because fontType keeps its default.
TEST_F(I18NTest, LabelWithoutSettersFillsItsOwnTextWidget) {
  i18n->InitTranslation();
  loop().RunFrames(5);
  auto go = engine::GameObject::Create("Label");
  auto* text = go->AddComponent<engine::ui::Text>();
  text->SetText("before");
  go->AddComponent<I18NText>()->key = "QUIT GAME";
  loop().RunFrame();
  EXPECT_EQ(text->text, "Quit game");
  ASSERT_NE(text->font, nullptr);
  EXPECT_EQ(text->font->name, "Font/Global/Barlow-Medium");
}


// A language switch reaches the texts already shown from the tables (filled ones too) and leaves
// the others (a rider's name); a key the chosen language lacks shows English, a key no table has
// shows itself, each logged once.
TEST_F(I18NTest, ShownTextsFollowTheSwitchAndMissingKeysFallBackLoggedOnce) {
  // "完成" and "FINISH" differ in English but share one Chinese text, so the shown text alone cannot
  // tell which key a label came from. "Only English" is left out of the Chinese table to force the
  // fallback.
  assets["Assets/_AB/Locales/en.json"] =
      R"({"id":"en","languageName":"English","QUIT GAME":"Quit game","Begins in {0} min":"Begins in {0} min","Only English":"Only in English","完成":"Done","FINISH":"FINISH"})";
  assets["Assets/_AB/Locales/zh.json"] =
      R"({"id":"zh-cn","languageName":"中文","QUIT GAME":"退出游戏","Begins in {0} min":"{0}分钟后开始","完成":"完成","FINISH":"完成"})";
  i18n->InitTranslation();
  loop().RunFrames(5);
  auto page = engine::GameObject::Create("Page");
  // These are plain Text widgets without an I18NText, so they follow a switch through the
  // retranslation of shown texts, not through registered labels.
  auto label = [&](const std::string& shown) {
    auto go = engine::GameObject::Create("Text", page.get());
    auto* t = go->AddComponent<engine::ui::Text>();
    t->SetText(shown);
    return t;
  };
  auto* quit = label(Tr("QUIT GAME"));
  // A filled text has to be matched against its pattern and its value carried over: "Begins in 30
  // min" yields 30, which goes into "{0}分钟后开始" to give "30分钟后开始".
  auto* begins = label(Tr("Begins in {0} min", 30));
  auto* name = label("Anna");
  auto* done = label(Tr("完成"));
  auto* finish = label(Tr("FINISH"));
  page->SetActive(false);  // a hidden page follows too
  EXPECT_EQ(quit->text, "Quit game");
  EXPECT_EQ(begins->text, "Begins in 30 min");
  ASSERT_TRUE(i18n->ChangeLang("zh-cn"));
  EXPECT_EQ(done->text, "完成");
  EXPECT_EQ(finish->text, "完成");
  EXPECT_EQ(quit->text, "退出游戏");
  EXPECT_EQ(begins->text, "30分钟后开始");
  EXPECT_EQ(name->text, "Anna");
  ASSERT_TRUE(i18n->ChangeLang("en"));
  EXPECT_EQ(begins->text, "Begins in 30 min");
  // Two keys with one Chinese text each go back to their own English.
  EXPECT_EQ(done->text, "Done");
  EXPECT_EQ(finish->text, "FINISH");
  // Back to Chinese before the capture starts, as only there does "Only English" lack a text.
  i18n->ChangeLang("zh-cn");

  engine::Log::StartCapture();
  EXPECT_EQ(Tr("Only English"), "Only in English");
  EXPECT_EQ(I18N::GetText("Only English"), "Only in English");
  EXPECT_EQ(Tr("No such key"), "No such key");
  EXPECT_EQ(Tr("No such key"), "No such key");
  EXPECT_EQ(I18N::GetText("No such key"), "");
  auto lines = engine::Log::Captured();
  engine::Log::StopCapture();
  // The needles include the quotes, so they match the key as the log line quotes it and not the
  // English text "Only in English".
  auto count = [&](const std::string& needle) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != std::string::npos; });
  };
  // Tr and GetText share the record of what was logged: two lookups of this key, and three of the
  // next, leave one line each.
  EXPECT_EQ(count("\"Only English\""), 1);
  EXPECT_EQ(count("\"No such key\""), 1);
}

// The app restarts while the texts load: the pending load's late answer reaches nothing and,
// once the loader drops it, nothing of the load stays behind (the sanitizer build's leak check
// sees the chain of loads); the restarted app loads afresh.
TEST_F(I18NTest, ARestartWhileLoadingDropsThePendingLoad) {
  std::vector<std::function<void(std::optional<std::string>)>> pending;
  I18N::SetLoader([&](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    order.push_back(address);
    pending.push_back(std::move(done));
  });
  i18n->InitTranslation();
  ASSERT_EQ(pending.size(), 1u);
  // The callback is moved out before it is called, because calling it makes the loader push the
  // next one into `pending`, which could move the vector's elements while one of them runs.
  auto index = std::move(pending.back());
  pending.clear();
  index(assets.at("Assets/_AB/Locales/url.json"));
  ASSERT_EQ(pending.size(), 1u);  // en.json is asked for
  engine::GameObject::DestroyImmediate(i18n->gameObject());
  pending.back()(assets.at("Assets/_AB/Locales/en.json"));
  EXPECT_EQ(pending.size(), 1u);  // zh.json is never asked for
  pending.clear();
  index = nullptr;

  // This loader answers inside the request itself, so the whole chain finishes before
  // InitTranslation returns and no frame has to run before the checks.
  I18N::SetLoader([this](const std::string& address, std::function<void(std::optional<std::string>)> done) {
    order.push_back(address);
    done(assets.at(address));
  });
  // The old component went with its object, so the fixture's pointer has to be replaced before it
  // is used again.
  i18n = engine::GameObject::Create("I18N")->AddComponent<I18N>();
  i18n->InitTranslation();
  EXPECT_TRUE(i18n->initFinish);
  EXPECT_EQ(I18N::GetText("QUIT GAME"), "Quit game");
}

}  // namespace
}  // namespace quorin
