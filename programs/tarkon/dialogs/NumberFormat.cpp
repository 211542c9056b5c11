/*
 * Turns one 32-bit value into display text in the form the mode picks; mode 4 calls Format again
 * for the other four.
 */
#include "programs/tarkon/dialogs/NumberFormat.h"

#include <cstdio>

std::string CNumberFormat::Format(int mode) const
{
    char text[40];
    switch (mode) {
    case 0:
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(m_value));
        return text;
    case 1:
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(m_value));
        return text;
    case 2:
        // The # flag adds the leading zero, so 10 gives 012, while 0 stays a single 0.
        std::snprintf(text, sizeof text, "%#o", static_cast<unsigned>(m_value));
        return text;
    case 3: {
        std::string bits(32, '0');
        // Bit i goes to position 31 - i, so value 1 sets the last character.
        for (int i = 0; i < 32; ++i)
            if (m_value >> i & 1u)
                bits[static_cast<std::size_t>(31 - i)] = '1';
        return bits;
    }
    case 4:
        return Format(3) + " " + Format(1) + " " + Format(0) + " " + Format(2) + " ";
    default:
        return {};
    }
}
