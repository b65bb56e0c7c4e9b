// quorin_gallery DIR [--jobs N] [--group NAME]: draws every page and scene of the app in its main
// states on the local services, one PNG each in DIR, with DIR/index.html showing them all by
// name. Each group of pages runs in a process of its own (the app's root state is one per
// process); the layout check runs on every picture. Exit code 1 when a group could not reach
// its pages, a picture is missing, or the check found a fault a person would see (a text out
// of its box, an image without a picture, overlapping widgets, a page seen through another, an
// invisible control, an unfilled text, weak contrast) that is not listed in GalleryExceptions.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/AppDisplay.h"
#include "local/LocalServices.h"
#include "app/gallery/Gallery.h"
#include "rewards/activity/ActivityBanner.h"
#include "rewards/activity/UserActivityBroadcastUI.h"
#include "app/gallery/GalleryExceptions.h"
#include "app/gallery/GalleryLanguage.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/image/Image.h"
#include "engine/media/ScreenCapture.h"
#include "engine/render/LayoutCheck.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "testing/TempDataDir.h"

extern char** environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIN_GALLERY_LEAK_CHECK 1
#endif
#endif
#if !defined(QUORIN_GALLERY_LEAK_CHECK) && defined(__SANITIZE_ADDRESS__)
#define QUORIN_GALLERY_LEAK_CHECK 1
#endif
#ifdef QUORIN_GALLERY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace quorin::app::gallery {
namespace {

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

std::string Field(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\t' || c == '\n') c = ' ';
  return out;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : line) {
    if (c == '\t') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Runs one group in this process; 0 when its walk went through.
int RunGroup(const std::string& dir, const std::string& name) {
  const Group* group = nullptr;
  for (const Group& g : Groups())
    if (name == g.name) group = &g;
  if (!group) {
    std::cerr << "no group " << name << "\n";
    return 2;
  }
  engine::Log::SetEcho(std::getenv("GALLERY_ECHO") != nullptr);
  // The Chinese pages: the app's first start on a Chinese desktop chooses Chinese.
  if (group->chinese) {
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
  }
  testing::TempDataDir data;
  engine::MainLoop::Reset();
  LocalServices services;
  std::string error;
  Gallery gallery(dir, name);
  if (!services.Start(&error)) {
    gallery.Fail(name, "the local services did not start: " + error);
    return 1;
  }
  GalleryLanguage::Watch(services);
  AppDisplay pictures;
  if (!pictures.Start(DisplayOptions{}, false, &error)) {
    gallery.Fail(name, "the pictures did not start: " + error);
    return 1;
  }
  SetServices(&services);
  bool ok = group->walk(gallery);
  SetServices(nullptr);
  if (!ok) gallery.Fail(name, "the walk stopped");
  // Every request the app sent on the way has a server: one without fails the group.
  for (const std::string& request : services.Unrouted()) {
    gallery.Fail(name, "the local services have no route for " + request);
    ok = false;
  }
  engine::MainLoop::Reset();
  return ok ? 0 : 1;
}

struct Entry {
  std::string name, title, group;
  std::vector<std::string> errors;  // findings that fail the gallery
  std::vector<std::string> notes;   // weak contrast, controls of two panels overlapping: listed, not failing
};

int RunAll(const std::string& dir, int jobs) {
  auto started = std::chrono::steady_clock::now();
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::map<pid_t, std::string> running;
  std::map<std::string, int> exitCodes;
  size_t next = 0;
  const auto& groups = Groups();
  while (next < groups.size() || !running.empty()) {
    while (next < groups.size() && static_cast<int>(running.size()) < jobs) {
      std::string g = groups[next++].name;
      std::filesystem::remove(std::filesystem::path(dir) / (g + ".tsv"));
      std::vector<std::string> args = {self, dir, "--group", g};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        exitCodes[g] = 127;
        continue;
      }
      running[pid] = g;
    }
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    exitCodes[it->second] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::cout << it->second << ": " << (exitCodes[it->second] == 0 ? "done" : "FAILED") << "\n" << std::flush;
    running.erase(it);
  }

  std::vector<Entry> entries;
  std::vector<std::string> failures;
  for (const Group& g : groups) {
    if (exitCodes[g.name] != 0) failures.push_back(std::string(g.name) + ": the group exited with " + std::to_string(exitCodes[g.name]));
    std::ifstream in(std::filesystem::path(dir) / (std::string(g.name) + ".tsv"));
    std::string line;
    std::map<std::string, size_t> byName;
    while (std::getline(in, line)) {
      auto p = Split(line);
      if (p[0] == "shot" && p.size() >= 3) {
        byName[p[1]] = entries.size();
        entries.push_back({p[1], p[2], g.name, {}, {}});
        if (!std::filesystem::exists(std::filesystem::path(dir) / (p[1] + ".png"))) entries.back().errors.push_back("no picture written");
      } else if (p[0] == "finding" && p.size() >= 5 && byName.count(p[1])) {
        auto& e = entries[byName[p[1]]];
        (p[2] == "note" ? e.notes : e.errors).push_back(p[4]);
      } else if (p[0] == "fail" && p.size() >= 3) {
        failures.push_back(std::string(g.name) + ": " + p[1] + ": " + p[2]);
      }
    }
  }
  std::ofstream html(std::filesystem::path(dir) / "index.html");
  html << "<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorin gallery</title><style>"
          "body{background:#14161c;color:#ddd;font-family:sans-serif}h2{margin:24px 8px 4px}"
          ".sheet{display:flex;flex-wrap:wrap}figure{margin:8px;width:384px}"
          "img{width:384px;border:1px solid #333}figcaption{font-size:13px}.bad{color:#ff6849}.note{color:#c9a030}</style></head><body>"
          "<h1>Quorin gallery: "
       << entries.size() << " pictures</h1>\n";
  std::string group;
  int errors = 0, notes = 0;
  for (const Entry& e : entries) {
    if (e.group != group) {
      if (!group.empty()) html << "</div>\n";
      group = e.group;
      html << "<h2>" << Escape(group) << "</h2><div class=\"sheet\">\n";
    }
    html << "<figure><a href=\"" << Escape(e.name) << ".png\"><img src=\"" << Escape(e.name) << ".png\" alt=\""
         << Escape(e.title) << "\"></a><figcaption>" << Escape(e.title) << " <small>(" << Escape(e.name) << ")</small>";
    for (auto& x : e.errors) html << "<br><span class=\"bad\">" << Escape(x) << "</span>";
    for (auto& x : e.notes) html << "<br><span class=\"note\">" << Escape(x) << "</span>";
    html << "</figcaption></figure>\n";
    for (auto& x : e.errors) std::cout << e.name << ": " << x << "\n";
    for (auto& x : e.notes) std::cout << e.name << ": note: " << x << "\n";
    errors += static_cast<int>(e.errors.size());
    notes += static_cast<int>(e.notes.size());
  }
  if (!group.empty()) html << "</div>\n";
  html << "</body></html>\n";
  for (auto& f : failures) std::cout << f << "\n";
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%zu pictures, %d layout errors (missing pictures among them), %d notes, %zu groups failed, %.0f s\n",
              entries.size(), errors, notes, failures.size(), seconds);
  bool ok = errors == 0 && failures.empty() && entries.size() >= 80;
  if (entries.size() < 80) std::printf("fewer than 80 pictures\n");
  return ok ? 0 : 1;
}

}  // namespace

