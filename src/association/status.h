// The status report: what a launch would do on this machine, and what the
// first run would register, read without writing anything.
#ifndef KOVRA_ASSOCIATION_STATUS_H_
#define KOVRA_ASSOCIATION_STATUS_H_

#include <optional>
#include <string>

struct StatusReport {
  std::string text;  // lines ended by "\n"
  bool launch_would_start = false;
};

// Reads the registration, the served product's registration and the
// temporary folder; shows no box, even when a read fails (the report says
// so instead).
StatusReport MakeStatusReport();

// The program file that a stored client path names, as the launch would
// find it, or nothing.
std::optional<std::string> ResolveClientProgram(const std::string& client_path);

#endif  // KOVRA_ASSOCIATION_STATUS_H_
