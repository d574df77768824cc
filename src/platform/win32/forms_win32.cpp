// The dialog's window services as real Win32 windows: one window class for
// forms, the system's STATIC, EDIT and BUTTON controls, a message loop with
// IsDialogMessage for the keyboard (Tab, Shift+Tab, Space; Enter on a button
// is the form's own), and GetOpenFileNameW for the browse dialog.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/system_library_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_station_win32.h"

namespace {

constexpr wchar_t kFormClassName[] = L"KovraForm";
constexpr DWORD kFormStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed single border
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;
// Buttons get ids from here on, clear of IDOK and IDCANCEL, which the
// dialog manager sends for Enter and Escape.
constexpr int kFirstButtonId = 100;
// Long enough for any path the system can name; not MAX_PATH.
constexpr size_t kOpenFileBufferSize = 32768;

HINSTANCE Instance() { return GetModuleHandleW(/*lpModuleName=*/nullptr); }

class Win32Label : public TLabel {};

class Win32Edit : public TEdit {
 public:
  explicit Win32Edit(HWND hwnd) : hwnd_(hwnd) {}
  std::string Text() const override {
    const int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return Utf8(text);
  }
  void SetText(const std::string& text) override { SetWindowTextW(hwnd_, Wide(text).c_str()); }

 private:
  HWND hwnd_;
};

class Win32Button : public TButton {
 public:
  Win32Button(HWND hwnd, TNotifyEvent on_click) : hwnd_(hwnd), on_click_(std::move(on_click)) {}
  HWND hwnd() const { return hwnd_; }
  void Click() const {
    if (on_click_) on_click_();
  }

 private:
  HWND hwnd_;
  TNotifyEvent on_click_;
};

class Win32Form : public FormWindow {
 public:
  Win32Form(const std::string& caption, int client_width, int client_height);
  ~Win32Form() override;

  TLabel* AddLabel(const TBounds& bounds, const std::string& caption) override;
  TEdit* AddEdit(const TBounds& bounds, const std::string& text) override;
  TButton* AddButton(const TBounds& bounds, const std::string& caption,
                     TNotifyEvent on_click) override;
  // After a click handler has returned, like any other close.
  void Close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

  HWND hwnd() const { return hwnd_; }
  bool closed() const { return hwnd_ == nullptr; }
  void ShowCentred();
  // Enter pressed on one of the form's buttons clicks it.
  void PressOnEnter(const MSG& message);

 private:
  static void RegisterFormClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(int id, int code);
  void OnActivate(bool active);
  LRESULT OnControlColour(HDC dc);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  int TextWidth(const std::string& text) const;
  HWND AddControl(const wchar_t* window_class, const std::string& text, DWORD style, DWORD ex_style,
                  const TBounds& bounds, int id);
  // Where a control goes at the form's DPI: its 96-DPI bounds scaled, and a
  // label as wide as its caption in the form's font.
  TBounds Placed(const TBounds& bounds, const std::string* caption) const;

  // A control with its 96-DPI bounds, and a label's caption, for a change of
  // DPI.
  struct Control {
    HWND hwnd;
    TBounds bounds;
    bool label;
    std::string caption;
  };

  HWND hwnd_ = nullptr;
  UINT dpi_ = kLayoutDpi;
  HFONT font_ = nullptr;
  std::vector<Control> controls_;
  HWND focus_ = nullptr;  // the control that gets the focus back on activation
  std::vector<std::unique_ptr<TLabel>> labels_;
  std::vector<std::unique_ptr<TEdit>> edits_;
  std::vector<std::unique_ptr<Win32Button>> buttons_;
};

void Win32Form::RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &WindowProc;
    window_class.hInstance = Instance();
    window_class.hIcon = LoadIconW(Instance(), L"MAINICON");
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    window_class.hCursor = LoadCursorW(/*hInstance=*/nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kFormClassName;
    return RegisterClassExW(&window_class) != 0;
  }();
  (void)registered;
}

// The window is made at 96 DPI, then sized for the DPI it is drawn at.
Win32Form::Win32Form(const std::string& caption, int client_width, int client_height) {
  RegisterFormClass();
  SIZE frame = FrameSize(client_width, client_height, kFormStyle, kFormExStyle, kLayoutDpi);
  hwnd_ = CreateWindowExW(kFormExStyle, kFormClassName, Wide(caption).c_str(), kFormStyle,
                          CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy,
                          /*hWndParent=*/nullptr, /*hMenu=*/nullptr, Instance(), /*lpParam=*/this);
  dpi_ = WindowDpi(hwnd_);
  font_ = MakeFormFont(dpi_);
  if (hwnd_ != nullptr && dpi_ != kLayoutDpi) {
    frame = FrameSize(client_width, client_height, kFormStyle, kFormExStyle, dpi_);
    SetWindowPos(hwnd_, /*hWndInsertAfter=*/nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (hwnd_ == nullptr) return;
  // The window's own icons too, not only its class's: the task switcher and
  // other programs ask the window (WM_GETICON).
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(Instance(), kFormClassName, &window_class)) {
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window_class.hIcon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window_class.hIconSm));
  }
}

