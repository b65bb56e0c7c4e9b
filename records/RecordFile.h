// The open record stream file under the writer: a plain POSIX file whose writes reach the file
// system when Write returns (a killed app loses nothing already written), and the interface the
// writer uses, so that tests can stand in a failing disk.
//
//   std::string err;
//   auto file = RecordFile::Open(path, RecordFile::Mode::Create, &err);
//   if (!file) engine::Log::Warning("[RECORD] ", err);
//
// Main thread only (one writer per file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quorin {

// Where the record stream writer hands its bytes.
class RecordOutput {
 public:
  virtual ~RecordOutput() = default;
  // Writes up to `size` bytes; returns how many were taken (possibly fewer), or -1 on an error.
  virtual int64_t Write(const uint8_t* data, size_t size) = 0;
  // Pushes written bytes on to the file system; false on an error.
  virtual bool Flush() = 0;
  // Closes the output; false on an error. Later writes fail.
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
  // Text of the last error ("" when none).
  virtual std::string LastError() const = 0;
};

class RecordFile : public RecordOutput {
 public:
  enum class Mode {
    Create,  // create or empty the file
    Append,  // keep the bytes, write after them (created when missing)
  };
  // Opens `path`; nullptr with the reason in `error` when it cannot be opened.
  static std::unique_ptr<RecordFile> Open(const std::string& path, Mode mode, std::string* error);
  ~RecordFile() override;

  int64_t Write(const uint8_t* data, size_t size) override;
  bool Flush() override;
  bool Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  std::string LastError() const override { return error_; }
  const std::string& Path() const { return path_; }

 private:
  RecordFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
  std::string error_;
};

}  // namespace quorin
