// Nega-posi: every pixel becomes its negative.
#pragma once

#include "picture/Blockoperation.h"

class NegaPosiConversion final : public TBlockOperation1<ABaseColor> {
public:
    static constexpr ABandUse kBandUse = ABandUse::Shared;
    // Blue, green and red each become 255 minus themselves; spare 0.
    ABaseColor Convert(const ABaseColor& pixel) override
    {
        ABaseColor result;
        std::uint32_t v;
        std::memcpy(&v, &pixel, 4);
        v = ~v & 0x00FFFFFFu;
        std::memcpy(&result, &v, 4);
        return result;
    }
};

// Fills destination (resized like the source) with the negative of source. Raises std::bad_alloc when the
// run stops for want of memory.
void ConvertNegaPosi(PMemBitmap source, PMemBitmap destination);
