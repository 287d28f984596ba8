// Child processes with piped standard streams, for tests that run a program
// and judge what it printed.
//
// `run_piped` starts a program with an environment built for it alone (the
// caller's own environment is never changed for a child), feeds its standard
// input while it drains its standard output and standard error, and waits
// for it, within a time limit when one is given. Each child leads a tree of
// its own (a process group on POSIX, a job object on Windows) that goes with
// it: whatever it started and left running is killed before run_piped
// returns. No descriptor or handle of ours leaks into the child besides its
// three pipe ends, and a child that closes its input early costs nothing but
// the unwritten bytes. The suite's `run_hook_check` is the main caller.
#pragma once

#include "platform/requires_cxx20.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/error.h"

namespace platform {

// How a child ended: by exiting with a code, or (POSIX) by a signal.
struct ExitStatus {
  std::optional<std::uint32_t> code;  // set when the child exited by itself
  int signal = 0;                     // the ending signal when `code` is unset
  // Exit code 0.
  bool success() const { return code.has_value() && *code == 0; }
};

// The signal's abbreviated name ("SIGKILL"), or an empty text when unknown.
std::string signal_name(int signal);

// A whole environment: (name, value) pairs in the order the child gets them.
using EnvList = std::vector<std::pair<std::string, std::string>>;

// Whether two variable names denote the same variable (case-insensitive on
// Windows, exact elsewhere).
bool env_name_equal(std::string_view a, std::string_view b);

// Sets `name` to `value` in `env`, replacing the first entry of that name in
// place (and dropping any later ones), else appending.
void env_list_set(EnvList& env, std::string_view name, std::string_view value);
// Removes every entry of that name from `env`.
void env_list_remove(EnvList& env, std::string_view name);

// How long run_piped waits, after the child has exited, for its outputs to
// reach their ends. A process the child left behind may hold them open; a
// well-behaved program's last bytes arrive within microseconds of its exit,
// so a quarter of a second is plenty for them and short for a caller.
inline constexpr std::chrono::milliseconds kOutputGrace{250};

// The limits of one run_piped.
struct RunLimits {
  // How long the child may run before it is killed with its tree; none: as
  // long as it takes.
  std::optional<std::chrono::milliseconds> time_limit;
  // How long the outputs may stay open once the child has exited.
  std::chrono::milliseconds output_grace = kOutputGrace;
  // With a time limit, POSIX only: the child's group is first asked to end
  // (SIGTERM), and killed only when the child has not ended within this
  // grace; a child that cleans up after itself then removes what it made
  // and ends the processes it started, whatever group they lead. None:
  // killed at once. Windows kills at once: a job holds the whole tree.
  std::optional<std::chrono::milliseconds> stop_grace;
};

// How a run_piped ended.
enum class RunEnd {
  kFinished,    // the child exited and both outputs reached their ends
  kTimedOut,    // the time limit passed; the child was killed with its tree
  kOutputHeld,  // the child exited, but its outputs stayed open past the grace
};

// What the capture of one of a child's outputs could not keep. A stream
// with more bytes than memory can hold is dropped whole (its bytes come back
// empty, and the rest is read and dropped, so that the child can go on to its
// end); one whose reading fails keeps what arrived before. Either way the
// bytes are not what the child wrote, and a caller must not read them as
// such: an empty stream with a loss is not "no output".
struct OutputLoss {
  std::uint64_t dropped = 0;        // bytes read and not kept, for want of memory
  std::optional<Error> read_error;  // reading failed before the end: the rest is lost
  bool any() const { return dropped != 0 || read_error.has_value(); }
};

// The loss in words, after the stream's name ("standard output"): "1048576
// bytes of its standard output were dropped, as there was no memory to hold
// them", or "its standard output was cut off after 512 bytes: read: ...".
// `kept`: the bytes the stream holds.
std::string describe_loss(std::string_view stream, std::size_t kept, const OutputLoss& loss);

// What a finished child left behind.
struct ProcessResult {
  ExitStatus status;
  Bytes out;            // its standard output, unaltered (what arrived, when cut short)
  Bytes err;            // its standard error, unaltered (likewise)
  OutputLoss out_loss;  // what the capture of `out` could not keep
  OutputLoss err_loss;  // likewise for `err`
  RunEnd end = RunEnd::kFinished;
  Bytes channel;  // run_with_channel: what the child wrote on its channel
};

// Starts `argv[0]` (a path, or a bare name searched on PATH) with arguments
// `argv[1..]` and exactly the environment `env`, in our working directory.
// Writes `input` to its standard input and closes it (a failed write is
// ignored) while reading both outputs, until the child has exited and both
// outputs have ended. A child still running at the time limit is killed with
// its tree (RunEnd::kTimedOut); outputs still open `output_grace` after the
// child's exit are abandoned (RunEnd::kOutputHeld). On Windows, where a pipe
// may take longer than the grace to hand over what the child wrote last,
// that holds only while a process of the child's tree is left: with none,
// nothing can hold the outputs, and their ends are waited for within the
// time limit. Either way the bytes read
// so far are returned. Whatever is left of the child's tree is killed before
// returning. A stream whose reading fails yields no bytes. Fails only when
// the child cannot be started or waited for. On POSIX no thread is started;
// on Windows three short-lived threads serve the pipes.
Result<ProcessResult> run_piped(const std::vector<std::string>& argv, const EnvList& env,
                                std::string_view input, const RunLimits& limits = {});

// How run_with_channel starts a child.
struct ChannelRun {
  // The variable of the child's environment that names its end of the
  // channel, for InheritedChannel::take.
  std::string channel_variable;
  // What the child reads first on its channel (InheritedChannel::request):
  // in place, whole, before the child starts, so that it never waits for
  // it. At most kChannelRequestLimit bytes.
  std::string request;
  // Whether the child writes to our standard output and error instead of
  // the one pipe whose bytes come back in `out`.
  bool inherit_output = false;
  RunLimits limits;
};

// The longest request a channel carries: what a pipe's or socket's buffer
// holds on every system, so that it is written before the child starts.
inline constexpr std::size_t kChannelRequestLimit = 4000;

// Starts `argv[0]` with `env` like run_piped, with an empty standard input
// and one more two-way link, the channel, whose end the child inherits and
// finds named in `how.channel_variable` (set in the environment it gets,
// with a secret of this process that the channel repeats, so that a child
// tells a channel of ours from a variable that came from elsewhere). The
// child reads `how.request` there, and what it writes comes back in
// `channel`. Its standard output and standard error share one pipe, so
// `out` holds what it printed on both in the order written (`err` stays
// empty), unless `how.inherit_output` gives it ours. Limits, tree kill and
// errors as run_piped; a child still running at the time limit ends with
// RunEnd::kTimedOut.
Result<ProcessResult> run_with_channel(const std::vector<std::string>& argv, const EnvList& env,
                                       const ChannelRun& how);

// This process's end of the channel a parent opened for it with
// run_with_channel or ForkServer::run. Taking it makes it private to this
// process: programs the process starts do not inherit it. Closed by the
// destructor.
class InheritedChannel {
 public:
  // Takes the channel that `token` (the value of the channel variable)
  // names, with the request the parent put on it. Never waits: fails
  // (kind InvalidInput, or the system's error) for a token that is not of
  // the form the parent writes, for a descriptor or handle that is not such
  // a channel (a file, a terminal, nothing open), and for one that does not
  // hold a whole request that begins with the token's secret; so that a
  // variable inherited from elsewhere is an error and never a wait.
  static Result<InheritedChannel> take(std::string_view token);
  InheritedChannel(InheritedChannel&& other) noexcept;
  InheritedChannel& operator=(InheritedChannel&&) = delete;
  InheritedChannel(const InheritedChannel&) = delete;
  ~InheritedChannel();
  // What the parent asked, ChannelRun::request.
  const std::string& request() const { return request_; }
  // Writes all of `bytes`; the first OS error otherwise.
  Status write(std::string_view bytes);

