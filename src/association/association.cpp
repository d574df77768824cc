#include "association/association.h"

#include <optional>
#include <string>
#include <vector>

#include "association/client_path.h"
#include "association/layout.h"
#include "base/exception.h"
#include "base/text.h"
#include "platform/errorbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace {

// A key that SetAxaptaSti could not open or create, and why.
struct UnopenedKey {
  std::string key;
  std::string why;  // the registry's reason; "" when it gave none
};

// The report of the keys that could not be opened: "Cannot create key K1,
// K2: why", one line for each run of keys with the same reason.
std::string UnopenedKeysReport(const std::vector<UnopenedKey>& unopened) {
  std::string report;
  for (size_t first = 0; first < unopened.size();) {
    std::string line = "Cannot create key " + unopened[first].key;
    size_t next = first + 1;
    for (; next < unopened.size() && unopened[next].why == unopened[first].why; ++next) {
      line += ", " + unopened[next].key;
    }
    if (!unopened[first].why.empty()) line += ": " + unopened[first].why;
    report += (report.empty() ? "" : "\r\n") + line;
    first = next;
  }
  return report;
}

}  // namespace

// The shell replaces each of its placeholders with an argument when it runs
// the command, so none is part of the program's path.
std::string StripOpenCommand(const std::string& command) {
  std::string unquoted;
  for (const char c : command) {
    if (c != '"') unquoted += c;
  }
  std::string path;
  for (size_t i = 0; i < unquoted.size(); ++i) {
    const char next = i + 1 < unquoted.size() ? unquoted[i + 1] : '\0';
    if (unquoted[i] == '%' && ((next >= '1' && next <= '9') || next == '*' || next == 'l' ||
                               next == 'L' || next == 'v' || next == 'V')) {
      ++i;
      continue;
    }
    path += unquoted[i];
  }
  return Trim(path);
}

std::string OpenCommandFor(const std::string& program) { return "\"" + program + "\" \"%1\""; }

std::optional<std::string> GetAxaptaSti() {
  try {
    Registry registry(RegistryAccess::kRead);
    if (!registry.OpenKey(kCommandKey, /*create=*/false)) return "";
    return registry.ReadString(kClientPathValue);
  } catch (const Exception& e) {
    ReportError("GetAxaptaSti", e.Message());
    return std::nullopt;
  }
}

std::optional<std::string> GetDefaultAxaptaSti() {
  try {
    Registry registry(RegistryAccess::kRead);
    if (!registry.OpenKey(kServedCommandKey, /*create=*/false)) return "";
    return StripOpenCommand(registry.ReadString(kDefaultValue));
  } catch (const Exception& e) {
    ReportError("GetDefaultAxaptaSti", e.Message());
    return std::nullopt;
  }
}

bool NamesOurType(const std::string& type_name) {
  return AsciiLowerCase(type_name) == AsciiLowerCase(kFileTypeName);
}

bool IsStorableClientPath(const std::string& path) {
  return Trim(path).empty() || IsFullProgramPath(path);
}

bool SetAxaptaSti(const std::string& path) {
  if (!IsStorableClientPath(path)) {
    ReportError("SetAxaptaSti",
                FormatMessage1("Cannot register program %s", path) + ": not a full path");
    return false;
  }
  struct Step {
    const char* key;
    const char* name;
    std::string data;
  };
  // A key that cannot be opened or created skips only its own writes. The
  // report names those keys together, with the reason, so a save never
  // looks done when nothing was written.
  std::vector<UnopenedKey> unopened;
  std::optional<std::string> failure;
  try {
    const std::string program = ModuleFileName();
    if (program.empty()) throw Exception("Cannot find the running program's file name");
    const Step steps[] = {
        {kExtensionKey, kDefaultValue, kFileTypeName},
        {kFileTypeKey, kDefaultValue, kFileTypeDescription},
        {kShellKey, kDefaultValue, kDefaultVerb},
        {kCommandKey, kDefaultValue, OpenCommandFor(program)},
        {kCommandKey, kClientPathValue, path},
    };
    Registry registry(RegistryAccess::kWrite);
    for (const Step& step : steps) {
      if (!registry.OpenKey(step.key, /*create=*/true)) {
        if (unopened.empty() || unopened.back().key != step.key) {
          unopened.push_back({step.key, registry.OpenKeyFailure()});
        }
        continue;
      }
      registry.WriteString(step.name, step.data);
    }
    registry.CloseKey();
  } catch (const Exception& e) {
    failure = e.Message();
  }
  // The shell hears of whatever was written, before any report.
  NotifyAssociationsChanged();
  const std::string keys = UnopenedKeysReport(unopened);
  if (failure) {
    ReportError("SetAxaptaSti", keys.empty() ? *failure : *failure + "\r\n" + keys);
    return false;
  }
  if (!keys.empty()) {
    ReportError("SetAxaptaSti", keys);
    return false;
  }
  return true;
}

