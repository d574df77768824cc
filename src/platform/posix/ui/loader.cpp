// The executable's side of the ui module: finds kovra_ui.so from the
// executable's own folder and loads it on first use.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/text.h"
#include "platform/forms.h"
#include "platform/posix/ui/module.h"
#include "platform/process.h"
#include "platform/system_text.h"

namespace {

// The module is looked for only where this program's build or install put
// it, never through PATH or LD_LIBRARY_PATH: a module is code that runs in
// this process.
const UiModule* TryLoad(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<const UiModule* (*)()>(dlsym(handle, "KovraUiModule"));
  const UiModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != kUiModuleVersion) {
    *error = path + " is not this program's ui module";
    dlclose(handle);
    return nullptr;
  }
  // Never closed: the table, the toolkit and the windows it hands out run the
  // module's code until the process ends, and would point into unmapped code.
  return module;
}

const UiModule* Load(std::string* why_not) {
  const std::string dir = DirectoryPart(ModuleFileName(), kPathDelimiters);
  if (dir.empty()) {
    *why_not = "the program's own folder is unknown";
    return nullptr;
  }
  for (const std::string& candidate :
       {dir + kUiModuleFileName, dir + kUiModuleInstallDir + "/" + kUiModuleFileName}) {
    if (access(candidate.c_str(), F_OK) != 0) continue;
    std::string error;
    if (const UiModule* module = TryLoad(candidate, &error)) return module;
    *why_not = "cannot load the ui module: " + error;
    return nullptr;
  }
  *why_not = std::string(kUiModuleFileName) + " is neither beside the program nor in " +
             kUiModuleInstallDir;
  return nullptr;
}

}  // namespace

bool DisplayIsThere() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

const UiModule* LoadUiModule(std::string* why_not) {
  static std::string failure;
  static const UiModule* const module = Load(&failure);
  if (module == nullptr) *why_not = failure;
  return module;
}

Toolkit* OpenToolkit(std::string* why_not) {
  if (!DisplayIsThere()) {
    *why_not = "no display (DISPLAY is not set)";
    return nullptr;
  }
  const UiModule* module = LoadUiModule(why_not);
  return module != nullptr ? module->open_toolkit(why_not) : nullptr;
}
