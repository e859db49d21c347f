# The program's embedded resources, in one binary-data target that the shared
# code links: the translation catalogue, the default interface typeface and,
# as further features arrive, their data (the starter pack, ...). Add a file by
# appending it to KORVANE_RESOURCE_FILES; JUCE names its symbol after the file
# name ("KorvaneLanguages.json" -> KorvaneBinaryData::KorvaneLanguages_json).

# The default sans-serif typeface (Noto Sans, SIL Open Font License) comes from
# Debian's fonts-noto-core, which scripts/install-deps installs. Embedding it
# makes the interface look the same on every Linux desktop.
set(KORVANE_FONT_DIR "/usr/share/fonts/truetype/noto" CACHE PATH "Folder holding NotoSans-Regular.ttf and NotoSans-Bold.ttf")
foreach(font NotoSans-Regular.ttf NotoSans-Bold.ttf NotoSansMath-Regular.ttf)
    if(NOT EXISTS "${KORVANE_FONT_DIR}/${font}")
        message(FATAL_ERROR "${KORVANE_FONT_DIR}/${font} is missing: run scripts/install-deps (package fonts-noto-core)")
    endif()
endforeach()

# The starter pack (our own presets and wavetables) is made by
# tools/starterpack and committed: its writers live in the layer that embeds
# it, so it cannot be generated within the same build.
set(KORVANE_RESOURCE_FILES
    ${PROJECT_SOURCE_DIR}/resources/KorvaneLanguages.json
    ${PROJECT_SOURCE_DIR}/resources/KorvaneStarter.zip
    ${KORVANE_FONT_DIR}/NotoSans-Regular.ttf
    ${KORVANE_FONT_DIR}/NotoSans-Bold.ttf
    # The mathematical operators Noto Sans lacks (the minus sign and the
    # infinity of the meters' silence), drawn in its place.
    ${KORVANE_FONT_DIR}/NotoSansMath-Regular.ttf)

juce_add_binary_data(KorvaneResources
    HEADER_NAME KorvaneBinaryData.h
    NAMESPACE KorvaneBinaryData
    SOURCES ${KORVANE_RESOURCE_FILES})

# JUCE 7's generator step depends only on its list of file names, so an edited
# resource would not be embedded again until the next configure. Make the step
# depend on the files themselves.
add_custom_command(
    OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_KorvaneResources/JuceLibraryCode/BinaryData1.cpp"
    APPEND
    DEPENDS ${KORVANE_RESOURCE_FILES})

set_target_properties(KorvaneResources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The processor layer reads embedded data too (the starter pack), so the
# resources sit at its level; the plug-in target gets them through it.
target_link_libraries(korvane_processor PUBLIC KorvaneResources)
