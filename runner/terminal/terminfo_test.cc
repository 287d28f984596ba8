/*
 * Tests reading compiled terminfo entries and choosing the right file for a terminal. EntryBuilder
 * writes entries byte by byte, so the parser tests can vary one part at a time, break offsets or
 * cut the data short. The search tests replace the environment with a map and, through the
 * TerminfoTree fixture, place such entries in a temporary directory. There each file gets its own
 * colour count, which shows which one was loaded. One further test reads an entry installed on the
 * machine, if there is one, as a check independent of the builder.
 */
#include "runner/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// Zero-based positions in the standard list, counted separately for numbers (kColors) and strings
// (the others). They must agree with the positions the parser uses for the same names.
constexpr std::size_t kColors = 13, kSgr0 = 39, kOp = 297, kSetaf = 359, kSetab = 360;

// The parts of a compiled entry, written out the way a terminfo compiler does.
struct EntryBuilder {
  // Switches the magic number and widens the numbers to 32 bits; counts and string offsets stay 16
  // bits wide either way.
  bool wide = false;
  std::string names = "test-term|a test terminal";
  std::vector<std::uint8_t> bools;
  std::vector<std::int32_t> numbers;
  std::vector<std::optional<std::string>> strings;  // none: absent
  // Replaces the computed offsets and their count, while the string table is still built from
  // `strings`. That lets a test point an offset anywhere.
  std::vector<int> forced_offsets;                  // when set: used verbatim
  // Extended capabilities, in file order.
  std::vector<std::pair<std::string, bool>> ext_bools;
  std::vector<std::pair<std::string, std::int32_t>> ext_numbers;
  std::vector<std::pair<std::string, std::string>> ext_strings;

  void number(std::size_t i, std::int32_t v) {
    // Skipped positions are filled with -1, the absent mark. Setting 0 and then 13 therefore
    // stores 14 numbers, with 1 to 12 absent.
    if (numbers.size() <= i) numbers.resize(i + 1, -1);
    numbers[i] = v;
  }
  void string(std::size_t i, std::string v) {
    // New places hold no value, which build writes as offset -1.
    if (strings.size() <= i) strings.resize(i + 1);
    strings[i] = std::move(v);
  }

  // Low byte first, whatever the host's byte order: octal 0432 becomes 1A 01, and -1 becomes FF
  // FF.
  static void i16(std::string& out, int v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  }
  void num(std::string& out, std::int32_t v) const {
    // The low half goes first, so in the wide format 0x1000000 is written as 00 00 00 01.
    i16(out, v & 0xffff);
    if (wide)
      i16(out, (v >> 16) & 0xffff);
    else if (v > 32767)
      ADD_FAILURE() << "number too big for the legacy format";
  }
  // Works on the length so far, so `out` must hold the entry from its first byte; otherwise the
  // padding would not match the alignment the parser expects.
  static void pad(std::string& out) {
    if (out.size() % 2) out += '\0';
  }

