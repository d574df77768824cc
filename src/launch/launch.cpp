#include "launch/launch.h"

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

// The client folder comes from the program part of the stored text alone, so
// that a switch holding a separator (-log=/var/log/ax.log, -aos=aos01:2712)
// never bends it; a text that names no program is taken whole.
std::string ClientDirectoryOf(const std::string& client_path) {
  return ClientDirectory(FindProgram(client_path).value_or(client_path));
}

}  // namespace

void StartAxapta() {
  try {
    const std::string client_dir = ClientDirectoryOf(GetAxaptaSti().value_or(""));

    std::string temp_dir = GetTempDir();
    if (temp_dir.empty() || temp_dir.back() != kPathDelimiter) temp_dir += kPathDelimiter;
    const std::string config_path = ParamStr(1);
    // The name after every folder the file services see in it ('/' too, on
    // Windows), so the copy stays in the temporary directory.
    const std::string copy_path =
        temp_dir + "AxaptaStart." + FileNamePart(config_path, kFileNameSeparators);

    WriteLaunchCopy(config_path, copy_path, client_dir);

    // The stored path as it stands, switches included, then the copy as one
    // argument that no file name can break out of.
    const std::string client_path = GetAxaptaSti().value_or("");
    if (Trim(client_path).empty()) throw Exception("No client program is registered");
    // Found on the stored text alone, so that the report names what was stored.
    if (!FindProgram(client_path)) {
      throw Exception(FormatMessage1("Cannot find program %s", client_path));
    }
    RunProgram(client_path + " " + QuoteArgument(copy_path), kShowNormal);
  } catch (const Exception& e) {
    ReportError("StartAxapta", e.Message());
  }
}
