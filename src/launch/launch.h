// The client launch. It rewrites the configuration file named by argument 1
// into a launch copy in the temporary directory, with the placeholder
// replaced by the registered client's folder, and starts the client with the
// copy.
#ifndef KOVRA_LAUNCH_LAUNCH_H_
#define KOVRA_LAUNCH_LAUNCH_H_

#include <string>

// Runs the launch. It reports every failure in the error box and returns
// normally: true when the client was started, false after a report.
bool StartAxapta();

// Reads `config_path` and writes its launch copy to `copy_path`, with every
// placeholder replaced by `client_dir`, and returns where the copy is: at
// `copy_path`, or at a fresh name beside it when a running client holds that
// one (OutputFile::Commit). Throws Exception when a file cannot be read or
// written, or when `client_dir` cannot be written in the file's encoding.
std::string WriteLaunchCopy(const std::string& config_path, const std::string& copy_path,
                            const std::string& client_dir);

#endif  // KOVRA_LAUNCH_LAUNCH_H_
