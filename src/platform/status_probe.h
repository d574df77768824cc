// What the status report needs to know of the platform, found without
// changing anything: the temporary folder that a launch copy would go to.
// The probe looks at the folder but never makes it.
#ifndef KOVRA_PLATFORM_STATUS_PROBE_H_
#define KOVRA_PLATFORM_STATUS_PROBE_H_

#include <string>

struct TempFolderPlan {
  std::string path;     // the folder a launch would use, or "" when there is none
  bool exists = false;  // it is there now, as a folder
  // Why a launch could not write its copy there, or "" when it could. A
  // folder that the launch would make first counts as usable.
  std::string problem;
};

// Finds the temporary folder by the launch's rule (platform/tempdir.h), but
// does not make it.
TempFolderPlan PlanTempFolder();

#endif  // KOVRA_PLATFORM_STATUS_PROBE_H_
