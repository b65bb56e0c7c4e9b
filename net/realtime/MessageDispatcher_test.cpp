#include "net/realtime/MessageDispatcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorin::quorinnet {
namespace {

Protocol Msg(int32_t msgno, const std::string& body) { return Protocol{msgno, PayloadStream::FromText(body)}; }

// Handlers that replace or remove themselves and others while messages of one number come in a
// run: each message goes to the handler registered when it is dispatched, and a replaced handler
// (with what it holds) lives exactly until the dispatch that runs it returns.
TEST(MessageDispatcherTest, EachMessageGoesToTheHandlerOfItsMomentAndReplacedOnesLiveOutTheirCall) {
  MessageDispatcher d;
  std::vector<std::string> got;
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> alive = token;
  d.SetDispatcher(5, [&, token](int32_t, PayloadStream* s) {
    got.push_back("first:" + s->ToText());
    if (s->ToText() == "b") {
      d.SetDispatcher(5, [&](int32_t, PayloadStream* s) { got.push_back("second:" + s->ToText()); });
      EXPECT_FALSE(alive.expired()) << "the running handler went while it ran";
      EXPECT_EQ(*token, 1);
    }
  });
  token.reset();
  d.SetDispatcher(6, [&](int32_t, PayloadStream* s) {
    got.push_back("six:" + s->ToText());
    d.SetDispatcher(6, {});  // once only
  });
  std::vector<Protocol> run = {Msg(5, "a"), Msg(5, "b"), Msg(5, "c"), Msg(6, "d"), Msg(6, "e"), Msg(5, "f"), Msg(7, "g")};
  std::vector<bool> ran;
  for (Protocol& p : run) ran.push_back(d.DispatchOneMessage(p));
  EXPECT_EQ(got, (std::vector<std::string>{"first:a", "first:b", "second:c", "six:d", "second:f"}));
  EXPECT_EQ(ran, (std::vector<bool>{true, true, true, true, false, true, false}));
  EXPECT_TRUE(alive.expired()) << "the replaced handler outlived its dispatch";

  // Standing in front of a handler and putting it back; clearing forgets the cached one too.
  auto second = d.Handler(5);
  ASSERT_TRUE(second);
  auto standIn = std::make_shared<MessageDispatcher::DelegateAction>([&](int32_t n, PayloadStream* s) {
    got.push_back("stand-in");
    (*second)(n, s);
  });
  d.SetHandler(5, standIn);
  Protocol h = Msg(5, "h");
  d.DispatchOneMessage(h);
  d.SetHandler(5, second);
  Protocol i = Msg(5, "i");
  d.DispatchOneMessage(i);
  EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()), (std::vector<std::string>{"stand-in", "second:h", "second:i"}));
  d.Clear();
  Protocol j = Msg(5, "j");
  EXPECT_FALSE(d.DispatchOneMessage(j));
  EXPECT_EQ(d.Handler(5), nullptr);
}

// A handler replaced by a dispatch nested in its own call (its handler dispatching a message
// whose handler replaces the outer one) lives until the outermost dispatch returns, and goes
// then; the dispatcher works on as before afterwards.
TEST(MessageDispatcherTest, HandlerReplacedInANestedDispatchLivesUntilTheOutermostReturns) {
  MessageDispatcher d;
  std::vector<std::string> got;
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> alive = token;
  d.SetDispatcher(5, [&, token](int32_t, PayloadStream* s) {
    got.push_back("outer:" + s->ToText());
    Protocol inner = Msg(6, "in");
    EXPECT_TRUE(d.Dispatch(inner.msgno, &*inner.stream));
    EXPECT_FALSE(alive.expired()) << "the running handler went when the nested dispatch returned";
    EXPECT_EQ(*token, 1);
    got.push_back("outer again");
  });
  token.reset();
  d.SetDispatcher(6, [&](int32_t, PayloadStream* s) {
    got.push_back("six:" + s->ToText());
    d.SetDispatcher(5, [&](int32_t, PayloadStream* s) { got.push_back("new five:" + s->ToText()); });
  });
  Protocol a = Msg(5, "a");
  EXPECT_TRUE(d.DispatchOneMessage(a));
  EXPECT_TRUE(alive.expired()) << "the replaced handler outlived the outermost dispatch";
  // Later replacements outside any dispatch go at once; those within one go as it returns.
  auto later = std::make_shared<int>(2);
  std::weak_ptr<int> laterAlive = later;
  d.SetDispatcher(7, [later](int32_t, PayloadStream*) {});
  later.reset();
  d.SetDispatcher(7, {});
  EXPECT_TRUE(laterAlive.expired());
  Protocol b = Msg(5, "b");
  EXPECT_TRUE(d.DispatchOneMessage(b));
  EXPECT_EQ(got, (std::vector<std::string>{"outer:a", "six:in", "outer again", "new five:b"}));
}

// Numbers with no handler, whatever their value, run nothing: on a fresh dispatcher, after a
// run of another number, after their handler went and after everything was forgotten.
TEST(MessageDispatcherTest, NumbersWithoutAHandlerRunNothing) {
  MessageDispatcher d;
  int ran = 0;
  const int32_t numbers[] = {INT32_MIN, -1, 0, 5, 65535, INT32_MAX};
  auto none = [&](const char* when) {
    for (int32_t n : numbers) {
      PayloadStream s = PayloadStream::FromText("x");
      EXPECT_FALSE(d.Dispatch(n, &s)) << when << " " << n;
      EXPECT_FALSE(d.Dispatch(n, nullptr)) << when << " " << n;
    }
  };
  none("fresh");
  d.SetDispatcher(7, [&](int32_t, PayloadStream*) { ++ran; });
  EXPECT_TRUE(d.Dispatch(7, nullptr));
  none("after another number");
  d.SetDispatcher(5, [&](int32_t, PayloadStream*) { ++ran; });
  EXPECT_TRUE(d.Dispatch(5, nullptr));
  d.SetDispatcher(5, {});
  none("after its handler went");
  EXPECT_TRUE(d.Dispatch(7, nullptr));
  d.Clear();
  none("after clearing");
  EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace quorin::quorinnet
