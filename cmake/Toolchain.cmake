# Fast rebuilds: ccache (keyed so a fresh clone in another folder still hits the
# cache) and the mold linker, each only when the machine has it.
find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime ${KORVANE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

find_program(KORVANE_MOLD mold)
if(KORVANE_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

if(KORVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
