/*
 * Finds and reads compiled terminfo entries and answers capability lookups by name. load_terminfo
 * ties the steps together: TERM and the search directories give a path, the file is read up to a
 * size limit, and parse_terminfo turns its bytes into a TerminfoEntry. One Reader moves forward
 * through header, names, booleans, numbers, string offsets and string table, so the reads must
 * keep that order, and a standard section cut short yields no entry. Lookups try the index tables
 * first and then the extended maps. Failures come back as an empty optional without a reason.
 */
#include "runner/terminal/terminfo.h"

#include <array>
#include <utility>

#include "platform/file.h"

namespace runner {
namespace {

constexpr int kMagicLegacy = 0432;     // 16-bit numbers
constexpr int kMagicExtended = 01036;  // 32-bit numbers
// Counts beyond these are not produced by any compiler of entries.
constexpr int kMaxCount = 4096;

// Standard capabilities this program asks for, by position.
constexpr std::array<std::pair<std::string_view, std::size_t>, 2> kBooleanIndex{{
    {"am", 1},
    {"xon", 20},
}};
constexpr std::array<std::pair<std::string_view, std::size_t>, 4> kNumberIndex{{
    {"cols", 0},
    {"lines", 2},
    {"colors", 13},
    {"pairs", 14},
}};
// The second value is the position in the entry's string list. A name missing here can be found
// only among the extended capabilities, so a standard one must be added before it is asked for.
constexpr std::array<std::pair<std::string_view, std::size_t>, 12> kStringIndex{{
    {"cr", 2},
    {"el", 6},
    {"cuu1", 19},
    {"bold", 27},
    {"sgr0", 39},
    {"sgr", 131},
    {"op", 297},
    {"cuf", 112},
    {"setf", 302},
    {"setb", 303},
    {"setaf", 359},
    {"setab", 360},
}};

template <std::size_t N>
std::optional<std::size_t> index_of(
    const std::array<std::pair<std::string_view, std::size_t>, N>& table, std::string_view name) {
  for (const auto& [n, i] : table) {
    if (n == name) return i;
  }
  return std::nullopt;
}

// A bounds-checked cursor over the entry's bytes.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

