// The rule for a stored client program path: the program it names and the
// folder that replaces the placeholder.
#ifndef KOVRA_ASSOCIATION_CLIENT_PATH_H_
#define KOVRA_ASSOCIATION_CLIENT_PATH_H_

#include <string>
#include <string_view>

#include "base/program_finder.h"

// The client directory of the client program at `program`: the program's
// folder, with a trailing separator, or "" when `program` names no folder.
// The client sits in a folder named Bin of its install folder, and the
// placeholder stands for the install folder, so a last folder named Bin (in
// any case) is left out: ...\Axapta Client\Bin\ax32.exe gives
// ...\Axapta Client\. A client in any other folder gives that folder. The
// folder ends at the separators by which the program is found ('/' too, on
// Windows).
std::string ClientDirectory(std::string_view program);

// Whether the client program at `program` sits in a folder named Bin, which
// ClientDirectory leaves out.
bool InBinFolder(std::string_view program);

// What a stored client path names: a blank path names no client; any other is
// the program that FindProgram finds in it. The folder comes from the program
// found, so a switch that holds a separator (-log=/var/log/ax.log) never
// changes it; a text that names no program is taken whole.
struct StoredClient {
  bool blank = true;       // no client is registered
  ProgramSearch search;    // what was found; nothing when blank
  std::string cannot_run;  // why the program found cannot run, or ""
  std::string folder;      // the client directory, ClientDirectory's rule
  bool in_bin = false;     // the folder leaves out a last folder named Bin
};
StoredClient ResolveStoredClient(const std::string& stored);

// For a stored client path whose program is there and not in a Bin folder, a
// note that says so and which folder the placeholder becomes; "" otherwise.
std::string ClientFolderNote(const std::string& stored);

#endif  // KOVRA_ASSOCIATION_CLIENT_PATH_H_
