// The association store: the client program path and the shell registration
// of the program's file type, under HKEY_CLASSES_ROOT. None of these raises an
// error to its caller; each reports its own failures in the error box.
#ifndef KOVRA_ASSOCIATION_ASSOCIATION_H_
#define KOVRA_ASSOCIATION_ASSOCIATION_H_

#include <optional>
#include <string>

// The stored client program path, or "" when none is registered. Nothing when
// the read failed; the failure has then been reported.
std::optional<std::string> GetAxaptaSti();

// A client program path derived from the served product's own open command
// for its configuration files, or "".
std::string GetDefaultAxaptaSti();

// Whether `path` may be stored as the client program path: empty (no client)
// or a program part that is a full path (see IsFullProgramPath in
// platform/process.h). Any other would start whatever file of that name lies
// in the folder a launch runs in.
bool IsStorableClientPath(const std::string& path);

// Writes the whole registration with `path` as the client program path. True
// when every value was written; false when a failure has been reported, or
// when `path` is not storable (reported, and nothing written).
bool SetAxaptaSti(const std::string& path);

// Removes the registration, what an uninstall runs: the file type's key
// with everything below it, and the extension's default value while it names
// our type, then the extension's key when nothing else is left in it. An
// extension that another program took, and what another program added to
// ours, stay. The shell hears of the change. True when nothing of ours is
// left, also when nothing was registered; false when a removal failed
// (reported, with the others still done).
bool RemoveAxaptaSti();

// What the first-run registration did.
enum class FirstRun {
  kNotFound,  // no path was found; nothing was written
  kSaved,     // a path was found and the whole registration written
  kFailed,    // a path was found, and its save reported a failure
};

// The path the first run registers, of the one registered now (`ours`) and
// the one derived from the served product's registration: the first of the
// two that names a program that is there; else the first that is a full
// path; else "". A path that is not a full path is never chosen.
std::string FirstRunPath(const std::string& ours, const std::string& derived);

// The first-run registration: FirstRunPath of the registered and the derived
// path, written with the running program as the open command.
FirstRun AutoSetAxaptaSti();

// The served product's open command stripped down to a program path: quotes
// and every "%1" removed, blanks trimmed.
std::string StripOpenCommand(const std::string& command);

// The open command registered for the file type: `program` in quotes, a
// space, and "%1" in quotes.
std::string OpenCommandFor(const std::string& program);

#endif  // KOVRA_ASSOCIATION_ASSOCIATION_H_
