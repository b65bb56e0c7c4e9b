// Delivers real-time messages on the main thread to the handler registered for their number.
//
//   MessageDispatcher::Instance().SetDispatcher(Message::MSG_RIDING_INFO_SYNC,
//       [](int32_t msgno, PayloadStream* stream) { ... });
//   MessageDispatcher::Instance().DispatchOneMessage(protocol);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/realtime/Protocol.h"

namespace quorin::quorinnet {

// Main thread only.
class MessageDispatcher {
 public:
  // The handler signature: the message number and the payload stream (null when the message
  // has none, as the link-lost notice).
  using DelegateAction = std::function<void(int32_t msgno, PayloadStream* stream)>;

  // The one instance, created on first use.
  static MessageDispatcher& Instance();

  // Registers `daction` for `msgno`, replacing an earlier one; an empty action unregisters.
  void SetDispatcher(int32_t msgno, DelegateAction daction);
  // The handler registered for `msgno` (null when none), and registering that very handler
  // (null unregisters), for those that stand in front of one and put it back.
  std::shared_ptr<DelegateAction> Handler(int32_t msgno) const;
  void SetHandler(int32_t msgno, std::shared_ptr<DelegateAction> action);
  // Calls the handler of `protocol.msgno` when one is registered; otherwise does nothing.
  // Returns whether a handler ran. A handler may replace or remove itself (or any other)
  // while it runs: the replaced one lives until the outermost dispatch returns.
  bool DispatchOneMessage(Protocol& protocol);
  // The same for a message read elsewhere (a combined frame's entry); `stream` may be null.
  bool Dispatch(int32_t msgno, PayloadStream* stream) {
    DelegateAction* action;
    if (static_cast<uint32_t>(msgno) == lastKey_) action = lastAction_;
    else if (!(action = Find(msgno))) return false;
    // Handlers replaced meanwhile go once no dispatch runs them any more.
    struct Running {
      MessageDispatcher& d;
      explicit Running(MessageDispatcher& d) : d(d) { d.running_ += kRunningStep; }
      ~Running() {
        if ((d.running_ -= kRunningStep) == kRetiredWaiting) d.LetRetiredGo();
      }
    } running(*this);
    (*action)(msgno, stream);
    return true;
  }
  // Forgets every handler (tests, shutdown).
  void Clear();

 private:
  // Lets go of a handler taken out of the table: at once, or after the running dispatch.
  // The handler of `msgno` (null when none), kept as the last one looked up.
  DelegateAction* Find(int32_t msgno);
  void Retire(std::shared_ptr<DelegateAction> old);
  void LetRetiredGo();

  std::unordered_map<int32_t, std::shared_ptr<DelegateAction>> actions_;
  // The handler of the last number dispatched (messages come in runs of one number), valid
  // until the table changes.
  // The last number as its 32 bits, or kNoKey (which no number gives) with no handler kept.
  static constexpr uint64_t kNoKey = ~uint64_t{0};
  uint64_t lastKey_ = kNoKey;
  DelegateAction* lastAction_ = nullptr;
  // The dispatches under way (a handler may dispatch) in steps of kRunningStep, plus
  // kRetiredWaiting while `retired_` holds handlers: the outermost dispatch sees both at once.
  static constexpr int kRetiredWaiting = 1;
  static constexpr int kRunningStep = 2;
  int running_ = 0;
  std::vector<std::shared_ptr<DelegateAction>> retired_;
};

}  // namespace quorin::quorinnet
