#include "launch/launch.h"

#include "association/association.h"
#include "launch/rewrite.h"
#include "launch/utility.h"
#include "platform/commandline.h"
#include "platform/errorbox.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/text.h"

// The file goes through the rewrite a buffer at a time, so a launch needs the
// same memory for a file of any size.
void WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                     const std::string& client_dir) {
  InputFile input(config_path);
  // A name that the file services would still take apart (a '/' on Windows)
  // could put the copy outside the temporary directory.
  if (FileNamePart(copy_path).find_first_of(kOtherNameSeparators) != std::string::npos) {
    throw Exception(FormatMessage1("Cannot create file %s", copy_path));
  }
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

void StartAxapta() {
  try {
    const std::string client_dir = ClientDirectory(GetAxaptaSti());

    std::string temp_dir = GetTempDir();
    if (temp_dir.empty() || temp_dir.back() != kPathDelimiter) temp_dir += kPathDelimiter;
    const std::string config_path = ParamStr(1);
    const std::string copy_path = temp_dir + "AxaptaStart." + FileNamePart(config_path);

    WriteLaunchCopy(config_path, copy_path, client_dir);

    // The stored path as it stands, switches included, then the copy as one
    // argument that no file name can break out of.
    const std::string client_path = GetAxaptaSti();
    if (Trim(client_path).empty()) throw Exception("No client program is registered");
    RunProgram(client_path + " " + QuoteArgument(copy_path), kShowNormal);
  } catch (const Exception& e) {
    ReportError("StartAxapta", e.Message());
  }
}
