// The window services on FLTK: forms, their controls, the message loop and
// the file-open dialog, as platform/forms.h asks of every platform.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/posix/ui/filter.h"
#include "platform/posix/ui/fltk_common.h"
#include "platform/posix/ui/module.h"

namespace {

class FltkLabel : public TLabel {};

// The form's single-line field keeps Enter and Escape, with any modifier, as
// a Windows edit does. FLTK's input leaves Enter to its window, which moves
// the focus on to a button, where the next Space presses it: a path typed in
// two goes (Enter in the middle, then the rest from a space) would be saved half.
class FieldInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;

  int handle(int event) override {
    if (event == FL_KEYBOARD && KeptKey(Fl::event_key())) return 1;
    return Fl_Input::handle(event);
  }

 private:
  static bool KeptKey(int key) { return key == FL_Enter || key == FL_KP_Enter || key == FL_Escape; }
};

class FltkEdit : public TEdit {
 public:
  explicit FltkEdit(Fl_Input* widget) : widget_(widget) {}
  std::string Text() const override { return std::string(widget_->value(), widget_->size()); }
  void SetText(const std::string& text) override {
    widget_->value(text.data(), static_cast<int>(text.size()));
  }

 private:
  Fl_Input* widget_;  // The window owns the widget.
};

class FltkButton : public TButton {
 public:
  FltkButton(Fl_Button* widget, TNotifyEvent on_click) : on_click_(std::move(on_click)) {
    widget->callback(&FltkButton::Clicked, this);
  }

 private:
  // The executable's handlers report their own failures; none may unwind
  // through FLTK's frames, which were not built for it.
  static void Clicked(Fl_Widget*, void* self) noexcept {
    const TNotifyEvent& handler = static_cast<FltkButton*>(self)->on_click_;
    try {
      if (handler) handler();
    } catch (...) {
    }
  }

  TNotifyEvent on_click_;
};

class FltkForm : public FormWindow {
 public:
  FltkForm(const std::string& caption, int client_width, int client_height)
      : window_(client_width, client_height) {
    window_.end();
    window_.copy_label(caption.c_str());
    window_.callback(&FltkForm::CloseRequested);
    // A window with no resizable child and a size range of one size has a
    // fixed border.
    window_.size_range(client_width, client_height, client_width, client_height);
  }

  TLabel* AddLabel(const TBounds& bounds, const std::string& caption) override {
    auto* widget = new PlainText(bounds.left, bounds.top, bounds.width, bounds.height, caption,
                                 FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    window_.add(widget);
    texts_.push_back(widget);
    labels_.push_back(std::make_unique<FltkLabel>());
    return labels_.back().get();
  }

  TEdit* AddEdit(const TBounds& bounds, const std::string& text) override {
    auto* widget = new FieldInput(bounds.left, bounds.top, bounds.width, bounds.height);
    widget->textfont(FL_HELVETICA);
    widget->textsize(kFontSize);
    window_.add(widget);
    fields_.push_back(widget);
    edits_.push_back(std::make_unique<FltkEdit>(widget));
    edits_.back()->SetText(text);
    return edits_.back().get();
  }

  TButton* AddButton(const TBounds& bounds, const std::string& caption,
                     TNotifyEvent on_click) override {
    auto* widget = new Fl_Button(bounds.left, bounds.top, bounds.width, bounds.height);
    widget->copy_label(LiteralLabel(caption).c_str());
    widget->labelfont(FL_HELVETICA);
    widget->labelsize(kFontSize);
    window_.add(widget);
    button_captions_.push_back({widget, caption});
    buttons_.push_back(std::make_unique<FltkButton>(widget, std::move(on_click)));
    return buttons_.back().get();
  }

  void Close() override { window_.hide(); }

  void ShowAndRun() {
    UseFittingFont();
    CentreOnScreen(window_);
    ShowAndWait(window_);
  }

 private:
  // FLTK calls a window's callback for its close button and for Escape. Only
  // the close button closes the form: Escape is nobody's cancel key here.
  static void CloseRequested(Fl_Widget* window, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    window->hide();
  }

  // The whole form takes one font, as on Windows, at the size that fits every
  // button's caption (see FittingFontSize). A label is as wide as its caption,
  // as on Windows too: with nothing beside it, it shows the caption whole
  // rather than cut.
  void UseFittingFont() {
    std::vector<FittedCaption> captions;
    for (const auto& [button, caption] : button_captions_)
      captions.push_back({caption, button->w()});
    const int size = FittingFontSize(captions);
    for (const auto& [button, caption] : button_captions_) button->labelsize(size);
    for (Fl_Input* field : fields_) field->textsize(size);
    fl_font(FL_HELVETICA, size);
    for (PlainText* text : texts_) {
      text->labelsize(size);
      const int width = static_cast<int>(fl_width(text->text().c_str())) + 1;
      text->size(std::max(text->w(), width), text->h());
    }
  }

  // The window owns the widgets; declared first, it is destroyed last.
  Fl_Window window_;
  // The window's widgets whose font is chosen when the form is shown.
  std::vector<PlainText*> texts_;
  std::vector<Fl_Input*> fields_;
  std::vector<std::pair<Fl_Button*, std::string>> button_captions_;
  std::vector<std::unique_ptr<FltkLabel>> labels_;
  std::vector<std::unique_ptr<FltkEdit>> edits_;
  std::vector<std::unique_ptr<FltkButton>> buttons_;
};

// An initial directory that is not there would open an empty list; the
// current directory is the better start then.
std::string StartDirectory(const std::string& initial_dir) {
  if (initial_dir.empty() || !fl_filename_isdir(initial_dir.c_str())) return ".";
  return initial_dir;
}

// The chooser keeps its widgets to itself, so the tweaks below find them in
// its window by their kind.
template <class Widget>
Widget* FindChild(Fl_Group& group) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    if (auto* found = dynamic_cast<Widget*>(child)) return found;
    if (Fl_Group* inner = child->as_group()) {
      if (Widget* found = FindChild<Widget>(*inner)) return found;
    }
  }
  return nullptr;
}