  std::string build() const {
    std::string table;
    std::vector<int> offsets;
    for (const auto& s : strings) {
      if (!s) {
        offsets.push_back(-1);
        continue;
      }
      // The offset is taken before the string is appended. In colour_entry sgr0 starts at 0, setaf
      // at 4 and setab at 14, each string followed by its NUL.
      offsets.push_back(static_cast<int>(table.size()));
      table += *s + '\0';
    }
    if (!forced_offsets.empty()) offsets = forced_offsets;
    std::string out;
    // The header is six 16-bit fields, 12 bytes in all: magic, size of the names with their NUL,
    // the three counts and the table size. Its even length means that only names and booleans
    // decide whether padding is needed.
    i16(out, wide ? 01036 : 0432);
    i16(out, static_cast<int>(names.size() + 1));
    i16(out, static_cast<int>(bools.size()));
    i16(out, static_cast<int>(numbers.size()));
    i16(out, static_cast<int>(offsets.size()));
    i16(out, static_cast<int>(table.size()));
    out += names + '\0';
    for (auto b : bools) out += static_cast<char>(b);
    pad(out);
    for (auto n : numbers) num(out, n);
    for (int o : offsets) i16(out, o & 0xffff);
    out += table;
    // Without extended capabilities the entry ends exactly with its string table, so cutting off
    // even one byte damages a standard section.
    if (ext_bools.empty() && ext_numbers.empty() && ext_strings.empty()) return out;

    pad(out);
    std::string ext_table, names_part;
    // The two lists count from different places: value offsets from the start of the extended
    // table, name offsets from the first name, which follows the last value.
    std::vector<int> value_offsets, name_offsets;
    for (const auto& [name, value] : ext_strings) {
      value_offsets.push_back(static_cast<int>(ext_table.size()));
      ext_table += value + '\0';
    }
    auto add_name = [&](const std::string& name) {
      name_offsets.push_back(static_cast<int>(names_part.size()));
      names_part += name + '\0';
    };
    // Names do not say what type they belong to; their order does. They must follow the order of
    // the values: booleans, numbers, strings.
    for (const auto& b : ext_bools) add_name(b.first);
    for (const auto& n : ext_numbers) add_name(n.first);
    for (const auto& s : ext_strings) add_name(s.first);
    ext_table += names_part;
    i16(out, static_cast<int>(ext_bools.size()));
    i16(out, static_cast<int>(ext_numbers.size()));
    i16(out, static_cast<int>(ext_strings.size()));
    // This count covers both lists. Two strings among five extended capabilities give 2 value
    // offsets and 5 name offsets, so 7.
    i16(out, static_cast<int>(value_offsets.size() + name_offsets.size()));
    i16(out, static_cast<int>(ext_table.size()));
    for (const auto& b : ext_bools) out += static_cast<char>(b.second ? 1 : 0);
    pad(out);
    for (const auto& n : ext_numbers) num(out, n.second);
    // Values come before names here too, matching the order in the extended table.
    for (int o : value_offsets) i16(out, o);
    for (int o : name_offsets) i16(out, o);
    out += ext_table;
    return out;
  }
};

// The common starting point, which tests then alter. setab is the last string, so its NUL is the
// final byte of the built entry, and one test depends on that.
EntryBuilder colour_entry() {
  EntryBuilder b;
  b.bools = {0, 1};  // am
  b.number(0, 80);
  b.number(kColors, 8);
  b.string(kSgr0, "\x1b[m");
  b.string(kSetaf, "\x1b[3%p1%dm");
  b.string(kSetab, "\x1b[4%p1%dm");
  return b;
}

TEST(ParseTerminfo, LegacyEntry) {
  EntryBuilder b = colour_entry();
  // Index 297 lies inside the range already stored for setaf and setab, so this fills a gap and
  // leaves the string count as it was.
  b.string(kOp, "");  // present but empty is not absent
  const auto e = parse_terminfo(b.build());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->names, (std::vector<std::string>{"test-term", "a test terminal"}));
  EXPECT_TRUE(e->has_flag("am"));
  EXPECT_FALSE(e->has_flag("xon"));
  EXPECT_EQ(e->number("cols"), 80);
  EXPECT_EQ(e->number("colors"), 8);
  EXPECT_EQ(e->number("lines"), std::nullopt);  // stored as -1
  EXPECT_EQ(e->number("pairs"), std::nullopt);  // beyond the stored count
  EXPECT_EQ(e->string("setaf"), "\x1b[3%p1%dm");
  EXPECT_EQ(e->string("op"), "");
  EXPECT_EQ(e->string("sgr"), std::nullopt);
  EXPECT_EQ(e->string("no-such-cap"), std::nullopt);
}

TEST(ParseTerminfo, WideNumbersAndExtendedSection) {
  EntryBuilder b = colour_entry();
  b.wide = true;
  // 16777216 needs more than 16 bits, so it comes back whole only if the upper half is read as
  // well.
  b.number(kColors, 0x1000000);
  b.ext_bools = {{"AX", true}, {"XT", false}};
  b.ext_numbers = {{"U8", 1}};
  b.ext_strings = {{"Smulx", "\x1b[4:%p1%dm"}, {"Ms", "\x1b]52;%p1%s\a"}};
  const auto e = parse_terminfo(b.build());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number("colors"), 0x1000000);
  EXPECT_TRUE(e->has_flag("AX"));
  EXPECT_FALSE(e->has_flag("XT"));
  EXPECT_EQ(e->number("U8"), 1);
  EXPECT_EQ(e->string("Smulx"), "\x1b[4:%p1%dm");
  EXPECT_EQ(e->string("Ms"), "\x1b]52;%p1%s\a");
  EXPECT_EQ(e->string("setab"), "\x1b[4%p1%dm");
}

