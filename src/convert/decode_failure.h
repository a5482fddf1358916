#pragma once
// An input no decoder can take (BadFileMode): either none reads it at all, or one opens it
// and not one sample comes out. The detail holds each decoder's own reason.

#include <string>
#include <utility>

#include "ending/error_code.h"

namespace sndconv {

class DecodeFailure : public Failure {
 public:
  enum class Kind {
    KnownFormat,     // no decoder reads it, though it looks like a format one knows
    UnknownFormat,   // no decoder reads it, and it looks like no format at all
    NothingDecoded,  // a decoder opened it, and no sample came out
  };
  DecodeFailure(Kind kind, std::string reasons)
      : Failure(ErrorCode::BadFileMode, std::move(reasons)), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace sndconv