  // Moves only on success; on failure both the position and `out` are left as they were. Since
  // pos_ never passes the end, remaining() cannot wrap around.
  bool take(std::size_t n, std::string_view& out) {
    if (n > remaining()) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(std::size_t n) {
    std::string_view ignored;
    return take(n, ignored);
  }
  // Little-endian signed 16-bit value.
  bool i16(int& out) {
    std::string_view b;
    if (!take(2, b)) return false;
    // The bytes go through unsigned char so that values from 0x80 up are not sign-extended before
    // they are joined: 1a 01 gives 0x011a, the legacy magic. The sign comes last, so ff ff becomes
    // -1, the mark of an absent value.
    const unsigned v = static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8);
    out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return true;
  }
  // Little-endian signed 32-bit value.
  bool i32(std::int32_t& out) {
    std::string_view b;
    if (!take(4, b)) return false;
    std::uint32_t v = 0;
    // Starts from the highest byte, which is stored last, and shifts it up as the lower ones join.
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    out = static_cast<std::int32_t>(v);
    return true;
  }
  // Numbers are aligned on even offsets from the start of the file.
  bool align_even() { return (pos_ % 2 == 0) || skip(1); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// Turning down negative counts matters as much as the upper limit: the callers cast counts to
// size_t, where -1 would become a huge length.
bool valid_count(int n) { return n >= 0 && n <= kMaxCount; }

// Both widths end up as 32-bit values, so code after this need not know the file's format;
// negative values are kept and are treated as absent on lookup.
bool read_numbers(Reader& r, int count, bool wide, std::vector<std::int32_t>& out) {
  out.resize(static_cast<std::size_t>(count));
  for (auto& value : out) {
    if (wide) {
      if (!r.i32(value)) return false;
    } else {
      int v = 0;
      if (!r.i16(v)) return false;
      value = v;
    }
  }
  return true;
}

bool read_offsets(Reader& r, int count, std::vector<int>& out) {
  out.resize(static_cast<std::size_t>(count));
  for (int& v : out) {
    if (!r.i16(v)) return false;
  }
  return true;
}

// The NUL-terminated string at `offset` in `table`; none for a negative
// offset (absent or cancelled), one outside the table, or a missing NUL.
std::optional<std::string> string_at(std::string_view table, int offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
  // The search runs to the end of the table, so the NUL must lie inside it; bytes after the table
  // are never taken as part of a string.
  const auto end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(
      table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset)));
}

// The extended section: counts, values, then the names of every extended
// capability after the string values in the same table.
bool parse_extended(Reader& r, bool wide, TerminfoEntry& entry) {
  int n_bool = 0, n_num = 0, n_str = 0, n_items = 0, table_size = 0;
  if (!r.i16(n_bool) || !r.i16(n_num) || !r.i16(n_str) || !r.i16(n_items) || !r.i16(table_size)) {
    return false;
  }
  if (!valid_count(n_bool) || !valid_count(n_num) || !valid_count(n_str) || n_items < 0 ||
      table_size < 0) {
    return false;
  }
  std::string_view bools;
  // The one-byte booleans can end on an odd offset; the padding byte must be skipped or every
  // number after it would be read shifted by one.
  if (!r.take(static_cast<std::size_t>(n_bool), bools) || !r.align_even()) return false;
  std::vector<std::int32_t> numbers;
  if (!read_numbers(r, n_num, wide, numbers)) return false;
  std::vector<int> value_offsets, name_offsets;
  // There is one name for each capability of all three kinds, but offsets of values exist for the
  // strings alone.
  if (!read_offsets(r, n_str, value_offsets) ||
      !read_offsets(r, n_bool + n_num + n_str, name_offsets)) {
    return false;
  }
  std::string_view table;
  if (!r.take(static_cast<std::size_t>(table_size), table)) return false;

  // Names follow the last string value: skip the values' bytes.
  std::vector<std::optional<std::string>> values;
  std::size_t names_start = 0;
  for (int off : value_offsets) {
    values.push_back(string_at(table, off));
    // Each value takes its length plus its NUL: "ab" and "c" take 3 + 2 bytes, so the names start
    // at 5. Absent values take no room.
    if (values.back()) names_start += values.back()->size() + 1;
  }
  if (names_start > table.size()) return false;
  // Name offsets count from here, not from the start of the table.
  const std::string_view names = table.substr(names_start);

  std::size_t k = 0;
  // Steps through the name offsets in file order: booleans, numbers, strings. The three loops must
  // keep that order and call this once per item, even for one whose value is absent, or later
  // names would be paired with the wrong values.
  auto next_name = [&]() { return string_at(names, name_offsets[k++]); };
  for (int i = 0; i < n_bool; ++i) {
    auto name = next_name();
    // Only true flags are stored, which is why has_flag needs no more than the name's presence.
    if (name && bools[static_cast<std::size_t>(i)] == 1) entry.extended_booleans[*name] = true;
  }
  for (int i = 0; i < n_num; ++i) {
    auto name = next_name();
    if (name && numbers[static_cast<std::size_t>(i)] >= 0) {
      entry.extended_numbers[*name] = numbers[static_cast<std::size_t>(i)];
    }
  }
  for (int i = 0; i < n_str; ++i) {
    auto name = next_name();
    if (name && values[static_cast<std::size_t>(i)]) {
      entry.extended_strings[*name] = *values[static_cast<std::size_t>(i)];
    }
  }
  return true;
}

bool is_dir(const std::string& path) {
  return platform::path_kind(path) == platform::PathKind::kDirectory;
}

// Anything but a directory is the entry: a FIFO or device there is found, and
// then refused by the read, rather than passed over for a later directory.
bool is_entry_file(const std::string& path) {
  const platform::PathKind kind = platform::path_kind(path);
  return kind == platform::PathKind::kRegular || kind == platform::PathKind::kOther;
}

std::string hex_byte(unsigned char c) {
  constexpr char kDigits[] = "0123456789abcdef";
  // The high half comes first: 'x' is 0x78 and gives "78".
  return {kDigits[c >> 4], kDigits[c & 15]};
}

}  // namespace

bool TerminfoEntry::has_flag(std::string_view name) const {
  // When the entry's list reaches this position its answer is final, even if false. number() and
  // string() differ: an absent standard value there goes on to the extended map.
  if (auto i = index_of(kBooleanIndex, name); i && *i < booleans.size()) return booleans[*i];
  return extended_booleans.find(name) != extended_booleans.end();
}

