# Reproducible builds: two builds of one commit, in any folder and at any
# time, give the same bytes.
#
# The time that goes into the packages is the last commit's, as
# SOURCE_DATE_EPOCH (what a caller exports wins; a tree without git history
# and without the variable keeps the files' own times). CPack and the
# packaging read it from the cache variable below.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(
    COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(epoch "")
  endif()
endif()
set(KOVRA_SOURCE_DATE_EPOCH "${epoch}" CACHE INTERNAL "The time of the packages' files")
# A new commit changes the time.
if(EXISTS "${PROJECT_SOURCE_DIR}/.git" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
    OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_dir AND EXISTS "${git_dir}/logs/HEAD")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
  endif()
endif()

# No build folder in the binaries: file names in debug information, __FILE__
# and assertions are relative to the tree. The build folder is mapped last,
# so that it wins where it lies inside the source tree.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")

# A PE file carries the time of its link unless told otherwise.
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
