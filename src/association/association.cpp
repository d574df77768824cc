#include "association/association.h"

#include <string>
#include <vector>

#include "association/layout.h"
#include "platform/errorbox.h"
#include "platform/exception.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

void RemoveAll(std::string& text, const std::string& what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.erase(at, what.size());
  }
}

}  // namespace

std::string StripOpenCommand(const std::string& command) {
  std::string path = command;
  RemoveAll(path, "\"");
  RemoveAll(path, "%1");
  return Trim(path);
}

std::string OpenCommandFor(const std::string& program) {
  return "\"" + program + "\" \"%1\"";
}

std::string GetAxaptaSti() {
  try {
    Registry registry(RegistryAccess::kRead);
    if (!registry.OpenKey(kCommandKey, /*create=*/false)) return "";
    return registry.ReadString(kClientPathValue);
  } catch (const Exception& e) {
    ReportError("GetAxaptaSti", e.Message());
    return "";
  }
}

std::string GetDefaultAxaptaSti() {
  try {
    Registry registry(RegistryAccess::kRead);
    if (!registry.OpenKey(kServedCommandKey, /*create=*/false)) return "";
    return StripOpenCommand(registry.ReadString(kDefaultValue));
  } catch (const Exception& e) {
    ReportError("GetDefaultAxaptaSti", e.Message());
    return "";
  }
}

void SetAxaptaSti(const std::string& path) {
  struct Step {
    const char* key;
    const char* name;
    std::string data;
  };
  const Step steps[] = {
      {kExtensionKey, kDefaultValue, kFileTypeName},
      {kFileTypeKey, kDefaultValue, kFileTypeDescription},
      {kShellKey, kDefaultValue, kDefaultVerb},
      {kCommandKey, kDefaultValue, OpenCommandFor(ModuleFileName())},
      {kCommandKey, kClientPathValue, path},
  };
  // A key that cannot be opened or created skips only its own write; the
  // keys are named together in one report at the end, so that a save never
  // looks done when nothing was written.
  std::vector<std::string> unopened;
  try {
    Registry registry(RegistryAccess::kWrite);
    for (const Step& step : steps) {
      if (!registry.OpenKey(step.key, /*create=*/true)) {
        if (unopened.empty() || unopened.back() != step.key) unopened.push_back(step.key);
        continue;
      }
      registry.WriteString(step.name, step.data);
    }
    registry.CloseKey();
  } catch (const Exception& e) {
    NotifyAssociationsChanged();
    ReportError("SetAxaptaSti", e.Message());
    return;
  }
  NotifyAssociationsChanged();
  if (!unopened.empty()) {
    std::string keys;
    for (const std::string& key : unopened) keys += (keys.empty() ? "" : ", ") + key;
    ReportError("SetAxaptaSti", "Cannot create key " + keys);
  }
}

bool AutoSetAxaptaSti() {
  const std::string path = GetDefaultAxaptaSti();
  if (path.empty()) return false;
  SetAxaptaSti(path);
  return true;
}