// With their NUL the names take 2, 3 and 14 bytes; adding three booleans gives 5, 6 and 17, so
// both the padded and the unpadded case occur. The single extended boolean shifts the extended
// numbers in the same way.
TEST(ParseTerminfo, OddNameAndBooleanSizesAreRealigned) {
  for (std::string names : {"a", "ab", "abc|long name"}) {
    EntryBuilder b = colour_entry();
    b.names = names;
    b.bools = {0, 1, 0};
    b.ext_bools = {{"AX", true}};
    b.ext_numbers = {{"U8", 3}};
    const auto e = parse_terminfo(b.build());
    ASSERT_TRUE(e) << names;
    EXPECT_EQ(e->number("colors"), 8) << names;
    EXPECT_EQ(e->number("U8"), 3) << names;
  }
}

TEST(ParseTerminfo, RefusesBrokenHeadersAndTruncation) {
  const std::string good = colour_entry().build();
  std::string bad_magic = good;
  // Changes the low byte of the magic number from 0x1A to 0x1B and leaves the rest intact.
  bad_magic[0] = 0x1b;
  std::string negative_count = good;
  // Bytes 6 and 7 follow the magic, the name size and the boolean count; FF FF reads as -1.
  negative_count[6] = '\xff';  // number count -1
  negative_count[7] = '\xff';
  for (const std::string& data : {std::string(), bad_magic, negative_count}) {
    EXPECT_FALSE(parse_terminfo(data));
  }
  // Every prefix that cuts into the standard sections is refused.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(parse_terminfo(good.substr(0, n))) << "prefix of " << n << " bytes";
  }
  // Cut inside the extended section: refused as well.
  EntryBuilder ext = colour_entry();
  ext.ext_strings = {{"Smulx", "x"}};
  const std::string with_ext = ext.build();
  EXPECT_TRUE(parse_terminfo(with_ext));
  // The extended table is now one byte shorter than its header says. The standard sections are
  // still complete, but the whole entry is refused.
  EXPECT_FALSE(parse_terminfo(with_ext.substr(0, with_ext.size() - 1)));
}

TEST(ParseTerminfo, BadStringOffsetsReadAsAbsent) {
  EntryBuilder b = colour_entry();
  b.strings.resize(kSetab + 1);
  // Table: "\x1b[m\0..." ; offsets: sgr0 out of the table, setaf -2 (cancelled).
  b.forced_offsets.assign(kSetab + 1, -1);
  b.forced_offsets[kSgr0] = 5000;
  b.forced_offsets[kSetaf] = -2;
  // Offset 0 is where the sgr0 text starts, so setab reads that text. It shows that bad offsets
  // elsewhere do not spoil a good one.
  b.forced_offsets[kSetab] = 0;
  const auto e = parse_terminfo(b.build());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->string("sgr0"), std::nullopt);
  EXPECT_EQ(e->string("setaf"), std::nullopt);
  EXPECT_EQ(e->string("setab"), "\x1b[m");

  // A string running to the end of the table without a NUL.
  std::string data = colour_entry().build();
  // Overwrites the NUL that ends setab. All sizes still fit, so the entry parses and only this
  // string is lost.
  data.back() = 'x';
  const auto e2 = parse_terminfo(data);
  ASSERT_TRUE(e2);
  EXPECT_EQ(e2->string("setab"), std::nullopt);
}

