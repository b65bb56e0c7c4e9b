// Small UI helpers: two-digit numbers, durations written with the unit characters 天 (day),
// 时 (hour), 分 (minute) and 秒 (second), and the jumps to a rider's or an organiser's page
// (which the app shell wires to its pages with SetPageJumps).
//
//   UiUtils::Two(7);                       // "07"
//   UiUtils::parseTimeSeconds(3725, 1);    // "01时02分"
//   UiUtils::setRuzoRId(42); UiUtils::jumpToRuzoRMainPage();
//
// The text helpers may run on any thread; the jumps on the main thread only.
#pragma once

#include <functional>
#include <string>

namespace quorin {

class UiUtils {
 public:
  // The number, with "0" in front when it is 9 or less.
  static std::string Two(int n);
  // A duration: below a minute "SS秒"; below an hour "MM分SS秒"; below a day "HH时MM分" (type
  // not 0) or "H时M分S秒" unpadded (type 0); from a day on "D天HH时MM分" (type not 0) or
  // "D天H时M分S秒" unpadded (type 0).
  static std::string parseTimeSeconds(int t, int type);

  // What the jumps act on; the app shell installs them.
  struct PageJumps {
    std::function<void(int userId)> showUserPage;  // remembers the rider and shows the user page
    std::function<void(int ruzorId)> setRuzoRId;   // stores the organiser to show
    std::function<int()> ruzoRId;                  // the stored organiser id
    std::function<void()> showRuzoRMainPage;       // opens the organiser page, others stay open
  };
  static void SetPageJumps(PageJumps jumps);
  // The jumps installed so far (to add one without dropping the others).
  static PageJumps GetPageJumps();
  // Shows the user page of `userId`.
  static void jumpToUserMainPage(int userId);
  static void setRuzoRId(int ruzorId);
  // Opens the organiser page when a stored organiser id is above 0; otherwise nothing.
  static void jumpToRuzoRMainPage();
};

}  // namespace quorin
