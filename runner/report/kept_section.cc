#include "runner/report/kept_section.h"

#include <algorithm>
#include <vector>

#include "runner/report/report_helpers.h"

namespace runner {
namespace {

// Appends what a writer writes to a growing text, outputs shared as they
// stand.
class GrowingTextSink : public Sink {
 public:
  explicit GrowingTextSink(GrowingText& text) : text_(text) {}
  platform::Status write(std::string_view bytes) override {
    text_.append(bytes);
    return {};
  }
  platform::Status write_output(const CapturedOutput& output) override {
    text_.append_output(output);
    return {};
  }
  platform::Status flush() override { return {}; }

 private:
  GrowingText& text_;
};

// Whether two entries are the same one: the same test, output and message.
bool same_entry(const RunTally::Entry& a, const RunTally::Entry& b) {
  return a.desc == b.desc && a.output.view().data() == b.output.view().data() &&
         a.message == b.message;
}

}  // namespace

// What the endings share: the blocks and name lines of the entries kept.
struct KeptSection::Kept {
  GrowingText blocks;
  GrowingLines names;
  bool any_block = false;
  // The first and the last entry kept, to tell a tally that goes on from one
  // that does not.
  RunTally::Entry first;
  RunTally::Entry last;
};

KeptSection::KeptSection(std::string_view title) : title_(title) {}

void KeptSection::catch_up(std::span<const RunTally::Entry> entries) {
  const std::size_t kept = kept_ ? kept_->names.size() : 0;
  if (!kept_ || entries.size() < kept ||
      (kept > 0 && (!same_entry(entries.front(), kept_->first) ||
                    !same_entry(entries[kept - 1], kept_->last)))) {
    // Endings rendered before keep the old texts alive.
    kept_ = std::make_shared<Kept>();
  }
  Kept& section = *kept_;
  for (std::size_t i = section.names.size(); i < entries.size(); ++i) {
    const RunTally::Entry& entry = entries[i];
    if (has_result_block(entry)) {
      GrowingTextSink sink(section.blocks);
      (void)write_result_block(sink, entry, !section.any_block);
      section.any_block = true;
    }
    section.names.add(entry.desc->name, result_name_line(entry.desc->name));
    if (i == 0) section.first = entry;
    section.last = entry;
  }
}

void KeptSection::add_to(Ending& ending, std::span<const RunTally::Entry> entries,
                         std::size_t for_now) {
  const std::size_t kept = entries.size() - std::min(for_now, entries.size());
  const std::span<const RunTally::Entry> more = entries.subspan(kept);
  catch_up(entries.first(kept));
  const Kept& section = *kept_;
  ending.keep(kept_);
  const std::string heading = results_heading(title_);
  ending.add_text(heading);
  ending.add_shared(section.blocks, section.blocks.length());
  EndingSink sink(ending);
  bool first = !section.any_block;
  std::vector<GrowingLines::Line> lines;
  for (const RunTally::Entry& entry : more) {
    if (has_result_block(entry)) {
      (void)write_result_block(sink, entry, first);
      first = false;
    }
    lines.push_back({entry.desc->name, result_name_line(entry.desc->name)});
  }
  ending.add_text(heading);
  ending.add_sorted(section.names, section.names.size(), std::move(lines));
}

}  // namespace runner
