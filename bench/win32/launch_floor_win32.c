/* The floor of a Windows launch: the least a Win32 launcher can do and still
 * count as one. It reads the configuration file in pieces of 1 MiB, replaces
 * every placeholder (a plain ASCII comparison without regard to case) by the
 * client's folder, writes the result as AxaptaStart.<name> into the folder
 * that GetTempPathW gives, and starts the client with the copy, without
 * waiting. No line endings, no registry, no C runtime, and no DLL but
 * kernel32: what a launch costs at least, to read a launch's time against.
 *   wine_launch_floor CLIENT FILE
 * Ends with 0 once the client is started, 1 when something failed, 2 on a
 * wrong command line. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static const char kPlaceholder[] = "%programfiles%\\navision\\axapta client";
enum {
  kPlaceholderSize = sizeof kPlaceholder - 1,
  kPiece = 1 << 20,
  kMaxFolder = 4 * 32768, /* bytes of the client's folder in the ANSI code page */
  kOutputSize = 2 * kPiece + kMaxFolder,
};

/* The compiler may call these for copies and zeroed structures; there is no
 * C runtime to give them. */
void* memcpy(void* to, const void* from, size_t size) {
  char* t = to;
  const char* f = from;
  while (size-- > 0) *t++ = *f++;
  return to;
}
void* memmove(void* to, const void* from, size_t size) {
  char* t = to;
  const char* f = from;
  if (t <= f) return memcpy(to, from, size);
  while (size-- > 0) t[size] = f[size];
  return to;
}
void* memset(void* to, int value, size_t size) {
  char* t = to;
  while (size-- > 0) *t++ = (char)value;
  return to;
}

static int Length(const wchar_t* text) {
  int n = 0;
  while (text[n] != L'\0') ++n;
  return n;
}

/* The next argument of a command line, quotes removed (the benchmark's paths
 * hold no quote of their own); NULL when there is none. Ends it in place. */
static wchar_t* NextArgument(wchar_t** line) {
  wchar_t* at = *line;
  while (*at == L' ' || *at == L'\t') ++at;
  if (*at == L'\0') return NULL;
  const wchar_t end = *at == L'"' ? L'"' : L' ';
  if (end == L'"') ++at;
  wchar_t* start = at;
  while (*at != L'\0' && *at != end && !(end == L' ' && *at == L'\t')) ++at;
  if (*at != L'\0') *at++ = L'\0';
  *line = at;
  return start;
}

/* Where the file-name part of PATH begins: after its last backslash or colon. */
static int NameStart(const wchar_t* path) {
  int start = 0;
  for (int i = 0; path[i] != L'\0'; ++i) {
    if (path[i] == L'\\' || path[i] == L':') start = i + 1;
  }
  return start;
}

static int IsPlaceholder(const char* at) {
  for (int i = 0; i < kPlaceholderSize; ++i) {
    char c = at[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != kPlaceholder[i]) return 0;
  }
  return 1;
}

static int WriteAll(HANDLE file, const char* bytes, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, bytes, size, &written, /*lpOverlapped=*/NULL) && written == size;
}

/* Copies IN to OUT with the placeholders replaced by FOLDER. */
static int Rewrite(HANDLE in, HANDLE out, const char* folder, int folder_size) {
  char* input = VirtualAlloc(NULL, kPiece + kPlaceholderSize, MEM_COMMIT, PAGE_READWRITE);
  char* output = VirtualAlloc(NULL, kOutputSize, MEM_COMMIT, PAGE_READWRITE);
  if (input == NULL || output == NULL) return 0;
  DWORD kept = 0; /* the end of the last piece, where a placeholder may begin */
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, input + kept, kPiece, &got, /*lpOverlapped=*/NULL)) return 0;
    const DWORD size = kept + got;
    const int last = got == 0;
    /* Past LIMIT, a placeholder may run on into the next piece. */
    const DWORD limit = last || size < kPlaceholderSize ? size : size - (kPlaceholderSize - 1);
    DWORD i = 0, written = 0;
    while (i < limit) {
      const char c = input[i];
      if (c == '%' && size - i >= kPlaceholderSize && IsPlaceholder(input + i)) {
        for (int f = 0; f < folder_size; ++f) output[written++] = folder[f];
        i += kPlaceholderSize;
      } else {
        output[written++] = c;
        ++i;
      }
      if (written > kOutputSize - kMaxFolder) {
        if (!WriteAll(out, output, written)) return 0;
        written = 0;
      }
    }
    if (written > 0 && !WriteAll(out, output, written)) return 0;
    if (last) return 1;
    kept = size - i;
    memmove(input, input + i, kept);
  }
}

