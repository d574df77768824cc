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
#include "platform/status_probe.h"
#include "platform/text.h"

namespace {

// One value as the report sees it: read only, and a failure kept as text
// rather than shown in a box.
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

// A value for the report: the data, "(none)" when there is none, and why it
// could not be read when it could not.
std::string Shown(const ValueRead& read) {
  if (!read.failure.empty()) return "(cannot be read: " + read.failure + ")";
  if (read.data.empty()) return "(none)";
  return read.data;
}

void Line(std::string& text, const std::string& label, const std::string& value) {
  text += label + ": " + value + "\n";
}

}  // namespace

std::optional<std::string> ResolveClientProgram(const std::string& client_path) {
  return FindProgram(client_path);
}

StatusReport MakeStatusReport() {
  StatusReport report;
  std::string& text = report.text;
  std::vector<std::string> why_not;  // why a launch would not start the client

  const ValueRead client = ReadValue(kCommandKey, kClientPathValue);
  Line(text, "Client program (\"ax32.exe\")", Shown(client));
  std::optional<std::string> program;
  if (!client.failure.empty()) {
    why_not.push_back("the client program path cannot be read");
  } else if (Trim(client.data).empty()) {
    Line(text, "  found", "no program: none is registered");
    why_not.push_back("no client program is registered");
  } else {
    program = ResolveClientProgram(client.data);
    Line(text, "  found", program ? *program : "no program: no file that it names exists");
    if (!program) why_not.push_back("the client program is not found");
  }
  // The folder that the launch puts in place of the placeholder: from the
  // program found, or from the whole text when none is.
  std::string folder = "(unknown)";
  if (client.failure.empty()) folder = ClientDirectory(program.value_or(client.data));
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
  } else if (!client.data.empty()) {
    first_run = client.data + " (the path registered now is kept)";
  } else if (const std::string derived = StripOpenCommand(served.data); !derived.empty()) {
    first_run = derived;
  } else {
    first_run = "nothing (none is found; /firstrun opens the dialog)";
  }
  Line(text, "  /firstrun would register", first_run);

  report.launch_would_start = why_not.empty();
  std::string verdict = report.launch_would_start ? "would start the client" : "would not start";
  for (size_t i = 0; i < why_not.size(); ++i) verdict += (i == 0 ? ": " : "; ") + why_not[i];
  Line(text, "A launch", verdict);
  return report;
}
