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
  // Calls the handler of `protocol.msgno` when one is registered; otherwise does nothing.
  // Returns whether a handler ran.
  bool DispatchOneMessage(Protocol& protocol);
  // Forgets every handler (tests, shutdown).
  void Clear() { DelegateActions.clear(); }

  // Handlers by number; shared so that a handler may replace itself while it runs.
  std::unordered_map<int32_t, std::shared_ptr<DelegateAction>> DelegateActions;
};

}  // namespace quorin::quorinnet
