// The readers of the older recording kinds, one class each, over CAviFileOlder:
//
//   class          ending  stream  channels        sound                    header adjustment
//   CAviFileStm    .stm    type 1  as the frames   µ-law, copied            none
//   CAviFileAtm    .atm    type 2  1               MPEG-1 -> PCM 48 kHz st. PCM; widths
//   CAviFile65xx   .mad    type 3  4               IMA ADPCM -> PCM 8 kHz   PCM; widths
//   CAviFileM65    .m65    type 4  4               IMA ADPCM -> PCM 8 kHz   PCM; widths
//   CAviFileV6     .car    type 4  as the frames   µ-law, copied            width by resolution
//
// "widths": for standard '0', resolution '0' gives a bitmap width of 720 and
// resolution '1' a main header and bitmap width of 720. The picture size the
// stream itself carries wins over all of these.
#pragma once

#include "convert/CAviFileOlder.h"

namespace ql {

class CAviFileStm : public CAviFileOlder {
public:
    CAviFileStm();

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;
};

class CAviFileAtm : public CAviFileOlder {
public:
    CAviFileAtm();

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;
};

class CAviFile65xx : public CAviFileOlder {
public:
    CAviFile65xx();

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;
};

class CAviFileM65 : public CAviFileOlder {
public:
    CAviFileM65();

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;
};

class CAviFileV6 : public CAviFileOlder {
public:
    CAviFileV6();

protected:
    void AdjustLayout(int channel, AviLayout &layout) const override;
};

} // namespace ql
