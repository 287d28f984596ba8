#include "platform/terminal.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MsysPtyPipeName, RecognisesTerminalPipes) {
  struct Case {
    const wchar_t* name;
    bool pty;
  };
  constexpr Case kCases[] = {
      {L"\\msys-1888ae32e00d56aa-pty0-to-master", true},
      {L"\\cygwin-e022582115c10879-pty4-from-master", true},
      {L"\\msys-1888ae32e00d56aa-pipe-0x12", false},  // an ordinary msys pipe
      {L"\\msys--pty0-to-master", false},
      {L"msys-1888ae32e00d56aa-pty0-to-master", false},
      {L"\\Device\\NamedPipe\\other-pty0", false},
      {L"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_msys_pty_pipe_name(c.name), c.pty);
  }
}

TEST(StdoutIsTerminal, AnswersWithoutFailing) {
  // Under ctest standard output is a pipe or a file; run by hand it may be a
  // terminal. Either way the call must answer.
  (void)stdout_is_terminal();
}

}  // namespace
}  // namespace platform
