# Proof that the layers refuse an include pointing up the stack: each probe is
# one source file with one include, compiled with a layer's include paths only
# when its CTest entry asks for it. A refused probe must fail because the header
# is not found; its allowed twin, built the same way, must compile, so a
# refusal can't come from a broken probe.
function(korvane_layer_probe name layer header expectation)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/layer-probes/${name}.cpp)
    file(WRITE ${source} "#include \"${header}\"\nint korvaneLayerProbe_${name}() { return 0; }\n")
    add_library(korvane_probe_${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(korvane_probe_${name} PRIVATE ${layer})
    add_test(NAME LayerProbe.${name}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target korvane_probe_${name})
    # One build at a time in the build tree.
    set_tests_properties(LayerProbe.${name} PROPERTIES RESOURCE_LOCK korvane_build_tree)
    if(expectation STREQUAL "refused")
        set_tests_properties(LayerProbe.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "No such file or directory|Cannot open include file")
    endif()
endfunction()

korvane_layer_probe(EffectsSeesDsp korvane_effects "dsp/SampleSanitise.h" allowed)
korvane_layer_probe(EffectsRefusesEngine korvane_effects "engine/voice/SynthVoice.h" refused)
korvane_layer_probe(EngineSeesEffects korvane_engine "effects/FxRack.h" allowed)
korvane_layer_probe(EngineRefusesProcessor korvane_engine "processor/ParameterPointers.h" refused)
korvane_layer_probe(EngineRefusesJuceGui korvane_engine "juce_gui_basics/juce_gui_basics.h" refused)
korvane_layer_probe(ProcessorSeesEngine korvane_processor "engine/voice/SynthVoice.h" allowed)
korvane_layer_probe(ProcessorRefusesUi korvane_processor "ui/KorvaneLookAndFeel.h" refused)
