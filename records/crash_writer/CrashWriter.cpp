// The writer process of the crash test: records a simulated ride into a new stream file and,
// after each entry has gone to the file, prints the file's length on a line of its own.
//
//   quorin_records_crash_writer <file> <seconds> <start ms> step|free
//
// In "step" mode it waits for one byte on its input before each further second, so the test
// can kill it at an exact point; in "free" mode it runs on until killed or done.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/QuorinSTEncoder.h"
#include "records/RecordFile.h"
#include "records/crash_writer/SimRide.h"

namespace {

// Counts what the file took.
class CountingOutput : public quorin::RecordOutput {
 public:
  explicit CountingOutput(quorin::RecordOutput* inner) : inner_(inner) {}
  int64_t Write(const uint8_t* d, size_t n) override {
    int64_t w = inner_->Write(d, n);
    if (w > 0) total += w;
    return w;
  }
  bool Flush() override { return inner_->Flush(); }
  bool Close() override { return inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  std::string LastError() const override { return inner_->LastError(); }
  int64_t total = 0;

 private:
  quorin::RecordOutput* inner_;
};

void Report(int64_t n) {
  std::printf("%lld\n", static_cast<long long>(n));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <file> <seconds> <start ms> step|free\n", argv[0]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);  // the test may stop listening and let the ride run on
  std::string err;
  auto file = quorin::RecordFile::Open(argv[1], quorin::RecordFile::Mode::Create, &err);
  if (!file) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  int seconds = std::atoi(argv[2]);
  int64_t start = std::atoll(argv[3]);
  bool step = std::string(argv[4]) == "step";
  CountingOutput out(file.get());
  quorin::QuorinSTEncoder enc(&out, start);
  enc.isShowCyclingAnalysis = [] { return false; };
  enc.WriteHeader(1, start, 1);
  enc.WriteActStart(start, 16);
  Report(out.total);
  for (int i = 0; i < seconds; ++i) {
    if (step) {
      char c;
      if (::read(0, &c, 1) != 1) return 0;
    }
    quorin::sim::WriteSimSecond(enc, start, i);
    Report(out.total);
  }
  return 0;
}
