#pragma once
// The core's byte source and sink as the codec's virtual files. libsndfile calls these from C,
// which a C++ exception must not cross: a failure of the source or the sink is kept here,
// answered with -1, and raised again by rethrow_failure() once the library has returned.

#include <cstdint>
#include <exception>

#include "codec/virtual_file.h"

namespace sndconv {

class ByteSink;
class SeekableSource;

class SourceFile final : public codec::VirtualFile {
 public:
  explicit SourceFile(SeekableSource& source) : source_(source) {}
  std::int64_t length() override;
  std::int64_t seek(std::int64_t offset, codec::SeekOrigin origin) override;
  std::int64_t tell() override;
  std::int64_t read(void* buffer, std::int64_t count) override;
  std::int64_t write(const void* buffer, std::int64_t count) override;
  bool keeps_all() const override;
  void keep_all(bool all) override;
  // Raises the source's failure, if one came while the library worked.
  void rethrow_failure();

 private:
  // The length read to the end (-1, with the failure kept, when that fails).
  std::int64_t full_length();

  SeekableSource& source_;
  std::exception_ptr failure_;
};

// Written from the start: a position of its own, and bytes written again at a position the
// library went back to (a header's sizes, written last).
class SinkFile final : public codec::VirtualFile {
 public:
  explicit SinkFile(ByteSink& sink) : sink_(sink) {}
  std::int64_t length() override { return end_; }
  std::int64_t seek(std::int64_t offset, codec::SeekOrigin origin) override;
  std::int64_t tell() override { return position_; }
  std::int64_t read(void* buffer, std::int64_t count) override;
  std::int64_t write(const void* buffer, std::int64_t count) override;
  void rethrow_failure();

 private:
  ByteSink& sink_;
  std::int64_t position_ = 0;
  std::int64_t end_ = 0;
  std::exception_ptr failure_;
};

}  // namespace sndconv