Win32Form::~Win32Form() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (font_ != nullptr) DeleteObject(font_);
}

int Win32Form::TextWidth(const std::string& text) const {
  HDC dc = GetDC(hwnd_);
  if (dc == nullptr) return 0;
  HGDIOBJ old_font = SelectObject(dc, font_);
  SIZE size{};
  const std::wstring wide = Wide(text);
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old_font);
  ReleaseDC(hwnd_, dc);
  return size.cx;
}

TBounds Win32Form::Placed(const TBounds& bounds, const std::string* caption) const {
  TBounds placed{Scaled(bounds.left, dpi_), Scaled(bounds.top, dpi_), Scaled(bounds.width, dpi_),
                 Scaled(bounds.height, dpi_)};
  if (caption != nullptr) placed.width = std::max(placed.width, TextWidth(*caption));
  return placed;
}

HWND Win32Form::AddControl(const wchar_t* window_class, const std::string& text, DWORD style,
                           DWORD ex_style, const TBounds& bounds, int id) {
  const bool label = id == -1;
  const TBounds placed = Placed(bounds, label ? &text : nullptr);
  HWND control =
      CreateWindowExW(ex_style, window_class, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                      placed.left, placed.top, placed.width, placed.height, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(),
                      /*lpParam=*/nullptr);
  if (control != nullptr) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), /*redraw=*/FALSE);
    controls_.push_back({control, bounds, label, label ? text : std::string()});
  }
  return control;
}

// A label is as wide as its caption in the form's font, and never narrower
// than its bounds: where the system puts another font in the place of the
// one asked for, a caption that is wider is shown whole, on one line, rather
// than wrapped out of sight.
TLabel* Win32Form::AddLabel(const TBounds& bounds, const std::string& caption) {
  AddControl(L"STATIC", caption, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, bounds, -1);
  labels_.push_back(std::make_unique<Win32Label>());
  return labels_.back().get();
}

// Moved to another monitor, or its DPI changed: the font and every control
// are made again from the 96-DPI layout, and the window takes the size and
// place that the system suggests.
void Win32Form::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi;
  HFONT old_font = font_;
  font_ = MakeFormFont(dpi_);
  for (const Control& control : controls_) {
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), /*redraw=*/TRUE);
    const TBounds placed = Placed(control.bounds, control.label ? &control.caption : nullptr);
    SetWindowPos(control.hwnd, /*hWndInsertAfter=*/nullptr, placed.left, placed.top, placed.width,
                 placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(hwnd_, /*hWndInsertAfter=*/nullptr, suggested.left, suggested.top,
               suggested.right - suggested.left, suggested.bottom - suggested.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (old_font != nullptr) DeleteObject(old_font);
}

TEdit* Win32Form::AddEdit(const TBounds& bounds, const std::string& text) {
  HWND edit = AddControl(L"EDIT", text, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds,
                         /*id=*/0);
  // 0 lifts the edit's own limit of 30000 characters.
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  edits_.push_back(std::make_unique<Win32Edit>(edit));
  return edits_.back().get();
}

TButton* Win32Form::AddButton(const TBounds& bounds, const std::string& caption,
                              TNotifyEvent on_click) {
  // BS_PUSHBUTTON, never BS_DEFPUSHBUTTON: Enter in the edit presses no
  // button. Enter on a button presses that one (PressOnEnter).
  const int id = kFirstButtonId + static_cast<int>(buttons_.size());
  HWND button = AddControl(L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, id);
  buttons_.push_back(std::make_unique<Win32Button>(button, std::move(on_click)));
  return buttons_.back().get();
}

// In the work area's middle, then the focus on the first control of the tab
// order.
void Win32Form::ShowCentred() {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT window{};
  GetWindowRect(hwnd_, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  SetWindowPos(hwnd_, /*hWndInsertAfter=*/nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  HWND first = GetNextDlgTabItem(hwnd_, /*hCtl=*/nullptr, /*bPrevious=*/FALSE);
  if (first != nullptr) SetFocus(first);
}

LRESULT CALLBACK Win32Form::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The form rides in on the creation parameters and is kept with the window.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT Win32Form::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wparam) != WA_INACTIVE);
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wparam));
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(hwnd_, message, wparam, lparam);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return result;
    }
    default:
      return DefWindowProcW(hwnd_, message, wparam, lparam);
  }
}

