// Odd configuration files: empty, every byte value, unreadable, endless,
// pipes, huge, one huge line, one that is being written while it is
// launched, and one that grows as fast as it is read.
// None of them may crash the launch; each gives the copy the rewrite
// defines, or a clear report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "association/client_path.h"
#include "base/text.h"
#include "fault_support.h"
#include "launch/rewrite.h"
#include "platform/posix/fd.h"
#include "platform/system_text.h"
#include "rewrite_reference.h"

using namespace std::string_literals;

namespace {

const std::string kHeading = "kovra_config: Fejl - StartAxapta\n";
const std::string kPlaceholderText(kPlaceholder);

std::string CopyPath(const Sandbox& box, const std::string& config) {
  return box.temp_dir() + "/AxaptaStart." + FileNamePart(config, "/");
}

// A sandbox whose registered client is at <sandbox>/Axapta Client/Bin/ax32.
struct InputBox {
  InputBox() { box.Register(box.InstallClient("Axapta Client/Bin/ax32")); }
  std::string ClientDir() const { return box.path("Axapta Client/"); }
  Sandbox box;
};

// Launches the named pipe Pipe.kovra of the sandbox while a writer fills it
// with `content`: all at once, or in pieces of 1 to 37 bytes, each taken by
// the launch before the next is sent.
RunResult LaunchNamedPipe(const Sandbox& box, const std::string& content, bool in_small_pieces) {
  const std::string pipe = box.path("Pipe.kovra");
  EXPECT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Open for reading too, so that the open does not wait for the launch and
  // the launch finds a writer there when it reads.
  const int writer = open(pipe.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(writer, 0);
  std::thread write([&] {
    size_t size = in_small_pieces ? 1 : content.size();
    for (size_t at = 0; at < content.size(); at += size, size = size % 37 + 1) {
      WriteAll(writer, content.data() + at, std::min(size, content.size() - at));
      int waiting = 1;
      while (in_small_pieces && ioctl(writer, FIONREAD, &waiting) == 0 && waiting > 0) {
        usleep(20);
      }
    }
    close(writer);
  });
  RunResult run = box.Run({pipe});
  write.join();
  return run;
}

// A big file made and compared a piece at a time, so that neither the test
// nor the file's copy is ever held whole in memory.
using Piece = std::function<std::string(size_t index)>;

void WritePieces(const std::string& path, size_t count, const Piece& piece) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < count; ++i) out << piece(i);
  ASSERT_TRUE(out.good()) << path;
}

// True when the file holds exactly the pieces in order.
bool HoldsPieces(const std::string& path, size_t count, const Piece& piece) {
  std::ifstream in(path, std::ios::binary);
  std::string got;
  for (size_t i = 0; i < count; ++i) {
    const std::string want = piece(i);
    got.resize(want.size());
    if (!in.read(got.data(), static_cast<std::streamsize>(want.size())) || got != want) {
      ADD_FAILURE() << path << " differs in piece " << i;
      return false;
    }
  }
  return in.peek() == std::char_traits<char>::eof();
}

// A folder under the build tree for files too big for the temp directory,
// removed with everything in it (and, should a run have died, at the start
// of the next).
struct BigFolder {
  BigFolder() {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~BigFolder() { std::filesystem::remove_all(path); }
  const std::string path = std::string(BUILD_DIR) + "/big-input";
};

}  // namespace

// Small odd files: the copy is what the rewrite defines, byte for byte.
TEST(OddInput, SmallOddFilesGiveTheRewrittenCopy) {
  std::string every_byte;
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  every_byte += kPlaceholderText + '\0' + "after the NUL";
  const struct {
    const char* label;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"every byte value, then a NUL", every_byte},
      {"line ends only", "\r\r\n\n\r"},
      {"a placeholder cut by a line end", "%programfiles%\\Navision\r\nAxapta Client"},
  };
  for (const auto& c : cases) {
    InputBox input;
    const Sandbox& box = input.box;
    WriteBytes(box.path("P.kovra"), c.content);
    const RunResult run = box.Run({box.path("P.kovra")});
    EXPECT_EQ(run.error_output, "") << c.label;
    const std::string expected =
        RewriteConfiguration(c.content, input.ClientDir(), AnsiUpperCaseTable());
    EXPECT_EQ(ReadBytes(CopyPath(box, "P.kovra")), expected) << c.label;
    EXPECT_EQ(box.ClientCopy(), expected) << c.label;
  }
}

