#include "platform/thread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace platform {
namespace {

// Empty means never named, which is distinct from a thread named "".
thread_local std::optional<std::string> t_name;

// What a new thread needs before it runs its body; owned by the new thread
// once it has started, by spawn_thread until then.
struct StartData {
  std::optional<std::string> name;
  std::function<void()> body;
  void* signal_stack = nullptr;  // POSIX: where the thread's signal handlers run
  // Linux: the processors the thread may use once it runs, when it was made
  // to start on one of them.
  bool widen_processors = false;
  std::array<std::uint64_t, 16> processors{};
};

void thread_main(StartData* raw) {
  std::unique_ptr<StartData> data(raw);
  if (data->name) set_current_thread_name(*data->name);
  data->body();
}

std::uint64_t fallback_id() {
  static std::atomic<std::uint64_t> next{1};
  // Drawn once per thread, on its first call, so a thread keeps its number: the first caller gets
  // 1, the next 2.
  thread_local const std::uint64_t id = next.fetch_add(1);
  return id;
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/thread_win32.inc"
#else
#include "platform/thread_posix.inc"
#endif

namespace platform {

void set_current_thread_name(std::string_view name) {
  t_name = std::string(name);
  set_system_thread_name(*t_name);
}

std::string current_thread_name() {
  if (t_name) return *t_name;
  return is_main_thread() ? "main" : "<unnamed>";
}

std::uint64_t current_thread_id() {
  const std::uint64_t id = system_thread_id();
  return id != 0 ? id : fallback_id();
}

}  // namespace platform

namespace platform {

Thread::Thread() = default;
Thread::Thread(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    // The thread held so far is waited for before its handle is replaced, so an assignment can
    // block.
    join();
    native_ = std::move(other.native_);
  }
  return *this;
}
Thread::~Thread() { join(); }

bool Thread::joinable() const { return native_ != nullptr; }

void Thread::join() {
  if (!native_) return;
  join_system_thread(*native_);
  native_.reset();
}

void Thread::detach() {
  if (!native_) return;
  detach_system_thread(*native_);
  native_.reset();
}

Result<Thread> spawn_thread(std::optional<std::string> name, std::function<void()> body,
                            std::size_t stack_size, StartOn start_on) {
  auto data = std::make_unique<StartData>();
  data->name = std::move(name);
  data->body = std::move(body);
  Result<std::unique_ptr<Thread::Native>> native =
      start_system_thread(data.get(), stack_size, start_on);
  if (!native) return native.error();
  data.release();  // the new thread owns it now
  return Thread(std::move(native.value()));
}

}  // namespace platform
