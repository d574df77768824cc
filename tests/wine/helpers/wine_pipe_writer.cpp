// Serves a configuration file through a named pipe, as a program that makes
// the file on the fly hands it over: creates \\.\pipe\NAME, starts PROGRAM
// with that pipe's name as its one argument, writes FILE's bytes into the
// pipe in pieces of PIECE bytes (a pause after each, so that each comes in a
// read of its own), and closes its end, which the reader sees as the end of
// the input; with --disconnect it cuts the pipe off instead, as a writer
// that fails does, once the reader has taken all it wrote. Prints
// "exit <code>" of PROGRAM and ends with that code.
// Usage: wine_pipe_writer.exe NAME PIECE FILE PROGRAM [--disconnect]
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "child_exit.h"

int main(int argc, char** argv) {
  const bool disconnect = argc == 6 && std::strcmp(argv[5], "--disconnect") == 0;
  if (argc != 5 && !disconnect) return 125;
  const std::string pipe_name = std::string("\\\\.\\pipe\\") + argv[1];
  const size_t piece = std::strtoul(argv[2], nullptr, 10);
  std::ifstream file(argv[3], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (piece == 0 || (!file.eof() && !file)) return 125;

  const HANDLE pipe = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, /*nMaxInstances=*/1,
                                       /*nOutBufferSize=*/4096, /*nInBufferSize=*/0,
                                       /*nDefaultTimeOut=*/0, /*lpSecurityAttributes=*/nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::printf("CreateNamedPipeA failed: %lu\n", GetLastError());
    return 126;
  }
  std::string line = std::string("\"") + argv[4] + "\" \"" + pipe_name + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(/*lpApplicationName=*/nullptr, line.data(),
                      /*lpProcessAttributes=*/nullptr, /*lpThreadAttributes=*/nullptr,
                      /*bInheritHandles=*/FALSE, /*dwCreationFlags=*/0,
                      /*lpEnvironment=*/nullptr, /*lpCurrentDirectory=*/nullptr, &startup,
                      &process)) {
    std::printf("start failed: %lu\n", GetLastError());
    return 126;
  }
  // The program opens the pipe before it reads; a program that never does
  // leaves this wait to the test's time limit.
  if (!ConnectNamedPipe(pipe, /*lpOverlapped=*/nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
    std::printf("ConnectNamedPipe failed: %lu\n", GetLastError());
    return 126;
  }
  for (size_t at = 0; at < bytes.size(); at += piece) {
    const DWORD size = static_cast<DWORD>(bytes.size() - at < piece ? bytes.size() - at : piece);
    DWORD written = 0;
    if (!WriteFile(pipe, bytes.data() + at, size, &written, /*lpOverlapped=*/nullptr) ||
        written != size) {
      std::printf("WriteFile failed: %lu\n", GetLastError());
      break;
    }
    Sleep(50);
  }
  // Everything written is read before the end is seen: the close does not
  // throw away what is still in the pipe, and the disconnect comes after the
  // flush, which waits until the reader has taken it all.
  FlushFileBuffers(pipe);
  if (disconnect) DisconnectNamedPipe(pipe);
  CloseHandle(pipe);
  return EndWithTheChildsCode(process);
}
