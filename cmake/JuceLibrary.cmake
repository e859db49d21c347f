# JUCE 7's module targets are INTERFACE libraries whose .cpp files are interface
# sources: every target that links one compiles the whole module again. So the
# modules are compiled exactly once, into korvane_juce, and the include paths and
# definitions they need are re-exported from it. Both deliverables and the tests
# reach JUCE only through this library.

find_package(PkgConfig REQUIRED)
# Debian's JUCE leaves out the bundled codecs and image libraries.
pkg_check_modules(KORVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(KORVANE_CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL REQUIRED)

add_library(korvane_juce STATIC)

set(KORVANE_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_cryptography
    juce::juce_dsp)

target_link_libraries(korvane_juce
    PRIVATE
        ${KORVANE_JUCE_MODULES}
        juce::juce_recommended_config_flags
    PUBLIC
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        PkgConfig::KORVANE_CODECS
        PkgConfig::KORVANE_CURL
        OpenSSL::Crypto)

# One place for JUCE's configuration macros. They are PUBLIC so that the plug-in
# wrappers and our code see the same settings the modules were compiled with.
target_compile_definitions(korvane_juce PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Korvane"
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0)

target_include_directories(korvane_juce INTERFACE
    $<TARGET_PROPERTY:korvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(korvane_juce INTERFACE
    $<TARGET_PROPERTY:korvane_juce,COMPILE_DEFINITIONS>)

# Module-availability flags the wrappers look for (JUCE_MODULE_AVAILABLE_*).
foreach(module IN LISTS KORVANE_JUCE_MODULES)
    string(REPLACE "juce::" "" module_name "${module}")
    target_compile_definitions(korvane_juce INTERFACE JUCE_MODULE_AVAILABLE_${module_name}=1)
endforeach()

set_target_properties(korvane_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

find_package(Threads REQUIRED)
target_link_libraries(korvane_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
