#include "cli/run_files.h"

#include <cstddef>

#include "cli/batch_progress.h"
#include "cli/file_report.h"
#include "cli/file_work.h"
#include "cli/files_at_once.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "cli/run_plan.h"
#include "cli/shared_stop.h"
#include "cli/standard_text.h"
#include "convert/work_pool.h"
#include "platform/signals.h"

namespace sndconv::cli {

namespace {

constexpr int kFailed = 1;

// Every file in turn, each with its own progress bar.
int run_one_at_a_time(const Options& options, const RunPlan& plan, WorkPool& pool,
                      StandardOutput& output) {
  platform::SignalStopCheck stop(true);
  int status = 0;
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    Progress progress(!options.quiet, options.verbose, label_of(plan.files[i].job));
    FileReport report = do_file(options, plan, i, pool, stop, &progress, output);
    progress.take_away();
    for (const FileReport::Entry& entry : report.entries) {
      if (entry.file_line) {
        progress.finish(entry.label, entry.text);
      } else {
        put_message(entry.text);
      }
    }
    if (report.stop_status != 0) return report.stop_status;
    if (report.failed) status = kFailed;
  }
  return status;
}

// Up to the plan's jobs at once, their lines shown in the files' order, one line for the batch.
int run_at_once(const Options& options, const RunPlan& plan, WorkPool& pool,
                StandardOutput& output) {
  SharedStop stop;
  BatchProgress progress(!options.quiet, options.verbose, plan.files.size());
  int status = 0;
  FilesAtOnce batch;
  batch.count = plan.files.size();
  batch.jobs = plan.jobs;
  batch.work = [&](std::size_t index) {
    BatchProgress::FileShare share(progress, index);
    FileReport report = do_file(options, plan, index, pool, stop, &share, output);
    // A stop one job met on its own way ends the others too.
    if (report.stop_status != 0) stop.hold(report.stop_status);
    share.ended();
    return report;
  };
  batch.deliver = [&](std::size_t, FileReport& report) {
    for (const FileReport::Entry& entry : report.entries) {
      if (entry.file_line) {
        progress.print_file_line(entry.label + ": " + entry.text);
      } else {
        progress.print_message(entry.text);
      }
    }
    if (report.failed) status = kFailed;
  };
  batch.stopped = [&] { return stop.stop_status() != 0; };
  batch.waiting = [&] { progress.redraw(); };
  run_files_at_once(batch);
  if (const int stopped = stop.held(); stopped != 0) return stopped;
  return status;
}

}  // namespace

int run_files(const Options& options) {
  const RunPlan plan = plan_run(options);
  StandardOutput output;
  clear_leftovers_beside(planned_places(plan));
  WorkPool pool(plan.helpers);
  // --info prints on standard output as it goes: one file after the other.
  const int status = plan.task == Task::Info || plan.jobs <= 1
                         ? run_one_at_a_time(options, plan, pool, output)
                         : run_at_once(options, plan, pool, output);
  if (plan.task == Task::Info && status < 128) {
    const int written = output.finish();
    if (written != 0) return written;
  }
  return status;
}

}  // namespace sndconv::cli
