#include "association/client_path.h"

#include "base/exception.h"
#include "base/text.h"
#include "platform/process.h"
#include "platform/system_text.h"

namespace {

constexpr std::string_view kBinFolder = "Bin";

// Where the separator before the last folder of `directory` (a directory
// part) stands when that folder is Bin, in any case; else
// std::string_view::npos.
size_t SizeWithoutBin(std::string_view directory) {
  const size_t bin_size = kBinFolder.size() + 1;  // "Bin" and its separator
  if (directory.size() < bin_size + 1) return std::string_view::npos;
  const size_t bin = directory.size() - bin_size;
  const bool after_separator = kFileNameSeparators.find(directory[bin - 1]) != std::string::npos;
  if (!after_separator || !EqualsIgnoreCase(directory.substr(bin, kBinFolder.size()), kBinFolder)) {
    return std::string_view::npos;
  }
  return bin - 1;
}

}  // namespace

std::string ClientDirectory(std::string_view program) {
  std::string directory = DirectoryPart(program, kFileNameSeparators);
  const size_t without_bin = SizeWithoutBin(directory);
  // The separator before Bin goes, and the one after it stays.
  if (without_bin != std::string_view::npos) directory.erase(without_bin, kBinFolder.size() + 1);
  return directory;
}

bool InBinFolder(std::string_view program) {
  return SizeWithoutBin(DirectoryPart(program, kFileNameSeparators)) != std::string_view::npos;
}

StoredClient ResolveStoredClient(const std::string& stored) {
  StoredClient client;
  client.blank = Trim(stored).empty();
  if (!client.blank) client.search = FindProgram(stored);
  const std::string named = client.search.found ? client.search.found->program : stored;
  client.folder = ClientDirectory(named);
  client.in_bin = InBinFolder(named);
  if (client.search.found) client.cannot_run = WhyCannotRun(client.search.found->program);
  return client;
}

std::string ClientFolderNote(const std::string& stored) {
  const StoredClient client = ResolveStoredClient(stored);
  if (!client.search.found || client.in_bin) return "";
  return FormatMessage1("The client program %s is not in a folder named Bin",
                        client.search.found->program) +
         ": the placeholder becomes " + (client.folder.empty() ? "nothing" : client.folder);
}