// Only a button's click runs a handler. IDOK and IDCANCEL, which the dialog
// manager sends for Enter and Escape, do nothing.
void Win32Form::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  const int index = id - kFirstButtonId;
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  buttons_[static_cast<size_t>(index)]->Click();
}

// The dialog manager presses a focused button on Enter only by making it the
// default one, which the form's buttons never are: the press is made here,
// once per press of the key (not again while it repeats).
void Win32Form::PressOnEnter(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return;
  if ((HIWORD(message.lParam) & KF_REPEAT) != 0) return;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]->hwnd() != message.hwnd || message.hwnd == nullptr) continue;
    const int id = kFirstButtonId + static_cast<int>(i);
    SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(message.hwnd));
    return;
  }
}

// The focus leaves with the window and comes back to the same control.
void Win32Form::OnActivate(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(hwnd_, focus)) focus_ = focus;
    return;
  }
  if (focus_ != nullptr && IsWindow(focus_)) SetFocus(focus_);
}

// Labels on the button-face colour, in the window-text colour.
LRESULT Win32Form::OnControlColour(HDC dc) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// "description|pattern|..." to the system's "description\0pattern\0...\0\0".
std::wstring SystemFilter(const std::string& filter) {
  std::wstring result = Wide(filter);
  std::replace(result.begin(), result.end(), L'|', L'\0');
  result.append(2, L'\0');
  return result;
}

// Enter and Escape on the form or one of its controls, kept from the dialog
// manager, which would send IDOK and IDCANCEL for them: the form has neither
// a default nor a cancel button.
bool IsEnterOrEscapeOn(HWND form, const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:  // '\r' and ESC have the virtual keys' codes
      break;
    default:
      return false;
  }
  if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE) return false;
  return message.hwnd == form || IsChild(form, message.hwnd);
}

class Win32Toolkit : public Toolkit {
 public:
  Win32Toolkit() {
    // Without the common controls the form still has the system's own
    // STATIC, EDIT and BUTTON.
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = SystemFunctionAs<InitFunction>(L"comctl32.dll", "InitCommonControlsEx");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    if (init != nullptr) init(&controls);
  }

  std::unique_ptr<FormWindow> NewForm(const std::string& caption, int client_width,
                                      int client_height) override {
    return std::make_unique<Win32Form>(caption, client_width, client_height);
  }

  void Run(FormWindow& main_form) override {
    auto& form = static_cast<Win32Form&>(main_form);
    if (form.closed()) return;
    form.ShowCentred();
    MSG message;
    while (!form.closed() && GetMessageW(&message, /*hWnd=*/nullptr, 0, 0) > 0) {
      if (!form.closed() && IsEnterOrEscapeOn(form.hwnd(), message)) {
        form.PressOnEnter(message);
        continue;
      }
      if (!form.closed() && IsDialogMessageW(form.hwnd(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  bool ExecuteOpenDialog(FormWindow& owner, OpenDialogOptions& options) override {
    const std::wstring filter = SystemFilter(options.filter);
    const std::wstring name = Wide(options.file_name);
    const std::wstring initial_dir = Wide(options.initial_dir);
    const std::wstring title = Wide(options.title);
    std::wstring file(std::max(kOpenFileBufferSize, name.size() + 1), L'\0');
    name.copy(file.data(), name.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    // The form's own window: the active one may be another program's, or
    // none, and then the dialog would not be modal over the form.
    dialog.hwndOwner = static_cast<Win32Form&>(owner).hwnd();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
    dialog.lpstrTitle = title.c_str();
    // No existence check: a typed name is taken as it stands.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    using OpenFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto open = SystemFunctionAs<OpenFunction>(L"comdlg32.dll", "GetOpenFileNameW");
    if (open == nullptr || !open(&dialog)) return false;
    options.file_name = Utf8(file.substr(0, file.find(L'\0')));
    return true;
  }
};

}  // namespace

// No window where nobody can see it: the dialog mode then ends at once, with
// the reason in the event log, where support staff look.
Toolkit* OpenToolkit(std::string* why_not) {
  std::string station;
  if (!WindowStationIsVisible(&station)) {
    *why_not = "the window station \"" + station + "\" is not visible";
    WriteToEventLog(EventKind::kWarning, kNoDialogEvent,
                    "The configuration dialog was not opened: " + *why_not +
                        " (no interactive user, as for the system account). To register the "
                        "client, run \"KOVRA_Config.exe /register <path of ax32.exe>\" here, or "
                        "KOVRA_Config.exe as an administrator at the desktop.");
    return nullptr;
  }
  static Win32Toolkit toolkit;
  return &toolkit;
}
