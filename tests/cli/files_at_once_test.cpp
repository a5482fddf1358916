#include "cli/files_at_once.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/shared_stop.h"

namespace sndconv::cli {
namespace {

using std::chrono::milliseconds;

// What a batch did: the files started and delivered, in the order each happened.
struct Record {
  std::mutex mutex;
  std::vector<std::size_t> started;
  std::vector<std::size_t> delivered;
  std::atomic<int> running{0};
  std::atomic<int> most_running{0};
};

// Work that takes longer the earlier its file, so that later files end first.
FilesAtOnce recorded_batch(Record& record, std::size_t count, int jobs) {
  FilesAtOnce batch;
  batch.count = count;
  batch.jobs = jobs;
  batch.tick = milliseconds(5);
  batch.work = [&record, count](std::size_t index) {
    {
      const std::lock_guard<std::mutex> lock(record.mutex);
      record.started.push_back(index);
    }
    const int now = ++record.running;
    int most = record.most_running.load();
    while (now > most && !record.most_running.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(milliseconds(3 * static_cast<int>(count - index)));
    --record.running;
    FileReport report;
    report.entries.push_back({false, "file " + std::to_string(index), ""});
    return report;
  };
  batch.deliver = [&record](std::size_t index, FileReport& report) {
    EXPECT_EQ(report.entries.size() == 1 ? report.entries[0].text : "",
              "file " + std::to_string(index));
    record.delivered.push_back(index);
  };
  batch.stopped = [] { return false; };
  return batch;
}

std::vector<std::size_t> first_files(std::size_t count) {
  std::vector<std::size_t> files(count);
  for (std::size_t i = 0; i < count; ++i) files[i] = i;
  return files;
}

TEST(FilesAtOnce, ReportsComeInTheFilesOrderWhateverOrderTheyEndIn) {
  for (const int jobs : {1, 2, 3, 8}) {
    Record record;
    run_files_at_once(recorded_batch(record, 7, jobs));
    EXPECT_EQ(record.delivered, first_files(7)) << jobs << " jobs";
    EXPECT_EQ(record.started.size(), 7u) << jobs << " jobs";
    EXPECT_LE(record.most_running.load(), jobs) << jobs << " jobs";
    if (jobs > 1) {
      EXPECT_GT(record.most_running.load(), 1) << jobs << " jobs";
    }
  }
}

// A file's escaped exception comes out of the batch once every started file has ended and been
// delivered, in order and without it; no file starts once it is seen.
TEST(FilesAtOnce, AnEscapedExceptionIsRaisedAgainAfterTheOthersEnd) {
  struct Case {
    const char* label;
    bool in_delivery;  // thrown by the delivery of file 2 rather than by its work
  };
  for (const Case c : {Case{"work", false}, Case{"delivery", true}}) {
    Record record;
    FilesAtOnce batch = recorded_batch(record, 12, 3);
    const auto work = batch.work;
    const auto deliver = batch.deliver;
    batch.work = [&](std::size_t index) {
      FileReport report = work(index);
      if (!c.in_delivery && index == 2) throw std::runtime_error("file two");
      return report;
    };
    batch.deliver = [&](std::size_t index, FileReport& report) {
      if (c.in_delivery && index == 2) throw std::runtime_error("file two");
      deliver(index, report);
    };
    try {
      run_files_at_once(batch);
      ADD_FAILURE() << c.label << ": nothing raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "file two") << c.label;
      EXPECT_EQ(record.running.load(), 0) << c.label << ": a file still running";
    }
    std::vector<std::size_t> others = record.started;
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, first_files(others.size())) << c.label;
    others.erase(std::find(others.begin(), others.end(), 2));
    EXPECT_EQ(record.delivered, others) << c.label;
    EXPECT_LT(record.started.size(), 12u) << c.label;
  }
}

// Once the stop answers yes, no file starts; the files started are delivered in order.
TEST(FilesAtOnce, AStopLetsTheStartedFilesEndAndStartsNoOther) {
  for (const int jobs : {1, 4}) {
    Record record;
    std::atomic<bool> stop{false};
    FilesAtOnce batch = recorded_batch(record, 30, jobs);
    const auto deliver = batch.deliver;
    batch.deliver = [&](std::size_t index, FileReport& report) {
      deliver(index, report);
      if (index == 1) stop = true;
    };
    batch.stopped = [&] { return stop.load(); };
    run_files_at_once(batch);
    std::vector<std::size_t> started = record.started;
    std::sort(started.begin(), started.end());
    EXPECT_EQ(started, first_files(started.size())) << jobs << " jobs";
    EXPECT_EQ(record.delivered, started) << jobs << " jobs";
    EXPECT_LT(started.size(), 30u) << jobs << " jobs";
    EXPECT_EQ(record.running.load(), 0) << jobs << " jobs";
  }
}

// A stop one job meets (a write's ProgramEnd) is the stop every job sees, the first held.
TEST(SharedStop, TheFirstStopHeldIsTheOneEveryJobSees) {
  SharedStop stop;
  EXPECT_EQ(stop.held(), 0);
  stop.hold(141);
  stop.hold(130);
  std::vector<int> seen(4, 0);
  {
    std::vector<std::jthread> jobs;
    for (int& status : seen) jobs.emplace_back([&] { status = stop.stop_status(); });
  }
  EXPECT_EQ(seen, std::vector<int>(4, 141));
  EXPECT_EQ(stop.held(), 141);
}

}  // namespace
}  // namespace sndconv::cli
