# Given as CMAKE_PROJECT_vesk_dn_INCLUDE: adds the benchmark programs to a source tree after its
# own targets exist, so an older tree can be measured with the same benchmark.
set(VESK_BENCH_DIR ${CMAKE_CURRENT_LIST_DIR})
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${VESK_BENCH_DIR}/targets.cmake)