// GALLERY_PROBE="X,Y" (picture pixels from the top left) lists what is drawn there in each
// picture: the path, rectangle and picture or text of every graphic covering the point.
// GALLERY_TEXTS=1 lists every text drawn in each picture, with its path.
void Probe(const std::string& picture) {
  const char* at = std::getenv("GALLERY_PROBE");
  const bool texts = std::getenv("GALLERY_TEXTS") != nullptr;
  if (!at && !texts) return;
  float px = 0, py = 0;
  if (at && std::sscanf(at, "%f,%f", &px, &py) != 2) return;
  engine::Rect screen = engine::ui::Canvas::ScreenRect();
  engine::Vector2 p{px, screen.height - py};
  std::function<void(const engine::GameObject*, const std::string&)> visit = [&](const engine::GameObject* go,
                                                                                 const std::string& path) {
    if (!go->activeInHierarchy()) return;
    engine::Rect r = engine::ui::RectTransform::WorldRectOf(go);
    if (texts)
      for (auto& c : go->components())
        if (auto* t = dynamic_cast<const engine::ui::Text*>(c.get()); t && c->enabled() && !t->text.empty())
          std::printf("text %s: %s \"%s\"\n", picture.c_str(), path.c_str(), t->text.c_str());
    if (at && r.Contains(p)) {
      for (auto& c : go->components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const engine::ui::Image*>(c.get()); img && img->color.a > 0)
          std::printf("probe %s: %s image \"%s\" a=%.2f at %.0f,%.0f %.0fx%.0f\n", picture.c_str(), path.c_str(),
                      img->sprite.c_str(), img->color.a, r.x, r.y, r.width, r.height);
        if (auto* t = dynamic_cast<const engine::ui::Text*>(c.get()); t && !t->text.empty())
          std::printf("probe %s: %s text \"%s\" at %.0f,%.0f %.0fx%.0f\n", picture.c_str(), path.c_str(),
                      t->text.substr(0, 30).c_str(), r.x, r.y, r.width, r.height);
      }
    }
    for (auto& ch : go->children()) visit(ch.get(), path + "/" + ch->name());
  };
  for (const engine::ui::Canvas* c : engine::ui::Canvas::All())
    if (c->gameObject() && c->IsActiveAndEnabled() && c->SortingCanvas() == c) visit(c->gameObject(), c->gameObject()->name());
}