// The chooser opens with the whole folder path selected in its name field,
// and a name typed over it is made absolute against the process's current
// directory, one key at a time, into a garbled path. With the cursor after
// the folder instead, a typed name lands in the folder that is shown.
void PutCursorAtEndOfName(Fl_Window& chooser) {
  if (auto* name = FindChild<Fl_File_Input>(chooser)) name->position(name->size());
}

// Returns `text` in the form that a menu item shows as it stands: a menu
// reads "@..." as a symbol and '&' as a shortcut mark.
std::string LiteralMenuText(const std::string& text) {
  std::string out;
  for (char c : LiteralLabel(text)) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

// The chooser's filters as Windows shows them: only the dialog's own (the
// chooser adds "All Files" and "Custom Filter"), each by its description as
// it stands rather than in the chooser's notation, "Axapta [ax.exe]
// ({ax32.exe,ax32})", cut off in its closed box. The chooser reads the pattern
// back from the picked text, which now holds none, so the box gets a callback
// of its own that filters the list by the entry's pattern.
class OwnFilters {
 public:
  OwnFilters(Fl_File_Chooser& chooser, std::vector<FilterEntry> entries)
      : chooser_(chooser), entries_(std::move(entries)) {}

  void Apply(Fl_Window& window) {
    auto* filters = FindChild<Fl_Choice>(window);
    list_ = FindChild<Fl_File_Browser>(window);
    if (filters == nullptr || list_ == nullptr || entries_.empty()) return;
    const int own = static_cast<int>(entries_.size());
    while (filters->size() - 1 > own) filters->remove(own);
    for (int i = 0; i < own && i < filters->size() - 1; ++i) {
      filters->replace(i, LiteralMenuText(entries_[static_cast<size_t>(i)].description).c_str());
    }
    filters->callback(&OwnFilters::Picked, this);
    MakeRoomForLabel(*filters);
    window.redraw();
  }

 private:
  // The box's label, "Filtype:", is longer than the chooser's own and would
  // touch the window's edge: the box gives up room on its left for it.
  static void MakeRoomForLabel(Fl_Widget& box) {
    constexpr int kMargin = 8;
    fl_font(box.labelfont(), box.labelsize());
    const int needed = kMargin + static_cast<int>(fl_width(box.label())) + 4;
    const int shift = needed - box.x();
    if (shift > 0 && shift < box.w() / 2)
      box.resize(box.x() + shift, box.y(), box.w() - shift, box.h());
  }

  static void Picked(Fl_Widget* widget, void* data) {
    auto* self = static_cast<OwnFilters*>(data);
    const int picked = static_cast<Fl_Choice*>(widget)->value();
    if (picked < 0 || picked >= static_cast<int>(self->entries_.size())) return;
    self->list_->filter(self->entries_[static_cast<size_t>(picked)].pattern.c_str());
    self->chooser_.rescan_keep_filename();
  }

  Fl_File_Chooser& chooser_;
  std::vector<FilterEntry> entries_;
  Fl_File_Browser* list_ = nullptr;
};

// Gives the chooser its words in Danish, as a Danish Windows file dialog has
// them. They are the chooser's static texts, which a chooser reads when it is
// made; FLTK takes them as UTF-8.
void UseDanishChooserTexts() {
  Fl_File_Chooser::show_label = "Filtype:";
  Fl_File_Chooser::filename_label = "Filnavn:";
  Fl_File_Chooser::favorites_label = "Foretrukne";
  Fl_File_Chooser::add_favorites_label = "F\xc3\xb8j til Foretrukne";  // This reads "Føj".
  Fl_File_Chooser::manage_favorites_label = "Organiser Foretrukne";
  Fl_File_Chooser::filesystems_label = "Denne computer";
  Fl_File_Chooser::new_directory_label = "Navn p\xc3\xa5 den nye mappe:";  // This reads "på".
  Fl_File_Chooser::new_directory_tooltip = "Opret ny mappe";
  Fl_File_Chooser::preview_label = "Eksempel";
  Fl_File_Chooser::hidden_label = "Vis skjulte filer";
  Fl_File_Chooser::all_files_label = "Alle filer (*)";
  Fl_File_Chooser::custom_filter_label = "Brugerdefineret filter";
  Fl_File_Chooser::existing_file_label = "Filen findes allerede. Vil du erstatte den?";
  Fl_File_Chooser::save_label = "Gem";
  // The chooser's Cancel and the buttons of the boxes it may ask with.
  fl_cancel = "Annuller";
  fl_close = "Luk";
  fl_yes = "Ja";
  fl_no = "Nej";
}

// The chooser's confirm button reads "Åbn", as on Windows.
constexpr const char* kOpenLabel =
    "\xc3\x85"
    "bn";

class FltkToolkit : public Toolkit {
 public:
  std::unique_ptr<FormWindow> NewForm(const std::string& caption, int client_width,
                                      int client_height) override {
    return std::make_unique<FltkForm>(caption, client_width, client_height);
  }

  void Run(FormWindow& main_form) override { static_cast<FltkForm&>(main_form).ShowAndRun(); }

  // The dialog is FLTK's own chooser, which FLTK draws, so it needs no
  // desktop portal or GTK. CREATE lets a typed name that names no file
  // through, as the dialog must.
  // The chooser is modal, and FLTK makes a modal window transient for a window
  // it has shown already: the owner, the program's one form.
  bool ExecuteOpenDialog(FormWindow& /*owner*/, OpenDialogOptions& options) override {
    const std::string directory = StartDirectory(options.initial_dir);
    const std::string filter = FltkFilter(options.filter);
    Fl_File_Chooser chooser(directory.c_str(), filter.c_str(), Fl_File_Chooser::CREATE,
                            options.title.c_str());
    chooser.ok_label(kOpenLabel);
    chooser.preview(0);
    OwnFilters filters(chooser, FilterEntries(options.filter));
    if (!options.file_name.empty()) {
      std::string start = directory;
      if (start.back() != '/') start += '/';
      chooser.value((start + fl_filename_name(options.file_name.c_str())).c_str());
    }
    chooser.show();
    // The first window is the chooser's, since it is modal and just shown.
    if (Fl_Window* window = Fl::first_window()) {
      PutCursorAtEndOfName(*window);
      filters.Apply(*window);
    }
    while (chooser.shown()) Fl::wait();
    const char* chosen = chooser.count() > 0 ? chooser.value() : nullptr;
    if (chosen == nullptr) return false;
    options.file_name = chosen;
    return true;
  }
};

}  // namespace

Toolkit* OpenFltkToolkit(std::string* why_not) {
  if (!OpenDisplay(why_not)) return nullptr;
  UseDanishChooserTexts();
  static FltkToolkit toolkit;
  return &toolkit;
}

namespace {

// The table's entries: nothing that the toolkit throws (a failed allocation)
// goes back into the executable's frames.
Toolkit* OpenToolkitEntry(std::string* why_not) noexcept {
  try {
    return OpenFltkToolkit(why_not);
  } catch (...) {
    try {
      *why_not = "the toolkit cannot be made (out of memory)";
    } catch (...) {
    }
    return nullptr;
  }
}

bool ShowErrorBoxEntry(const std::string& caption, const std::string& text) noexcept {
  try {
    return ShowFltkErrorBox(caption, text);
  } catch (...) {
    return false;  // The executable writes the report to standard error instead.
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const UiModule* KovraUiModule() {
  static const UiModule module = {kUiModuleVersion, &OpenToolkitEntry, &ShowErrorBoxEntry};
  return &module;
}
