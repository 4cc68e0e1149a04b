// The system speaker volume through the ALSA mixer of the default card: the
// playback volume of its master (speaker) control as a slider value 0..100.
// A machine without a mixer leaves the slider at 0 and ignores writes.
#pragma once

#include <string>

typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace orx::player {

class SpeakerVolume {
public:
    // `card` names the mixer device ("default" for the system's).
    explicit SpeakerVolume(const std::string &card = "default");
    ~SpeakerVolume();
    SpeakerVolume(const SpeakerVolume &) = delete;
    SpeakerVolume &operator=(const SpeakerVolume &) = delete;

    bool IsOpen() const { return m_element != nullptr; }
    // trunc(value * 100 / (max - min)); 0 without a mixer or with an empty range.
    int SliderValue() const;
    // value = trunc((max - min) * position / 100).
    void SetFromSlider(int position);

    // The conversions, for any range.
    static int ToSlider(long value, long minimum, long maximum);
    static long FromSlider(int position, long minimum, long maximum);

private:
    snd_mixer_t *m_mixer = nullptr;
    snd_mixer_elem_t *m_element = nullptr;
};

} // namespace orx::player
