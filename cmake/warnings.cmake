# Warnings for our own targets; linked PRIVATE so that they never leak into
# consumers or into third-party headers' users.
add_library(mw_warnings INTERFACE)
target_compile_options(mw_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Wunused -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
# MW_WERROR (CI): every warning fails the build, except GCC's null-pointer
# report, which on paths it invents inside inlined Qt and libstdc++ code
# (QList::size, QWidget::width after a checked pointer) stays a warning.
if(MW_WERROR)
  target_compile_options(mw_warnings INTERFACE -Werror -Wno-error=null-dereference)
endif()
