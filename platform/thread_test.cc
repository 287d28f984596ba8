#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(SpawnThreadTest, NamesTheThreadAndJoins) {
  std::string seen_name;
  std::uint64_t seen_id = 0;
  // 42 bytes, while Linux keeps only 15 for a thread's name; current_thread_name must still return
  // it whole.
  auto thread = spawn_thread("a_rather_long_test_name_past_fifteen_bytes", [&] {
    seen_name = current_thread_name();
    seen_id = current_thread_id();
  });
  ASSERT_TRUE(thread) << thread.error().render();
  EXPECT_TRUE(thread->joinable());
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_EQ(seen_name, "a_rather_long_test_name_past_fifteen_bytes");
  EXPECT_NE(seen_id, current_thread_id());
}

TEST(SpawnThreadTest, UnnamedThreadAndMainThread) {
  std::string seen_name;
  {
    // The closing brace destroys the Thread, which joins it, so `seen_name` is written before it
    // is compared.
    auto thread = spawn_thread(std::nullopt, [&] { seen_name = current_thread_name(); });
  }
  EXPECT_EQ(seen_name, "<unnamed>");
}

TEST(SpawnThreadTest, DeepStackFitsTheRequestedSize) {
  // 6 MiB of locals would overflow a 2 MiB stack; a 16 MiB stack holds them.
  std::atomic<bool> done{false};
  auto thread = spawn_thread(
      "deep",
      [&] {
        // Volatile keeps the compiler from dropping the array; writing both ends touches its full
        // extent.
        volatile char big[6 << 20];
        big[0] = 1;
        big[sizeof big - 1] = 1;
        done = big[0] == 1;
      },
      std::size_t{16} << 20);
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_TRUE(done);
}

TEST(SpawnThreadTest, DetachedThreadRunsOn) {
  std::atomic<bool> ran{false};
  auto thread = spawn_thread("detached", [&] { ran = true; });
  ASSERT_TRUE(thread);
  thread->detach();
  EXPECT_FALSE(thread->joinable());
  while (!ran) std::this_thread::yield();
}

TEST(SpawnThreadTest, AbsurdStackSizeIsAnError) {
  // The largest size_t value, a stack that no address space can hold.
  auto thread = spawn_thread(
      "huge", [] {}, ~std::size_t{0});
  ASSERT_FALSE(thread);
  EXPECT_FALSE(thread.error().plain().empty());
}

// Its own frame, so that only the threads that call it need the room.
[[gnu::noinline]] void use_six_mib_of_stack() {
  volatile char big[6 << 20];
  big[0] = 1;
  big[sizeof big - 1] = 1;
}

// Many threads at once with stacks of two sizes, round after round: every
// thread runs to its end on a stack of the size it asked for.
TEST(SpawnThreadTest, ReusedStacksKeepTheirSizes) {
  std::atomic<int> ran{0};
  for (int round = 0; round < 20; ++round) {
    std::vector<Thread> threads;
    for (int i = 0; i < 8; ++i) {
      const bool deep = i % 2 == 1;
      auto thread = spawn_thread(
          "reused",
          [&, deep] {
            if (deep) use_six_mib_of_stack();
            ran.fetch_add(1);
          },
          deep ? std::size_t{16} << 20 : kDefaultThreadStackSize);
      ASSERT_TRUE(thread) << thread.error().render();
      threads.push_back(std::move(thread.value()));
    }
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(ran.load(), 160);
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/thread_test_win32.inc"
#else
#include "platform/thread_test_posix.inc"
#endif
