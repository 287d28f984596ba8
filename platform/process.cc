// The portable part of process.h: environment lists, the table of running
// children, and the outline of a run. Starting, serving the pipes and
// waiting are in the platform .inc, which provides, inside this file's
// anonymous namespace:
//
//   class Child;                                  owns the process and its
//                                                 tree; terminate() kills
//                                                 and reaps
//   Pipe                                          our end of one pipe: the
//                                                 platform's one owner,
//                                                 UniqueFd or ScopedHandle
//   struct Spawned { Child child; Pipe in, out, err; };
//   Result<Spawned> spawn_piped(argv, env);
//   Result<Spawned> spawn_with_channel(argv, env, how); err is the channel
//   Result<ProcessResult> serve_child(Spawned&, input, limits, RunningChild&);
//                                                 feeds, drains, waits; ends
//                                                 the tree, releases the
//                                                 slot and reaps the child
//   Result<ExitStatus> wait_for(Child&);
//   Result<Child> spawn_child(argv, env, in, out, err); on those three ends
//   Result<Pipe> input_pipe(std::string_view);           bytes already in it
//   Result<Pipe> open_null_device();                     for writing
//   std::intptr_t kill_token(const Child&);       what kill_tree() needs
//   std::intptr_t stop_token(const Child&);       the same, asking first
//   std::intptr_t hard_token(std::intptr_t);      a stop token made a kill token
//   void kill_tree(std::intptr_t) noexcept;       async-signal-safe
//   class RunInFlight;                            held by each run from before
//                                                 its start to after its reap;
//                                                 the last to end kills and
//                                                 reaps what runs left behind
//
// and uses channel_secret() and split_token() from here.
#include "platform/process.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/file.h"

namespace platform {
namespace {

// The children started and not yet waited for, as kill tokens, so that an
// interrupt can end them from any thread or a signal handler. A fixed table
// of lock-free slots: a run with more children alive at once than slots
// (the suite runs one at a time; a runner giving each test a process runs
// as many as its workers) leaves the extras out of the table, and they end
// as their callers wait for them.
constexpr std::size_t kChildSlots = 256;
std::atomic<std::intptr_t> running_children[kChildSlots];
static_assert(std::atomic<std::intptr_t>::is_always_lock_free);

// Holds a child's slot in the table for as long as it may run.
class RunningChild {
 public:
  explicit RunningChild(std::intptr_t token) {
    for (auto& slot : running_children) {
      std::intptr_t empty = 0;
      if (slot.compare_exchange_strong(empty, token)) {
        slot_ = &slot;
        return;
      }
    }
  }
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  ~RunningChild() { release(); }
  // Leaves the table: called before the child is reaped, so that an
  // interrupt never aims at an identifier the system may already have
  // given to another process.
  void release() {
    if (slot_ != nullptr) slot_->store(0);
    slot_ = nullptr;
  }

 private:
  std::atomic<std::intptr_t>* slot_ = nullptr;
};

// A secret of this process, drawn once: every channel variable and fork
// server variable it sets carries it, and the channel or the server's
// requests repeat it, so that the other side tells a link of ours from a
// variable that merely has the name. 32 hex digits.
const std::string& channel_secret() {
  static const std::string secret = [] {
    std::uint64_t words[2] = {0, 0};
    if (!os_random_bytes(words, sizeof words)) {
      // No random source: still distinct per process and per start.
      words[0] =
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      words[1] = reinterpret_cast<std::uintptr_t>(&words);
    }
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(words[0]),
                  static_cast<unsigned long long>(words[1]));
    return std::string(hex);
  }();
  return secret;
}

// Splits a channel or server variable's value, "WHERE:SECRET", into its two
// parts; none when there is no colon or either part is empty.
std::optional<std::pair<std::string_view, std::string_view>> split_token(std::string_view token) {
  const std::size_t colon = token.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == token.size()) {
    return std::nullopt;
  }
  return std::pair(token.substr(0, colon), token.substr(colon + 1));
}

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/process_win32.inc"
// After the process code, whose helpers it uses.
#include "platform/fork_server_win32.inc"
#else
#include "platform/process_posix.inc"
// After the process code, whose helpers it uses.
#include "platform/fork_server_posix.inc"
#endif