Gallery::Gallery(std::string dir, std::string group) : dir_(std::move(dir)), group_(std::move(group)) {}
Gallery::~Gallery() = default;

// True while a banner strip is between two of its pictures (the picture would catch it
// half-slid).
static bool BannerSliding() {
  bool sliding = false;
  std::function<void(const engine::GameObject*)> visit = [&](const engine::GameObject* go) {
    if (sliding || !go->activeInHierarchy()) return;
    if (auto* b = go->GetComponent<ActivityBanner>(); b && b->mNeedMove) sliding = true;
    for (auto& ch : go->children()) visit(ch.get());
  };
  for (const engine::ui::Canvas* c : engine::ui::Canvas::All())
    if (c->gameObject() && c->IsActiveAndEnabled() && c->SortingCanvas() == c) visit(c->gameObject());
  return sliding;
}

void Gallery::Take(const std::string& name, const std::string& title, double seconds) {
  auto& loop = engine::MainLoop::Get();
  loop.RunFrames(2);
  if (seconds > 0) loop.RunFor(seconds);
  for (int i = 0; i < 120 && BannerSliding(); ++i) loop.RunFrames(1);
  engine::Image shot = engine::ScreenCapture::CaptureScreenshotAsImage();
  // Nothing of what lies under a page may be seen through it.
  engine::render::LayoutCheck::SetPages(IsPage);
  engine::render::LayoutCheck::SetExceptions(DesignedExceptions());
  GalleryLanguage::Install();
  std::vector<engine::render::LayoutFinding> findings = engine::render::LayoutCheck::Run();
  // A page drawn with Chinese chosen shows the app's Chinese texts.
  if (const std::string lang = GalleryLanguage::Language(); lang != "en" && GalleryLanguage::ChineseTextsSeen() == 0) {
    engine::render::LayoutFinding f;
    f.kind = engine::render::LayoutFinding::Kind::Language;
    f.path = name;
    f.detail = "no text in Chinese on a page drawn with " + lang + " chosen";
    if (!engine::render::LayoutCheck::Excepted(f)) findings.push_back(std::move(f));
  }
  if (!shot.Empty()) {
    for (auto& f : engine::render::LayoutCheck::Seen(shot)) findings.push_back(std::move(f));
    // What lies on top of what: messages over buttons, letters over letters, bare figures.
    for (auto& f : engine::render::LayoutCheck::Stacked(shot)) findings.push_back(std::move(f));
  }
  // Listed as notes, not failing: controls of two panels that overlap, and the findings of a
  // picture listed as a known failure while its page is mended. A ride screen (its panels all
  // over the one display) fails on what lies across its panels: texts over texts, controls of
  // two panels over each other and controls outside their panel.
  std::vector<engine::render::LayoutFinding> notes = engine::render::LayoutCheck::ControlsAcrossPanels();
  if (RideScreen(name)) {
    for (auto& f : notes) findings.push_back(std::move(f));
    notes.clear();
    if (!shot.Empty())
      for (auto& f : engine::render::LayoutCheck::AcrossPanels(shot)) findings.push_back(std::move(f));
  }
  // Figures without a caption are listed as warnings while their pages are mended.
  for (auto& f : findings)
    if (f.kind == engine::render::LayoutFinding::Kind::BareValue) {
      f.detail = "warning: " + f.detail;
      notes.push_back(f);
    }
  std::erase_if(findings, [](const engine::render::LayoutFinding& f) { return f.kind == engine::render::LayoutFinding::Kind::BareValue; });
  // A ride screen's texts over texts are found by both checks: each is listed once.
  std::set<std::string> listed;
  std::erase_if(findings, [&](const engine::render::LayoutFinding& f) { return !listed.insert(f.Describe()).second; });
  std::set<engine::render::LayoutFinding::Kind> known;
  std::erase_if(findings, [&](engine::render::LayoutFinding& f) {
    if (!FindKnownFailure(name, f.kind)) return false;
    known.insert(f.kind);
    f.detail = "known, being mended: " + f.detail;
    notes.push_back(std::move(f));
    return true;
  });
  for (const KnownFailure& k : KnownFailures())
    if (name == k.picture && !known.count(k.kind)) {
      engine::render::LayoutFinding f;
      f.kind = k.kind;
      f.path = name;
      f.detail = "listed as a known failure, but the picture passes now: take it off the list";
      notes.push_back(std::move(f));
    }
  Probe(name);
  std::ofstream out(std::filesystem::path(dir_) / (group_ + ".tsv"), std::ios::app);
  std::string file = (std::filesystem::path(dir_) / (name + ".png")).string();
  if (shot.Empty() || shot.SaveFile(file) != engine::ImageError::None) {
    out << "fail\t" << Field(name) << "\tthe picture could not be written\n";
    return;
  }
  out << "shot\t" << Field(name) << "\t" << Field(title) << "\n";
  for (auto& f : notes) out << "finding\t" << Field(name) << "\tnote\t" << Field(f.sprite) << "\t" << Field(f.Describe()) << "\n";
  for (auto& f : findings) {
    const char* kind = f.kind == engine::render::LayoutFinding::Kind::MissingPicture ? "picture" : "layout";
    out << "finding\t" << Field(name) << "\t" << kind << "\t" << Field(f.sprite) << "\t" << Field(f.Describe()) << "\n";
  }
  ++taken_;
  std::cout << name << " (" << findings.size() << " findings)\n" << std::flush;
}

