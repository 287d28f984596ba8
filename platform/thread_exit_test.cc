// Destruction of thread_local objects when a spawned thread ends: they must
// be destroyed exactly once, while their storage is still alive (mingw-w64
// emulates thread_local storage and used to free it first).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread.h"

namespace platform {
namespace {

std::atomic<int> g_destroyed{0};

struct CountsItsEnd {
  std::vector<std::function<void()>> callbacks;
  std::string text;
  ~CountsItsEnd() {
    // Reads the members: freed storage shows up here as a crash or garbage.
    if (callbacks.size() == 3 && text == std::string(64, 'x')) g_destroyed.fetch_add(1);
  }
};

thread_local CountsItsEnd t_state;

TEST(ThreadExitTest, ThreadLocalObjectsAreDestroyedIntactWhenTheThreadEnds) {
  g_destroyed = 0;
  std::vector<Thread> threads;
  for (int i = 0; i < 4; ++i) {
    auto thread = spawn_thread("thread_exit_" + std::to_string(i), [] {
      auto shared = std::make_shared<std::string>("kept alive by the callbacks");
      for (int k = 0; k < 3; ++k) t_state.callbacks.push_back([shared] { (void)shared->size(); });
      t_state.text = std::string(64, 'x');
    });
    ASSERT_TRUE(thread.ok()) << thread.error().render();
    threads.push_back(std::move(thread.value()));
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_destroyed.load(), 4);
}

}  // namespace
}  // namespace platform