 private:
  InheritedChannel(std::intptr_t end, std::string request)
      : end_(end), request_(std::move(request)) {}
  std::intptr_t end_;  // a descriptor or a handle; -1 when moved from
  std::string request_;
};

// Whether `error` says that this process, or the system, has no descriptor
// (handle) left to open: EMFILE and ENFILE, ERROR_TOO_MANY_OPEN_FILES. Such
// a start may succeed once another child has ended.
bool out_of_descriptors(const Error& error);

// How many children of run_with_channel (`through_server` false) or of
// ForkServer::run (true, counting the server's own descriptors too) this
// process can have running at once within its limit of open descriptors,
// given those open now and `reserve` more that the caller keeps for itself;
// none where the system sets no such limit (Windows).
std::optional<std::uint64_t> channel_children_room(bool through_server, std::uint64_t reserve);

// Children that are forks of one copy of a program, started once, instead
// of new starts of the program: for a caller that starts its own program
// again and again (each test's own process, TEST_RUNNER_ISOLATION=process),
// since a fork of a process that has done its start costs a fraction of a
// new start. The copy, the fork server, runs serve_forks and starts no
// thread, so that each child begins where the server stands: the program's
// start done, nothing else, on a single thread. POSIX only: on Windows,
// which has no fork, `start` fails with ErrorKind::Unsupported and callers
// start the program each time.
class ForkServer {
 public:
  // Starts `argv` with exactly `env`, plus `variable` naming the server's
  // end of the requests with a secret of this process that the requests
  // repeat, for the program to hand to serve_forks. The server leads a
  // process group of its own, reads the null device and writes its
  // standard output there; its standard error is ours. Up to `copies`
  // servers serve at once: one starts now, and another each time a request
  // finds every one busy with another request, so that children asked for
  // together are forked side by side.
  static Result<std::unique_ptr<ForkServer>> start(const std::vector<std::string>& argv,
                                                   EnvList env, std::string_view variable,
                                                   std::size_t copies = 1);
  ForkServer(const ForkServer&) = delete;
  ForkServer& operator=(const ForkServer&) = delete;
  // Ends the servers; the children they started go on to their own ends.
  ~ForkServer();

