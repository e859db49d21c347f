# Proof that the files built for AVX2 and AVX-512 hand the linker no function
# it could give to baseline code. An inline function defined in several
# objects is kept once, from whichever object the linker meets first; when
# that copy comes from one of these files it holds VEX-encoded instructions,
# and a baseline caller faults on a processor without AVX. Optimised builds
# mostly inline such helpers away, so the check builds the files without
# optimisation, where every one of them is emitted, and looks for weak
# functions holding VEX or EVEX code.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    korvane_avx2_source_options()
    add_library(korvane_linkage_probe OBJECT EXCLUDE_FROM_ALL ${KORVANE_AVX2_SOURCES} ${KORVANE_AVX512_SOURCES})
    korvane_layer_library(korvane_linkage_probe)
    # The engine's include root comes with the engine (the layer root is a
    # variable of targets/, unset here).
    target_link_libraries(korvane_linkage_probe PRIVATE korvane_engine)
    target_compile_options(korvane_linkage_probe PRIVATE -O0)
    add_test(NAME InstructionSetLinkage
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/linkage/instruction_set_linkage.py
                     --build ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} korvane_linkage_probe
                     --nm ${CMAKE_NM} --objdump ${CMAKE_OBJDUMP}
                     $<TARGET_OBJECTS:korvane_linkage_probe>
             COMMAND_EXPAND_LISTS)
    # One build at a time in the build tree (the layer probes build there too).
    set_tests_properties(InstructionSetLinkage PROPERTIES RESOURCE_LOCK korvane_build_tree COST 60 TIMEOUT 900)
endif()
