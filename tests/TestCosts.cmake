# Read by CTest after the discovered gtest cases (see TEST_INCLUDE_FILES in
# tests/CMakeLists.txt). CTest starts the tests with the highest COST first;
# without it, a fresh build tree has no timings yet and the longest tests can
# start last, leaving one core busy alone at the end of the run. The costs
# are roughly the seconds a test takes on one core; a name here that no
# longer exists changes nothing.
set(korvane_test_costs
    "/ExtendedFxReadingAhead\\." 30
    "^ExtendedFxExactness\\.EveryKind" 30
    "^LocaleGallery\\." 30
    "^SynthEngineRecordSections\\." 15
    "^SoundBalance\\." 15
    "^PresetSwitch\\.NoSwitch" 40
    "^PresetSwitch\\.UndoRedo" 60
    "^HomePlayingGallery\\." 10
    "^EditorGallery\\." 10
    "^ControlEnablement\\.EveryControlShownEnabledChangesTheSound$" 50
    "ScreenOracle[A-Za-z]*\\." 30)

# The screen oracle's scenarios each play a sound in real time beside a live
# editor and wait for it to come to rest: sixteen of them at once load the
# machine until a wait runs out. They run three at a time, in three chains.
set(korvane_oracle_count 0)
foreach(korvane_test IN LISTS korvane_tests_TESTS)
    if(korvane_test MATCHES "ScreenOracle[A-Za-z]*\\.")
        math(EXPR korvane_chain "${korvane_oracle_count} % 3")
        set_tests_properties("${korvane_test}" PROPERTIES RESOURCE_LOCK "screen-oracle-${korvane_chain}")
        math(EXPR korvane_oracle_count "${korvane_oracle_count} + 1")
    endif()
endforeach()

foreach(korvane_list IN ITEMS korvane_engine_tests_TESTS korvane_tests_TESTS)
    foreach(korvane_test IN LISTS ${korvane_list})
        set(korvane_rest ${korvane_test_costs})
        while(korvane_rest)
            list(POP_FRONT korvane_rest korvane_pattern korvane_cost)
            if(korvane_test MATCHES "${korvane_pattern}")
                set_tests_properties("${korvane_test}" PROPERTIES COST ${korvane_cost})
                break()
            endif()
        endwhile()
    endforeach()
endforeach()
