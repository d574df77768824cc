#include "launch/launch.h"

#include "association/association.h"
#include "launch/rewrite.h"
#include "launch/utility.h"
#include "platform/commandline.h"
#include "platform/errorbox.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

std::string ReadWholeFile(const std::string& name) {
  InputFile file(name);
  std::string content;
  char buffer[64 * 1024];
  while (const size_t n = file.Read(buffer, sizeof buffer)) content.append(buffer, n);
  return content;
}

}  // namespace

void WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                     const std::string& client_dir) {
  const std::string copy =
      RewriteConfiguration(ReadWholeFile(config_path), client_dir, AnsiUpperCaseTable());
  OutputFile file(copy_path);
  file.Write(copy.data(), copy.size());
  file.Commit();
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