void Gallery::Fail(const std::string& name, const std::string& why) {
  std::ofstream out(std::filesystem::path(dir_) / (group_ + ".tsv"), std::ios::app);
  out << "fail\t" << Field(name) << "\t" << Field(why) << "\n";
  std::cerr << name << ": " << why << "\n";
}

}  // namespace quorin::app::gallery

int main(int argc, char** argv) {
  std::string dir, group;
  int jobs = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--group" && i + 1 < argc) group = argv[++i];
    else if (a == "--jobs" && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
    else if (dir.empty() && a[0] != '-') dir = a;
    else {
      std::cerr << "usage: quorin_gallery DIR [--jobs N] [--group NAME]\n";
      return 2;
    }
  }
  if (dir.empty()) {
    std::cerr << "usage: quorin_gallery DIR [--jobs N] [--group NAME]\n";
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "cannot make " << dir << ": " << ec.message() << "\n";
    return 2;
  }
  if (!group.empty()) {
    // The award ticker plays at once (no wait before its first line), so that the task centre's
    // picture shows a line running through it.
    quorin::UserActivityBroadcastUI::random = [](int lo, int) { return lo - 1; };
    const int code = quorin::app::gallery::RunGroup(dir, group);
#ifdef QUORIN_GALLERY_LEAK_CHECK
    // The leak check runs here, while every thread left is idle, rather than at exit, where the
    // GL driver's and the libraries' exit handlers take their threads down around it.
    __lsan_do_leak_check();
#endif
    return code;
  }
  return quorin::app::gallery::RunAll(dir, jobs);
}