TEST(ParseTerminfo, RealEntryOfThisMachine) {
  std::string path;
  for (const char* p : {"/usr/share/terminfo/x/xterm-256color", "/lib/terminfo/x/xterm-256color"}) {
    if (fs::exists(p)) path = p;
  }
  // Not every system installs this entry, so its absence skips the test instead of failing it.
  if (path.empty()) GTEST_SKIP() << "no xterm-256color entry on this machine";
  const auto e = read_terminfo_file(path);
  ASSERT_TRUE(e);
  // at() throws on an empty list, which gtest reports as a failure, where operator[] would be
  // undefined.
  EXPECT_EQ(e->names.at(0), "xterm-256color");
  EXPECT_EQ(e->number("colors"), 256);
  EXPECT_TRUE(e->string("setaf"));
  EXPECT_TRUE(e->string("setab"));
}

platform::EnvText lookup(const std::map<std::string, std::string>& vars, std::string_view name) {
  auto it = vars.find(std::string(name));
  // A missing name gives a default EnvText, unlike a variable set to an empty string, which is
  // returned as text.
  if (it == vars.end()) return {};
  return {platform::EnvText::Kind::kText, it->second};
}

EnvLookup env_of(std::map<std::string, std::string> vars) {
  // The lambda owns the map, so the lookup stays valid after env_of returns.
  return [vars = std::move(vars)](std::string_view name) { return lookup(vars, name); };
}

TEST(TerminfoSearchDirs, Order) {
  using V = std::vector<std::string>;
  // The default directories in search order; the expectations below put HOME and TERMINFO in front
  // of them.
  const V system{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                 "/boot/system/data/terminfo"};
  V with_home{"/h/.terminfo"};
  with_home.insert(with_home.end(), system.begin(), system.end());
  EXPECT_EQ(terminfo_search_dirs(env_of({})), system);
  EXPECT_EQ(terminfo_search_dirs(env_of({{"HOME", "/h"}})), with_home);
  V with_terminfo{"/t"};
  with_terminfo.insert(with_terminfo.end(), with_home.begin(), with_home.end());
  EXPECT_EQ(terminfo_search_dirs(env_of({{"HOME", "/h"}, {"TERMINFO", "/t"}})), with_terminfo);
  // TERMINFO_DIRS replaces the defaults; an empty element is the system directory.
  EXPECT_EQ(terminfo_search_dirs(
                env_of({{"HOME", "/h"}, {"TERMINFO", "/t"}, {"TERMINFO_DIRS", "/a::/b"}})),
            (V{"/t", "/a", "/usr/share/terminfo", "/b"}));
  // Set but empty still counts as set: splitting it gives one empty element, which becomes the
  // system directory, and the default list is not used.
  EXPECT_EQ(terminfo_search_dirs(env_of({{"TERMINFO_DIRS", ""}})), (V{"/usr/share/terminfo"}));
}

