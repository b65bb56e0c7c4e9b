// Test support for the record tests: a fixture with a fresh data folder, a signed-in rider and
// a fixed clock, and readers of a whole stream file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/QuorinSTDecoder.h"
#include "records/QuorinSTManager.h"
#include "testing/TempDataDir.h"

namespace quorin::recordtest {

// An in-memory file that takes everything.
class VectorOutput : public RecordOutput {
 public:
  std::vector<uint8_t> bytes;
  // Reports the full count, so the encoder meets neither a short write nor an error.
  int64_t Write(const uint8_t* d, size_t n) override {
    bytes.insert(bytes.end(), d, d + n);
    return static_cast<int64_t>(n);
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  bool IsOpen() const override { return true; }
  std::string LastError() const override { return ""; }
};

// Gives an empty vector for a missing file as for an empty one, so a test that expects bytes
// should check for them. The braces pick the iterator range constructor, since a stream iterator
// does not convert to uint8_t.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// As in ReadAll, a file that cannot be opened reads as empty.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Entry types of a stream, in order, and the result of decoding it all.
struct Entries {
  // Holds the kinds that ReadEntries has a handler for; the end marker is not among them. The
  // lists below hold one kind apiece, so an index here is not an index there.
  std::vector<int> types;
  std::vector<st::Record> records;
  std::vector<st::QuorinInstant> instants;
  std::vector<st::ResetTimeStamp> stamps;
  std::vector<st::Header> headers;
  std::vector<st::DeviceEvent> devices;
  QuorinSTDecoder::Result result;
};

inline Entries ReadEntries(const std::vector<uint8_t>& bytes) {
  Entries e;
  // The numbers pushed below are the type bytes of the stream, written out by hand, so a new entry
  // kind needs a handler of its own to show up in types.
  QuorinSTDecoder::Handlers h = QuorinSTDecoder::Handlers::IgnoreAll();
  h.hFunc = [&](const st::Header& m) { e.types.push_back(1); e.headers.push_back(m); return false; };
  h.sFunc = [&](const st::ActStart&) { e.types.push_back(2); return false; };
  h.eFunc = [&](const st::ActEnd&) { e.types.push_back(3); return false; };
  h.rFunc = [&](const st::Record& m) { e.types.push_back(4); e.records.push_back(m); return false; };
  h.start = [&](const st::LapStart&) { e.types.push_back(5); return false; };
  h.end = [&](const st::LapEnd&) { e.types.push_back(6); return false; };
  h.tFunc = [&](const st::ResetTimeStamp& m) { e.types.push_back(100); e.stamps.push_back(m); return false; };
  h.csFunc = [&](const st::ChallengeStart&) { e.types.push_back(101); return false; };
  h.ceFunc = [&](const st::ChallengeEnd&) { e.types.push_back(102); return false; };
  h.iFunc = [&](const st::QuorinInstant& m) { e.types.push_back(103); e.instants.push_back(m); return false; };
  h.dFunc = [&](const st::DeviceEvent& m) { e.types.push_back(104); e.devices.push_back(m); return false; };
  // The outcome is just stored: a test that needs the whole stream decoded has to check result
  // itself.
  e.result = QuorinSTDecoder::DecodeBytes(bytes.data(), bytes.size(), h);
  return e;
}

// A fresh data folder, rider "123456", a clock the test sets, and the manifest state and rider
// messages captured.
class RecordSessionTest : public quorin::testing::DataDirTest {
 protected:
  // QuorinSTManager keeps its hooks and ride state in static members that outlive a test, so they
  // are put back to a known start here. The hooks capture this and read the fields when called:
  // setting nowMs, connectMode or state in a test takes effect at the next call.
  void SetUp() override {
    DataDirTest::SetUp();
    engine_data_ = data().Path();
    QuorinSTManager::hooks = {};
    QuorinSTManager::hooks.userId = [] { return std::string("123456"); };
    QuorinSTManager::hooks.now = [this] { return nowMs; };
    QuorinSTManager::hooks.connectMode = [this] { return connectMode; };
    QuorinSTManager::hooks.manifestState = [this] { return state; };
    QuorinSTManager::hooks.tellRider = [this](const std::string&, const std::string& text) { told.push_back(text); };
    QuorinSTManager::restoreLastUnfinish = false;
    QuorinSTManager::lastFilePath.clear();
    QuorinSTManager::skipTrainingMarked = false;
    QuorinSTManager::savedManifest = {};
    QuorinSTManager::lastRoadChallengeResult.clear();
  }
  void TearDown() override {
    // The hooks point into this fixture and would dangle once it is destroyed.
    QuorinSTManager::hooks = {};
    QuorinSTManager::restoreLastUnfinish = false;
    QuorinSTManager::lastFilePath.clear();
    DataDirTest::TearDown();
  }
  // The folder name has to match the user id given by the hook in SetUp.
  std::string RiderFolder() const { return (std::filesystem::path(data_path()) / "123456").string(); }
  std::string ManifestPath() const { return RiderFolder() + "/MATCH_MANI"; }
  std::string data_path() const { return engine_data_; }

  int64_t nowMs = 1766050718000LL;  // a Thursday morning in December 2025
  ConnectMode connectMode = ConnectMode::Bicycle;
  RideManifest state;
  std::vector<std::string> told;
  std::string engine_data_;
};

}  // namespace quorin::recordtest
