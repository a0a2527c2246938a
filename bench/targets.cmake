# Benchmark programs: built only by scripts/bench.sh, against whichever source tree it is given
# (see hook.cmake), and never linked into vesk_dn.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
add_executable(ical_bench ${CMAKE_CURRENT_LIST_DIR}/ical_bench.cpp)
target_link_libraries(ical_bench PRIVATE vesk_ical vesk_app PkgConfig::LIBICAL)
