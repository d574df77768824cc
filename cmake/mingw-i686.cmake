# Cross build of the Windows program, KOVRA_Config.exe: 32-bit Win32 with
# Debian's mingw-w64 toolchain (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KOVRA_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KOVRA_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${KOVRA_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${KOVRA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOVRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every executable carries its own C and C++ runtime: the program needs no
# DLL but the system's (no libgcc, libstdc++ or winpthread beside it).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
