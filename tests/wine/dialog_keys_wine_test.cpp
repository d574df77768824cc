// The dialog's keyboard under Wine, with keys typed as a user types them
// (the robot's SendInput to the window in front): Enter on a focused button
// presses it, Enter in the field and Escape anywhere press nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine_case.h"
#include "wine_session.h"

namespace {

constexpr char kDialog[] = "KOVRA Konfiguration";
constexpr char kChooser[] = "Find ax32.exe";

bool Printed(const Finished& robot, const std::string& line) {
  return ("\n" + robot.output).find("\n" + line + "\n") != std::string::npos;
}

class DialogKeys : public WineCase {};

}  // namespace

TEST_F(DialogKeys, EnterPressesTheFocusedButtonOnly) {
  for (const char* enter : {"enter", "numpad-enter"}) {
    SCOPED_TRACE(enter);
    ImportRegistry(
        "[HKEY_CLASSES_ROOT\\Axapta.Dravelo.AXCFile\\shell\\open\\command]\r\n"
        "\"ax32.exe\"=" +
        RegString("C:\\old\\ax32.exe") + "\r\n");
    Started program = StartKovraConfig({});

    // In the field: Escape and Enter press nothing. The Tab typed after them
    // reaches the browse button only if neither closed the form nor opened
    // the chooser, which would take the Tab.
    const Finished field =
        Robot(kDialog, {"set", "1", "C:\\new\\ax32.exe", "type", "escape", "type", enter, "type",
                        "tab", "await-focus", "Gennemse..."});
    ASSERT_EQ(field.exit_code, 0) << field.output;
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "C:\\old\\ax32.exe");

    // Escape on a button presses nothing either; then, back on the browse
    // button, Enter opens the chooser, over the form.
    const Finished browse =
        Robot(kDialog, {"type", "escape", "type", "tab", "await-focus", "Gem konfiguration", "type",
                        "tab", "type", "tab", "await-focus", "Gennemse...", "type", enter});
    ASSERT_EQ(browse.exit_code, 0) << browse.output;
    const Finished chooser = Robot(kChooser, {"owner", "press", "Cancel", "gone"});
    ASSERT_EQ(chooser.exit_code, 0) << "Enter on Gennemse... opened no chooser: " << chooser.output;
    EXPECT_TRUE(Printed(chooser, "owner KOVRA Konfiguration")) << chooser.output;

    // On the save button Enter saves the field and closes the form.
    const Finished save =
        Robot(kDialog, {"await-focus", "Gennemse...", "type", "tab", "await-focus",
                        "Gem konfiguration", "type", enter, "gone"});
    EXPECT_EQ(save.exit_code, 0) << save.output;
    EXPECT_EQ(program.Wait().exit_code, 0);
    EXPECT_EQ(QueryValue(kCommandKey, "ax32.exe"), "C:\\new\\ax32.exe");
  }
}
