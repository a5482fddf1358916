/*
 * Runs one file of the plan by its task and returns what it has to say. do_file bundles what the
 * work needs in a FileWork, whose report is filled as the work goes. Failure and ProgramEnd are
 * caught here and become part of that report, so warnings added before them are kept.
 */
#include "cli/file_work.h"

#include "cli/convert_file.h"
#include "cli/copy_file.h"
#include "cli/export_sounds.h"
#include "cli/failure_message.h"
#include "cli/file_failure.h"
#include "cli/input_file.h"
#include "cli/show_info.h"
#include "failure/program_end.h"
#include "failure/stop_check.h"
#include "platform/standard_streams.h"

namespace sndconv::cli {

OutputFile FileWork::open_output(const std::string& path,
                                 const std::optional<platform::FileIdentity>& input) const {
  return OutputFile(path, claim_output(plan, index, path), input, plan.placing, plan.read);
}

FileReport do_file(const Options& options, const RunPlan& plan, std::size_t index, WorkPool& pool,
                   StopCheck& stop, ProgressListener* progress, StandardOutput& output) {
  FileReport report;
  const FilePlan& file = plan.files[index];
  const std::string& input = file.job.input;
  // Holds references to this call's report and arguments, so it must not outlive the call.
  const FileWork work{options, plan, index, stop, progress, report, output};
  try {
    // Inside the try, so that a stop that came before the file was begun is kept in the report
    // like a later one.
    stop.end_if_stopped();
    // What is typed is not a sound, and the lines after the first would go to the shell.
    if (names_standard_stream(input) && platform::is_terminal(platform::kStandardInputHandle)) {
      throw FileFailure(input, "standard input is a terminal");
    }
    if (plan.task == Task::Info) {
      show_info(work);
    } else {
      refuse_a_clash(plan, index);
      if (plan.task == Task::ToWav) {
        export_sounds(work);
      } else if (plan.task == Task::Copy) {
        copy_file(work);
      } else {
        convert_file(work, pool);
      }
    }
  } catch (const Failure& failure) {
    // A failure with FileFacts names its own subject, which can be another file than the input;
    // the rest are reported about the input.
    const auto* file = std::get_if<FileFacts>(&failure.facts());
    message(report, file != nullptr ? file->subject : input, failure_text(failure, plan.task));
    report.failed = true;
  } catch (const ProgramEnd& end) {
    report.stop_status = end.exit_status;
  }
  return report;
}

}  // namespace sndconv::cli
