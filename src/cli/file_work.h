#pragma once
// One file's work, whichever it is (a conversion, a copy, --info, --to-wav), as the runners
// hand it out: what each kind is given, and the one place that turns its failures into the
// file's message.

#include <cstddef>
#include <optional>
#include <string>

#include "cli/file_report.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/run_plan.h"
#include "cli/standard_text.h"
#include "convert/job.h"

namespace sndconv {
class ProgressListener;
class StopCheck;
class WorkPool;
}  // namespace sndconv

namespace sndconv::cli {

// What every kind of a file's work is handed.
struct FileWork {
  const Options& options;
  const RunPlan& plan;
  std::size_t index;  // the file's in the plan
  StopCheck& stop;
  ProgressListener* progress;  // told how far the work is, if any
  FileReport& report;          // its lines and warnings
  StandardOutput& output;      // --info's text

  const Job& job() const { return plan.files[index].job; }
  // The output at `path`, where the plan says it goes, for `input`'s bytes.
  OutputFile open_output(const std::string& path,
                         const std::optional<platform::FileIdentity>& input) const;
};

// File `index` of the plan done, and what it has to say. A failing file is reported and the
// others still go; a stop ends the file where it is (its output never appears) and is kept in
// the report. A long file's segments are spread over `pool`'s threads.
FileReport do_file(const Options& options, const RunPlan& plan, std::size_t index, WorkPool& pool,
                   StopCheck& stop, ProgressListener* progress, StandardOutput& output);

}  // namespace sndconv::cli
