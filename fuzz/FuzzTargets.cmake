# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzz targets, one per parser of outside input: fuzz/NAME_fuzzer.cpp, seeded by fuzz/corpus/NAME.
# Both builds take the list from here: the libFuzzer build of fuzz/CMakeLists.txt and the replays
# of the main build's tests.
set(TESSALY_FUZZ_TARGETS
    datafile      # a security data file: its row in the list, the writers, both conversions
    csvanswer     # the CSV services' answers, as the download engine parses them
    sourceanswers # every answer the quote sources read: chart API, Tiingo, CSV service, quote page
    metalib       # a MetaStock folder: lookups, reads, updates and maintenance
    symbols       # the symbol database and its update's answer
    settings      # the values of a settings file the user brings in
)
set(TESSALY_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Every target's corpus replayed as a plain test without libFuzzer, labelled "core" so that the
# sanitizer run of make check replays it too.
function(tessaly_add_fuzz_replays)
    foreach(name IN LISTS TESSALY_FUZZ_TARGETS)
        add_executable(${name}_fuzz_replay ${TESSALY_FUZZ_DIR}/${name}_fuzzer.cpp ${TESSALY_FUZZ_DIR}/replay_main.cpp)
        target_link_libraries(${name}_fuzz_replay PRIVATE tessaly_core)
        add_test(NAME ${name}_fuzz_replay COMMAND ${name}_fuzz_replay ${TESSALY_FUZZ_DIR}/corpus/${name})
        set_tests_properties(${name}_fuzz_replay PROPERTIES LABELS core)
    endforeach()
endfunction()
