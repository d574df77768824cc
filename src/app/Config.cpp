// The entry: reads the command line once, runs one mode and returns its exit
// code. Argument 1 may be a switch from the table below, in any case; given
// more or fewer arguments than its row allows, it shows the usage and ends
// with 2 (/firstrun opens the dialog instead). Without a switch, a single
// argument is a configuration file to launch, and any other number opens the
// dialog. Natively, an argument 1 that starts with "--" and is no switch is a
// usage error. A failed launch and a dialog that cannot be shown end with 1:
// the shell ignores the code, but a script must not see success.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "app/usage.h"
#include "association/association.h"
#include "association/client_path.h"
#include "association/status.h"
#include "base/command_line_rule.h"
#include "base/text.h"
#include "launch/launch.h"
#include "platform/commandline.h"
#include "platform/errorbox.h"
#include "platform/output.h"
#include "ui/Unit1.h"
#include "ui/application.h"

namespace {

// The exit codes that installers and scripts read.
constexpr int kExitDone = 0;    // done, or nothing to do
constexpr int kExitFailed = 1;  // a launch, a save or a removal failed, or the
                                // dialog cannot be shown (reported); /status:
                                // a launch would not start
constexpr int kExitUsage = 2;   // a switch used wrongly; nothing was done

constexpr int kAnyCount = -1;

// The project's version, which the build passes in.
constexpr char kVersion[] = KOVRA_VERSION;

// Where a spelling counts as a switch. On Windows no file can be named "/?",
// but a file can be named "--help"; on Linux it is the other way round.
enum class Where { kBoth, kNative, kWindows };

struct Mode {
  const char* name;  // the switch in lower case
  Where where;
  int min_arguments;  // after the switch
  int max_arguments;  // after the switch, or kAnyCount
  bool dialog_when_misused;
  int (*run)();
};

// The operation that a mode runs, for the report of a failure that got past
// it.
const char* running_operation = "KOVRA Config";

int RunDialog() {
  running_operation = "TForm1";
  Application->Initialize();
  if (Application->toolkit() == nullptr) return kExitFailed;  // Initialize said why.
  Application->CreateForm(Form1);
  Application->Run();
  return kExitDone;
}

int RunLaunch() { return StartAxapta() ? kExitDone : kExitFailed; }

int ShowUsage(const std::string& what_is_wrong) {
  ShowText(what_is_wrong + "\n\n" + UsageText(), TextKind::kUsageError);
  return kExitUsage;
}

int RunFirstRun() {
  switch (AutoSetAxaptaSti()) {
    case FirstRun::kNotFound:
    case FirstRun::kUnread:     // the user, who saw why, may choose a path
    case FirstRun::kNoProgram:  // likewise
      return RunDialog();
    case FirstRun::kSaved:
      return kExitDone;
    case FirstRun::kFailed:
      break;
  }
  return kExitFailed;
}

// The first run without the dialog. Installers run it, because a window
// would wait for a user who is not there. The text after the switch is the
// path that an installer found registered before it removed an older
// version, as /register takes its path.
int RunAutoRegister() {
  switch (AutoSetAxaptaSti(SwitchText(ParamRest(1)))) {
    case FirstRun::kNotFound:
    case FirstRun::kSaved:
      return kExitDone;
    case FirstRun::kFailed:
    case FirstRun::kUnread:
    case FirstRun::kNoProgram:
      break;
  }
  return kExitFailed;
}

// The path is the rest of the command line, so a client path with quotes and
// switches of its own arrives whole.
int RunRegister() {
  const std::string path = SwitchText(ParamRest(1));
  // Blanks name no program: a launch would report that none is registered.
  if (Trim(path).empty()) return ShowUsage("/register needs the client program's path after it.");
  if (!SetAxaptaSti(path)) return kExitFailed;
  if (const std::string note = ClientFolderNote(path); !note.empty()) {
    ShowText(note + "\n", TextKind::kNote);
  }
  return kExitDone;
}

// What uninstalls run: the registration goes, never with a window.
int RunUnregister() { return RemoveAxaptaSti() ? kExitDone : kExitFailed; }

// A report for a support desk, to read on a terminal or to copy from the box.
// The exit code says whether a launch would start the client.
int RunStatus() {
  const StatusReport report = MakeStatusReport();
  ShowText(PlatformUsage().program + " " + kVersion + "\n" + report.text, TextKind::kReport);
  return report.launch_would_start ? kExitDone : kExitFailed;
}

int RunHelp() {
  ShowText(UsageText(), TextKind::kAnswer);
  return kExitDone;
}

int RunVersion() {
  ShowText(PlatformUsage().program + " " + kVersion + "\n" + VersionNotice(), TextKind::kAnswer);
  return kExitDone;
}

const Mode kModes[] = {
    {"/firstrun", Where::kBoth, 0, 0, true, RunFirstRun},
    {"/autoregister", Where::kBoth, 0, kAnyCount, false, RunAutoRegister},
    {"/register", Where::kBoth, 0, kAnyCount, false, RunRegister},
    {"/unregister", Where::kBoth, 0, 0, false, RunUnregister},
    {"/status", Where::kBoth, 0, 0, false, RunStatus},
    {"--help", Where::kNative, 0, 0, false, RunHelp},
    {"-h", Where::kNative, 0, 0, false, RunHelp},
    {"--version", Where::kNative, 0, 0, false, RunVersion},
    {"/?", Where::kWindows, 0, 0, false, RunHelp},
};

// Natively, "--" starts an option as in every GNU program; one this program
// does not know is a mistake, never a file of that name.
bool IsUnknownOption(const std::string& argument) {
  return !PlatformUsage().windows && argument.rfind("--", 0) == 0;
}

const Mode* FindMode(const std::string& argument) {
  const std::string name = AsciiLowerCase(argument);
  const Where here = PlatformUsage().windows ? Where::kWindows : Where::kNative;
  const auto found = std::find_if(std::begin(kModes), std::end(kModes), [&](const Mode& mode) {
    return name == mode.name && (mode.where == Where::kBoth || mode.where == here);
  });
  return found == std::end(kModes) ? nullptr : found;
}

const char* OperationOf(const Mode& mode) {
  if (mode.run == RunFirstRun || mode.run == RunAutoRegister) return "AutoSetAxaptaSti";
  if (mode.run == RunRegister) return "SetAxaptaSti";
  if (mode.run == RunUnregister) return "RemoveAxaptaSti";
  if (mode.run == RunStatus) return "MakeStatusReport";
  return "KOVRA Config";
}

int Dispatch() {
  const int count = ParamCount();
  if (count >= 1) {
    if (const Mode* mode = FindMode(ParamStr(1))) {
      const int after = count - 1;
      if (after >= mode->min_arguments &&
          (mode->max_arguments == kAnyCount || after <= mode->max_arguments)) {
        running_operation = OperationOf(*mode);
        return mode->run();
      }
      if (mode->dialog_when_misused) return RunDialog();
      return ShowUsage(std::string(mode->name) + " takes no arguments after it.");
    }
    if (IsUnknownOption(ParamStr(1))) {
      return ShowUsage("Unknown option " + ParamStr(1) + "; a file of that name is given as ./" +
                       ParamStr(1) + ".");
    }
    if (count == 1) {
      running_operation = "StartAxapta";
      return RunLaunch();
    }
  }
  return RunDialog();
}

}  // namespace

// The last catch: what gets past the operations' own reports (memory run
// out, a failure of another class) is reported under the operation that was
// running, and the mode has failed. Catching it unwinds the stack, so an
// unfinished file goes with its owner.
int main(int argc, char** argv) {
  if (!KeepMemoryForTheReport()) {
    std::fputs("Out of memory\n", stderr);
    return kExitFailed;
  }
  try {
    CaptureCommandLine(argc, argv);
    return Dispatch();
  } catch (...) {
    ReportCurrentException(running_operation);
  }
  return kExitFailed;
}
