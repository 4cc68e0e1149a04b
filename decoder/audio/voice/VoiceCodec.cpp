/*
 * Implements the HI_VOICE_* encoder and decoder entry points on spandsp's G.711, IMA ADPCM and
 * G.726 codecs, keeping each codec's state inside the caller's HI_VOICE_STATE block. Reset zeroes
 * that block, places a Codec in it with a marker, a role and a mode, and initialises the union
 * member that the base mode selects. EncodeFrame and DecodeFrame accept the block only after
 * Checked finds the marker and the matching role, so a reset must come first and a block reset for
 * one role is refused by the other role's call. The alternative modes differ only in nibble order
 * for ADPCM and in bit packing for G.726.
 */
#include "audio/voice/VoiceCodec.h"

#include <spandsp.h>
#include <spandsp/private/bitstream.h>
#include <spandsp/private/g711.h>
#include <spandsp/private/g726.h>
#include <spandsp/private/ima_adpcm.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace ql::voice {
namespace {

constexpr uint32_t kMagic = 0x51564f43; // marks a block reset by this kit
// The header byte counts 16-bit words, so at most 255 words of payload fit.
constexpr int kMaxPayloadBytes = 2 * 255;

enum class Role : uint32_t { kEncoder = 1, kDecoder = 2 };

// What lives inside the caller's HI_VOICE_STATE after a reset.
struct Codec {
    uint32_t magic;
    Role role;
    int32_t mode;
    union {
        g711_state_t g711;
        ima_adpcm_state_t ima;
        g726_state_t g726;
    };
};
static_assert(std::is_trivially_copyable_v<Codec>, "codec state lives in caller memory");
static_assert(sizeof(Codec) <= sizeof(HI_VOICE_STATE), "HI_VOICE_STATE too small for the codec");
static_assert(alignof(Codec) <= alignof(HI_VOICE_STATE), "HI_VOICE_STATE under-aligned");

int BaseMode(int mode)
{
    // Strips the alternative offset: 38 gives 6, while 1 to 7 stay as they are.
    return mode > kAlternative ? mode - kAlternative : mode;
}

bool Alternative(int mode)
{
    return mode > kAlternative;
}

// The two nibbles of every byte swapped: DVI4 order <-> low nibble first.
void SwapNibbles(uint8_t *bytes, int n)
{
    // E.g. 0xAB becomes 0xBA; applying it twice restores the byte, so one function serves both
    // encoding and decoding.
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((bytes[i] << 4) | (bytes[i] >> 4));
}

int32_t Reset(HI_VOICE_STATE *state, int16_t mode, Role role)
{
    if (!state) return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (!IsSupportedMode(mode)) return static_cast<int32_t>(HI_VOICE_ERR_MODE);
    // Zeroing first leaves every union byte that the chosen codec does not use at zero.
    std::memset(state, 0, sizeof *state);
    Codec *c = new (state) Codec;
    c->magic = kMagic;
    c->role = role;
    c->mode = mode;
    const int base = BaseMode(mode);
    if (base == kG711A || base == kG711U) {
        g711_init(&c->g711, base == kG711A ? G711_ALAW : G711_ULAW);
    } else if (base == kAdpcm) {
        ima_adpcm_init(&c->ima, IMA_ADPCM_DVI4, 0);
    } else {
        // Modes 4-7 pack the first code into the most significant bits, 36-39 into
        // the least significant bits.
        g726_init(&c->g726, G726Bits(mode) * 8000, G726_ENCODING_LINEAR,
                  Alternative(mode) ? G726_PACKING_RIGHT : G726_PACKING_LEFT);
    }
    return 0;
}

Codec *Checked(HI_VOICE_STATE *state, Role role)
{
    Codec *c = reinterpret_cast<Codec *>(state);
    // A block never reset, or reset for the other role, gives null, which the callers report as
    // HI_VOICE_ERR_NULL_STATE.
    return c->magic == kMagic && c->role == role ? c : nullptr;
}

// Samples a frame must hold so that its codes fill whole 16-bit words.
int SampleUnit(int mode)
{
    const int base = BaseMode(mode);
    if (base == kG711A || base == kG711U) return 2;
    if (base == kAdpcm) return 4;
    // Samples per whole number of 16-bit words: at 2 bits, 8 samples fill one word, and at 4 bits,
    // 4 do. At 3 or 5 bits, 16 samples fill 48 or 80 bits, exactly 3 or 5 words.
    switch (G726Bits(mode)) {
    case 2: return 8;
    case 4: return 4;
    default: return 16;
    }
}

int EncodePayload(Codec *c, const int16_t *samples, int count, uint8_t *out)
{
    const int base = BaseMode(c->mode);
    if (base == kG711A || base == kG711U) return g711_encode(&c->g711, out, samples, count);
    if (base == kAdpcm) {
        const int n = ima_adpcm_encode(&c->ima, out, samples, count);
        // Only the codes after the 4-byte ADPCM block header are reordered; the header bytes keep
        // their order.
        if (Alternative(c->mode)) SwapNibbles(out + kHeaderBytes, n - kHeaderBytes);
        return n;
    }
    const int n = g726_encode(&c->g726, out, samples, count);
    uint8_t *tail = out + n;
    // Writes out the bits still held in the bit stream as a final partial byte, which the returned
    // length then includes.
    bitstream_flush(&c->g726.bs, &tail);
    return static_cast<int>(tail - out);
}

} // namespace