// Files that are not plain files: a device that never ends stops at its
// first NUL; a named pipe that nobody writes reads as empty instead of
// holding the launch at its open; one whose read fails is reported and
// leaves no copy.
TEST(OddInput, DevicesPipesAndFilesWhoseReadFails) {
  {
    InputBox input;
    const RunResult run = input.box.Run({"/dev/zero"});
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(ReadBytes(CopyPath(input.box, "zero")), "");
  }
  {
    InputBox input;
    ASSERT_EQ(mkfifo(input.box.path("Pipe.kovra").c_str(), 0600), 0);
    const RunResult run = input.box.Run({input.box.path("Pipe.kovra")});
    EXPECT_EQ(run.error_output, "");
    EXPECT_EQ(input.box.ClientCopy(), "");
  }
  {
    // Reading a process's memory from address 0 fails, for root as well.
    InputBox input;
    const RunResult run = input.box.Run({"/proc/self/mem"});
    EXPECT_EQ(run.error_output, kHeading + "Cannot read file /proc/self/mem: Input/output error\n");
    EXPECT_FALSE(std::filesystem::exists(CopyPath(input.box, "mem")));
    EXPECT_EQ(NamesStartingWith(input.box.temp_dir(), ".kovra-"), std::vector<std::string>{});
    EXPECT_FALSE(input.box.ClientStarted());
  }
  {
    // A file that the user may not read gives the system's reason. Root
    // reads past a file's mode, so root's run is made as an unprivileged user.
    InputBox input;
    WriteBytes(input.box.path("P.kovra"), "x\n");
    chmod(input.box.path("P.kovra").c_str(), 0);
    std::string why_not;
    const uid_t user = UserForModes(input.box, &why_not);
    if (why_not.empty()) {
      const std::string id = std::to_string(user);
      const RunResult run = user == kNoUser
                                ? input.box.Run({input.box.path("P.kovra")})
                                : input.box.Run({"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                                 KOVRA_CONFIG_PATH, input.box.path("P.kovra")},
                                                "/usr/bin/setpriv");
      EXPECT_EQ(run.error_output, kHeading + "Cannot open file " + input.box.path("P.kovra") +
                                      ": Permission denied\n");
      EXPECT_FALSE(input.box.ClientStarted());
    } else {
      std::printf("an unreadable file not tried: %s\n", why_not.c_str());
    }
  }
}

// Pipes have no size to stop at: a named pipe that a program writes, and the
// shell's process substitution (kovra_config <(make-config)), are read to
// their end, far beyond what a pipe holds at once.
TEST(OddInput, PipesAreReadToTheirEnd) {
  std::string numbers;
  for (int i = 1; i <= 200000; ++i) numbers += std::to_string(i) + "\n";
  {
    InputBox input;
    const Sandbox& box = input.box;
    const RunResult run = LaunchNamedPipe(box, numbers, /*in_small_pieces=*/false);
    EXPECT_EQ(run.error_output, "") << "a named pipe";
    EXPECT_EQ(box.ClientCopy(), RewriteConfiguration(numbers, "", AnsiUpperCaseTable()))
        << "a named pipe";
  }
  {
    InputBox input;
    const Sandbox& box = input.box;
    const RunResult run =
        box.Run({"-c", "exec \"$0\" <(seq 1 200000)", KOVRA_CONFIG_PATH}, "/bin/bash");
    EXPECT_EQ(run.error_output, "") << "a process substitution";
    EXPECT_EQ(box.ClientCopy(), RewriteConfiguration(numbers, "", AnsiUpperCaseTable()))
        << "a process substitution";
  }
}

// A pipe whose writer sends pieces of 1 to 37 bytes, each read before the
// next is sent, as a network share or a slow program hands a file over: the
// copy is the whole-text rewrite in every form, whatever the joints cut (a
// UTF-16 unit, the mark, a CR LF, a placeholder).
TEST(OddInput, PipesInSmallPiecesGiveTheWholeRewriteInEveryForm) {
  std::string text;
  for (int i = 0; text.size() < 8000; ++i) {
    text += "-line=" + std::to_string(i) +
            (i % 3 == 0   ? "\r\n"
             : i % 3 == 1 ? "\n"
                          : "\r") +
            kPlaceholderText + "\\Bin" + (i % 5 == 0 ? "%" : "") + "\r\n";
  }
  for (const TextEncoding encoding : {TextEncoding::kSingleByte, TextEncoding::kUtf8,
                                      TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    const std::string content = std::string(ByteOrderMark(encoding)) + InEncoding(encoding, text);
    InputBox input;
    const Sandbox& box = input.box;
    const RunResult run = LaunchNamedPipe(box, content, /*in_small_pieces=*/true);
    const unsigned char* upper =
        encoding == TextEncoding::kSingleByte ? AnsiUpperCaseTable() : AsciiUpperCaseTable();
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(box.ClientCopy() == RewriteConfiguration(encoding, content,
                                                         InEncoding(encoding, input.ClientDir()),
                                                         upper))
        << "the copy of a file in the form " << static_cast<int>(encoding)
        << " differs from the whole-text rewrite";
  }
}

// A file that another program appends to as fast as the launch reads it, as
// `yes >> file` does: the launch still ends, and its copy is the file as it
// stood when the launch opened it. (Without an end, the copy would grow until
// the temporary folder is full; the helper stops adding after 64 MiB.)
TEST(OddInput, FileThatGrowsAsFastAsItIsReadEnds) {
  InputBox input;
  const Sandbox& box = input.box;
  const std::string config = box.path("Growing.kovra");
  std::string content;
  for (int i = 0; content.size() < 1024 * 1024; ++i) {
    content += "line " + std::to_string(i) + " " + kPlaceholderText + "\n";
  }
  WriteBytes(config, content);
  const RunResult run =
      box.Run({"LD_PRELOAD=" GROW_SHIM_PATH, "KOVRA_GROW=" + config,
               "KOVRA_GROW_LIMIT=" + std::to_string(64 << 20), KOVRA_CONFIG_PATH, config},
              "/usr/bin/env");
  EXPECT_EQ(run.error_output, "");
  ASSERT_GT(std::filesystem::file_size(config), content.size()) << "the file did not grow";
  const std::string expected =
      RewriteConfiguration(content, input.ClientDir(), AnsiUpperCaseTable());
  const std::string copy = ReadBytes(CopyPath(box, "Growing.kovra"));
  EXPECT_EQ(copy.size(), expected.size());
  EXPECT_TRUE(copy == expected) << "the copy is not the file as it was opened";
  EXPECT_TRUE(box.ClientStarted());
}

// A file cut short while the launch reads it (another program rewrites it in
// place): no copy of its first part, and no start.
TEST(OddInput, FileThatShrinksWhileItIsReadIsReported) {
  InputBox input;
  const Sandbox& box = input.box;
  const std::string config = box.path("Shrinking.kovra");
  WriteBytes(config, std::string(4 << 20, 'x') + "\n");
  const RunResult run = box.Run({"LD_PRELOAD=" GROW_SHIM_PATH, "KOVRA_GROW=" + config,
                                 "KOVRA_SHRINK_TO=100000", KOVRA_CONFIG_PATH, config},
                                "/usr/bin/env");
  ASSERT_EQ(std::filesystem::file_size(config), 100000u) << "the file was not cut";
  EXPECT_EQ(run.error_output,
            kHeading + "Cannot read file " + config + ": it changed while it was read\n");
  EXPECT_FALSE(std::filesystem::exists(CopyPath(box, "Shrinking.kovra")));
  EXPECT_EQ(NamesStartingWith(box.temp_dir(), ".kovra-"), std::vector<std::string>{});
  EXPECT_FALSE(box.ClientStarted());
}

// A 1 GiB file of short lines with placeholders, and a single line of 100 MB:
// the copy is complete and exact. The client here is a program that only
// starts, so the copy is not copied again.
TEST(OddInput, HugeFileAndHugeLine) {
  BigFolder big;
  Sandbox box;
  box.Register("/bin/true");
  box.set_temp_dir(big.path);
  const std::string client_dir = ClientDirectory("/bin/true");

  {
    // 61-byte lines, so no line sits on a buffer boundary the same way twice.
    const std::string line = "-bindir=" + kPlaceholderText + "\\Bin;Mixed=x\n";
    const std::string copied = "-bindir=" + client_dir + "\\Bin;Mixed=x\r\n";
    const size_t count = (size_t{1} << 30) / line.size() + 1;
    const std::string config = big.path + "/Big.kovra";
    WritePieces(config, count, [&](size_t) { return line; });
    const RunResult run = box.Run({config});
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(
        HoldsPieces(big.path + "/AxaptaStart.Big.kovra", count, [&](size_t) { return copied; }));
    std::filesystem::remove(config);
    std::filesystem::remove(big.path + "/AxaptaStart.Big.kovra");
  }
  {
    // 100 pieces of 1 MB, each ending in a placeholder, and no line end.
    const std::string run_of_text(1000 * 1000 - kPlaceholderText.size(), 'a');
    const std::string config = big.path + "/Line.kovra";
    WritePieces(config, 100, [&](size_t) { return run_of_text + kPlaceholderText; });
    const RunResult run = box.Run({config});
    EXPECT_EQ(run.error_output, "");
    EXPECT_TRUE(HoldsPieces(big.path + "/AxaptaStart.Line.kovra", 101, [&](size_t i) {
      return i < 100 ? run_of_text + client_dir : "\r\n"s;
    }));
  }
}

// A file that is being written while it is launched: each copy is the file
// as it stood at some moment, whole lines and at most the start of the last
// one. (The writer is a thread: the sandbox waits for every child process.)
TEST(OddInput, FileBeingWrittenWhileItIsLaunched) {
  InputBox input;
  const Sandbox& box = input.box;
  const std::string config = box.path("Growing.kovra");
  WriteBytes(config, "");
  auto line_text = [](size_t i) { return "line " + std::to_string(i) + std::string(i % 97, '.'); };
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    const int fd = open(config.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (size_t i = 0; !stop; ++i) {
      const std::string line = line_text(i) + "\n";
      if (write(fd, line.data(), line.size()) < 0) break;
      if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(fd);
  });
  for (int launch = 0; launch < 10; ++launch) {
    const RunResult run = box.Run({config});
    EXPECT_EQ(run.error_output, "") << launch;
    const std::vector<std::string> lines = SplitLines(ReadBytes(CopyPath(box, "Growing.kovra")));
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i + 1 < lines.size()) {
        ASSERT_EQ(lines[i], line_text(i)) << "launch " << launch;
      } else {
        ASSERT_EQ(line_text(i).rfind(lines[i], 0), 0u) << "launch " << launch << ": " << lines[i];
      }
    }
  }
  stop = true;
  writer.join();
}
