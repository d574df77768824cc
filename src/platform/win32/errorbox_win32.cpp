#include <string>

#include "platform/errorbox.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_station_win32.h"

namespace {

// A word of the box may take this share of the work area's width; the rest
// is the box's frame and margins, and room around it.
constexpr int kWidthShareNumerator = 3;
constexpr int kWidthShareDenominator = 4;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool EndsWord(wchar_t c) { return c == L' ' || c == L'\r' || c == L'\n'; }

// Breaks the word text[begin, end) into pieces no wider than `limit` pixels,
// each after the last separator that still fits, or where none does after
// the last character that fits; a surrogate pair stays whole.
void AppendBrokenWord(const std::wstring& text, size_t begin, size_t end, HDC dc, int limit,
                      std::wstring& out) {
  size_t start = begin;
  while (start < end) {
    INT fit = 0;
    SIZE size{};
    const size_t length = end - start;
    if (!GetTextExtentExPointW(dc, text.data() + start, static_cast<int>(length), limit, &fit,
                               /*alpDx=*/nullptr, &size) ||
        static_cast<size_t>(fit) >= length) {
      break;
    }
    size_t cut = start + static_cast<size_t>(fit);
    size_t at = cut;
    while (at > start + 1 && !IsSeparator(text[at - 1])) --at;
    if (at > start + 1) cut = at;
    if (cut > start + 1 && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF) --cut;
    if (cut <= start) cut = start + 1;
    out.append(text, start, cut - start);
    out += L"\r\n";
    start = cut;
  }
  out.append(text, start, end - start);
}

// The system's box breaks a line only at a space, so a long path would run
// off both edges of the screen. A word (a run without spaces) that is wider
// than `limit` pixels in the box's font is broken at its separators; the
// rest of the text stays as it is.
std::wstring BreakWideWords(const std::wstring& text, HDC dc, int limit) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    if (EndsWord(text[i])) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && !EndsWord(text[end])) ++end;
    AppendBrokenWord(text, i, end, dc, limit, out);
    i = end;
  }
  return out;
}

std::wstring FittedToScreen(const std::wstring& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) ||
      !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    return text;
  }
  const int limit = (work.right - work.left) * kWidthShareNumerator / kWidthShareDenominator;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(/*hWnd=*/nullptr);
  if (font == nullptr || dc == nullptr) {
    if (font != nullptr) DeleteObject(font);
    if (dc != nullptr) ReleaseDC(nullptr, dc);
    return text;
  }
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring fitted = BreakWideWords(text, dc, limit);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return fitted;
}

}  // namespace

// No owner window: the system centres the box on the screen. Task-modal, so
// that the program's own windows wait for it. No icon flag, so no icon.
void ShowErrorBox(const std::string& caption, const std::string& text) {
  std::string station;
  if (!WindowStationIsVisible(&station)) {
    std::string entry = caption;
    entry.append(": ").append(text);
    WriteToEventLog(EventKind::kError, kErrorReportEvent, entry);
    return;
  }
  MessageBoxW(/*hWnd=*/nullptr, FittedToScreen(Wide(text)).c_str(), Wide(caption).c_str(),
              MB_OK | MB_TASKMODAL);
}
