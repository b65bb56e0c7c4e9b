#include "net/realtime/MessageDispatcher.h"

namespace quorin::quorinnet {

MessageDispatcher& MessageDispatcher::Instance() {
  static MessageDispatcher instance;
  return instance;
}

void MessageDispatcher::SetDispatcher(int32_t msgno, DelegateAction daction) {
  if (daction)
    DelegateActions[msgno] = std::make_shared<DelegateAction>(std::move(daction));
  else
    DelegateActions.erase(msgno);
}

bool MessageDispatcher::DispatchOneMessage(Protocol& protocol) {
  auto it = DelegateActions.find(protocol.msgno);
  if (it == DelegateActions.end()) return false;
  std::shared_ptr<DelegateAction> action = it->second;
  PayloadStream* stream = protocol.stream ? &*protocol.stream : nullptr;
  (*action)(protocol.msgno, stream);
  return true;
}

}  // namespace quorin::quorinnet
