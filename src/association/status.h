// The status report: what a launch would do on this machine, and what the
// first run would register. Making it writes nothing.
#ifndef KOVRA_ASSOCIATION_STATUS_H_
#define KOVRA_ASSOCIATION_STATUS_H_

#include <string>

struct StatusReport {
  std::string text;  // lines ended by "\n"
  bool launch_would_start = false;
};

// Reads the registration, the served product's registration and the
// temporary folder. It shows no box, even when a read fails; the report says
// so instead.
StatusReport MakeStatusReport();

#endif  // KOVRA_ASSOCIATION_STATUS_H_
