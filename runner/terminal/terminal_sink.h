// The report's terminal: standard output with colours when it can have them.
//
// Words of the report are coloured either by escape sequences taken from the
// terminal's terminfo entry (or a built-in entry for mintty, which runs
// programs without a terminfo database), or, on Windows without an entry, by
// the console's text attributes. The bytes themselves always go through the
// plain standard-output sink that is wrapped; this file only adds the colour
// operations. The runner builds one such sink per run or listing.
#pragma once

#include "platform/requires_cxx20.h"

#include <memory>
#include <optional>
#include <string>

#include "platform/console.h"
#include "runner/env_lookup.h"
#include "runner/options.h"
#include "runner/report/sink.h"
#include "runner/terminal/terminfo.h"

namespace runner {

// The sink a report writes to: `plain` wrapped with colours from the
// terminfo entry for TERM, from the built-in mintty entry (TERM set, no
// usable entry, MSYSCON=mintty.exe), or from the Windows console; `plain`
// itself when none of these is there. Never fails: an unusable entry just
// means fewer colours.
std::unique_ptr<Sink> make_report_sink(std::unique_ptr<Sink> plain, const EnvLookup& env);

// Whether the run's report is coloured: `never` is off, `always` on, and
// `auto` on only when output capture is on and standard output is a terminal.
bool color_enabled(ColorChoice choice, bool capture_on, bool stdout_is_tty);

// The entry used for mintty when no terminfo entry is found: 8 colours,
// ECMA-48 set foreground/background and reset.
TerminfoEntry mintty_builtin_entry();

// `plain` coloured by the capabilities of `entry`. Set foreground n writes
// the expansion of setaf with n when n is below the colour count (the
// entry's colors when it has both setaf and setab, else 0), otherwise
// nothing; reset writes the expansion of the first of sgr0, sgr and op that
// the entry has, or nothing. Write errors of `plain` are returned.
std::unique_ptr<Sink> make_terminfo_sink(std::unique_ptr<Sink> plain, const TerminfoEntry& entry);

// `plain` coloured by console text attributes. Before each change the
// pending bytes of `plain` are flushed (a flush error is ignored: the next
// write reports it), so every byte keeps the colour it was written in.
std::unique_ptr<Sink> make_console_sink(std::unique_ptr<Sink> plain,
                                        std::unique_ptr<platform::ConsoleColors> console);

}  // namespace runner