  // run_with_channel for a fork of a server: the child's environment is
  // the server's with `extra` set (and the channel variable). Limits, tree
  // kill, the table of running children and the result as run_with_channel.
  // Fails when the server does not answer. Safe from several threads.
  Result<ProcessResult> run(const EnvList& extra, const ChannelRun& how);

 private:
  // One server: our end of its requests and its process, one request at a
  // time.
  struct Copy {
    std::intptr_t requests;
    std::intptr_t pid;
    std::mutex mutex;
  };
  ForkServer(std::vector<std::string> argv, EnvList env, std::string variable, std::size_t copies)
      : argv_(std::move(argv)),
        env_(std::move(env)),
        variable_(std::move(variable)),
        copies_(copies < 1 ? 1 : copies),
        started_(new std::unique_ptr<Copy>[copies_]) {}
  // A free server locked for one request: one that no request holds, else a
  // new one while there is room for it, else the next one once it is free.
  Copy& take_copy();
  std::vector<std::string> argv_;
  EnvList env_;
  std::string variable_;
  std::size_t copies_;
  std::unique_ptr<std::unique_ptr<Copy>[]> started_;  // the first `count_` are set
  std::atomic<std::size_t> count_{0};
  std::atomic<std::size_t> next_{0};  // where the look for a free one begins
  std::mutex growing_;                // one new server at a time
};

// The fork server's side: when `variable` is set, removes it from the
// environment, serves the requests on the end it names until the client is
// gone, and answers true; false at once when it is not set. A value that
// names no server end of ForkServer::start's (a variable inherited from
// elsewhere; always on Windows) is an error at once, never a wait. In each
// child, with the request's environment set and the standard streams and
// channel in place, `child` runs, and what it answers is the child's exit
// status (through exit()). Called first thing by the program, before it
// starts any thread.
Result<bool> serve_forks(std::string_view variable, const std::function<int()>& child);

// How a child's ending reads after "the test's process ended ", when it was
// not an ordinary exit: "by SIGSEGV (segmentation fault)" for a POSIX
// signal, "with exception 0xC0000005 (access violation)" for a Windows
// exception code, and "by SIGABRT (abort)" for the exit code that abort()
// leaves on Windows. Empty for an ordinary exit.
std::string abnormal_ending(const ExitStatus& status);

// Makes a crash end the calling process at once, with nothing shown and
// nothing started: on Windows an unhandled exception ends it with the
// exception code as its status, no error dialog, no debugger; on POSIX a
// fatal signal already does so. For a test's own process, whose parent
// reports the crash.
void end_quietly_on_crash();

// The longest input run_discarding_output takes: what a pipe's buffer holds
// on every system, so that it is written before the start without a thread.
inline constexpr std::size_t kUnthreadedInputLimit = 4096;

// Starts `argv[0]` with exactly the environment `env` like run_piped, with
// `input` on its standard input and both outputs going to the null device,
// and waits for it. No thread of ours runs meanwhile, so the time it takes is
// the program's own start, run and exit, as a host that starts it sees it.
// Input longer than kUnthreadedInputLimit is refused.
Result<ExitStatus> run_discarding_output(const std::vector<std::string>& argv, const EnvList& env,
                                         std::string_view input);

// Kills at once every child that run_piped or run_discarding_output has
// started and not yet waited for, together with whatever it started in turn:
// on POSIX each child leads a process group of its own, which gets SIGKILL;
// on Windows each child runs in a job object of its own, which is
// terminated. A child of run_with_channel on POSIX is asked to end instead
// (its group gets SIGTERM), so that it can end what it started and remove
// what it made; stop_running_children kills it if it does not. The callers
// then see their child end and return as usual. Safe from any thread, from a
// POSIX signal handler and from a console control handler: it takes no lock
// and allocates nothing. Used when a run is interrupted or abandoned.
void kill_running_children() noexcept;

// kill_running_children, then waits until every child has been waited for
// by its caller, at most `grace`, and kills whatever is left at once. For a
// run that ends with its callers' threads still waiting for children.
void stop_running_children(std::chrono::milliseconds grace);

// How start_background ties a program to us.
enum class Background {
  // Its standard output and error are ours (its input the null device), and
  // it stays in our process group or job object.
  kHoldingOutput,
  // All three standard streams on the null device, in a session of its own
  // on POSIX: a daemon, which holds nothing of ours.
  kDetached,
  // As kDetached, and on Windows asking to leave our job object
  // (CREATE_BREAKAWAY_FROM_JOB), which a job that run_piped made refuses:
  // start_background then fails with access denied.
  kBreakaway,
};

// Starts `argv[0]` with exactly the environment `env` and leaves it running,
// never waited for. For fake programs in tests that leave processes behind.
Status start_background(const std::vector<std::string>& argv, const EnvList& env, Background how);

// Ends the calling process at once the way an outside kill would: SIGKILL on
// POSIX, TerminateProcess with code 9 on Windows. For fake programs in tests.
[[noreturn]] void kill_self();

// The most memory the calling process has had resident at once, in bytes
// (getrusage ru_maxrss, PeakWorkingSetSize); 0 when unknown.
std::uint64_t peak_resident_bytes();

// The absolute path of the running executable (/proc/self/exe,
// GetModuleFileNameW).
Result<std::string> current_exe_path();

}  // namespace platform
