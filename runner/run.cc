// The run flow, arguments to exit status: report set-up, crash recorder, selection, dispatch.
#include "runner/run.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/arguments.h"
#include "platform/stdio.h"
#include "platform/terminal.h"
#include "platform/thread.h"
#include "runner/abandoned_exit.h"
#include "runner/capture.h"
#include "runner/command_line.h"
#include "runner/crash_recorder.h"
#include "runner/dispatch.h"
#include "runner/failure.h"
#include "runner/failure_hook.h"
#include "runner/fan_out.h"
#include "runner/isolation.h"
#include "runner/report/formats.h"
#include "runner/report/io_error.h"
#include "runner/report/log_file.h"
#include "runner/report/slowest.h"
#include "runner/report/stdout_sink.h"
#include "runner/report/trace_file.h"
#include "runner/selection.h"
#include "runner/settings.h"
#include "runner/terminal/status_line.h"
#include "runner/terminal/terminal_sink.h"

namespace runner {
namespace {

int report_io_error(const platform::Error& error) {
  const std::string line = io_error_line(error);
  (void)platform::write_stderr(line);  // the last place to report to
  return kFailureExitStatus;
}

// A failure of the coordinating thread itself: a notice, then status 101.
// The notice names the line below, which the goldens of such failures show.
int coordinator_failure(const std::string& message) {
  write_failure_notice(RUNNER_HERE, message);
  return kFailureExitStatus;
}

// Lists the selected tests to `events`.
int list_tests(std::span<const TestDescriptor> table, const RunOptions& options,
               RunEvents& events) {
  const Selection selection = select_tests(table, options);
  ListTally tally;
  if (auto s = events.begin_listing(); !s) return report_io_error(s.error());
  for (const TestDescriptor& test : selection.tests) {
    const std::string_view kind_word = test.is_benchmark() ? "benchmark" : "test";
    if (test.is_benchmark()) {
      ++tally.benchmarks;
    } else {
      ++tally.tests;
      if (test.ignored) ++tally.ignored;
    }
    if (auto s = events.list_entry(test, kind_word); !s) return report_io_error(s.error());
  }
  if (auto s = events.end_listing(tally); !s) return report_io_error(s.error());
  return 0;
}

// The seed of a shuffled run: the option, else the clock when shuffling.
// Nanoseconds since 1970 cut to 64 bits; a clock before 1970 is a failure.
std::optional<std::uint64_t> shuffle_seed(const RunOptions& options, std::string* failure) {
  if (options.shuffle_seed) return options.shuffle_seed;
  if (!options.shuffle) return std::nullopt;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seed =
      seed_from_clock(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  if (!seed)
    *failure = "Failed to get system time: the clock is set before 1970-01-01 00:00:00 UTC";
  return seed;
}

// Runs the selected tests on `workers` threads, every event to `events`.
// `stop_children` ends the tests' own processes of an abandoned run (process
// mode); empty: the platform's running children are stopped.
int run_selected(std::span<const TestDescriptor> table, const RunOptions& options,
                 const Settings& settings, std::uint64_t workers, TestExecutor execute,
                 const std::function<void(std::chrono::milliseconds)>& stop_children,
                 const std::shared_ptr<Board>& board, RunEvents& events) {
  const auto start = std::chrono::steady_clock::now();
  Selection selection = select_tests(table, options);
  if (auto s = take_shard(settings.shard, selection); !s) {
    return coordinator_failure(s.error().message());
  }

  std::string failure;
  const std::optional<std::uint64_t> seed = shuffle_seed(options, &failure);
  if (!failure.empty()) return coordinator_failure(failure);

  RunTally tally;
  tally.total = selection.tests.size();
  tally.filtered_out = selection.filtered_out;
  if (auto s = events.begin_run(tally.total, seed); !s) return report_io_error(s.error());
  if (seed) shuffle_tests(selection.tests, *seed, options.run_benchmarks);

  DispatchConfig config;
  config.workers = workers;
  config.capture = !options.no_capture;
  config.run_tests = options.run_tests;
  config.run_benchmarks = options.run_benchmarks;
  config.fail_fast = options.fail_fast;
  config.retries = *settings.retries;
  config.keep_passing_output = options.show_output;
  config.time = options.time;
  config.interruption = &watched_interruption();
  config.execute = std::move(execute);
  const DispatchResult result = dispatch_tests(selection.tests, config, board, events, tally);
  // An interrupted run first puts right what its tests left half done (the
  // suite's scenario in flight removes its home), then ends its report.
  if (result.interrupted && result.abandoned_tests) run_abandoned_exit_handlers();
  int status = kFailureExitStatus;
  if (!result.io) {
    status = report_io_error(result.io.error());
  } else if (result.fatal_message) {
    status = coordinator_failure(*result.fatal_message);
  } else {
    tally.elapsed = std::chrono::steady_clock::now() - start;
    // Its verdict says that it did not run to its end, whatever passed.
    tally.interrupted = result.interrupted;
    if (auto s = events.end_run(tally); !s) {
      status = report_io_error(s.error());
    } else {
      status = tally.succeeded() ? 0 : kFailureExitStatus;
    }
  }
  if (result.abandoned_tests && !result.interrupted) run_abandoned_exit_handlers();
  // The processes the abandoned tests started (a test's own, in process
  // mode) get the time to put right what they made, then go.
  if (result.abandoned_tests) {
    if (stop_children) {
      stop_children(kChildStopGrace);
    } else {
      platform::stop_running_children(kChildStopGrace);
    }
  } else if (stop_children) {
    // No test's process runs any more: this removes the temporary
    // directories that process mode kept for later tests, before an
    // interrupt ends the process.
    stop_children(std::chrono::milliseconds::zero());
  }
  if (const auto interrupt = close_watched_interruption()) end_process_by(*interrupt);
  // Tests abandoned by fail fast or by a stop still run on their threads:
  // end the process now instead of tearing down state they may be using.
  if (result.abandoned_tests) std::_Exit(status);
  return status;
}

}  // namespace

int run_tests_main(const std::vector<std::string>& args, std::span<const TestDescriptor> table,
                   const EnvLookup& env, RunEvents* extra_events) {
  platform::ignore_sigpipe();
  platform::use_binary_std_streams();
  platform::hold_standard_descriptors();
  // Every setting is read here, once; a fault is reported where the run
  // first needs the setting. A bad TEST_RUNNER_BACKTRACE leaves notices at
  // their default until it is reported.
  const Settings settings = read_settings(env);
  use_backtrace_setting(settings.backtrace ? *settings.backtrace : BacktraceSetting::kOff);
  if (const auto child_status = run_if_test_child(table, env, settings)) return *child_status;
  const CommandLineOutcome parsed = parse_command_line(args, settings);
  switch (parsed.kind) {
    case CommandLineOutcome::kHelp:
      (void)platform::write_stdout(parsed.text);
      return 0;
    case CommandLineOutcome::kError:
      (void)platform::write_stderr("error: " + parsed.text + "\n");
      return kFailureExitStatus;
    case CommandLineOutcome::kEnvFailure:
      return coordinator_failure(parsed.text);
    case CommandLineOutcome::kRun:
      break;
  }
  const RunOptions& options = parsed.options;
  if (parsed.logfile_warning) (void)platform::write_stderr("warning: `--logfile` is deprecated");

  // Report set-up: worker count, sink and colours, log file.
  if (!settings.backtrace) return coordinator_failure(settings.backtrace.error().message());
  auto workers = worker_count(options, settings.threads, platform::available_processors());
  if (!workers.ok()) return coordinator_failure(workers.error().message());
  const auto& isolation = settings.isolation;
  if (!isolation.ok()) return coordinator_failure(isolation.error().message());
  if (!settings.status) return coordinator_failure(settings.status.error().message());
  if (!settings.slowest) return coordinator_failure(settings.slowest.error().message());
  if (!settings.trace_file) return coordinator_failure(settings.trace_file.error().message());
  if (!settings.retries) return coordinator_failure(settings.retries.error().message());
  const bool stdout_tty = platform::stdout_is_terminal();
  const bool color_on =
      !options.list && color_enabled(options.color, !options.no_capture, stdout_tty);
  // Colours are only ever asked of the sink when they are on, so without
  // them the terminal is left alone: no terminfo lookup, no console query.
  std::unique_ptr<Sink> sink =
      color_on ? make_report_sink(std::make_unique<StdoutSink>(), terminal_env(settings))
               : std::make_unique<StdoutSink>();
  std::optional<LogFile> log;
  if (options.logfile) {
    auto created = LogFile::create(*options.logfile);
    if (!created.ok()) return report_io_error(created.error());
    log.emplace(std::move(created.value()));
  }

  // Every consumer of the events, in the order each event reaches them; the
  // first error stops the rest. A listed test's log line follows the
  // writer's entry, a result's log line comes before the writer's.
  FanOut events;
  if (options.list) {
    const auto writer = make_listing_writer(options.format, *sink);
    events.add(*writer);
    if (log) events.add(*log);
    return list_tests(table, options, events);
  }
  // The live status line, on a terminal that can have it, for the formats
  // people read; never where tests write to the terminal themselves.
  std::unique_ptr<StatusLine> status;
  if (stdout_tty && !options.no_capture && *settings.status == StatusSetting::kAuto &&
      (options.format == Format::kPretty || options.format == Format::kTerse)) {
    if (auto moves = terminal_line_moves(terminal_env(settings))) {
      status = std::make_unique<StatusLine>(
          *sink, StatusLine::Options{.moves = std::move(*moves),
                                     .width = &platform::stdout_terminal_width});
    }
  }
  Sink& report_sink = status ? static_cast<Sink&>(*status) : *sink;
  // Process mode may run fewer tests at once than asked (the descriptor
  // limit); the report is told the count that runs.
  std::optional<ProcessMode> process;
  if (isolation.value().mode == Isolation::kProcess) {
    auto made = process_mode(isolation.value(), table, workers.value());
    if (!made.ok()) return coordinator_failure(made.error().message());
    process = std::move(made.value());
    workers = process->workers;
  }
  WriterSettings writer_settings;
  writer_settings.color_on = color_on;
  writer_settings.time = options.time;
  writer_settings.multi_threaded = workers.value() > 1;
  writer_settings.show_output = options.show_output;
  const RunReport report = make_run_report(options.format, report_sink, writer_settings);
  ReportWriter* const writer = report.writer.get();
  std::unique_ptr<XmlOutputFile> xml;
  if (!settings.xml_output_file) {
    return coordinator_failure(settings.xml_output_file.error().message());
  }
  if (const auto& path = *settings.xml_output_file) {
    JunitFileSettings file_settings;
    file_settings.executable = junit_suite_name(args.empty() ? std::string() : args[0]);
    file_settings.show_output = options.show_output;
    auto created = XmlOutputFile::create(*path, std::move(file_settings));
    if (!created.ok()) return report_io_error(created.error());
    xml = std::move(created.value());
  }
  std::unique_ptr<TraceFile> trace;
  if (const auto& path = *settings.trace_file) {
    auto created = TraceFile::create(*path);
    if (!created.ok()) return report_io_error(created.error());
    trace = std::move(created.value());
  }
  if (log) events.add(*log);
  events.add(*writer);
  if (status) events.add(*status);
  // After the summary, the tests that took the run's time.
  std::unique_ptr<SlowestTests> slowest;
  if (options.format == Format::kPretty && *settings.slowest) {
    slowest = std::make_unique<SlowestTests>(report_sink, **settings.slowest);
    events.add(*slowest);
  }
  if (xml) events.add(*xml);
  if (trace) events.add(*trace);
  if (extra_events) events.add(*extra_events);

  // A machine-readable document on standard output keeps it to itself while
  // tests run, so that what they print past the capture cannot break it:
  // that goes to standard error. Where this cannot be set up, the run goes
  // on as without it. Made before any thread starts, undone on the way out
  // (after the crash recorder), so that what exit handlers print goes to
  // standard output again.
  std::optional<platform::StdoutDiversion> diversion;
  if (options.format == Format::kJson || options.format == Format::kJunit) {
    if (auto made = platform::StdoutDiversion::to_stderr()) diversion.emplace(std::move(*made));
  }
  // Before the run starts any thread, so that every thread inherits the
  // blocked interrupts.
  (void)watched_interruption();
  if (!options.no_capture) {
    install_failure_hook();
    // std::cout and std::cerr go through the per-thread capture.
    install_stream_capture();
  }
  // The tests in flight: kept by the dispatcher, read by the crash recorder.
  const auto board = std::make_shared<Board>();
  if (xml) xml->watch_board(board);
  // A crash of the process finishes the console's report, the XML file and
  // the trace.
  std::vector<CrashTarget> crash_targets;
  if (report.crash_ending) crash_targets.push_back({report.crash_ending, nullptr});
  if (xml) crash_targets.push_back({xml.get(), &xml->file()});
  if (trace) crash_targets.push_back({trace.get(), &trace->file()});
  InstalledCrashRecorder crash(events, board, std::move(crash_targets), options.show_output,
                               table.size());
  if (status) crash.erase_first(*status);
  return run_selected(table, options, settings, workers.value(),
                      process ? process->execute : TestExecutor(),
                      process ? process->stop : nullptr, board, crash.events());
}

int test_main(int argc, char** argv, std::span<const TestDescriptor> table) {
  std::vector<std::string> args = platform::command_line_arguments(argc, argv);
  if (args.empty()) args.emplace_back("...");
  return run_tests_main(args, table, process_env());
}

}  // namespace runner
