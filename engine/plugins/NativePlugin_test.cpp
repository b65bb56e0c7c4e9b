#include "engine/plugins/NativePlugin.h"

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>

#include "engine/Log.h"
#include "testing/EngineTest.h"

namespace quorin::engine {
namespace {

using quorin::testing::EngineTest;

// A plug-in that echoes its arguments and records its calls.
class EchoPlugin : public NativePlugin {
 public:
  explicit EchoPlugin(std::string prefix) : prefix_(std::move(prefix)) {}
  std::string Invoke(const std::string& name, const PluginArgs& args) override {
    if (name == "echo") {
      std::string out = prefix_;
      for (auto& a : args) {
        if (auto* s = std::get_if<std::string>(&a)) out += *s;
        else if (auto* i = std::get_if<int64_t>(&a)) out += std::to_string(*i);
        else if (auto* b = std::get_if<bool>(&a)) out += *b ? "T" : "F";
        else out += std::to_string(std::get<double>(a));
      }
      return out;
    }
    if (name == "count") return "42";
    if (name == "yes") return "true";
    if (name == "boom") throw std::runtime_error("native failure");
    return "";
  }

 private:
  std::string prefix_;
};

PluginRegistry::Factory EchoFactory() {
  return [](const PluginArgs& ctor) {
    std::string prefix = ctor.empty() ? "" : std::get<std::string>(ctor[0]);
    return std::make_unique<EchoPlugin>(prefix);
  };
}

class NativePluginTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Log::StartCapture();
  }
  void TearDown() override {
    Log::StopCapture();
    EngineTest::TearDown();
  }
};

TEST_F(NativePluginTest, InstalledClassAnswersCallsWithTypedResults) {
  PluginRegistration reg("com.test.Echo", EchoFactory());
  PluginObject obj("com.test.Echo", {std::string("p:")});
  ASSERT_TRUE(obj.Valid());
  EXPECT_EQ(obj.CallString("echo", {std::string("a"), int64_t{7}, true}), "p:a7T");
  EXPECT_EQ(obj.CallInt("count"), 42);
  EXPECT_EQ(obj.CallInt("echo", {std::string("x")}), 0);  // "p:x" is no number
  EXPECT_TRUE(obj.CallBool("yes"));
  EXPECT_FALSE(obj.CallBool("unknown"));
  // A throwing native method is contained: "" and an error line.
  EXPECT_EQ(obj.CallString("boom"), "");
  EXPECT_TRUE(Log::CapturedContains("native failure"));
}

