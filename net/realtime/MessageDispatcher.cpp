/*
 * Keeps the handler table and decides when a replaced handler may be destroyed. Changes to the
 * table pass through Retire, which keeps the old handler while a dispatch runs, as it may be the
 * one running.
 */
#include "net/realtime/MessageDispatcher.h"

namespace quorin::quorinnet {

MessageDispatcher& MessageDispatcher::Instance() {
  static MessageDispatcher instance;
  return instance;
}

void MessageDispatcher::SetDispatcher(int32_t msgno, DelegateAction daction) {
  SetHandler(msgno, daction ? std::make_shared<DelegateAction>(std::move(daction)) : nullptr);
}

std::shared_ptr<MessageDispatcher::DelegateAction> MessageDispatcher::Handler(int32_t msgno) const {
  auto it = actions_.find(msgno);
  return it == actions_.end() ? nullptr : it->second;
}

void MessageDispatcher::SetHandler(int32_t msgno, std::shared_ptr<DelegateAction> action) {
  // `lastAction_` is a raw pointer into the table, so it must go before the entry changes.
  lastKey_ = kNoKey;
  lastAction_ = nullptr;
  std::shared_ptr<DelegateAction> old;
  auto it = actions_.find(msgno);
  if (it != actions_.end()) {
    old = std::move(it->second);
    if (action) it->second = std::move(action);
    else actions_.erase(it);
  } else if (action) {
    actions_.emplace(msgno, std::move(action));
  }
  Retire(std::move(old));
}

void MessageDispatcher::Clear() {
  lastKey_ = kNoKey;
  lastAction_ = nullptr;
  auto all = std::move(actions_);
  actions_.clear();
  for (auto& [msgno, action] : all) Retire(std::move(action));
}

void MessageDispatcher::LetRetiredGo() {
  // With two dispatches nested and a handler waiting, `running_` is 5, then 3, then 1 as they
  // return; only that 1 leads here, and clearing the bit makes it 0.
  auto gone = std::move(retired_);
  retired_.clear();
  running_ &= ~kRetiredWaiting;
}

void MessageDispatcher::Retire(std::shared_ptr<DelegateAction> old) {
  if (!old || running_ < kRunningStep) return;
  retired_.push_back(std::move(old));
  running_ |= kRetiredWaiting;
}

bool MessageDispatcher::DispatchOneMessage(Protocol& protocol) {
  return Dispatch(protocol.msgno, protocol.stream ? &*protocol.stream : nullptr);
}

MessageDispatcher::DelegateAction* MessageDispatcher::Find(int32_t msgno) {
  auto it = actions_.find(msgno);
  if (it == actions_.end() || !it->second) return nullptr;
  // A miss is not cached, so a handler registered later is found.
  lastKey_ = static_cast<uint32_t>(msgno);
  lastAction_ = it->second.get();
  return lastAction_;
}

}  // namespace quorin::quorinnet
