// A results section of the console reports (write_results_section in
// report_helpers.h) kept ready for the crash ending while the run goes on.
//
// The crash recorder has the pretty and terse writers render their endings
// after every start and result, and a section lists every failure so far.
// Rendering it whole each time would cost, per event, what the run's
// failures cost. Kept, each entry's block and name line are rendered once,
// when the entry first shows up, into texts that only grow and that every
// later ending shares; the ending adds the entries rendered for it alone
// (the crashed tests') and sorts the names only when the crash handler
// writes it. An ending then costs what the tests in flight cost.
#pragma once

#include "platform/requires_cxx20.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runner/report/ending.h"
#include "runner/report/growing_text.h"
#include "runner/result.h"

namespace runner {

class KeptSection {
 public:
  explicit KeptSection(std::string_view title);
  // A copy starts over: what it keeps is its own.
  KeptSection(const KeptSection& other) : KeptSection(other.title_) {}
  KeptSection& operator=(const KeptSection&) = delete;

  // Appends to `ending` what write_results_section writes for `entries`,
  // of which the last `for_now` (the crashed tests, folded in last) are
  // rendered for this ending alone. Renders only the other entries it has
  // not kept yet: those of an earlier call stay kept when `entries` starts
  // with them (a run's tally only grows), and the section is made again
  // when it does not. Called on the coordinating thread.
  void add_to(Ending& ending, std::span<const RunTally::Entry> entries, std::size_t for_now = 0);

 private:
  struct Kept;
  void catch_up(std::span<const RunTally::Entry> entries);

  std::string title_;
  std::shared_ptr<Kept> kept_;
};

}  // namespace runner
