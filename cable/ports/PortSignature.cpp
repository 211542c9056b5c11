/*
 * Decodes raw register values: the mode bits of an ECR, and the cable's identification lines from
 * two status reads.
 */
#include "cable/ports/PortSignature.h"

namespace platform {

const char* PortModeName(uint16_t ecr)
{
    switch (ecr & 0xE0) {
    case 0x00: return "SPP";
    case 0x20: return "BiDir";
    case 0x40: return "Fast";
    case 0x60: return "ECP";
    case 0x80: return "EPP";
    case 0xA0: return "Reserved";
    case 0xC0: return "Test";
    default: return "Config";
    }
}

uint8_t CableSignature(uint8_t statusHigh, uint8_t statusLow)
{
    // Reads of 0x30 then 0x80 give 0x20 + 0x10 + 0x80 = 0xB0; bit 7 clear in both adds nothing.
    uint8_t sig = 0;
    if ((statusHigh & 0x20) && !(statusLow & 0x20))
        sig |= 0x20;
    if ((statusHigh & 0x10) && !(statusLow & 0x10))
        sig |= 0x10;
    if ((statusHigh & 0x80) && (statusLow & 0x80))
        sig |= 0x40;
    if (!(statusHigh & 0x80) && (statusLow & 0x80))
        sig |= 0x80;
    return sig;
}

} // namespace platform
