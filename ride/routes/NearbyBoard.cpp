/*
 * Keeps nodes in a doubly linked list sorted by distance along the road, farthest first. The links
 * and the board pointer sit in the node itself, so a node is on at most one board and the board
 * does not own it. Distances are read live from the owner's cursor, so a node that moved can be
 * out of order until AdjustBoardsPosition runs for it.
 */
#include "ride/routes/NearbyBoard.h"

namespace quorin {

BoardNode::~BoardNode() { NearbyBoard::RemoveFromBoards(this); }

CatmullRomSpline* BoardNode::Route() const {
  const CatumRomTracker* t = owner ? owner->Tracker() : nullptr;
  return t ? t->route : nullptr;
}

float BoardNode::CurrentDistance() const {
  const CatumRomTracker* t = owner ? owner->Tracker() : nullptr;
  return t ? t->currentDistance : 0.0f;
}

// Unlinking clears each node's board pointer, so a node that outlives the board does not reach
// back into it.
NearbyBoard::~NearbyBoard() {
  while (head_) Unlink(head_);
}

void NearbyBoard::LinkBefore(BoardNode* node, BoardNode* at) {
  node->board_ = this;
  ++count_;
  if (!at) {
    node->prev_ = tail_;
    node->next_ = nullptr;
    if (tail_) tail_->next_ = node;
    else head_ = node;
    tail_ = node;
    return;
  }
  node->next_ = at;
  node->prev_ = at->prev_;
  if (at->prev_) at->prev_->next_ = node;
  else head_ = node;
  at->prev_ = node;
}

void NearbyBoard::LinkAfter(BoardNode* node, BoardNode* at) {
  if (!at) {  // at the head
    LinkBefore(node, head_);
    return;
  }
  LinkBefore(node, at->next_);
}

void NearbyBoard::Unlink(BoardNode* node) {
  if (node->prev_) node->prev_->next_ = node->next_;
  else head_ = node->next_;
  if (node->next_) node->next_->prev_ = node->prev_;
  else tail_ = node->prev_;
  node->prev_ = node->next_ = nullptr;
  node->board_ = nullptr;
  --count_;
}

BoardNode* NearbyBoard::AddNew(BoardNode* node) {
  RemoveFromBoards(node);
  _InsertNew(node);
  return node;
}

void NearbyBoard::_InsertNew(BoardNode* node) {
  float x = node->CurrentDistance();
  // The walk stops at an equal distance, so a new node goes ahead of those already there.
  BoardNode* at = head_;
  while (at && at->CurrentDistance() > x) at = at->next_;
  LinkBefore(node, at);
}

void NearbyBoard::RemoveFromBoards(BoardNode* node) {
  if (node && node->board_) node->board_->Unlink(node);
}

void NearbyBoard::AdjustBoardsPosition(BoardNode* node) {
  if (!node) return;
  if (node->board_ != this) {
    RemoveFromBoards(node);
    _InsertNew(node);
    return;
  }
  if (count_ < 2) return;
  float x = node->CurrentDistance();
  // Strict comparisons leave ties in place. In 90, 70, 50, the first node dropping to 60 lands
  // before 50; the place is found first because Unlink clears the node's links.
  if (node->next_ && x < node->next_->CurrentDistance()) {
    BoardNode* at = node->next_;
    while (at && x < at->CurrentDistance()) at = at->next_;
    Unlink(node);
    LinkBefore(node, at);  // at == nullptr: the tail
  } else if (node->prev_ && x > node->prev_->CurrentDistance()) {
    BoardNode* at = node->prev_;
    while (at && x > at->CurrentDistance()) at = at->prev_;
    Unlink(node);
    LinkAfter(node, at);  // at == nullptr: the head
  }
}

}  // namespace quorin