namespace {

// Whether the extension's default value names our type. A value that is not
// text names no type, ours least of all.
bool ExtensionIsOurs(Registry& registry) {
  if (!registry.OpenKey(kExtensionKey, /*create=*/false)) return false;
  try {
    return NamesOurType(registry.ReadString(kDefaultValue));
  } catch (const Exception&) {
    return false;
  }
}

// What there is to remove, read first so that a machine where nothing is
// registered needs no right to write the classes root.
struct Registered {
  bool extension = false;  // the extension names our type
  bool file_type = false;  // our type's key is there, or cannot be read
};

Registered WhatIsRegistered() {
  Registry registry(RegistryAccess::kRead);
  Registered registered;
  // A key that cannot be opened to read is tried all the same: the removal
  // reports why it cannot be removed either, and the other key's removal is
  // still tried.
  try {
    registered.extension = ExtensionIsOurs(registry);
  } catch (const Exception&) {
    registered.extension = true;
  }
  try {
    registered.file_type = registry.OpenKey(kFileTypeKey, /*create=*/false);
  } catch (const Exception&) {
    registered.file_type = true;
  }
  registry.CloseKey();
  return registered;
}

}  // namespace

bool RemoveAxaptaSti() {
  std::vector<std::string> failures;
  try {
    const Registered registered = WhatIsRegistered();
    if (!registered.extension && !registered.file_type) return true;
    Registry registry(RegistryAccess::kWrite);
    // Each removal is tried whatever became of the other: the uninstall goes
    // on, and the less of ours it leaves behind the better.
    if (registered.extension) {
      try {
        // Asked again with the right to write: another program may have
        // taken the extension since.
        if (ExtensionIsOurs(registry)) {
          registry.DeleteValue(kDefaultValue);
          registry.DeleteKeyIfEmpty(kExtensionKey);
        }
      } catch (const Exception& e) {
        failures.push_back(e.Message());
      }
    }
    if (registered.file_type) {
      try {
        registry.DeleteKeyTree(kFileTypeKey);
      } catch (const Exception& e) {
        failures.push_back(e.Message());
      }
    }
  } catch (const Exception& e) {
    failures.push_back(e.Message());
  }
  // Whatever was removed, the shell hears of it before any report.
  NotifyAssociationsChanged();
  if (failures.empty()) return true;
  std::string report;
  for (const std::string& failure : failures) report += (report.empty() ? "" : "\r\n") + failure;
  ReportError("RemoveAxaptaSti", report);
  return false;
}

namespace {

bool NamesAProgram(const std::string& path) {
  const StoredClient client = ResolveStoredClient(path);
  return !client.blank && client.search.found.has_value();
}

}  // namespace

// Ours stays while it names a program: installers run the first run again on
// every reinstall, repair and upgrade, and a path that the user picked must
// survive them. When its program is gone (the client moved), the served
// product's path is likelier to be where the client is now. When neither
// names a program, ours stays rather than be lost; a derived path that names
// no program is never taken, since no launch could start it.
std::string FirstRunPath(const std::string& ours, const std::string& derived) {
  if (NamesAProgram(ours)) return ours;
  if (NamesAProgram(derived)) return derived;
  if (!Trim(ours).empty() && IsFullProgramPath(ours)) return ours;
  return "";
}

// The write makes the open command name the program that runs now, the newly
// installed one.
FirstRun AutoSetAxaptaSti(const std::string& kept) {
  const std::optional<std::string> registered = GetAxaptaSti();
  const std::string ours = registered && !Trim(*registered).empty() ? *registered : kept;
  std::string path = ours;
  bool read_failed = !registered;
  std::string derived;
  // The served product's registration is read only when ours names no
  // program, so a failure to read it is reported only when it matters.
  if (!NamesAProgram(ours)) {
    const std::optional<std::string> served = GetDefaultAxaptaSti();
    read_failed = read_failed || !served;
    derived = served.value_or("");
    path = FirstRunPath(ours, derived);
  }
  if (path.empty() && !read_failed && !Trim(derived).empty()) {
    const ProgramSearch search = ResolveStoredClient(derived).search;
    ReportError("AutoSetAxaptaSti",
                FormatMessage1("Cannot register program %s", derived) + ": " +
                    (search.reason.empty() ? "no file that it names exists" : search.reason));
    return FirstRun::kNoProgram;
  }
  // Nothing found because a read failed is no success: an installer that
  // runs this must hear of it.
  if (path.empty()) return read_failed ? FirstRun::kUnread : FirstRun::kNotFound;
  return SetAxaptaSti(path) ? FirstRun::kSaved : FirstRun::kFailed;
}
