// Unit1: the configuration dialog, TForm1. It shows the stored client program
// path, lets the user browse for the client, and saves the path.
#ifndef KOVRA_UI_UNIT1_H_
#define KOVRA_UI_UNIT1_H_

#include "ui/application.h"

class TForm1 : public TForm {
 public:
  TLabel* Label1;
  TEdit* Edit1;
  TButton* Button1;
  TButton* Button2;
  TOpenDialog* OpenDialog1;

  TForm1();
  ~TForm1() override;

  // Browse: opens the file-open dialog in the field's directory, and puts a
  // chosen file into the field.
  void Button1Click();
  // Fills the field with the stored client program path.
  void FormCreate();
  // Saves the field's text as it stands and closes the dialog. A path that
  // the save refuses keeps the dialog open.
  void Button2Click();

 private:
  TOpenDialog open_dialog_;
};

// The dialog, once the application has created it.
extern TForm1* Form1;

#endif  // KOVRA_UI_UNIT1_H_
