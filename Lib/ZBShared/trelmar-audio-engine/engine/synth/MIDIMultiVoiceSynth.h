#pragma once

#include "synth/MIDISynth.h"

#include <cstdint>
#include <iterator>
#include <list>
#include <memory>

// Polyphonic voice pool over MIDISynth. Voices move between three lists by splicing, so starting, stealing
// and returning voices allocates nothing; a voice is only created while stolen voices are still fading.
// Everything here runs inside generate() with the synth's lock held.
template <typename Voice>
class MIDIMultiVoiceSynth : public MIDISynth
{
public:
    using VoicePtr = std::shared_ptr<Voice>;
    using VoiceList = std::list<VoicePtr>;

    size_t getNumActiveVoices() const { return activeVoices_.size(); }
    size_t getNumFreeVoices() const { return freeVoices_.size(); }
    size_t getNumFadingVoices() const { return fadingVoices_.size(); }
    int32_t getMaxVoices() const { return maxVoices_; }
    const VoiceList& getActiveVoices() const { return activeVoices_; }

protected:
    // A new voice made for this synth with its current shared settings.
    virtual VoicePtr createVoice() = 0;

    // The voice for a note being started: steal down to the limit, then the last free one, else a new one.
    // Stolen voices come back to the free list once faded, so the pool stops growing after the first steals;
    // stealing first keeps those returned voices from lifting the number of active voices over the limit.
    virtual VoicePtr allocateVoice()
    {
        while (static_cast<int32_t>(activeVoices_.size()) >= maxVoices_ && !activeVoices_.empty())
            stealVoice();
        if (!freeVoices_.empty())
        {
            allocated_.splice(allocated_.end(), freeVoices_, std::prev(freeVoices_.end()));
            return allocated_.back();
        }
        allocated_.push_back(createVoice());
        return allocated_.back();
    }

    void noteOn(const MIDIEvent& event) override
    {
        VoicePtr voice = allocateVoice();
        if (!voice)
            return;
        voice->reset();
        voice->noteOn(event);
        place(voice, voice->isActive() ? activeVoices_ : freeVoices_);
    }

    void noteOff(const MIDIEvent& event) override
    {
        for (auto& voice : activeVoices_)
            if (!voice->isReleasing() && voice->getNote() == event.getNoteNumber())
                voice->noteOff(event);
    }

    void killNote(const MIDIEvent& event) override
    {
        for (auto& voice : activeVoices_)
            if (voice->getNote() == event.getNoteNumber())
                voice->kill();
    }

    void polyPressure(const MIDIEvent& event) override
    {
        for (auto& voice : activeVoices_)
            if (voice->getNote() == event.getNoteNumber())
                voice->polyPressure(event);
    }

    void sustainReleased() override
    {
        for (auto& voice : activeVoices_)
        {
            if (getHeldNoteCount(voice->getNote()) > 0)
                continue;
            noteOff(MIDIEvent::makeNoteOffEvent(static_cast<uint8_t>(voice->getNote())));
        }
    }

    void allNotesOff() override
    {
        for (auto& voice : activeVoices_)
            noteOff(MIDIEvent::makeNoteOffEvent(static_cast<uint8_t>(voice->getNote())));
    }

    void allSoundOff() override
    {
        for (auto& voice : activeVoices_)
            voice->kill();
    }

    void pitchBendChanged(bool rangeChanged) override
    {
        const float semitones = getPitchBendSemitones();
        for (auto& voice : activeVoices_)
            if (!rangeChanged || !voice->isReleasing())
                voice->setPitchBend(semitones);
    }

    void render(float* buffer, int32_t numFrames) override
    {
        for (auto it = activeVoices_.begin(); it != activeVoices_.end();)
        {
            const auto next = std::next(it);
            Voice& voice = **it;
            if (voice.isActive())
                voice.render(buffer, numFrames);
            if (!voice.isActive())
            {
                voice.reset();
                freeVoices_.splice(freeVoices_.end(), activeVoices_, it);
            }
            it = next;
        }
        for (auto it = fadingVoices_.begin(); it != fadingVoices_.end();)
        {
            const auto next = std::next(it);
            Voice& voice = **it;
            if (voice.isActive())
                voice.render(buffer, numFrames);
            if (!voice.isActive())
            {
                // Back to the pool rather than freed here on the audio thread.
                voice.reset();
                freeVoices_.splice(freeVoices_.end(), fadingVoices_, it);
            }
            it = next;
        }
    }

    // Moves every active voice to the free list, silenced at once.
    void stopAllVoices()
    {
        for (auto& voice : activeVoices_)
            voice->reset();
        freeVoices_.splice(freeVoices_.end(), activeVoices_);
    }

    int32_t maxVoices_ = 0;
    VoiceList activeVoices_;
    VoiceList freeVoices_;
    VoiceList fadingVoices_;

private:
    // Fades out the quietest voice (releasing ones first; the oldest among equals) and sets it aside.
    void stealVoice()
    {
        auto candidate = activeVoices_.begin();
        double candidateLevel = (*candidate)->getLevel();
        for (auto it = std::next(candidate); it != activeVoices_.end(); ++it)
        {
            const double level = (*it)->getLevel();
            const bool replace = (*candidate)->isReleasing() ? ((*it)->isReleasing() && candidateLevel > level)
                                                             : ((*it)->isReleasing() || candidateLevel > level);
            if (replace)
            {
                candidate = it;
                candidateLevel = level;
            }
        }
        (*candidate)->fadeOut(0.01f);
        fadingVoices_.splice(fadingVoices_.end(), activeVoices_, candidate);
    }

    // Moves the voice handed out by allocateVoice() to its list (reusing its list node when it has one).
    void place(const VoicePtr& voice, VoiceList& target)
    {
        for (auto it = allocated_.begin(); it != allocated_.end(); ++it)
            if (*it == voice)
            {
                target.splice(target.end(), allocated_, it);
                return;
            }
        target.push_back(voice);
    }

    // Holds the list node of the voice between allocateVoice() and its placement.
    VoiceList allocated_;
};
