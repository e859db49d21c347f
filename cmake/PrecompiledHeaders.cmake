# Precompiled headers: JUCE's module headers, and the test and benchmark
# frameworks', parsed once per target instead of once per file. Without them
# these headers took about half of an editor or test file's compile time.
#
# Each file still includes what it uses; a build configured with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON shows a missing include.
#
# ccache keeps caching these compiles (see cmake/Toolchain.cmake for its
# sloppiness settings): GCC files also take -fpch-preprocess, without which
# ccache's preprocessor mode would see the headers' text instead of the
# precompiled file and miss.
#
# A target's headers are the JUCE modules most of its files include, and for
# the editor and the tests the processor's header. The
# layers below the processor (effects, engine) and the engine's tests see
# only juce_core and juce_audio_basics, and most of their files none of JUCE,
# so they take none of it, also where the fuzz targets compile them again.
# The headers are PRIVATE: the layer probes (tests/layers) build against a
# layer's own include paths alone.

set(KORVANE_PCH_JUCE_GUI
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_processors/juce_audio_processors.h>)

# The processor's header (and with it the engine's and the parameters'): after
# JUCE the most parsed text of an editor or test file, included by about half of
# them. Its own layer leaves it out, where few files include it. It is named
# through the include path, not by its absolute path: ccache hands the compiler
# that path relative to the tree, so a precompiled header cached from another
# checkout of the same text names its headers as this tree's files do; with an
# absolute path it named the other tree's, and #pragma once then let a file
# that includes them by the relative path define everything twice.
set(KORVANE_PCH_PROCESSOR <processor/KorvaneAudioProcessor.h>)

# target: headers (a list variable's name, or a header).
set(KORVANE_PRECOMPILED
    "Korvane: KORVANE_PCH_JUCE_GUI KORVANE_PCH_PROCESSOR"
    "korvane_processor: KORVANE_PCH_JUCE_GUI"
    "korvane_tests: KORVANE_PCH_JUCE_GUI <gtest/gtest.h> KORVANE_PCH_PROCESSOR"
    "korvane_engine_tests: <gtest/gtest.h>"
    "korvane_bench: KORVANE_PCH_JUCE_GUI <benchmark/benchmark.h>"
    "korvane_fuzz_sources: KORVANE_PCH_JUCE_GUI")

foreach(entry IN LISTS KORVANE_PRECOMPILED)
    string(REGEX REPLACE ":.*" "" target "${entry}")
    string(REGEX REPLACE "^[^:]*: *" "" names "${entry}")
    separate_arguments(names UNIX_COMMAND "${names}")
    if(NOT TARGET ${target})
        continue()
    endif()
    set(headers)
    foreach(name IN LISTS names)
        if(DEFINED ${name})
            list(APPEND headers ${${name}})
        else()
            list(APPEND headers ${name})
        endif()
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
endforeach()

if(TARGET korvane_fuzz_sources)
    get_directory_property(engine_folders DIRECTORY targets DEFINITION KORVANE_ENGINE_FOLDERS)
    string(REPLACE ";" "|" engine_folders "${engine_folders}")
    get_target_property(fuzz_sources korvane_fuzz_sources SOURCES)
    list(FILTER fuzz_sources INCLUDE REGEX "/source/(${engine_folders})/")
    set_source_files_properties(${fuzz_sources} TARGET_DIRECTORY korvane_fuzz_sources
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endif()