// Temporary terminfo trees for the search tests.
class TerminfoTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so tests in this fixture do not share a tree.
    // Clearing it first removes what an interrupted run left behind.
    root_ = fs::temp_directory_path() /
            ("terminfo_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string dir(const std::string& name) const { return (root_ / name).string(); }
  void put(const std::string& relative, const std::string& bytes) const {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test reads it.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string entry_with_colors(int colors) {
    EntryBuilder b = colour_entry();
    b.number(kColors, colors);
    return b.build();
  }

  fs::path root_;
};

TEST_F(TerminfoTree, FirstCharacterThenHexSubdirectory) {
  // 78 is the hexadecimal code of 'x'. With only this file present the second form is found; once
  // the letter directory exists too, it wins.
  put("one/78/xt", entry_with_colors(16));
  EXPECT_EQ(find_terminfo_file("xt", {dir("one")}), dir("one") + "/78/xt");
  put("one/x/xt", entry_with_colors(8));
  EXPECT_EQ(find_terminfo_file("xt", {dir("one")}), dir("one") + "/x/xt");
}

TEST_F(TerminfoTree, EarlierDirectoryWinsAndMissingOnesAreSkipped) {
  put("late/x/xt", entry_with_colors(8));
  // The earlier directory has only the hexadecimal form and the later one the letter form, so both
  // forms must be tried in one directory before moving to the next.
  put("early/78/xt", entry_with_colors(16));
  const auto found = find_terminfo_file("xt", {dir("missing"), dir("early"), dir("late")});
  EXPECT_EQ(found, dir("early") + "/78/xt");
  EXPECT_EQ(find_terminfo_file("nothere", {dir("early"), dir("late")}), std::nullopt);
}

TEST_F(TerminfoTree, NamesThatLeaveTheDirectoryAreRefused) {
  // The file exists so that a refusal cannot be mistaken for a miss: from inside d, "../d/x/xt"
  // would lead to it.
  put("d/x/xt", entry_with_colors(8));
  using namespace std::string_view_literals;
  for (std::string_view term :
       {""sv, "."sv, ".."sv, "x/xt"sv, "../d/x/xt"sv, "x\\xt"sv, "x\0t"sv}) {
    EXPECT_EQ(find_terminfo_file(term, {dir("d")}), std::nullopt) << term;
  }
}

TEST_F(TerminfoTree, LoadUsesTermAndStopsAtAnUnusableEntry) {
  // 88 differs from the 8 that colour_entry sets, so the value must come from this file.
  put("good/x/xt", entry_with_colors(88));
  auto e = load_terminfo(env_of({{"TERM", "xt"}, {"TERMINFO", dir("good")}}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number("colors"), 88);

  EXPECT_FALSE(load_terminfo(env_of({{"TERMINFO", dir("good")}})));  // TERM unset

  // A corrupt entry found first ends the search: the good one is not used.
  put("bad/x/xt", "not a terminfo entry");
  EXPECT_FALSE(load_terminfo(
      env_of({{"TERM", "xt"}, {"TERMINFO", dir("bad")}, {"TERMINFO_DIRS", dir("good")}})));

  // So does an entry too large to be one.
  std::string big = entry_with_colors(8);
  // One byte over the limit, and the data still begins with a valid entry.
  big.resize(kMaxTerminfoFileSize + 1, '\0');
  put("big/x/xt", big);
  EXPECT_FALSE(load_terminfo(
      env_of({{"TERM", "xt"}, {"TERMINFO", dir("big")}, {"TERMINFO_DIRS", dir("good")}})));
}

// Something other than a file where the entry should be (a FIFO no one
// writes to, a device that never ends) is found, then refused at once rather
// than read: the search ends there, and nothing waits for a writer.
TEST_F(TerminfoTree, FifoOrDeviceInPlaceOfTheEntryIsRefusedNotWaitedOn) {
  if (platform::kIsWindows) GTEST_SKIP() << "no FIFOs or device files in the file system";
  put("good/x/xt", entry_with_colors(88));
  fs::create_directories(root_ / "fifo" / "x");
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // the test here.
  ASSERT_TRUE(platform::create_fifo(dir("fifo") + "/x/xt").ok());
  fs::create_directories(root_ / "device" / "x");
  // A link to /dev/zero looks like an ordinary path but has no end, so reading until end of file
  // would not finish.
  ASSERT_TRUE(platform::create_symlink("/dev/zero", dir("device") + "/x/xt").ok());
  for (const char* odd : {"fifo", "device"}) {
    SCOPED_TRACE(odd);
    // The search still reports the odd path although a good entry follows; refusing it is left to
    // read_terminfo_file.
    EXPECT_EQ(find_terminfo_file("xt", {dir(odd), dir("good")}), dir(odd) + "/x/xt");
    EXPECT_FALSE(read_terminfo_file(dir(odd) + "/x/xt"));
    EXPECT_FALSE(load_terminfo(
        env_of({{"TERM", "xt"}, {"TERMINFO", dir(odd)}, {"TERMINFO_DIRS", dir("good")}})));
  }
}

TEST_F(TerminfoTree, HomeTerminfoComesBeforeTheSystem) {
  // Many systems have their own xterm entry, so the unusual count of 42 tells the two apart.
  // TERMINFO is left unset because it would come before HOME.
  put("home/.terminfo/x/xterm", entry_with_colors(42));
  auto e = load_terminfo(env_of({{"TERM", "xterm"}, {"HOME", dir("home")}}));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->number("colors"), 42);
}

}  // namespace
}  // namespace runner
