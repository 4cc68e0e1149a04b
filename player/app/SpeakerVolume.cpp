/*
 * Opens an ALSA mixer on the named card and picks the first control in a fixed list that has a
 * playback volume. It then maps that control's range to a 0..100 slider in both directions. If any
 * setup step fails, m_element stays null, so SliderValue returns 0 and SetFromSlider does nothing.
 */
#include "SpeakerVolume.h"

#include <alsa/asoundlib.h>

#include <algorithm>

namespace orx::player {
namespace {

// The speaker line: the first of these playback controls the card has.
constexpr const char *kSpeakerControls[] = {"Master", "Speaker", "PCM"};

} // namespace

SpeakerVolume::SpeakerVolume(const std::string &card)
{
    if (snd_mixer_open(&m_mixer, 0) < 0) {
        // Kept null so the destructor does not close a mixer that never opened.
        m_mixer = nullptr;
        return;
    }
    if (snd_mixer_attach(m_mixer, card.c_str()) < 0 || snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(m_mixer) < 0)
        return;
    // The order of the list is the order of preference: "Master" wins over "Speaker" when the card
    // has both.
    for (const char *name : kSpeakerControls) {
        snd_mixer_selem_id_t *id = nullptr;
        // The id lives on the stack of this call, and a new one is made for each name.
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, name);
        snd_mixer_elem_t *element = snd_mixer_find_selem(m_mixer, id);
        if (element && snd_mixer_selem_has_playback_volume(element)) {
            m_element = element;
            return;
        }
    }
}

SpeakerVolume::~SpeakerVolume()
{
    if (m_mixer) snd_mixer_close(m_mixer);
}

int SpeakerVolume::ToSlider(long value, long minimum, long maximum)
{
    // An empty or inverted range gives 0 and avoids dividing by zero.
    if (maximum <= minimum) return 0;
    // The product is taken in long long so large ranges do not overflow, and the result is clamped
    // to 0..100. For example, a value of 32 in the range 0..64 gives 32*100/64 = 50.
    return static_cast<int>(std::clamp<long long>((long long)value * 100 / (maximum - minimum), 0, 100));
}

long SpeakerVolume::FromSlider(int position, long minimum, long maximum)
{
    if (maximum <= minimum) return 0;
    // The position is clamped first. With the range 0..64, position 50 gives 32, and position 150
    // gives 100, so 64.
    return static_cast<long>((long long)(maximum - minimum) * std::clamp(position, 0, 100) / 100);
}

int SpeakerVolume::SliderValue() const
{
    if (!m_element) return 0;
    long minimum = 0, maximum = 0, value = 0;
    snd_mixer_selem_get_playback_volume_range(m_element, &minimum, &maximum);
    // Only the front-left channel is read. A failed read gives 0.
    if (snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0) return 0;
    return ToSlider(value, minimum, maximum);
}

void SpeakerVolume::SetFromSlider(int position)
{
    if (!m_element) return;
    long minimum = 0, maximum = 0;
    snd_mixer_selem_get_playback_volume_range(m_element, &minimum, &maximum);
    // The same value is written to every channel, so channels that were set apart end up equal.
    snd_mixer_selem_set_playback_volume_all(m_element, FromSlider(position, minimum, maximum));
}

} // namespace orx::player
