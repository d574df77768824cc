/* The client the Windows launch benchmark starts: it ends at once. No C
 * runtime and no DLL but kernel32, so that its own start costs the launchers
 * as little as it can (the native bench_client's counterpart). */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void Entry(void) { ExitProcess(0); }
