#include "synth/MIDISampleSynth.h"

#include "transport/ClockSource.h"

#include <algorithm>

MIDISampleSynth::MIDISampleSynth()
{
    maxVoices_ = kMaxVoices;
    createMIDIInput();
    createAudioOutput(NUM_CHANNELS);
}

MIDISampleSynth::~MIDISampleSynth()
{
    if (audioOutput)
        audioOutput->disconnectAll();
    if (midiInput)
        midiInput->disconnectAll();
}

void MIDISampleSynth::init(int32_t sampleRate, int32_t numChannels)
{
    MIDISynth::init(sampleRate, numChannels);
    // A clock change may re-run this while the audio thread renders: the voices are made aside and
    // joined to the free list under the lock.
    lock_.lock();
    const auto missing = static_cast<int32_t>(maxVoices_ - static_cast<int32_t>(freeVoices_.size()));
    lock_.unlock();
    VoiceList made;
    for (int32_t i = 0; i < missing; ++i)
        made.push_back(std::make_shared<SampleSynthVoice>(this));
    SpinLockGuard guard(lock_);
    for (auto& voice : made)
        voice->setSoundbank(bank_);
    freeVoices_.splice(freeVoices_.end(), made);
}

MIDISampleSynth::VoicePtr MIDISampleSynth::createVoice()
{
    auto voice = std::make_shared<SampleSynthVoice>(this);
    voice->setSoundbank(bank_);
    return voice;
}

void MIDISampleSynth::process(int32_t numFrames)
{
    if (numFrames <= 0)
        return;
    if (midiInput)
        for (const MIDIEvent& event : midiInput->getEvents(numFrames))
            addMIDIEvent(event);
    if (!audioOutput)
        return;
    std::vector<float>& buffer = audioOutput->getBuffer();
    const size_t needed = static_cast<size_t>(numFrames) * static_cast<size_t>(std::max(getNumChannels(), 1));
    if (buffer.size() >= needed)
        generate(buffer.data(), numFrames);
    else
        std::fill(buffer.begin(), buffer.end(), 0.0f);
}

void MIDISampleSynth::onClockSourceChanged()
{
    const std::shared_ptr<zb::ClockSource> cs = connectedClockSource.lock();
    if (!cs || cs->getSampleRate() == getSampleRate())
        return;
    init(cs->getSampleRate(), audioOutput ? audioOutput->getNumChannel() : NUM_CHANNELS);
}

bool MIDISampleSynth::isReady() { return !isDrumKit(); }

void MIDISampleSynth::setSoundbank(const std::shared_ptr<zb::Soundbank>& soundbank)
{
    if (soundbank.get() == static_cast<zb::Soundbank*>(bank_.get()))
        return;
    MIDISynth::reset();

    std::shared_ptr<Soundbank> newBank = std::dynamic_pointer_cast<Soundbank>(soundbank);
    // Copied before the lock, so the audio thread is kept out only for the swap.
    std::vector<std::vector<uint8_t>> newMutexSets = newBank ? newBank->mutexSets : std::vector<std::vector<uint8_t>> {};

    SpinLockGuard guard(lock_);
    stopAllVoices();
    bank_.swap(newBank);
    mutexSets.swap(newMutexSets);
    drumKit_.store(bank_ && bank_->drumKit);
    for (auto& voice : freeVoices_)
        voice->setSoundbank(bank_);
    // The old bank and sets go when the guard has released the lock (newBank, newMutexSets).
}

void MIDISampleSynth::releaseVoicesOfNote(uint8_t note)
{
    const MIDIEvent noteOff = MIDIEvent::makeNoteOffEvent(note);
    for (auto& voice : activeVoices_)
        if (!voice->isReleasing() && voice->getNote() == note)
            voice->noteOff(noteOff);
}

void MIDISampleSynth::noteOn(const MIDIEvent& event)
{
    const auto note = static_cast<uint8_t>(event.getNoteNumber());
    for (const auto& set : mutexSets)
        if (std::find(set.begin(), set.end(), note) != set.end())
            for (uint8_t member : set)
                releaseVoicesOfNote(member);
    // A repeated note releases its earlier voice, also where note-offs are otherwise ignored.
    releaseVoicesOfNote(note);
    MIDIMultiVoiceSynth<SampleSynthVoice>::noteOn(event);
}

void MIDISampleSynth::sustainReleased()
{
    if (bank_ && bank_->drumKit)
        return;
    MIDIMultiVoiceSynth<SampleSynthVoice>::sustainReleased();
}

void MIDISampleSynth::allNotesOff()
{
    if (bank_ && bank_->drumKit)
        return;
    MIDIMultiVoiceSynth<SampleSynthVoice>::allNotesOff();
}

bool MIDISampleSynth::ignoreNoteOffEventForNote(int32_t note)
{
    return bank_ && note >= 0 && bank_->ignoreNoteOffEventForNote(static_cast<uint32_t>(note));
}

void MIDISampleSynth::loadAllSamples()
{
    if (bank_)
        bank_->loadAllSamples();
}
