// A system library loaded when first needed (dlopen, for the process's life), its functions
// looked up by name into pointers of the headers' own declarations: a program built against the
// headers alone maps the library, and all it brings, only in the runs that use it.
//
//   struct HarfBuzz { decltype(&::hb_shape) hb_shape = nullptr; };
//   const HarfBuzz* hb = engine::SharedLibrary::Once<HarfBuzz>("libharfbuzz.so.0", "HarfBuzz",
//       [](engine::SharedLibrary& so, HarfBuzz& t) { so.Find("hb_shape", t.hb_shape); }, &why);
//   if (hb) hb->hb_shape(font, buffer, nullptr, 0);
//
// Any thread (one object on one thread at a time).
#pragma once

#include <string>
#include <utility>

namespace quorin::engine {

class SharedLibrary {
 public:
  // Opens `soname`; false with the failure ("<what> cannot be loaded (...)").
  bool Open(const char* soname, const char* what);
  // Looks `name` up into `fn` (nullptr when missing, and the first missing name is the failure).
  template <typename F>
  void Find(const char* name, F& fn) {
    fn = reinterpret_cast<F>(Symbol(name));
  }
  // "" while everything was found.
  const std::string& failure() const { return failure_; }

  // The table of functions `fill` finds in `soname`, loaded on the first call for that table:
  // the table, or nullptr with the failure in `why` (the same answer on every call).
  template <typename Table>
  static const Table* Once(const char* soname, const char* what, void (*fill)(SharedLibrary&, Table&), std::string* why) {
    static const std::pair<Table, std::string> loaded = [&] {
      Table table{};
      SharedLibrary so;
      if (so.Open(soname, what)) fill(so, table);
      return std::make_pair(table, so.failure());
    }();
    if (loaded.second.empty()) return &loaded.first;
    if (why) *why = loaded.second;
    return nullptr;
  }

 private:
  void* Symbol(const char* name);
  void* handle_ = nullptr;
  std::string what_, failure_;
};

}  // namespace quorin::engine