int G726Bits(int mode)
{
    const int base = BaseMode(mode);
    // Modes 4 to 7 give 2 to 5 bits; e.g. 6 and 38 both give 4.
    return base >= kG726_16 && base <= kG726_40 ? base - kG726_16 + 2 : 0;
}

bool IsSupportedMode(int mode)
{
    return (mode >= kG711A && mode <= kG726_40) ||
           (mode >= kAdpcm + kAlternative && mode <= kG726_40 + kAlternative);
}

int32_t EncReset(HI_VOICE_STATE *state, int16_t mode)
{
    return Reset(state, mode, Role::kEncoder);
}

int32_t DecReset(HI_VOICE_STATE *state, int16_t mode)
{
    return Reset(state, mode, Role::kDecoder);
}

int32_t EncodeFrame(HI_VOICE_STATE *state, const int16_t *samples, uint8_t *frame, int16_t count)
{
    if (!state) return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (!samples) return static_cast<int32_t>(HI_VOICE_ERR_NULL_IN);
    if (!frame) return static_cast<int32_t>(HI_VOICE_ERR_NULL_OUT);
    Codec *c = Checked(state, Role::kEncoder);
    if (!c) return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (count < 1 || count > HI_VOICE_MAX_SAMPLES_PER_ENCODE) return static_cast<int32_t>(HI_VOICE_ERR_LENGTH);

    // The header counts whole words, so a decoder cannot tell padding from codes. The
    // last sample is repeated up to a whole word instead: the decoder then decodes
    // exactly what the encoder encoded and both keep the same prediction state.
    const int unit = SampleUnit(c->mode);
    // Rounds up to a multiple of the unit: 161 samples with unit 16 become 176, with the last
    // sample repeated 15 times. The 16 spare entries of input cover this padding.
    const int padded = (count + unit - 1) / unit * unit;
    int16_t input[HI_VOICE_MAX_SAMPLES_PER_ENCODE + 16];
    std::memcpy(input, samples, static_cast<size_t>(count) * sizeof *samples);
    for (int i = count; i < padded; ++i) input[i] = samples[count - 1];

    uint8_t payload[kMaxPayloadBytes + 8];
    const int n = EncodePayload(c, input, padded, payload);
    frame[0] = 0x00;
    frame[1] = 0x01;
    // E.g. 160 G.711 samples give 160 payload bytes and a word count of 80, for a 164-byte frame
    // in all.
    frame[2] = static_cast<uint8_t>(n / 2);
    frame[3] = 0x00;
    std::memcpy(frame + kHeaderBytes, payload, static_cast<size_t>(n));
    return 0;
}

int32_t DecodeFrame(HI_VOICE_STATE *state, const uint8_t *frame, int16_t *samples, int16_t *count)
{
    if (!state) return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (!frame) return static_cast<int32_t>(HI_VOICE_ERR_NULL_IN);
    if (!samples || !count) return static_cast<int32_t>(HI_VOICE_ERR_NULL_OUT);
    Codec *c = Checked(state, Role::kDecoder);
    if (!c) return static_cast<int32_t>(HI_VOICE_ERR_NULL_STATE);
    if (frame[0] != 0x00 || frame[1] != 0x01 || frame[3] != 0x00 || frame[2] == 0)
        return static_cast<int32_t>(HI_VOICE_ERR_FRAME);
    // Payload bytes come from the word count: 80 words are 160 bytes.
    const int bytes = 2 * frame[2];
    const uint8_t *payload = frame + kHeaderBytes;
    const int base = BaseMode(c->mode);
    int decoded = 0;
    if (base == kG711A || base == kG711U) {
        decoded = g711_decode(&c->g711, samples, payload, bytes);
    } else if (base == kAdpcm) {
        // A payload no longer than the ADPCM block header holds no codes.
        if (bytes <= kHeaderBytes) return static_cast<int32_t>(HI_VOICE_ERR_FRAME);
        uint8_t work[kMaxPayloadBytes];
        // The codes are swapped in a copy so that the caller's frame stays unchanged.
        std::memcpy(work, payload, static_cast<size_t>(bytes));
        if (Alternative(c->mode)) SwapNibbles(work + kHeaderBytes, bytes - kHeaderBytes);
        decoded = ima_adpcm_decode(&c->ima, samples, work, bytes);
    } else {
        // Each frame starts on a fresh byte: drop bits left over from the last one.
        bitstream_init(&c->g726.bs, c->g726.packing != G726_PACKING_LEFT);
        decoded = g726_decode(&c->g726, samples, payload, bytes);
    }
    *count = static_cast<int16_t>(decoded);
    return 0;
}

} // namespace ql::voice