TEST_F(NativePluginTest, UninstalledClassDoesNothingAndLogsOnce) {
  PluginObject obj("com.missing.Entry");
  EXPECT_FALSE(obj.Valid());
  obj.Call("start");
  EXPECT_EQ(obj.CallString("getVersion"), "");
  EXPECT_EQ(obj.CallInt("count"), 0);
  EXPECT_FALSE(obj.CallBool("yes"));
  int lines = 0;
  for (auto& l : Log::Captured())
    if (l.find("com.missing.Entry") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(NativePluginTest, RegistrationEndsWithItsScopeAndReplaces) {
  {
    PluginRegistration reg("com.test.Scoped", EchoFactory());
    EXPECT_TRUE(PluginRegistry::Has("com.test.Scoped"));
    PluginRegistry::Register("com.test.Scoped", [](const PluginArgs&) {
      return std::make_unique<EchoPlugin>("second:");
    });
    EXPECT_EQ(PluginObject("com.test.Scoped").CallString("echo"), "second:");
  }
  EXPECT_FALSE(PluginRegistry::Has("com.test.Scoped"));
  EXPECT_FALSE(PluginObject("com.test.Scoped").Valid());
  // A factory that throws gives an uninstalled-like object, not a crash.
  PluginRegistration bad("com.test.Bad",
                         [](const PluginArgs&) -> std::unique_ptr<NativePlugin> { throw std::runtime_error("no"); });
  EXPECT_FALSE(PluginObject("com.test.Bad").Valid());
}

TEST_F(NativePluginTest, MessagesArriveOnTheMainThreadAtTheNextFrame) {
  auto go = GameObject::Create("__BLEBridge");
  auto* rx = go->AddComponent<MessageReceiver>();
  std::vector<std::string> got;
  rx->On("OnScanResult", [&](const std::string& t) { got.push_back(t); });

  std::thread worker([] {
    for (int i = 0; i < 3; ++i) SendMessageToObject("__BLEBridge", "OnScanResult", "dev" + std::to_string(i));
  });
  worker.join();
  EXPECT_TRUE(got.empty());  // nothing runs on the worker
  loop().RunFrame();
  EXPECT_EQ(got, (std::vector<std::string>{"dev0", "dev1", "dev2"}));

  // Sent during a frame from the main thread: delivered at the next frame.
  SendMessageToObject("__BLEBridge", "OnScanResult", "later");
  EXPECT_EQ(got.size(), 3u);
  loop().RunFrame();
  EXPECT_EQ(got.back(), "later");
}

TEST_F(NativePluginTest, MissingObjectMethodOrInactiveTargetIsLoggedAndDropped) {
  auto go = GameObject::Create("GameController");
  auto* rx = go->AddComponent<MessageReceiver>();
  int calls = 0;
  rx->On("ScreenAdaptation", [&](const std::string&) { ++calls; });
  rx->On("Throws", [](const std::string&) { throw std::runtime_error("handler broke"); });

  SendMessageToObject("NoSuchObject", "ScreenAdaptation", "1080x1920");
  SendMessageToObject("GameController", "NoSuchMethod", "x");
  SendMessageToObject("GameController", "Throws", "x");
  loop().RunFrame();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Log::CapturedContains("no active object named 'NoSuchObject'"));
  EXPECT_TRUE(Log::CapturedContains("has no such method"));
  EXPECT_TRUE(Log::CapturedContains("handler broke"));

  go->SetActive(false);
  EXPECT_FALSE(DeliverMessage("GameController", "ScreenAdaptation", "a"));
  go->SetActive(true);
  EXPECT_TRUE(DeliverMessage("GameController", "ScreenAdaptation", "b"));
  EXPECT_EQ(calls, 1);
}

TEST_F(NativePluginTest, EveryReceiverOnTheObjectThatKnowsTheMethodGetsIt) {
  auto parent = GameObject::Create("Root");
  auto child = GameObject::Create("Bridge", parent.get());
  auto* a = child->AddComponent<MessageReceiver>();
  auto* b = child->AddComponent<MessageReceiver>();
  std::string seen;
  a->On("M", [&](const std::string& t) { seen += "a" + t; });
  b->On("M", [&](const std::string& t) { seen += "b" + t; });
  b->On("M", [&](const std::string& t) { seen += "B" + t; });  // replaces b's first handler
  EXPECT_TRUE(DeliverMessage("Bridge", "M", "1"));
  EXPECT_EQ(seen, "a1B1");
}

// Among names of one length and of others, prefixes of each other included, a message goes to
// the handler of exactly its name and to none for a name not registered.
TEST_F(NativePluginTest, AMessageFindsTheHandlerOfExactlyItsName) {
  auto go = GameObject::Create("Bridge");
  auto* r = go->AddComponent<MessageReceiver>();
  const std::vector<std::string> names = {"On", "OnX", "OnY", "OnXY", "OnYX", "OnXYZ", ""};
  std::string seen;
  for (const std::string& n : names) r->On(n, [&seen, n](const std::string& t) { seen = "[" + n + "]" + t; });
  for (const std::string& n : names) {
    seen.clear();
    EXPECT_TRUE(r->Receive(n, "!")) << n;
    EXPECT_EQ(seen, "[" + n + "]!") << n;
  }
  for (const char* other : {"O", "OnZ", "Onx", "OnXYZW", "XnXY", "OnXZ"}) {
    seen.clear();
    EXPECT_FALSE(r->Receive(other, "!")) << other;
    EXPECT_EQ(seen, "") << other;
  }
  // Names asked over and over, in turn and apart, and one emptied and set again between asks:
  // each finds its own handler, an emptied one none.
  const std::vector<std::pair<std::string, bool>> asks = {
      {"OnX", true}, {"OnX", true}, {"OnXY", true}, {"OnX", true}, {"OnZ", false}, {"OnX", true},
      {"empty OnXY", false}, {"OnXY", false}, {"OnXY", false}, {"OnX", true}, {"set OnXY", true},
      {"OnXY", true}, {"OnXY", true}, {"", true}, {"", true}, {"On", true}};
  for (const auto& [ask, taken] : asks) {
    if (ask.rfind("empty ", 0) == 0) {
      r->On(ask.substr(6), {});
      continue;
    }
    if (ask.rfind("set ", 0) == 0) {
      const std::string n = ask.substr(4);
      r->On(n, [&seen, n](const std::string& t) { seen = "[" + n + "]" + t; });
      continue;
    }
    seen.clear();
    EXPECT_EQ(r->Receive(ask, "?"), taken) << ask;
    EXPECT_EQ(r->Handles(ask), taken) << ask;
    EXPECT_EQ(seen, taken ? "[" + ask + "]?" : "") << ask;
  }
  // More names in turn than are remembered, three times round, with strangers between.
  for (int round = 0; round < 3; ++round)
    for (const std::string& n : names) {
      seen.clear();
      EXPECT_TRUE(r->Receive(n, "*")) << n;
      EXPECT_EQ(seen, "[" + n + "]*") << n;
      EXPECT_FALSE(r->Receive(n + "Q", "*")) << n;
    }
}

// A handler lives until it returns though it replaces itself or grows its receiver's list while
// it runs; an earlier receiver's handler that changes a later receiver's is followed; an empty
// handler handles nothing.
TEST_F(NativePluginTest, HandlersChangedWhileTheyRunTakeEffectForTheNextCall) {
  // Tells when the handler that owns it is gone.
  struct Witness {
    bool* gone;
    explicit Witness(bool* g) : gone(g) {}
    Witness(const Witness& o) : gone(o.gone) {}
    ~Witness() { *gone = true; }
  };
  auto go = GameObject::Create("Bridge");
  auto* a = go->AddComponent<MessageReceiver>();
  auto* b = go->AddComponent<MessageReceiver>();
  std::string seen;
  bool firstGone = false;
  a->On("M", [&, w = std::make_shared<Witness>(&firstGone)](const std::string& t) {
    a->On("M", [&](const std::string& u) { seen += "A2" + u; });  // replaces itself
    for (int i = 0; i < 40; ++i) a->On("Other" + std::to_string(i), [](const std::string&) {});
    seen += firstGone ? "gone" : "a" + t;  // its captures still live
    b->On("M", [&](const std::string& u) { seen += "B2" + u; });  // the next receiver's handler
  });
  b->On("M", [&](const std::string& t) { seen += "b" + t; });
  EXPECT_TRUE(DeliverMessage("Bridge", "M", "1"));
  EXPECT_EQ(seen, "a1B21");
  EXPECT_TRUE(firstGone);  // let go once it returned
  EXPECT_TRUE(DeliverMessage("Bridge", "M", "2"));
  EXPECT_EQ(seen, "a1B21A22B22");

  a->On("Throws", [&](const std::string&) {
    for (int i = 0; i < 40; ++i) a->On("More" + std::to_string(i), [](const std::string&) {});
    throw std::runtime_error("broke after growing");
  });
  EXPECT_TRUE(DeliverMessage("Bridge", "Throws", ""));
  EXPECT_TRUE(Log::CapturedContains("handler Throws on 'Bridge' threw: broke after growing"));

  a->On("Empty", nullptr);
  EXPECT_FALSE(a->Handles("Empty"));
  EXPECT_FALSE(a->Receive("Empty", "x"));
  EXPECT_FALSE(DeliverMessage("Bridge", "Empty", "x"));
}

// Messages to one name go to the object a search by that name finds, step after step, while
// objects of that name come, go, turn inactive, move under an inactive parent or change names.
TEST_F(NativePluginTest, MessagesGoWhereTheSearchByNameFindsAsObjectsChange) {
  std::string seen;
  std::map<const GameObject*, std::string> tags;
  auto make = [&](const std::string& name, const std::string& tag, GameObject* parent = nullptr) {
    auto go = GameObject::Create(name, parent);
    go->AddComponent<MessageReceiver>()->On("M", [&seen, tag](const std::string&) { seen += tag; });
    tags[go.get()] = tag;
    return go;
  };
  auto a = make("Bridge", "a");
  a->DontDestroyOnLoad();  // the persistent scene's roots come after the active scene's
  auto holder = GameObject::Create("Holder");
  std::shared_ptr<GameObject> b, c;
  auto destroy = [&](std::shared_ptr<GameObject>& go) {
    tags.erase(go.get());
    GameObject::DestroyImmediate(go.get());
    go.reset();
  };
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"a alone", [] {}},
      {"b ahead of a", [&] { b = make("Bridge", "b"); }},
      {"b gone", [&] { destroy(b); }},
      {"a inactive", [&] { a->SetActive(false); }},
      {"a active", [&] { a->SetActive(true); }},
      {"a renamed", [&] { a->SetName("Bridge2"); }},
      {"c takes the name", [&] { c = make("Bridge", "c", holder.get()); }},
      {"holder inactive", [&] { holder->SetActive(false); }},
      {"a named back", [&] { a->SetName("Bridge"); }},
      {"a under the inactive holder", [&] { a->SetParent(holder.get()); }},
      {"holder active, two under it", [&] { holder->SetActive(true); }},
      {"c renamed", [&] { c->SetName("Other"); }},
      {"a destroyed, n made", [&] {
         destroy(a);
         b = make("Bridge", "n");
       }},
  };
  for (const auto& [what, step] : steps) {
    step();
    for (int again = 0; again < 2; ++again) {  // the second message finds what the first kept
      const GameObject* found = GameObject::FindObject("Bridge");
      seen.clear();
      EXPECT_EQ(DeliverMessage("Bridge", "M", ""), found != nullptr) << what;
      EXPECT_EQ(seen, found ? tags.at(found) : "") << what;
    }
  }
}

}  // namespace
}  // namespace quorin::engine
