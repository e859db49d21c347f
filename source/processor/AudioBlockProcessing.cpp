// The audio thread's one entry: a host block becomes engine input, engine
// output and the live values the editor reads. Nothing here allocates, locks
// or looks a parameter up by its ID; the message thread is reached only
// through atomics and lock-free queues that its timer polls.

#include "processor/KorvaneAudioProcessor.h"
#include "processor/ParameterPointers.h"

#include "engine/sources/WavetableBank.h"
#include "processor/EngineParametersFill.h"
#include "processor/BypassFade.h"
#include "processor/MonoCheckFold.h"

#include <bit>
#include <cmath>
#include <cstdint>

void KorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processHostBlock (buffer, midi, bypassParameter->get());
}

void KorvaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processHostBlock (buffer, midi, true);
}

void KorvaneAudioProcessor::processHostBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    // 1. Denormals off for the whole block; one clock read at each end.
    juce::ScopedNoDenormals noDenormals;
    audioThreadSignalStack.offerToThisThread();
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const auto& pointers = parameterPointers;

    // 2. The four banks, kept alive by the message thread until this block
    // ends (the guard marks the end); an empty slot plays the factory bank.
    struct BankBlock
    {
        kvane::OscillatorBankSlots& slots;
        ~BankBlock() { slots.endBlock(); }
    };
    const auto banks = oscillatorBanks.beginBlock();
    const BankBlock bankBlock { oscillatorBanks };
    engine.setOscillatorBanks (banks[0], banks[1], banks[2], banks[3]);

    // 3. On-screen keyboard notes join the host's MIDI (in the conversion) and
    // pass the same filter; they come through a lock-free queue, not the
    // keyboard state's locked merge. A block of no samples renders nothing, so
    // its MIDI is kept for the next block and the keyboard's stays queued.
    int keyboardEventCount = 0;
    if (numSamples > 0)
        keyboardEventCount = keyboardQueue.takeForBlock (keyboardBlockEvents, numSamples);
    else
        for (const auto metadata : midi)
            carriedMidi.keep (metadata.data, metadata.numBytes);

    // 4. Transport and tempo. The engine gets the host's tempo as it is; only
    // the value the message thread converts with is limited.
    double tempo = kvane::readPlain (pointers.performanceTempoBpm);
    bool musicalPosition = false;
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            hostPlaying.store (position->getIsPlaying() || position->getIsRecording(), std::memory_order_relaxed);
            if (const auto bpm = position->getBpm())
                tempo = *bpm;
            if (const auto quarterNotes = position->getPpqPosition())
            {
                engine.setTransport (tempo, *quarterNotes, position->getIsPlaying());
                musicalPosition = true;
            }
        }
    }
    displayTempo.store (std::isfinite (tempo) ? juce::jlimit (20.0, 400.0, tempo) : 120.0, std::memory_order_relaxed);
    if (! musicalPosition)
    {
        // Stepping goes on free-running: a reset here would stop the
        // arpeggiator and sequencer every block wherever no host gives a position.
        engine.clearTransport();
        engine.setTempo (tempo);
    }

    // 5. Macros follow their parameters unless MIDI moved them and the message
    // thread has not written the parameter yet.
    // A mailbox that holds the value already is not written again: a store
    // here is a full barrier, eight of them a large share of an idle block.
    const auto movedByMidi = midiMailboxes.midiMacroMask.load();
    for (int k = 0; k < 8; ++k)
    {
        if ((movedByMidi & (1u << k)) != 0)
            continue;
        auto& mailbox = midiMailboxes.macroValues[(std::size_t) k];
        const float value = juce::jlimit (0.0f, 1.0f, kvane::readPlain (pointers.macros[(std::size_t) k]) / 100.0f);
        if (std::bit_cast<std::uint32_t> (mailbox.load (std::memory_order_relaxed)) != std::bit_cast<std::uint32_t> (value))
            mailbox.store (value);
    }

    // 6-7. MIDI input settings and MIDI to engine events. While bypassed only
    // releases go on, so no note hangs when the bypass ends.
    int eventCount = numSamples > 0 ? convertMidiToEvents (midi, numSamples, bypassed, keyboardEventCount) : 0;

    // 8. The snapshot, filled in place.
    auto& snapshot = *blockParameters;
    kvane::EngineParametersSources sources { pointers, engineParameterCache, midiMailboxes.macroValues, &macroRouteRanges };
    for (int group = 0; group < 5; ++group)
    {
        for (int value = 0; value < 3; ++value)
        {
            const auto v = getEffectiveVectorValue (group, value, std::numeric_limits<float>::quiet_NaN());
            const auto i = (std::size_t) (group * 3 + value);
            sources.hardwareXy.pending[i] = ! std::isnan (v);
            sources.hardwareXy.values[i] = sources.hardwareXy.pending[i] ? v : 0.0f;
        }
    }
    sources.holdToggles = &midiMailboxes.fxHoldToggles;
    for (std::size_t s = 0; s < sources.slotOrder.size(); ++s)
    {
        sources.slotOrder[s] = fxRackTopology.slotAtPosition[s].load (std::memory_order_relaxed);
        sources.slotBranches[s] = fxRackTopology.slotBranch[s].load (std::memory_order_relaxed);
    }
    sources.routingTopology = fxRackTopology.routingTopology.load (std::memory_order_relaxed);
    sources.tempoBpm = tempo;
    sources.renderingOffline = isNonRealtime();
    sources.engineQualityOverride = engineQualityOverride.load();
    sources.renderQualityOverride = renderQualityOverride.load();
    sources.polyphonyOverride = polyphonyOverride.load();

    // A block in which no parameter moved and no other input of the fill
    // changed keeps last block's record as it is: the fill would write the
    // same values. One in which only effect inputs changed fills the effects
    // part alone, and one in which only some slots' parameters moved those
    // slots. The change flags are taken before anything is read.
    static_assert (kvane::ParameterChangeTracker::soundFamily == kvane::FillParts::sound
                   && kvane::ParameterChangeTracker::effectsFamily == kvane::FillParts::effects
                   && kvane::ParameterChangeTracker::slotFamily (0) == kvane::FillParts::slot (0)
                   && kvane::ParameterChangeTracker::modulationFamily == kvane::FillParts::modulation
                   && kvane::ParameterChangeTracker::allFamilies == kvane::FillParts::all);
    // While a preset load writes its sound the record stays as it was: the
    // changes wait for the block after the load, which takes them all.
    const bool presetBeingWritten = presetSwitchWriting.load (std::memory_order_acquire);
    const auto inputs = kvane::makeInputKey (sources);
    const auto parts = presetBeingWritten ? 0u
                                          : parameterChanges.takeChanges() | kvane::partsDiffering (inputs, lastFillInputs);
    const bool refill = parts != 0;
    if (refill)
    {
        kvane::fillEngineParameterParts (snapshot, sources, parts);
        lastFillInputs = inputs;
    }

    // 9. A sound change since the last block starts an FX rack change. The
    // flags from the message thread are looked at before they are taken, as
    // an exchange costs a full barrier even when nothing is pending.
    // A preset load that has written its sound stops the old one first.
    if (! presetBeingWritten && fxRackChangePending.load() && fxRackChangePending.exchange (false))
        engine.beginFxRackChange (preserveFxTails.load());
    if (! presetBeingWritten && presetSwitchPending.load() && presetSwitchPending.exchange (false))
        engine.switchSound (preserveFxTails.load());

    // 10-11. Finish fields, then the snapshot goes to the engine, which
    // skips what follows from the record alone when it is unchanged and
    // compares only the pieces this fill wrote when it moved.
    if ((parts & kvane::FillParts::sound) != 0)
        kvane::fillFinishSettings (snapshot, pointers);
    engine.applyParameterPieces (snapshot, refill ? kvane::piecesFilledBy (engine.getRecordSections(), parts) : 0);

    // 12. Commands from the message thread, each served once. A reset drops
    // this block's events: panic means silence now.
    const auto commands = audioCommands.load() != 0 ? audioCommands.exchange (0) : 0u;
    const bool engineWasReset = (commands & audioCommandResetEngine) != 0;
    if (engineWasReset)
    {
        engine.reset();
        eventCount = 0;
        carriedMidi.count = 0;
    }
    else if ((commands & audioCommandResetFxTails) != 0)
    {
        engine.resetFxTails();
    }

    // The arpeggiator, sequencer or chord memory switched on or off in this
    // block's settings, or the voice mode or MIDI input changed: what sounded
    // stops and the arpeggiator forgets its keys, but the on-screen latch
    // holds its notes on purpose, so they play on in the new set-up (an
    // arpeggio of them, a chord of them, the one Mono picks). A host that
    // prepares again (another rate or block size) restarts the engine with no
    // voice, and the latched notes play on the same way. A bypassed block
    // lets no note start, so the replay stays owed until a block that plays.
    // Notes latched during a bypass (whose note-ons it let through to no
    // voice) are owed the same way, those alone.
    const auto freshStarts = engine.getArpeggiator().getFreshStartCount();
    if (numSamples > 0 && ! bypassed
        && (freshStarts != arpeggiatorFreshStartsSeen || latchedNotesOwed.load (std::memory_order_relaxed)))
    {
        arpeggiatorFreshStartsSeen = freshStarts;
        latchedNotesOwed.store (false, std::memory_order_relaxed);
        eventCount = replayLatchedNotes (eventCount, numSamples, false);
    }
    else if (numSamples > 0 && ! bypassed && ! engineWasReset && keyboardNotesOwed.any())
    {
        eventCount = replayLatchedNotes (eventCount, numSamples, true);
    }

    // 13. Latency as the current rack recomputed it.
    const int latency = engine.getLatencySamples();
    if (latency != latencySamples.load())
    {
        latencySamples.store (latency);
        pendingLatencyReport.store (latency);
        requestMessageThreadWork();
    }

    // 14. Master gain, ramped by the engine; held with the record while a
    // preset load writes (the old sound at the new sound's gain is neither).
    const float masterDb = kvane::readPlain (pointers.masterGain);
    auto& constants = blockConstants;
    if (! constants.valid
        || (! presetBeingWritten && std::bit_cast<std::uint32_t> (masterDb) != constants.masterDbBits))
    {
        constants.masterDbBits = std::bit_cast<std::uint32_t> (masterDb);
        constants.engineGain = kvane::decibelsToGain (masterDb);
        constants.auditionGain = WavetableAuditionBuffer::gainForMasterDb (masterDb);
        constants.valid = true;
    }
    engine.setMasterGain (constants.engineGain);

    // 15. Render. With a mono bus the engine writes the left channel only.
    float* left = nullptr;
    float* right = nullptr;
    if (numChannels > 0 && numSamples > 0)
    {
        left = buffer.getWritePointer (0);
        right = numChannels >= 2 ? buffer.getWritePointer (1) : nullptr;
        engine.render (left, right, numSamples, engineEvents.data(), eventCount);
    }

    // 16-17. The wavetable audition restarts with the engine and follows the
    // master gain without ever boosting; it is silent while rendering offline.
    if (engineWasReset)
    {
        auditionBuffer->acquireLatest();
        auditionBuffer->silence();
    }
    auditionBuffer->mixInto (buffer, ! isNonRealtime(), constants.auditionGain);

    // The engine ran (releases decay on), but a bypassed block is silent,
    // reached by a short fade either way rather than a step.
    bypassFade.setTargetValue (bypassed ? 0.0f : 1.0f);
    if (numSamples > 0)
        kvane::applyBypassFade (bypassFade, buffer, numSamples);

    // 18. Mono check fold, a monitoring aid: never while rendering offline.
    if (isNonRealtime())
    {
        monoFoldSmoother.setCurrentAndTargetValue (0.0f);
    }
    else
    {
        monoFoldSmoother.setTargetValue (monoCheckEnabled.load (std::memory_order_relaxed) ? 1.0f : 0.0f);
        if (right != nullptr)
            kvane::foldToMono (monoFoldSmoother, left, right, numSamples);
    }

    // 19. Output meter.
    if (left != nullptr)
        outputMeter.process (left, right, numSamples);

    // 20. Peaks for the editor's meters.
    if (peakMeteringEnabled.load (std::memory_order_relaxed) && numSamples > 0)
    {
        const bool clear = buffer.hasBeenCleared() || left == nullptr;
        const float peakLeft = clear ? 0.0f : OutputAnalysisMeter::blockPeak (left, numSamples);
        const float peakRight = clear ? 0.0f : (right != nullptr ? OutputAnalysisMeter::blockPeak (right, numSamples) : peakLeft);
        OutputAnalysisMeter::raisePeak (outputPeaks[0], peakLeft);
        OutputAnalysisMeter::raisePeak (outputPeaks[1], peakRight);
    }

    // 21. The vector position the HOME page draws.
    const auto& motion = engine.getVectorMotionOutput();
    liveVector[0].store (juce::jlimit (0.0f, 1.0f, snapshot.vectorX + motion.x), std::memory_order_relaxed);
    liveVector[1].store (juce::jlimit (0.0f, 1.0f, snapshot.vectorY + motion.y), std::memory_order_relaxed);
    liveVector[2].store (motion.x, std::memory_order_relaxed);
    liveVector[3].store (motion.y, std::memory_order_relaxed);
    liveVector[4].store (motion.phase, std::memory_order_relaxed);

    // 22. DSP statistics: load in percent of real time.
    if (dspStatsResetRequested.load() && dspStatsResetRequested.exchange (false))
    {
        dspLoadAverage.store (0.0f, std::memory_order_relaxed);
        dspLoadPeak.store (0.0f, std::memory_order_relaxed);
        lateBlockCount.store (0, std::memory_order_relaxed);
    }
    const double blockSeconds = numSamples / std::max (getSampleRate(), 1.0);
    if (blockSeconds > 0.0)
    {
        const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        const double load = elapsed * 100.0 / blockSeconds;
        const double average = dspLoadAverage.load (std::memory_order_relaxed);
        if (blockSeconds != constants.blockSeconds)
        {
            constants.blockSeconds = blockSeconds;
            constants.loadDecay = 1.0 - std::exp (-2.0 * blockSeconds);
        }
        dspLoadAverage.store (static_cast<float> (average + (load - average) * constants.loadDecay),
                              std::memory_order_relaxed);
        dspLoadPeak.store (std::max (dspLoadPeak.load (std::memory_order_relaxed), static_cast<float> (load)),
                           std::memory_order_relaxed);
        activeVoiceCount.store (engine.getActiveVoiceCount(), std::memory_order_relaxed);
        voiceLimitInForce.store (snapshot.voiceCount, std::memory_order_relaxed);
        if (load > 100.0)
            lateBlockCount.fetch_add (1, std::memory_order_relaxed);
    }

    // 23. Channels beyond the stereo pair stay silent.
    if (! buffer.hasBeenCleared())
        for (int ch = 2; ch < numChannels; ++ch)
            buffer.clear (ch, 0, numSamples);

    // 24. The bank references and the denormal scope end here.
}
