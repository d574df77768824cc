#include "ui/application.h"

#include <cstdio>

#include "base/text.h"
#include "platform/process.h"
#include "platform/system_text.h"

namespace {

TApplication the_application;

Toolkit& OpenedToolkit() { return *Application->toolkit(); }

}  // namespace

TApplication* const Application = &the_application;

TForm::TForm(const std::string& caption, int client_width, int client_height)
    : window_(OpenedToolkit().NewForm(caption, client_width, client_height)) {}

TForm::~TForm() = default;

void TForm::Close() { window_->Close(); }

TLabel* TForm::AddLabel(const TBounds& bounds, const std::string& caption) {
  return window_->AddLabel(bounds, caption);
}

TEdit* TForm::AddEdit(const TBounds& bounds, const std::string& text) {
  return window_->AddEdit(bounds, text);
}

TButton* TForm::AddButton(const TBounds& bounds, const std::string& caption,
                          TNotifyEvent on_click) {
  return window_->AddButton(bounds, caption, std::move(on_click));
}

bool TOpenDialog::Execute() {
  OpenDialogOptions options{Title, Filter, InitialDir, FileName};
  if (!OpenedToolkit().ExecuteOpenDialog(*owner_.window_, options)) return false;
  FileName = options.file_name;
  return true;
}

void TApplication::Initialize() {
  if (toolkit_ != nullptr) return;
  std::string why_not;
  toolkit_ = OpenToolkit(&why_not);
  if (toolkit_ == nullptr) {
    std::fprintf(stderr, "%s: the configuration dialog cannot be shown: %s\n",
                 ApplicationTitle(ModuleFileName(), kPathDelimiters).c_str(), why_not.c_str());
  }
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  toolkit_->Run(*main_form_->window_);
  // The form is destroyed here, while the toolkit is certainly still there,
  // and not among the static objects at exit.
  main_form_.reset();
  forget_main_form_();
}
