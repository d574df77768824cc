// The association store: the client program path and the shell registration
// of the program's file type, under HKEY_CLASSES_ROOT. None of these
// functions throws to its caller. Each one reports its own failures in the
// error box.
#ifndef KOVRA_ASSOCIATION_ASSOCIATION_H_
#define KOVRA_ASSOCIATION_ASSOCIATION_H_

#include <optional>
#include <string>

// The stored client program path, or "" when none is registered. Returns
// nothing when the read failed, after reporting the failure.
std::optional<std::string> GetAxaptaSti();

// A client program path taken from the served product's own open command for
// its configuration files, or "" when there is none. Returns nothing when the
// read failed, after reporting the failure.
std::optional<std::string> GetDefaultAxaptaSti();

// Whether `type_name`, the default value of the extension's key, names our
// file type: in any case, as the shell looks a type up.
bool NamesOurType(const std::string& type_name);

// Whether `path` may be stored as the client program path. It may when it is
// blank (no client), or when its program part is a full path (see
// IsFullProgramPath in platform/process.h). Any other path would start
// whatever file of that name lies in the folder that a launch runs in.
bool IsStorableClientPath(const std::string& path);

// Writes the whole registration with `path` as the client program path.
// Returns true when every value was written. Returns false after reporting a
// failure; a `path` that is not storable is reported too, and then nothing
// is written.
bool SetAxaptaSti(const std::string& path);

// Removes the registration: the file type's key with everything below it, and
// the extension's default value while it names our type, then the extension's
// key when nothing else is left in it. An extension that another program took,
// and what another program added to ours, stay. The shell hears of the change.
// True when nothing of ours is left, also when nothing was registered; false
// when a removal failed (reported, with the others still done).
bool RemoveAxaptaSti();

// What the first-run registration did.
enum class FirstRun {
  kNotFound,   // no path was found; nothing was written
  kSaved,      // a path was found and the whole registration written
  kFailed,     // a path was found, and its save reported a failure
  kUnread,     // no path was found, and a read of one was reported as failed
  kNoProgram,  // the served product's path names no program; reported, nothing written
};

// The path that the first run registers. It chooses between the path
// registered now (`ours`) and the path taken from the served product's
// registration (`derived`). It takes the first of the two that names a
// program that is there; else `ours` when it is a full path; else "". It
// never chooses a path that is not a full path, nor a derived one whose
// program is not there.
std::string FirstRunPath(const std::string& ours, const std::string& derived);

// The first-run registration. It writes FirstRunPath of the registered and
// the derived path, with the running program as the open command. An
// installer may pass `kept`, the path that it found registered before it
// removed an older version: it stands for the registered path when the
// registry holds none or cannot be read.
FirstRun AutoSetAxaptaSti(const std::string& kept = "");

// Strips the served product's open command down to a program path: removes
// the quotes and every argument placeholder of the shell (%1 to %9, %L, %V,
// %*, in any case), and trims the blanks.
std::string StripOpenCommand(const std::string& command);

// The open command that the program registers for the file type: `program`
// in quotes, a space, and "%1" in quotes.
std::string OpenCommandFor(const std::string& program);

#endif  // KOVRA_ASSOCIATION_ASSOCIATION_H_
