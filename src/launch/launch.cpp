#include "launch/launch.h"

#include <memory>
#include <optional>
#include <string>

#include "association/association.h"
#include "association/client_path.h"
#include "base/crt_arguments.h"
#include "base/exception.h"
#include "base/text.h"
#include "launch/rewrite.h"
#include "launch/utility.h"
#include "platform/commandline.h"
#include "platform/errorbox.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/system_text.h"
#include "platform/text_encoding.h"

namespace {

// The client directory as the launch copy of a file in `encoding` holds it.
// Throws Exception when it has no exact form in that encoding: a copy never
// holds a corrupted folder.
std::string ClientDirectoryIn(TextEncoding encoding, const std::string& client_dir) {
  // The client reads a single-byte file in the system's legacy code page.
  if (encoding == TextEncoding::kSingleByte) {
    if (std::optional<std::string> bytes = SingleBytePathForm(client_dir)) return *bytes;
    throw Exception(
        FormatMessage1("Cannot write the client folder %s into this configuration "
                       "file: it has no form in the system's code page",
                       client_dir));
  }
  if (encoding == TextEncoding::kUtf8) {
    if (std::optional<std::string> utf8 = SystemTextToUtf8(client_dir)) return *utf8;
  } else if (std::optional<std::u16string> utf16 = SystemTextToUtf16(client_dir)) {
    return Utf16Bytes(*utf16, encoding);
  }
  throw Exception(FormatMessage1(
      "Cannot write the client folder %s into a configuration file saved as Unicode", client_dir));
}

}  // namespace

// The file goes through one piece at a time (kFilePieceSize, on the heap), and
// the copy goes out in pieces of the same size, so a launch needs the same
// memory for a file of any size. The encoding and the client directory's form
// in it are settled before the copy is opened, so a failure there leaves an
// old copy as it stands.
std::string WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                            const std::string& client_dir) {
  InputFile input(config_path);
  const std::unique_ptr<char[]> storage(new char[kFilePieceSize]);
  char* const buffer = storage.get();
  size_t n = 0;
  std::optional<TextEncoding> encoding = EncodingOfStart({}, false);
  while (!encoding) {
    const size_t more = input.Read(buffer + n, kFilePieceSize - n);
    n += more;
    encoding = EncodingOfStart(std::string_view(buffer, n), more == 0);
  }
  const std::string copy_dir = ClientDirectoryIn(*encoding, client_dir);
  // Unicode text compares the ASCII letters alone.
  const unsigned char* upper =
      *encoding == TextEncoding::kSingleByte ? AnsiUpperCaseTable() : AsciiUpperCaseTable();

  OutputFile output(copy_path);
  ConfigurationRewriter rewriter(
      *encoding, copy_dir, upper,
      [&output](std::string_view piece) { output.Write(piece.data(), piece.size()); },
      kFilePieceSize);
  while (n != 0 && !rewriter.Done()) {
    rewriter.Feed(std::string_view(buffer, n));
    n = input.Read(buffer, kFilePieceSize);
  }
  rewriter.Finish();
  return output.Commit();
}

namespace {

// The report that no client can be started. Its first line says what is
// wrong, and its second line says how the user puts it right.
Exception NoClient(const std::string& what) {
  return Exception(what + "\r\n" + ChooseClientAdvice());
}

}  // namespace

// The launch reads the registration once and finds its program once. The
// folder, the check and the start all use that one file, so they never
// disagree, and the start never searches again.
bool StartAxapta() {
  try {
    // A failed read has been reported; no copy is written.
    const std::optional<std::string> stored = GetAxaptaSti();
    if (!stored) return false;
    const std::string& client_path = *stored;
    const StoredClient client = ResolveStoredClient(client_path);
    const ProgramSearch& search = client.search;
    // A client that cannot run is refused before the copy is written, by the
    // rule that /status reports.
    if (!client.cannot_run.empty()) {
      throw FailureWithReason("Cannot start program %s", search.found->program, client.cannot_run);
    }

    const std::string config_path = ParamStr(1);
    // The copy's name drops every folder that the file services see in the
    // file's name ('/' too on Windows), so the copy stays in the temporary
    // directory.
    const std::string copy_name = "AxaptaStart." + FileNamePart(config_path, kFileNameSeparators);
    std::string temp_dir = GetTempDirFor(copy_name);
    if (temp_dir.empty() || temp_dir.back() != kPathDelimiter) temp_dir += kPathDelimiter;
    const std::string copy_path = temp_dir + copy_name;

    const std::string written = WriteLaunchCopy(config_path, copy_path, client.folder);

    // Without a client the copy is still written (the placeholder becomes the
    // folder of the stored text, or nothing); only the start is refused.
    if (client.blank) throw NoClient("No client program is registered");
    // The report names the client path as it was stored.
    if (!search.found) {
      std::string what = FormatMessage1("Cannot find program %s", client_path);
      if (!search.reason.empty()) what += ": " + search.reason;
      throw NoClient(what);
    }
    // The client gets the stored switches as they stand, then the copy as one
    // argument that no file name can break out of.
    ProgramAndArguments start = *search.found;
    // The client reads its command line in the legacy code page.
    const std::optional<std::string> legacy_copy = LegacyCommandLinePath(written);
    if (!legacy_copy) {
      throw Exception(
          FormatMessage1("Cannot hand the launch copy %s to the client: its path has "
                         "no form in the system's code page",
                         written));
    }
    const std::string copy_argument = QuoteArgument(*legacy_copy);
    start.arguments =
        start.arguments.empty() ? copy_argument : start.arguments + " " + copy_argument;
    RunProgram(start, kShowNormal);
    return true;
  } catch (const Exception& e) {
    ReportError("StartAxapta", e.Message());
  }
  return false;
}
