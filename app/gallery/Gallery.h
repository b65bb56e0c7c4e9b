// The gallery's pictures: a group of pages is walked in one process on the local services, and
// each state it reaches is drawn, checked for layout faults and written as NAME.png, with a line
// in GROUP.tsv (name, title, findings) that the index reads.
//
//   Gallery g(dir, "home");
//   g.Take("home", "Home page");
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorin::app {
class LocalServices;
}

namespace quorin::app::gallery {

class Gallery {
 public:
  Gallery(std::string dir, std::string group);
  ~Gallery();
  // Lets the pages settle (a few frames and `seconds` of the loop), draws the screen, runs the
  // layout check and writes NAME.png and its line.
  void Take(const std::string& name, const std::string& title, double seconds = 0.5);
  // Notes a state the group could not reach (the whole gallery then fails).
  void Fail(const std::string& name, const std::string& why);
  int taken() const { return taken_; }

 private:
  std::string dir_, group_;
  int taken_ = 0;
};

// One group of pages: its name and the walk that takes their pictures; false when the walk
// could not go on.
struct Group {
  const char* name;
  std::function<bool(Gallery&)> walk;
  bool chinese = false;  // drawn with Chinese chosen (the app's first start on a Chinese desktop)
};
// Every group, in the order of the index.
const std::vector<Group>& Groups();
// The local services the groups' walks use (set before a walk).
void SetServices(LocalServices* services);

}  // namespace quorin::app::gallery