namespace platform {

void kill_running_children() noexcept {
  for (auto& slot : running_children) {
    if (const std::intptr_t token = slot.load(); token != 0) kill_tree(token);
  }
}

void stop_running_children(std::chrono::milliseconds grace) {
  // A child whose start was under way when the stop began enters the table
  // later: it is asked to end as it appears, and only once, since a second
  // request to a child of run_with_channel would cut its clean-up short.
  std::intptr_t asked[kChildSlots] = {};
  const auto ask_new_ones = [&asked] {
    for (std::size_t i = 0; i < kChildSlots; ++i) {
      const std::intptr_t token = running_children[i].load();
      if (token == 0 || token == asked[i]) continue;
      kill_tree(token);
      asked[i] = token;
    }
  };
  ask_new_ones();
  const auto until = std::chrono::steady_clock::now() + grace;
  const auto any_running = [] {
    return std::any_of(std::begin(running_children), std::end(running_children),
                       [](const auto& slot) { return slot.load() != 0; });
  };
  while (any_running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ask_new_ones();
  }
  for (auto& slot : running_children) {
    if (const std::intptr_t token = slot.load(); token != 0) kill_tree(hard_token(token));
  }
}

std::string describe_loss(std::string_view stream, std::size_t kept, const OutputLoss& loss) {
  std::string text;
  if (loss.dropped != 0) {
    text = std::to_string(loss.dropped) + " bytes of its " + std::string(stream) +
           " were dropped, as there was no memory to hold them";
  }
  if (loss.read_error) {
    if (!text.empty()) text += ", and ";
    text += "its " + std::string(stream) + " was cut off after " + std::to_string(kept) +
            " bytes: " + loss.read_error->plain();
  }
  return text;
}

void env_list_set(EnvList& env, std::string_view name, std::string_view value) {
  const auto named = [&](const auto& entry) { return env_name_equal(entry.first, name); };
  const auto first = std::find_if(env.begin(), env.end(), named);
  if (first == env.end()) {
    env.emplace_back(std::string(name), std::string(value));
    return;
  }
  first->second = value;
  // A process may have been started with the name twice: no stale copy stays.
  env.erase(std::remove_if(std::next(first), env.end(), named), env.end());
}

void env_list_remove(EnvList& env, std::string_view name) {
  std::erase_if(env, [&](const auto& entry) { return env_name_equal(entry.first, name); });
}

Result<ProcessResult> run_piped(const std::vector<std::string>& argv, const EnvList& env,
                                std::string_view input, const RunLimits& limits) {
  if (argv.empty()) return Error::custom(ErrorKind::InvalidInput, "no program to start");
  const RunInFlight in_flight;  // outlives the child, whose end it sweeps after
  Result<Spawned> spawned = spawn_piped(argv, env);
  if (!spawned) return spawned.error();
  RunningChild running(kill_token(spawned.value().child));
  return serve_child(spawned.value(), input, limits, running);
}

Result<ProcessResult> run_with_channel(const std::vector<std::string>& argv, const EnvList& env,
                                       const ChannelRun& how) {
  if (argv.empty()) return Error::custom(ErrorKind::InvalidInput, "no program to start");
  const RunInFlight in_flight;  // outlives the child, whose end it sweeps after
  Result<Spawned> spawned = spawn_with_channel(argv, env, how);
  if (!spawned) return spawned.error();
  RunningChild running(stop_token(spawned.value().child));
  Result<ProcessResult> result = serve_child(spawned.value(), {}, how.limits, running);
  if (result) result.value().channel = std::move(result.value().err);
  return result;
}

Result<ExitStatus> run_discarding_output(const std::vector<std::string>& argv, const EnvList& env,
                                         std::string_view input) {
  if (argv.empty()) return Error::custom(ErrorKind::InvalidInput, "no program to start");
  if (input.size() > kUnthreadedInputLimit) {
    return Error::custom(ErrorKind::InvalidInput, "input does not fit a pipe's buffer");
  }
  const RunInFlight in_flight;  // outlives the child, whose end it sweeps after
  auto in = input_pipe(input);
  if (!in) return in.error();
  auto null_device = open_null_device();
  if (!null_device) return null_device.error();
  Result<Child> child =
      spawn_child(argv, env, in.value(), null_device.value(), null_device.value());
  if (!child) return child.error();
  RunningChild running(kill_token(child.value()));
  in.value().reset();
  null_device.value().reset();
  return wait_for(child.value(), running);
}

}  // namespace platform
