#include "association/status.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "association/association.h"
#include "association/client_path.h"
#include "association/layout.h"
#include "base/exception.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/tempdir.h"

namespace {

// One value as the report sees it. The report only reads it, and keeps a
// failure as text instead of showing a box.
struct ValueRead {
  std::string data;     // "" for a missing value, as the program reads it
  std::string failure;  // why the key or the value could not be read, or ""
};

// The report reads every value through one registry object, so that a
// store that another process holds locked is waited for once, not once a
// value.
class StoreReader {
 public:
  ValueRead Read(const char* key, const char* name) {
    ValueRead read;
    try {
      if (!registry_) registry_ = std::make_unique<Registry>(RegistryAccess::kRead);
      if (!registry_->OpenKey(key, /*create=*/false)) return read;
      read.data = registry_->ReadString(name);
      registry_->CloseKey();
    } catch (const Exception& e) {
      read.failure = e.Message();
    }
    return read;
  }

 private:
  std::unique_ptr<Registry> registry_;
};

// A value as the report shows it: the data, "(none)" when there is none, or
// why it could not be read.
std::string Shown(const ValueRead& read) {
  if (!read.failure.empty()) return "(cannot be read: " + read.failure + ")";
  if (read.data.empty()) return "(none)";
  return read.data;
}

// `text` with every control character written as an escape, so that nothing
// that the store or the system holds can steer the terminal or the box that
// shows the report (ESC ] 0 ; ... BEL retitles a terminal). C0 and DEL become
// \xNN; C1 becomes \u00NN as UTF-8 (C2 80 to C2 9F) and \xNN as a byte that
// is no part of a UTF-8 character. A backslash stays as it is, since paths
// are full of them.
std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t after = i;
    const size_t sequence = NextUtf8(text, after) ? after - i : 0;
    const auto second = sequence == 2 ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (sequence == 2 && c == 0xC2 && second <= 0x9F) {
      out += std::string("\\u00") + kHex[second >> 4] + kHex[second & 15];
    } else if (c < 0x20 || c == 0x7F || (sequence == 0 && c <= 0x9F)) {
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out.append(text, i, std::max<size_t>(sequence, 1));
    }
    i += std::max<size_t>(sequence, 1);
  }
  return out;
}

void Line(std::string& text, const std::string& label, const std::string& value) {
  text += label + ": " + Printable(value) + "\n";
}

}  // namespace

StatusReport MakeStatusReport() {
  StatusReport report;
  std::string& text = report.text;
  StoreReader store;
  std::vector<std::string> why_not;  // why a launch would not start the client

  const ValueRead client = store.Read(kCommandKey, kClientPathValue);
  Line(text, "Client program (\"ax32.exe\")", Shown(client));
  const StoredClient stored = ResolveStoredClient(client.data);
  const std::optional<ProgramAndArguments>& program = stored.search.found;
  if (!client.failure.empty()) {
    why_not.push_back("the client program path cannot be read");
  } else if (stored.blank) {
    Line(text, "  found", "no program: none is registered");
    why_not.push_back("no client program is registered");
  } else {
    const std::string& reason = stored.search.reason;
    std::string found =
        program ? program->program
                : "no program: " + (reason.empty() ? "no file that it names exists" : reason);
    if (!stored.cannot_run.empty()) found += " (it cannot run: " + stored.cannot_run + ")";
    Line(text, "  found", found);
    if (!program) why_not.push_back("the client program is not found");
    if (!stored.cannot_run.empty()) why_not.push_back("the client program cannot run");
  }
  // The folder that the launch puts in place of the placeholder.
  std::string folder = "(unknown)";
  if (client.failure.empty()) {
    folder = stored.folder;
    if (folder.empty()) {
      folder = "(none)";
    } else if (!stored.in_bin) {
      folder += " (the client is not in a folder named Bin, so this is its own folder)";
    }
  }
  Line(text, "Client folder for the placeholder", folder);

  const TempFolderPlan temp = PlanTempFolder();
  std::string where = temp.path.empty() ? "(none)" : temp.path;
  where += temp.exists ? " (exists)" : " (does not exist)";
  if (!temp.problem.empty()) {
    where += ": " + temp.problem;
    why_not.push_back("the temporary folder cannot be used");
  }
  Line(text, "Temporary folder for the launch copy", where);

  const ValueRead extension = store.Read(kExtensionKey, kDefaultValue);
  std::string type = Shown(extension);
  if (extension.failure.empty()) {
    type += NamesOurType(extension.data)
                ? " (this program's type)"
                : " (not this program's type, so a double-click does not reach it)";
  }
  Line(text, "File type of .kovra", type);

  const ValueRead command = store.Read(kCommandKey, kDefaultValue);
  std::string open = Shown(command);
  if (command.failure.empty()) {
    open += command.data == OpenCommandFor(ModuleFileName()) ? " (this program)"
                                                             : " (not this program)";
  }
  Line(text, "Open command", open);

  const ValueRead served = store.Read(kServedCommandKey, kDefaultValue);
  Line(text, "The client's own registration", Shown(served));
  std::string first_run;
  if (!client.failure.empty() || !served.failure.empty()) {
    first_run = "(unknown)";
  } else if (const std::string path = FirstRunPath(client.data, StripOpenCommand(served.data));
             path.empty()) {
    first_run = "nothing (none is found; /firstrun opens the dialog)";
  } else {
    first_run = path == client.data ? path + " (the path registered now is kept)" : path;
  }
  Line(text, "  /firstrun would register", first_run);

  report.launch_would_start = why_not.empty();
  std::string verdict = report.launch_would_start ? "would start the client" : "would not start";
  for (size_t i = 0; i < why_not.size(); ++i) verdict += (i == 0 ? ": " : "; ") + why_not[i];
  Line(text, "A launch", verdict);
  return report;
}
