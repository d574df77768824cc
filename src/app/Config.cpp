// The entry: looks at the command line once, runs one mode and ends with 0.
//   one argument, not "/firstrun"  the launch of that configuration file
//   "/firstrun" (any case)         the first-run registration; the dialog when
//                                  nothing could be found
//   "/register" (any case) PATH    registers PATH as the dialog's save does:
//                                  what installers run with a path given
//   anything else                  the configuration dialog
#include "association/association.h"
#include "launch/launch.h"
#include "platform/application.h"
#include "platform/commandline.h"
#include "platform/text.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
  CaptureCommandLine(argc, argv);
  if (ParamCount() == 2 && AsciiLowerCase(ParamStr(1)) == "/register") {
    SetAxaptaSti(ParamStr(2));
    return 0;
  }
  if (ParamCount() == 1) {
    if (AsciiLowerCase(ParamStr(1)) != "/firstrun") {
      StartAxapta();
      return 0;
    }
    if (AutoSetAxaptaSti() != FirstRun::kNotFound) return 0;
  }
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
