// Per road and travel direction, the bikes on it in road order (largest distance at the head),
// so that drafting, lanes and neighbour look-ups find the riders just ahead and behind.
//
//   NearbyBoard board(2000, 3);
//   BoardNode* n = board.AddNew(BoardNode::Make(bikeModel, motionController));
//   board.AdjustBoardsPosition(n);      // once a second, after the bike moved
//
// Main thread only. Nodes are owned by whoever made them (the bike) and unlink themselves when
// destroyed.
#pragma once

#include <memory>

#include "ride/routes/CatumRomTracker.h"

namespace quorin {

class MBike;
class NearbyBoard;

// One bike's place in a board (the board item and its list node in one).
class BoardNode {
 public:
  BoardNode(MBike* bike, TrackerOwner* owner) : bike(bike), owner(owner) {}
  ~BoardNode();
  BoardNode(const BoardNode&) = delete;
  BoardNode& operator=(const BoardNode&) = delete;
  static std::unique_ptr<BoardNode> Make(MBike* bike, TrackerOwner* owner) {
    return std::make_unique<BoardNode>(bike, owner);
  }

  MBike* bike;
  TrackerOwner* owner;
  // The bike's road (none before it is placed).
  CatmullRomSpline* Route() const;
  // The bike's distance on its road.
  float CurrentDistance() const;

  BoardNode* Previous() const { return prev_; }  // toward the head (larger distances)
  BoardNode* Next() const { return next_; }      // toward the tail (smaller distances)
  NearbyBoard* List() const { return board_; }

 private:
  friend class NearbyBoard;
  BoardNode* prev_ = nullptr;
  BoardNode* next_ = nullptr;
  NearbyBoard* board_ = nullptr;
};

class NearbyBoard {
 public:
  NearbyBoard(float searchDistance, int halfCount)
      : searchDistance(searchDistance), halfCount(halfCount) {}
  ~NearbyBoard();
  NearbyBoard(const NearbyBoard&) = delete;
  NearbyBoard& operator=(const NearbyBoard&) = delete;

  float searchDistance;
  int halfCount;

  // Inserts the node in order (before the first node whose distance <= its own) and returns it.
  BoardNode* AddNew(BoardNode* node);
  // Inserts a node that is in no board, in order.
  void _InsertNew(BoardNode* node);
  // Removes the node from whichever board holds it.
  static void RemoveFromBoards(BoardNode* node);
  // Moves the node into this board, or to its sorted place in it.
  void AdjustBoardsPosition(BoardNode* node);

  BoardNode* Head() const { return head_; }
  BoardNode* Tail() const { return tail_; }
  int Count() const { return count_; }

 private:
  void LinkBefore(BoardNode* node, BoardNode* at);  // at == nullptr: append at the tail
  void LinkAfter(BoardNode* node, BoardNode* at);
  void Unlink(BoardNode* node);
  BoardNode* head_ = nullptr;
  BoardNode* tail_ = nullptr;
  int count_ = 0;
};

}  // namespace quorin
