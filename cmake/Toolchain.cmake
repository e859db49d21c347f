# Fast rebuilds: ccache (keyed so a fresh clone in another folder still hits the
# cache), when the machine has it. pch_defines and time_macros let it cache the
# files compiled with a precompiled header (cmake/PrecompiledHeaders.cmake).
find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KORVANE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# The system's own linker: mold 1.10 (Debian 12) can place a thread-local
# variable's segment so that the read-only-after-relocation range starts in an
# unmapped page, and the loader then refuses the binary ("cannot apply
# additional memory protection after relocation") depending on code size.

if(KORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
