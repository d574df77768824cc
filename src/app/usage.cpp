/*
 * Builds the text that the help switches and usage errors show, and the licence notice that
 * follows the version line. The text is put together afresh on each call from fixed wording and
 * the platform's own strings, so the program name, switches and folders fit the system it runs on.
 * The functions only return strings; showing them and choosing the exit code is left to the
 * caller.
 */
#include "app/usage.h"

#include <string>

#include "platform/output.h"

namespace {

// One line of the table of modes: the switch, and its text from column 19.
std::string Row(const std::string& name, const std::string& text) {
  std::string row = "  " + name;
  // Pads to 18 characters: "/register PATH" makes 16 with its indent and gets two blanks. A name
  // of 16 characters or more still gets one blank, so it never runs into its text, which then
  // starts further right. An empty name gives a continuation line.
  row.append(row.size() < 18 ? 18 - row.size() : 1, ' ');
  return row + text + "\n";
}

}  // namespace

// The rows are written by hand, apart from the table that dispatches the switches, so a change to
// a mode's arguments or exit codes must be made here too.
std::string UsageText() {
  const UsagePlatform& p = PlatformUsage();
  std::string asked = p.help_switches;
  // A platform without version switches leaves them empty; this test and the one before the
  // version row keep a stray bar and a nameless row out.
  if (!p.version_switches.empty()) asked += " | " + p.version_switches;
  std::string text =
      "Usage: " + p.program + " FILE.kovra\n" + "       " + p.program +
      " [/firstrun | /autoregister [PATH] | /register PATH]\n" + "       " + p.program +
      " [/unregister | /status]\n" + "       " + p.program + " " + asked + "\n\n" +
      "Opens a configuration file of the .kovra type: writes a launch copy of it\n"
      "with the placeholder \"%programfiles%\\Navision\\Axapta Client\" replaced by\n"
      "the registered client's folder, and starts the client with that copy.\n\n"
      "Modes, with their exit codes in brackets (switches in any case):\n";
  text += Row("FILE", "the launch, e.g. " + p.file_example + " [0]");
  text += Row("(nothing)", "the configuration dialog, also with two or more");
  text += Row("", "arguments [0]");
  text += Row("/firstrun", "registers the client that the client's own");
  text += Row("", "registration names; the dialog when none is found");
  text += Row("", "[0; 1 when the save failed]");
  text += Row("/autoregister", "the same for installers, never with the dialog;");
  text += Row("", "a path after it, the rest of the line, stands for");
  text += Row("", "the registered one when the registry lost it");
  text += Row("", "[0 when saved or nothing was found; 1 when the");
  text += Row("", "save or a read failed]");
  text += Row("/register PATH", "registers PATH, the rest of the line, as the");
  text += Row("", "client program, as the dialog's save does; one");
  text += Row("", "pair of quotes around the whole is removed");
  text += Row("", "[0; 1 when the save failed; 2 without a PATH]");
  text += Row("/unregister", "removes the registration, as uninstalls do; a");
  text += Row("", ".kovra that names another program's type stays");
  text += Row("", "[0, also when nothing was registered; 1 when a");
  text += Row("", "removal failed]");
  text += Row("/status", "reports what a launch would do, writing nothing");
  text += Row("", "[0 when it would start the client, 1 when not]");
  text += Row(p.help_switches, "this text [0]");
  if (!p.version_switches.empty()) text += Row(p.version_switches, "the version [0]");
  // No line break here: the optional note brings its own in front, and the block after it starts
  // with the break and blank line needed either way.
  text += "A switch used wrongly shows this text and ends with 2.";
  if (!p.switch_like_file.empty()) text += "\n" + p.switch_like_file;
  text += "\n\nStore: " + p.store + "\nTemporary folder: " + p.temp_folder +
          "\nEnvironment: " + p.environment + "\nManual: " + p.manual + "\n\n" +
          "Report bugs to developers@kovra-config.example.org; a security fault\n"
          "privately to security@kovra-config.example.org, as SECURITY.md says.\n";
  return text;
}

// Starts without the program's name and version, which the caller puts on the line before.
std::string VersionNotice() {
  return "Copyright (c) 2026 The KOVRA Config developers\n"
         "License MIT: <https://opensource.org/license/mit>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}
