#include "platform/host_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_files.h"
#include "support/failing_host.h"

namespace sndconv::platform {
namespace {

// A batch's jobs write while a test puts a fault in place and takes it away again: each write
// meets either the real call or the fault, whole, and the table is as it was at the end.
TEST(HostCalls, JobsSeeAReplacementWholeWhileItComesAndGoes) {
  const OpenResult null = open_file("/dev/null", Access::WriteOnly);
  ASSERT_TRUE(null.ok());
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> jobs;
  for (int job = 0; job < 4; ++job) {
    jobs.emplace_back([&] {
      const std::string block(512, 'x');
      while (!done.load()) {
        const TransferResult put = write_file(null.handle, block);
        const bool whole = put.ok() && put.count == block.size();
        if (!whole && put.condition != HostCondition::NoRoom) ++unexpected;
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    const test_support::WritesFailAfter filled(4096, ENOSPC);
    std::this_thread::yield();
  }
  done = true;
  for (std::thread& job : jobs) job.join();
  EXPECT_EQ(unexpected.load(), 0);
  const TransferResult after = write_file(null.handle, "real again");
  EXPECT_TRUE(after.ok());
  EXPECT_EQ(after.count, 10u);
  close_file(null.handle);
}

}  // namespace
}  // namespace sndconv::platform