static int Launch(wchar_t* client, wchar_t* file) {
  /* The client's folder: its directory part less the four characters before
   * its last one (...\Axapta Client\Bin\ becomes ...\Axapta Client\). */
  const int directory = NameStart(client);
  const int folder_length = directory >= 5 ? directory - 4 : directory;
  const wchar_t last = client[directory - 1 < 0 ? 0 : directory - 1];
  static char folder[kMaxFolder];
  int folder_size = 0;
  if (folder_length > 0) {
    folder_size = WideCharToMultiByte(CP_ACP, /*dwFlags=*/0, client, folder_length - 1, folder,
                                      kMaxFolder - 1, /*lpDefaultChar=*/NULL, NULL);
    if (folder_size <= 0 && folder_length > 1) return 0;
    folder[folder_size++] = (char)last;
  }

  static wchar_t copy[MAX_PATH + 1 + 12 + 32768];
  int at = (int)GetTempPathW(MAX_PATH + 1, copy);
  if (at == 0 || at > MAX_PATH) return 0;
  if (copy[at - 1] != L'\\') copy[at++] = L'\\';
  const wchar_t* prefix = L"AxaptaStart.";
  while (*prefix != L'\0') copy[at++] = *prefix++;
  const wchar_t* name = file + NameStart(file);
  const int name_length = Length(name);
  if (name_length > 32767) return 0;
  for (int i = 0; i <= name_length; ++i) copy[at++] = name[i];

  HANDLE in = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, /*lpSecurityAttributes=*/NULL,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, /*hTemplateFile=*/NULL);
  if (in == INVALID_HANDLE_VALUE) return 0;
  HANDLE out = CreateFileW(copy, GENERIC_WRITE, /*dwShareMode=*/0, /*lpSecurityAttributes=*/NULL,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/NULL);
  if (out == INVALID_HANDLE_VALUE) return 0;
  const int rewritten = Rewrite(in, out, folder, folder_size);
  CloseHandle(in);
  if (!CloseHandle(out) || !rewritten) return 0;

  /* "CLIENT" "COPY" */
  static wchar_t line[32768 + sizeof copy / sizeof *copy + 4];
  int n = 0;
  line[n++] = L'"';
  for (const wchar_t* c = client; *c != L'\0' && n < 32767; ++c) line[n++] = *c;
  line[n++] = L'"';
  line[n++] = L' ';
  line[n++] = L'"';
  for (const wchar_t* c = copy; *c != L'\0'; ++c) line[n++] = *c;
  line[n++] = L'"';
  line[n] = L'\0';
  STARTUPINFOW startup = {0};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(/*lpApplicationName=*/NULL, line, /*lpProcessAttributes=*/NULL,
                      /*lpThreadAttributes=*/NULL, /*bInheritHandles=*/FALSE,
                      /*dwCreationFlags=*/0, /*lpEnvironment=*/NULL,
                      /*lpCurrentDirectory=*/NULL, &startup, &process)) {
    return 0;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 1;
}

void Entry(void) {
  wchar_t* line = GetCommandLineW();
  NextArgument(&line); /* this program */
  wchar_t* client = NextArgument(&line);
  wchar_t* file = NextArgument(&line);
  if (client == NULL || file == NULL || NextArgument(&line) != NULL) ExitProcess(2);
  ExitProcess(Launch(client, file) ? 0 : 1);
}
