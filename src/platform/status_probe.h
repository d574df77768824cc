// What the status report needs to know of the platform without changing
// anything: the temporary folder a launch copy would go to, looked at but
// never made.
#ifndef KOVRA_PLATFORM_STATUS_PROBE_H_
#define KOVRA_PLATFORM_STATUS_PROBE_H_

#include <string>

struct TempFolderPlan {
  std::string path;     // the folder a launch would use, or "" when there is none
  bool exists = false;  // it is there now, as a folder
  // Why a launch could not write its copy there, or "" when it could (a
  // folder that the launch would make first counts as usable).
  std::string problem;
};

// The temporary folder by the rule that the launch follows (see
// platform/tempdir.h), without making it.
TempFolderPlan PlanTempFolder();

#endif  // KOVRA_PLATFORM_STATUS_PROBE_H_
