#include "association/status.h"

#include <optional>
#include <string>
#include <vector>

#include "association/association.h"
#include "association/layout.h"
#include "launch/rewrite.h"
#include "platform/exception.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/tempdir.h"
#include "platform/text.h"

namespace {

// One value as the report sees it. The report only reads it, and keeps a
// failure as text instead of showing a box.
struct ValueRead {
  bool found = false;   // the key opened and the read succeeded
  std::string data;     // "" for a missing value, as the program reads it
  std::string failure;  // why the key or the value could not be read, or ""
};

ValueRead ReadValue(const char* key, const char* name) {
  ValueRead read;
  try {
    Registry registry(RegistryAccess::kRead);
    if (!registry.OpenKey(key, /*create=*/false)) {
      read.failure = registry.OpenKeyFailure();
      return read;
    }
    read.data = registry.ReadString(name);
    read.found = true;
    registry.CloseKey();
  } catch (const Exception& e) {
    read.failure = e.Message();
  }
  return read;
}

// A value as the report shows it: the data, "(none)" when there is none, or
// why it could not be read.
std::string Shown(const ValueRead& read) {
  if (!read.failure.empty()) return "(cannot be read: " + read.failure + ")";
  if (read.data.empty()) return "(none)";
  return read.data;
}

void Line(std::string& text, const std::string& label, const std::string& value) {
  text += label + ": " + value + "\n";
}

}  // namespace

StatusReport MakeStatusReport() {
  StatusReport report;
  std::string& text = report.text;
  std::vector<std::string> why_not;  // why a launch would not start the client

  const ValueRead client = ReadValue(kCommandKey, kClientPathValue);
  Line(text, "Client program (\"ax32.exe\")", Shown(client));
  std::optional<ProgramAndArguments> program;
  if (!client.failure.empty()) {
    why_not.push_back("the client program path cannot be read");
  } else if (Trim(client.data).empty()) {
    Line(text, "  found", "no program: none is registered");
    why_not.push_back("no client program is registered");
  } else {
    const ProgramSearch search = FindProgram(client.data);
    program = search.found;
    const std::string why = search.reason.empty() ? "no file that it names exists" : search.reason;
    Line(text, "  found", program ? program->program : "no program: " + why);
    if (!program) why_not.push_back("the client program is not found");
  }
  // The folder that the launch puts in place of the placeholder. It comes
  // from the program found, or from the whole text when none is found.
  std::string folder = "(unknown)";
  if (client.failure.empty()) folder = ClientDirectory(program ? program->program : client.data);
  Line(text, "Client folder for the placeholder", folder.empty() ? "(none)" : folder);

  const TempFolderPlan temp = PlanTempFolder();
  std::string where = temp.path.empty() ? "(none)" : temp.path;
  where += temp.exists ? " (exists)" : " (does not exist)";
  if (!temp.problem.empty()) {
    where += ": " + temp.problem;
    why_not.push_back("the temporary folder cannot be used");
  }
  Line(text, "Temporary folder for the launch copy", where);

  const ValueRead extension = ReadValue(kExtensionKey, kDefaultValue);
  std::string type = Shown(extension);
  if (extension.failure.empty()) {
    type += extension.data == kFileTypeName
                ? " (this program's type)"
                : " (not this program's type, so a double-click does not reach it)";
  }
  Line(text, "File type of .kovra", type);

  const ValueRead command = ReadValue(kCommandKey, kDefaultValue);
  std::string open = Shown(command);
  if (command.failure.empty()) {
    open += command.data == OpenCommandFor(ModuleFileName()) ? " (this program)"
                                                             : " (not this program)";
  }
  Line(text, "Open command", open);

  const ValueRead served = ReadValue(kServedCommandKey, kDefaultValue);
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
