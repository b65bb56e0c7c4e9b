// A stand-in for xdg-desktop-portal on a private D-Bus bus (testing::PrivateBus): owns
// "org.freedesktop.portal.Desktop" and answers the file chooser's OpenFile with the file the
// test chose (or a cancel), and records every address and file that OpenURI was asked to open;
// it answers that it opened them, or, once told, that it has no program for them.
//
//   testing::PrivateBus bus;  bus.Start(&why);
//   testing::FakePortal portal(bus.Address());
//   ASSERT_TRUE(portal.Start(&why));
//   portal.ChooseNext("/tmp/avatar.png");     // "" : the person cancels
//   ... the code under test on bus.Address() ...
//   portal.Opened();                          // {"https://quorin.test/agreement", "file:/home/ann/Pictures/a.png"}
//
// Any thread (the fake's work runs on its own bus thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorin::testing {

class FakePortal {
 public:
  explicit FakePortal(std::string busAddress);
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // Connects, owns the portal's name and exports its object; false with the reason.
  bool Start(std::string* error);
  // The file the next chooser answers with ("" = cancelled; the default).
  void ChooseNext(const std::string& path);
  // The choosers opened: their titles, the MIME types of their filters (all, in order), and
  // how many asked for a folder.
  std::vector<std::string> ChooserTitles() const;
  std::vector<std::string> FilterTypes() const;
  int FolderChoosers() const;
  // From now on OpenURI answers that no program opens what it is asked (as a desktop without a
  // browser); it still records it.
  void RefuseOpening(bool refuse);
  // What OpenURI was asked to open, in order: addresses as given, local files as "file:<path>"
  // and folders as "folder:<path>".
  std::vector<std::string> Opened() const;
  // Forgets the choosers, filters and addresses seen and the next choice, and opens again (a
  // fresh test).
  void Forget();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorin::testing
