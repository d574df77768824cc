// The client launch: the configuration file named by argument 1 is rewritten
// into a launch copy in the temporary directory, with the placeholder replaced
// by the registered client's folder, and the client is started with it.
#ifndef KOVRA_LAUNCH_LAUNCH_H_
#define KOVRA_LAUNCH_LAUNCH_H_

#include <string>

// Reports its failures in the error box and returns normally.
void StartAxapta();

// Reads `config_path` and writes its launch copy to `copy_path` with every
// placeholder replaced by `client_dir`. Throws Exception.
void WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                     const std::string& client_dir);

#endif  // KOVRA_LAUNCH_LAUNCH_H_
