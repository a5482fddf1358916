#pragma once
// Told how far a long job has come, for a front end that shows it.

namespace sndconv {

class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  // `fraction` of the job done (0 to 1).
  virtual void update(double fraction) = 0;
};

}  // namespace sndconv
