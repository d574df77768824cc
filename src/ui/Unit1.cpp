#include "ui/Unit1.h"

#include "association/association.h"
#include "association/client_path.h"
#include "base/text.h"
#include "platform/errorbox.h"
#include "platform/process.h"
#include "platform/system_text.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 499;
constexpr int kClientHeight = 113;

// The handlers run under the toolkit's frames (user32's, FLTK's), which no
// exception may cross: whatever gets past the operations' own reports (a
// failed allocation, say) is reported here in the usual box, and the dialog
// goes on.
template <typename Handler>
void Guarded(const char* name, Handler handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportCurrentException(name);
  }
}

}  // namespace

// The form description. Every position is relative to the client area, and
// the controls are made in tab order (Edit1, Button1, Button2).
TForm1::TForm1() : TForm("KOVRA Konfiguration", kClientWidth, kClientHeight), open_dialog_(*this) {
  Label1 = AddLabel({8, 8, 58, 13}, "Sti til Axapta");
  // The design text; FormCreate always replaces it.
  Edit1 = AddEdit({8, 24, 401, 21}, "Edit1");
  Button1 = AddButton({416, 23, 75, 25}, "Gennemse...",
                      [this] { Guarded("Button1Click", [this] { Button1Click(); }); });
  Button2 = AddButton({168, 72, 115, 25}, "Gem konfiguration",
                      [this] { Guarded("Button2Click", [this] { Button2Click(); }); });

  OpenDialog1 = &open_dialog_;
  OpenDialog1->Title = "Find ax32.exe";
  OpenDialog1->Filter = "Axapta (ax.exe)|ax32.exe";
  OpenDialog1->InitialDir = "c:\\";  // the design value; Button1Click replaces it

  Guarded("FormCreate", [this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
  OpenDialog1->InitialDir = DirectoryPart(Edit1->Text(), kPathDelimiters);
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName);
}

void TForm1::FormCreate() { Edit1->SetText(GetAxaptaSti().value_or("")); }

void TForm1::Button2Click() {
  // A missing program, an empty path and a client outside a Bin folder are
  // saved as well; for the last, the note says which folder its
  // configurations get. A path the save refuses (not a full path) keeps the
  // form open with the path in the field, for the user to correct; after any
  // other failure, which the user cannot mend here, the form closes.
  const std::string path = Edit1->Text();
  if (SetAxaptaSti(path)) {
    const std::string note = ClientFolderNote(path);
    if (!note.empty()) ShowErrorBox(ApplicationTitle(ModuleFileName(), kPathDelimiters), note);
  } else if (!IsStorableClientPath(path)) {
    return;
  }
  Close();
}
