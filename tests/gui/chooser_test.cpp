// The ui module's file chooser, shown in this process on the test's own X
// server: while it is up, a timer of the same FLTK reads its widgets (their
// captions, tooltips and menus, the filter box and the file list), which no
// tool outside the process can read.
// GoogleTest first: the X headers behind FLTK's define names it uses.
#include <gtest/gtest.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
// clang-format on
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/posix/ui/module.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Find ax32.exe";
constexpr const char* kFilter = "Axapta (ax.exe)|ax32.exe";

// What the timer read off the chooser.
struct Seen {
  bool shown = false;
  std::vector<std::string> texts;    // every caption, tooltip and menu item
  std::vector<std::string> filters;  // the filter box's entries
  std::string filter_shown;          // the entry in the closed box
  int filter_text_width = 0, filter_box_width = 0;
  std::vector<std::string> listed, listed_after_pick;
};

template <class Widget>
Widget* Find(Fl_Group& group) {
  for (int i = 0; i < group.children(); ++i) {
    if (auto* found = dynamic_cast<Widget*>(group.child(i))) return found;
    if (Fl_Group* inner = group.child(i)->as_group()) {
      if (Widget* found = Find<Widget>(*inner)) return found;
    }
  }
  return nullptr;
}

void CollectTexts(Fl_Widget& widget, std::vector<std::string>& texts) {
  if (widget.label() != nullptr) texts.push_back(widget.label());
  if (widget.tooltip() != nullptr) texts.push_back(widget.tooltip());
  if (auto* menu = dynamic_cast<Fl_Menu_*>(&widget)) {
    for (int i = 0; i + 1 < menu->size(); ++i) {
      if (menu->text(i) != nullptr) texts.push_back(menu->text(i));
    }
  }
  if (Fl_Group* group = widget.as_group()) {
    for (int i = 0; i < group->children(); ++i) CollectTexts(*group->child(i), texts);
  }
}

std::vector<std::string> Listed(Fl_File_Browser& list) {
  std::vector<std::string> names;
  for (int i = 1; i <= list.size(); ++i) names.push_back(list.text(i));
  return names;
}

void ReadChooser(void* data) {
  auto* seen = static_cast<Seen*>(data);
  Fl_Window* window = Fl::first_window();
  if (window == nullptr || window->label() == nullptr || std::string(window->label()) != kTitle) {
    Fl::repeat_timeout(0.05, ReadChooser, data);
    return;
  }
  seen->shown = true;
  CollectTexts(*window, seen->texts);
  auto* filters = Find<Fl_Choice>(*window);
  auto* list = Find<Fl_File_Browser>(*window);
  if (filters != nullptr && list != nullptr) {
    for (int i = 0; i + 1 < filters->size(); ++i) seen->filters.push_back(filters->text(i));
    if (filters->text() != nullptr) seen->filter_shown = filters->text();
    fl_font(filters->textfont(), filters->textsize());
    seen->filter_text_width = static_cast<int>(fl_width(seen->filter_shown.c_str()));
    seen->filter_box_width = filters->w();
    seen->listed = Listed(*list);
    // Picking the entry again, as a user may, runs the box's callback.
    filters->value(0);
    filters->do_callback();
    seen->listed_after_pick = Listed(*list);
  }
  window->hide();
}

class Chooser : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kovra-chooser-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    for (const char* name : {"ax32.exe", "ax32", "notes.txt", "ax.exe"}) {
      std::ofstream(folder_ / name).put('x');
    }
    void* handle = dlopen(KOVRA_UI_PATH, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto* module_of = reinterpret_cast<const UiModule* (*)()>(dlsym(handle, "KovraUiModule"));
    ASSERT_NE(module_of, nullptr);
    std::string why_not;
    toolkit_ = module_of()->open_toolkit(&why_not);
    ASSERT_NE(toolkit_, nullptr) << why_not;
  }
  void TearDown() override { fs::remove_all(folder_); }

  Seen Show() {
    Seen seen;
    auto form = toolkit_->NewForm("KOVRA Konfiguration", 499, 113);
    OpenDialogOptions options{kTitle, kFilter, folder_.string() + "/", ""};
    Fl::add_timeout(0.05, ReadChooser, &seen);
    toolkit_->ExecuteOpenDialog(*form, options);
    Fl::remove_timeout(ReadChooser, &seen);
    return seen;
  }

  fs::path folder_;
  Toolkit* toolkit_ = nullptr;
};

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// The filter box shows the one entry's description as Windows does, whole in
// the closed box, and the list matches the client by name, with or without
// ".exe", also after the entry is picked again.
TEST_F(Chooser, ShowsTheFiltersDescriptionAndMatchesTheClient) {
  const Seen seen = Show();
  ASSERT_TRUE(seen.shown) << "the chooser did not show";
  EXPECT_EQ(seen.filters, std::vector<std::string>{"Axapta (ax.exe)"});
  EXPECT_EQ(seen.filter_shown, "Axapta (ax.exe)");
  // The box's arrow takes about its height; the text fits beside it.
  EXPECT_LT(seen.filter_text_width, seen.filter_box_width - 30) << "cut off in the closed box";
  const std::vector<std::string> client = {"../", "ax32", "ax32.exe"};
  EXPECT_EQ(seen.listed, client);
  EXPECT_EQ(seen.listed_after_pick, client);
}

// The chooser's own words are Danish, those of a Danish Windows file dialog;
// none of FLTK's English ones shows.
TEST_F(Chooser, SpeaksDanish) {
  const Seen seen = Show();
  ASSERT_TRUE(seen.shown) << "the chooser did not show";
  const struct {
    const char* what;
    const char* danish;
    const char* english;
  } words[] = {
      {"the filter box", "Filtype:", "Show:"},
      {"the name field", "Filnavn:", "Filename:"},
      {"the confirm button",
       "\xc3\x85"
       "bn",
       "OK"},
      {"the cancel button", "Annuller", "Cancel"},
      {"the favourites menu", "Foretrukne", "Favorites"},
      {"adding a favourite", "F\xc3\xb8j til Foretrukne", "Add to Favorites"},
      {"managing favourites", "Organiser Foretrukne", "Manage Favorites"},
      {"the file systems", "Denne computer", "Filesystems"},
      {"the new folder button", "Opret ny mappe", "Create a new directory."},
      {"the preview box", "Eksempel", "Preview"},
      {"the hidden files box", "Vis skjulte filer", "Show hidden files"},
  };
  for (const auto& w : words) {
    EXPECT_TRUE(Has(seen.texts, w.danish)) << w.what << ": no \"" << w.danish << "\"";
    EXPECT_FALSE(Has(seen.texts, w.english)) << w.what << ": \"" << w.english << "\" shows";
  }
}
