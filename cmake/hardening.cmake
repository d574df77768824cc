# The native build, hardened the way Debian builds its packages
# (dpkg-buildflags with hardening=+all): the program parses files that come
# from anywhere. Fortified functions need optimization, so a Debug build goes
# without them.
include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
check_cxx_compiler_flag(-fstack-clash-protection KOVRA_HAS_STACK_CLASH)
if(KOVRA_HAS_STACK_CLASH)
  add_compile_options(-fstack-clash-protection)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
