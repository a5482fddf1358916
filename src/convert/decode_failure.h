#pragma once
// An input no decoder can take (NotDecodable): either none reads it at all, or one opens it
// and not one sample comes out, or its header gives no rate. The detail holds each decoder's
// own reason.

#include <string>
#include <utility>

#include "failure/failure.h"

namespace sndconv {

enum class DecodeFault {
  KnownFormat,     // no decoder reads it, though it looks like a format one knows
  UnknownFormat,   // no decoder reads it, and it looks like no format at all
  NothingDecoded,  // a decoder opened it, and no sample came out
  NotInstalled,    // no decoder reads it, and one that might is a plug-in not installed
  NoRate,          // a decoder opened it, and its header gives a rate of 0
};

class DecodeFailure : public Failure {
 public:
  DecodeFailure(DecodeFault fault, std::string reasons)
      : Failure(FailureKind::NotDecodable, std::move(reasons)), fault_(fault) {}
  DecodeFault fault() const { return fault_; }

 private:
  DecodeFault fault_;
};

}  // namespace sndconv
