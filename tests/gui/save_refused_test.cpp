// The dialog's save of a path that the registration refuses: the reason in
// the error box, and the dialog open with the path in its field, for the user
// to correct.
#include <gtest/gtest.h>

#include <string>

#include "desktop.h"
#include "platform/posix/regfile.h"

using namespace std::string_literals;

namespace {

const std::string kDialog = "KOVRA Konfiguration";
const std::string kErrorBox = "kovra_config";
// Each click point is a start offset plus half a size, in whole pixels: the field's is 8 + 200 =
// 208 across and 24 + 10 = 34 down.
constexpr int kFieldX = 8 + 401 / 2, kFieldY = 24 + 21 / 2;
constexpr int kSaveX = 168 + 115 / 2, kSaveY = 72 + 25 / 2;

// Types a bar at the end before selecting all, so that even an empty field gives something to
// copy: "Bin/ax32 -x" is copied as "Bin/ax32 -x|" and returned without the bar.
std::string FieldText(const std::string& dialog) {
  Click(dialog, kFieldX, kFieldY);
  std::string text = CopiedText(dialog, {"End", "bar", "ctrl+a"});
  // End drops the selection first; BackSpace alone would delete the whole text, not just the bar.
  Keys(dialog, {"End", "BackSpace"});
  if (!text.empty() && text.back() == '|') text.pop_back();
  return text;
}

void ReplaceField(const std::string& dialog, const std::string& text) {
  Click(dialog, kFieldX, kFieldY);
  Keys(dialog, {"ctrl+a", "BackSpace"});
  if (!text.empty()) Type(dialog, text);
}

}  // namespace

TEST(DialogSave, ARefusedPathKeepsTheDialogOpenForItsCorrection) {
  Sandbox box;
  box.Register("/opt/a/Bin/ax32");
  // Taken before the program starts, to show later that the refused save changed no byte of the
  // store.
  const std::string before = ReadBytes(box.StorePath());
  GuiRun run(box, {});
  const std::string dialog = WaitForWindow(kDialog);
  ASSERT_FALSE(dialog.empty()) << run.ErrorOutput();

  ReplaceField(dialog, "Bin/ax32 -x");
  Click(dialog, kSaveX, kSaveY);
  const std::string error_box = WaitForWindow(kErrorBox);
  ASSERT_FALSE(error_box.empty()) << run.ErrorOutput();
  Screenshot("dialog-save-refused");
  EXPECT_EQ(CopiedText(error_box, {}),
            "Fejl - SetAxaptaSti\r\nCannot register program Bin/ax32 -x: not a full path");
  Keys(error_box, {"Return"});
  ASSERT_TRUE(WaitForNoWindow(kErrorBox));

  ASSERT_TRUE(run.Running()) << "the dialog closed after a refused save";
  // The same window as before, not a new one opened after the error.
  EXPECT_EQ(WaitForWindow(kDialog), dialog);
  EXPECT_EQ(FieldText(dialog), "Bin/ax32 -x");
  EXPECT_EQ(ReadBytes(box.StorePath()), before);

  ReplaceField(dialog, "/opt/b/Bin/ax32 -x");
  Click(dialog, kSaveX, kSaveY);
  EXPECT_EQ(run.Wait(), 0);
  // The stored data includes its closing NUL, which the s suffix keeps in the expected string.
  EXPECT_EQ(
      StoreData(box.StorePath(), "\\Axapta.Dravelo.AXCFile\\shell\\open\\command", "ax32.exe"),
      "/opt/b/Bin/ax32 -x\0"s);
}
