#include "launch/launch.h"

#include <optional>
#include <string>

#include "association/association.h"
#include "launch/rewrite.h"
#include "launch/utility.h"
#include "platform/commandline.h"
#include "platform/crt_arguments.h"
#include "platform/errorbox.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

// The file goes through the rewrite a buffer at a time, so a launch needs the
// same memory for a file of any size.
void WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                     const std::string& client_dir) {
  InputFile input(config_path);
  OutputFile output(copy_path);
  ConfigurationRewriter rewriter(
      client_dir, AnsiUpperCaseTable(),
      [&output](std::string_view piece) { output.Write(piece.data(), piece.size()); });
  char buffer[64 * 1024];
  while (!rewriter.Done()) {
    const size_t n = input.Read(buffer, sizeof buffer);
    if (n == 0) break;
    rewriter.Feed(std::string_view(buffer, n));
  }
  rewriter.Finish();
  output.Commit();
}

namespace {

// The report that no client can be started: the first line says what is
// wrong, the second how the user puts it right.
Exception NoClient(const std::string& what) {
  return Exception(what + "\r\n" + ChooseClientAdvice());
}

}  // namespace

// The registration is read once and its program found once: the folder, the
// check and the start all take the same file, so they never disagree and the
// start never searches again.
void StartAxapta() {
  try {
    // A failed read has been reported by the read itself; there is nothing
    // more to say, and no copy to write.
    const std::optional<std::string> stored = GetAxaptaSti();
    if (!stored) return;
    const std::string& client_path = *stored;
    const ProgramSearch search =
        Trim(client_path).empty() ? ProgramSearch{} : FindProgram(client_path);
    // The client folder comes from the program part of the stored text alone,
    // so that a switch holding a separator (-log=/var/log/ax.log,
    // -aos=aos01:2712) never bends it; a text that names no program is taken
    // whole.
    const std::string client_dir =
        ClientDirectory(search.found ? search.found->program : client_path);

    std::string temp_dir = GetTempDir();
    if (temp_dir.empty() || temp_dir.back() != kPathDelimiter) temp_dir += kPathDelimiter;
    const std::string config_path = ParamStr(1);
    // The name after every folder the file services see in it ('/' too, on
    // Windows), so the copy stays in the temporary directory.
    const std::string copy_path =
        temp_dir + "AxaptaStart." + FileNamePart(config_path, kFileNameSeparators);

    WriteLaunchCopy(config_path, copy_path, client_dir);

    if (Trim(client_path).empty()) throw NoClient("No client program is registered");
    // The report names the text as it was stored.
    if (!search.found) {
      std::string what = FormatMessage1("Cannot find program %s", client_path);
      if (!search.reason.empty()) what += ": " + search.reason;
      throw NoClient(what);
    }
    // The stored switches as they stand, then the copy as one argument that no
    // file name can break out of.
    ProgramAndArguments start = *search.found;
    const std::string copy_argument = QuoteArgument(copy_path);
    start.arguments =
        start.arguments.empty() ? copy_argument : start.arguments + " " + copy_argument;
    RunProgram(start, kShowNormal);
  } catch (const Exception& e) {
    ReportError("StartAxapta", e.Message());
  }
}
