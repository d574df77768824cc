// The application object, the forms and the file-open dialog, as the dialog
// code sees them. They have the VCL's shape: the entry initialises the
// application, creates the main form and runs it. Every build shares this
// code; each platform supplies only the toolkit of platform/forms.h.
#ifndef KOVRA_UI_APPLICATION_H_
#define KOVRA_UI_APPLICATION_H_

#include <functional>
#include <memory>
#include <string>

#include "platform/forms.h"

// The base of the program's forms. A derived form builds its controls in its
// constructor, in tab order.
class TForm {
 public:
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  virtual ~TForm();

  // Closes the form. Closing the main form ends Run.
  void Close();

 protected:
  // Makes the form's window with `caption` and a client area of the given
  // size. The application must be initialised first.
  TForm(const std::string& caption, int client_width, int client_height);

  TLabel* AddLabel(const TBounds& bounds, const std::string& caption);
  TEdit* AddEdit(const TBounds& bounds, const std::string& text);
  TButton* AddButton(const TBounds& bounds, const std::string& caption, TNotifyEvent on_click);

 private:
  friend class TApplication;
  friend class TOpenDialog;
  std::unique_ptr<FormWindow> window_;
};

// The file-open dialog of a form. The form owns it. The fields have the
// VCL's property names, which the form description uses.
class TOpenDialog {
 public:
  explicit TOpenDialog(TForm& owner) : owner_(owner) {}

  std::string Title;
  std::string Filter;  // "description|pattern", see platform/forms.h
  std::string InitialDir;
  std::string FileName;  // after a confirmed Execute: the chosen file's full path

  // Shows the dialog modally over its form. Returns true when the user
  // confirmed a file.
  bool Execute();

 private:
  TForm& owner_;
};

class TApplication {
 public:
  // Opens the platform's toolkit. When no window can be shown, CreateForm and
  // Run do nothing, and the reason goes to standard error (on Windows
  // OpenToolkit also writes it to the event log, since a GUI program's
  // standard error usually reaches nobody).
  void Initialize();

  // Creates the main form, of class `Form`, and points `reference` at it. The
  // program has one form, and the application owns it.
  template <class Form>
  void CreateForm(Form*& reference) {
    if (toolkit_ == nullptr || main_form_ != nullptr) return;
    auto form = std::make_unique<Form>();
    reference = form.get();
    main_form_ = std::move(form);
    forget_main_form_ = [&reference] { reference = nullptr; };
  }

  // Shows the main form and runs the message loop until the form closes.
  // Then it destroys the form and clears its reference.
  void Run();

  // The toolkit that Initialize opened, or nullptr.
  Toolkit* toolkit() const { return toolkit_; }

 private:
  Toolkit* toolkit_ = nullptr;
  std::unique_ptr<TForm> main_form_;
  std::function<void()> forget_main_form_;
};

// The one application object.
extern TApplication* const Application;

#endif  // KOVRA_UI_APPLICATION_H_
