# The code's layers as libraries, so that the build itself refuses an include
# that points up the stack:
#
#   Korvane (editor, ui)  ->  korvane_processor (processor, content, services,
#   platform)  ->  korvane_engine (engine)  ->  korvane_effects (effects, dsp,
#   params)  ->  korvane_juce
#
# A layer sees only the source folders at or below it: its include root is a
# folder of links in the build tree holding just those folders, so
# `#include "processor/..."` from the engine finds no file. The engine also sees
# only JUCE's juce_core and juce_audio_basics headers, through the same kind of
# link folder, while JUCE itself stays compiled once, in korvane_juce, which the
# engine links for its symbols only ($<LINK_ONLY:...>, no include paths).
#
# Source files of folders not named here belong to the top layer, so a new
# folder builds (with everything in view) until it is given its place.

set(KORVANE_EFFECTS_FOLDERS effects dsp params)
set(KORVANE_ENGINE_FOLDERS engine ${KORVANE_EFFECTS_FOLDERS})
set(KORVANE_PROCESSOR_FOLDERS processor content services platform)

set(KORVANE_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# Makes ${KORVANE_LAYER_ROOT}/<name> hold a link to each given source/ folder.
function(korvane_layer_include_root name)
    set(root ${KORVANE_LAYER_ROOT}/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/source/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
endfunction()

function(korvane_layer_sources out_var)
    set(files)
    foreach(folder IN LISTS ARGN)
        file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/source/${folder}/*.cpp
            ${PROJECT_SOURCE_DIR}/source/${folder}/*.h)
        list(APPEND files ${folder_files})
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Settings every layer library shares with the plug-in's own target.
function(korvane_layer_library target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# --- engine: voices, modulation, render, effects ----------------------------
get_target_property(KORVANE_JUCE_MODULES_DIR juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
list(GET KORVANE_JUCE_MODULES_DIR 0 KORVANE_JUCE_MODULES_DIR)
set(KORVANE_ENGINE_JUCE_ROOT ${KORVANE_LAYER_ROOT}/engine-juce)
file(REMOVE_RECURSE ${KORVANE_ENGINE_JUCE_ROOT})
file(MAKE_DIRECTORY ${KORVANE_ENGINE_JUCE_ROOT})
foreach(module juce_core juce_audio_basics)
    file(CREATE_LINK ${KORVANE_JUCE_MODULES_DIR}/${module} ${KORVANE_ENGINE_JUCE_ROOT}/${module} SYMBOLIC)
endforeach()

# The rack's DSP and the parameter tables sit below the voices: the effects
# see none of the engine, and the engine reads the tables the effects share.
korvane_layer_include_root(effects ${KORVANE_EFFECTS_FOLDERS})
korvane_layer_sources(KORVANE_EFFECTS_SOURCES ${KORVANE_EFFECTS_FOLDERS})

add_library(korvane_effects STATIC ${KORVANE_EFFECTS_SOURCES})
korvane_layer_library(korvane_effects)
target_include_directories(korvane_effects PUBLIC ${KORVANE_LAYER_ROOT}/effects ${KORVANE_ENGINE_JUCE_ROOT})
target_compile_definitions(korvane_effects PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    $<TARGET_PROPERTY:korvane_juce,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(korvane_effects INTERFACE $<LINK_ONLY:korvane_juce>)

korvane_layer_include_root(engine ${KORVANE_ENGINE_FOLDERS})
korvane_layer_sources(KORVANE_ENGINE_SOURCES engine)

# The voices' render kernels are objects of their own, which the engine takes
# in whole: the sanitizer fuzz targets (tests/) link these same objects
# uninstrumented, since their runs restore states and read files but never
# render, and under the sanitizers each of these files' many large loops took
# the compiler minutes (a quarter of an hour for one).
set(KORVANE_RENDER_KERNEL_SOURCES
    sources/NebulaCloudRunsAvx2.cpp
    sources/NebulaCloudRunsAvx512.cpp
    sources/NebulaCloudPairAvx2.cpp
    sources/NebulaGrainLanesAvx2.cpp
    sources/NebulaGrainLanesAvx512.cpp
    sources/UnisonLanesAvx2.cpp
    sources/UnisonRunLanesAvx2.cpp
    sources/UnisonModulatedLanesAvx2.cpp
    sources/UnisonLanesAvx512.cpp
    sources/UnisonModulatedLanesAvx512.cpp
    sources/UnisonRampLanesAvx2.cpp
    sources/UnisonFrameFillAvx2.cpp
    sources/ShapedLanesAvx2.cpp
    sources/FmOperatorLanesAvx2.cpp
    voice/VoiceFilterQuad.cpp
    voice/VoiceFilterDriveAvx2.cpp
    voice/VoiceFilterGlideAvx2.cpp
    voice/VoiceSculptLanesAvx2.cpp
    voice/VoiceCloudRowsAvx2.cpp
    voice/VoiceRunAvx2Clean.cpp
    voice/VoiceRunAvx2SoftClip.cpp
    voice/VoiceRunAvx2Tanh.cpp
    voice/VoiceRunAvx2Asymmetric.cpp
    voice/VoiceGroupFilterAvx2.cpp
    voice/VoiceGroupFilterAvx512.cpp
    voice/VoiceMixLanesAvx2.cpp
    voice/VoiceMixLanesAvx512.cpp)
list(TRANSFORM KORVANE_RENDER_KERNEL_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/source/engine/)
list(REMOVE_ITEM KORVANE_ENGINE_SOURCES ${KORVANE_RENDER_KERNEL_SOURCES})

add_library(korvane_render_kernels OBJECT ${KORVANE_RENDER_KERNEL_SOURCES})
korvane_layer_library(korvane_render_kernels)
target_include_directories(korvane_render_kernels PRIVATE ${KORVANE_LAYER_ROOT}/engine)
target_link_libraries(korvane_render_kernels PRIVATE korvane_effects)

add_library(korvane_engine STATIC ${KORVANE_ENGINE_SOURCES} $<TARGET_OBJECTS:korvane_render_kernels>)
korvane_layer_library(korvane_engine)
target_include_directories(korvane_engine PUBLIC ${KORVANE_LAYER_ROOT}/engine)
target_link_libraries(korvane_engine PUBLIC korvane_effects)

# The AVX2 kernels (the unison copies, their sculpt, the grain clouds, the mix
# of a run's copies, the filters' drive, the wavetable bank's transform, the
# sine LFOs' runs, the effects' FFT and Ensemble voices) are built for AVX2 in their own files only;
# the engine picks them at
# start-up on processors that have it, so the rest of the code keeps the x86-64
# baseline. No -mfma: fused multiply-adds would round differently from the
# scalar path.
# Source properties belong to one directory, so every directory that compiles
# these files (the fuzz targets in tests/ too) calls the function; it leaves
# the two lists in KORVANE_AVX2_SOURCES and KORVANE_AVX512_SOURCES there.
# These files and the headers they include define their functions with
# internal linkage (an anonymous namespace or static): the linker keeps one
# copy of an inline function defined in several objects, and these files' wide
# copy could be the one baseline callers get (tests/linkage checks an
# unoptimised build of them).
function(korvane_avx2_source_options)
    set(avx2_sources ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonRunLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonModulatedLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaGrainLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaCloudRunsAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaCloudPairAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonRampLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonFrameFillAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/WavetableBankAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/ShapedLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/sources/FmOperatorLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceMixLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceFilterDriveAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceFilterGlideAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceSculptLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceCloudRowsAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceRunAvx2Clean.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceRunAvx2SoftClip.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceRunAvx2Tanh.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceRunAvx2Asymmetric.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceGroupFilterAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/engine/modulation/LfoSineLanesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/effects/extended/Fft1024Avx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/effects/extended/EnsembleAheadAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/effects/FerrixModesAvx2.cpp
                     ${PROJECT_SOURCE_DIR}/source/effects/extended/FuzzShapeAvx2.cpp)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
        if(MSVC)
            set_source_files_properties(${avx2_sources}
                PROPERTIES COMPILE_OPTIONS "/arch:AVX2;/fp:precise")
        elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            set_source_files_properties(${avx2_sources}
                PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
        endif()
        # The voices' group filter also has a form four voices wide, the
        # unison runs, their phase-modulated held ramps and their fold-and-route
        # one sixteen lanes wide, and the
        # grain clouds' runs one with a cloud's phases in one register.
        set(avx512_sources ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceGroupFilterAvx512.cpp
                           ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaGrainLanesAvx512.cpp
                           ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaCloudRunsAvx512.cpp
                           ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonLanesAvx512.cpp
                           ${PROJECT_SOURCE_DIR}/source/engine/sources/UnisonModulatedLanesAvx512.cpp
                           ${PROJECT_SOURCE_DIR}/source/engine/voice/VoiceMixLanesAvx512.cpp)
        if(MSVC)
            set_source_files_properties(${avx512_sources}
                PROPERTIES COMPILE_OPTIONS "/arch:AVX512;/fp:precise")
        elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
            set_source_files_properties(${avx512_sources}
                PROPERTIES COMPILE_OPTIONS "-mavx512f;-ffp-contract=off")
            # The grain runs take BW's word products and DQ's half-register
            # inserts over sixteen lanes, and with VL their eight-lane steps
            # get the 32 registers too (their dispatch checks all four).
            set_source_files_properties(${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaGrainLanesAvx512.cpp
                                        ${PROJECT_SOURCE_DIR}/source/engine/sources/NebulaCloudRunsAvx512.cpp
                PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl;-mavx512bw;-mavx512dq;-ffp-contract=off")
        endif()
    endif()
    set(KORVANE_AVX2_SOURCES ${avx2_sources} PARENT_SCOPE)
    set(KORVANE_AVX512_SOURCES ${avx512_sources} PARENT_SCOPE)
endfunction()
korvane_avx2_source_options()

# --- processor: the host-facing shell, content and services -----------------
korvane_layer_include_root(processor ${KORVANE_PROCESSOR_FOLDERS} ${KORVANE_ENGINE_FOLDERS})
korvane_layer_sources(KORVANE_PROCESSOR_SOURCES ${KORVANE_PROCESSOR_FOLDERS})

add_library(korvane_processor STATIC ${KORVANE_PROCESSOR_SOURCES})
korvane_layer_library(korvane_processor)
target_include_directories(korvane_processor PUBLIC ${KORVANE_LAYER_ROOT}/processor)
target_link_libraries(korvane_processor PUBLIC korvane_engine korvane_juce)
# Text shaping for the scripts JUCE 7 draws unshaped (platform/TextShaping):
# fonts found by language through fontconfig, outlines from FreeType, shaping by
# HarfBuzz, right-to-left order by FriBidi.
pkg_check_modules(KORVANE_SHAPING REQUIRED IMPORTED_TARGET GLOBAL harfbuzz fribidi fontconfig freetype2)
target_link_libraries(korvane_processor PUBLIC PkgConfig::KORVANE_SHAPING)
# The plug-in's own definitions (version, name, wrapper settings), as the
# processor code was compiled with them when it was part of that target.
target_compile_definitions(korvane_processor PRIVATE $<TARGET_PROPERTY:Korvane,COMPILE_DEFINITIONS>)
# The processor creates its editor through a function the top layer defines:
# a link-time edge only, resolved by listing the top layer after it again.
target_link_libraries(korvane_processor INTERFACE $<LINK_ONLY:Korvane>)

# --- top: everything else (editor, ui) goes into the plug-in's target --------
file(GLOB_RECURSE KORVANE_TOP_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/source/*.cpp
    ${PROJECT_SOURCE_DIR}/source/*.h)
list(REMOVE_ITEM KORVANE_TOP_SOURCES ${KORVANE_EFFECTS_SOURCES} ${KORVANE_ENGINE_SOURCES} ${KORVANE_RENDER_KERNEL_SOURCES}
     ${KORVANE_PROCESSOR_SOURCES})
