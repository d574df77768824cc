# The native build, hardened the way Debian builds its packages
# (dpkg-buildflags with hardening=+all): the program parses files that come
# from anywhere. Or, with KOVRA_SANITIZE, built for the sanitizers instead.
#
# Fortified functions need optimization and get in the way of the
# sanitizers' own checks, so a Debug or sanitizer build goes without them.
include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
check_cxx_compiler_flag(-fstack-clash-protection KOVRA_HAS_STACK_CLASH)
if(KOVRA_HAS_STACK_CLASH)
  add_compile_options(-fstack-clash-protection)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

if(KOVRA_SANITIZE)
  add_compile_options(-fsanitize=${KOVRA_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KOVRA_SANITIZE})
else()
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