std::optional<std::int32_t> TerminfoEntry::number(std::string_view name) const {
  if (auto i = index_of(kNumberIndex, name); i && *i < numbers.size() && numbers[*i] >= 0) {
    return numbers[*i];
  }
  if (auto it = extended_numbers.find(name); it != extended_numbers.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> TerminfoEntry::string(std::string_view name) const {
  if (auto i = index_of(kStringIndex, name); i && *i < strings.size() && strings[*i]) {
    return strings[*i];
  }
  if (auto it = extended_strings.find(name); it != extended_strings.end()) return it->second;
  return std::nullopt;
}

// Bytes are checked as they are read, so `data` may be of any length. A bad string offset just
// makes that one capability absent, while a bad header or a section cut short drops the whole
// entry.
std::optional<TerminfoEntry> parse_terminfo(std::string_view data) {
  Reader r(data);
  int magic = 0, name_size = 0, n_bool = 0, n_num = 0, n_str = 0, table_size = 0;
  if (!r.i16(magic) || !r.i16(name_size) || !r.i16(n_bool) || !r.i16(n_num) || !r.i16(n_str) ||
      !r.i16(table_size)) {
    return std::nullopt;
  }
  if (magic != kMagicLegacy && magic != kMagicExtended) return std::nullopt;
  // The magic number decides the width of numbers alone; counts and string offsets are 16-bit in
  // both formats.
  const bool wide = magic == kMagicExtended;
  if (name_size <= 0 || !valid_count(n_bool) || !valid_count(n_num) || !valid_count(n_str) ||
      table_size < 0) {
    return std::nullopt;
  }

  TerminfoEntry entry;
  std::string_view names;
  if (!r.take(static_cast<std::size_t>(name_size), names)) return std::nullopt;
  names = names.substr(0, names.find('\0'));
  // Splits at bars, so "xterm|X terminal" gives two names. For the last one `bar` is npos, and the
  // count, far too large, is cut by substr to the end of the text.
  for (std::size_t start = 0;;) {
    const auto bar = names.find('|', start);
    entry.names.emplace_back(names.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }

  std::string_view bools;
  if (!r.take(static_cast<std::size_t>(n_bool), bools) || !r.align_even()) return std::nullopt;
  // Any byte other than 1 counts as false, which covers the marks for absent or cancelled flags.
  for (char b : bools) entry.booleans.push_back(b == 1);
  if (!read_numbers(r, n_num, wide, entry.numbers)) return std::nullopt;
  std::vector<int> offsets;
  if (!read_offsets(r, n_str, offsets)) return std::nullopt;
  std::string_view table;
  if (!r.take(static_cast<std::size_t>(table_size), table)) return std::nullopt;
  for (int off : offsets) entry.strings.push_back(string_at(table, off));

  // An extended section follows when there is room for at least its header.
  if (!r.align_even()) return entry;
  // Ten bytes are the five 16-bit counts of the extended header. A shorter tail is ignored, but a
  // section that starts and cannot be parsed rejects the entry, standard part included.
  if (r.remaining() >= 10 && !parse_extended(r, wide, entry)) return std::nullopt;
  return entry;
}

// Order is priority, since the first directory holding the entry wins. TERMINFO goes first;
// TERMINFO_DIRS, when set, replaces both the personal directory and the built-in list.
std::vector<std::string> terminfo_search_dirs(const EnvLookup& env) {
  std::vector<std::string> dirs;
  if (auto terminfo = env_text(env, "TERMINFO")) dirs.push_back(*terminfo);
  if (auto list = env_text(env, "TERMINFO_DIRS")) {
    for (std::size_t start = 0;;) {
      const auto colon = list->find(':', start);
      std::string dir = list->substr(start, colon - start);
      // An empty element stands for the system directory: "/a::/b" gives /a, /usr/share/terminfo
      // and /b.
      dirs.push_back(dir.empty() ? "/usr/share/terminfo" : dir);
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    return dirs;
  }
  if (auto home = env_text(env, "HOME")) dirs.push_back(*home + "/.terminfo");
  for (const char* d :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/boot/system/data/terminfo"}) {
    dirs.emplace_back(d);
  }
  return dirs;
}

std::optional<std::string> find_terminfo_file(std::string_view term,
                                              const std::vector<std::string>& dirs) {
  // The name becomes part of a path, so separators, "." and ".." are turned down to keep the
  // lookup inside the directory. The explicit length 3 keeps the NUL in the searched set; without
  // it the literal would end there.
  if (term.empty() || term == "." || term == ".." ||
      term.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string name(term);
  const unsigned char first = static_cast<unsigned char>(term[0]);
  for (const std::string& dir : dirs) {
    if (!is_dir(dir)) continue;
    // Databases name the subdirectory by the first letter or by its hex code, so for "xterm" both
    // x/xterm and 78/xterm are tried before the next directory.
    for (const std::string& sub : {std::string(1, term[0]), hex_byte(first)}) {
      std::string path = dir + "/" + sub + "/" + name;
      if (is_entry_file(path)) return path;
    }
  }
  return std::nullopt;
}

std::optional<TerminfoEntry> read_terminfo_file(const std::string& path) {
  // A file that cannot be read within the limit is treated like one that cannot be parsed.
  const platform::Result<std::string> data = platform::read_file(path, kMaxTerminfoFileSize);
  if (!data) return std::nullopt;
  return parse_terminfo(*data);
}

std::optional<TerminfoEntry> load_terminfo(const EnvLookup& env) {
  const auto term = env_text(env, "TERM");
  if (!term) return std::nullopt;
  const auto path = find_terminfo_file(*term, terminfo_search_dirs(env));
  if (!path) return std::nullopt;
  // Just the first path found is read: if it holds no valid entry, later directories are not
  // tried.
  return read_terminfo_file(*path);
}

}  // namespace runner
