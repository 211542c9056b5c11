#pragma once

#include <cstdint>

// Seeded pseudo-random generator of 32-bit numbers: the Mersenne Twister
// MT19937 with its 2002 seeding, so its outputs equal std::mt19937's for
// every seed. A copy continues the same sequence.
class BRNG {
public:
    explicit BRNG(unsigned int seed);
    BRNG(const BRNG& other) = default;
    BRNG& operator=(const BRNG& other) = default;
    virtual ~BRNG();

    // The next 32-bit number of the sequence.
    unsigned int GetRandom();

private:
    static constexpr int kN = 624;
    int m_nN = kN;
    int m_nM = 397;
    std::uint32_t m_nMatrixA = 0x9908B0DFu;
    std::uint32_t m_nUpperMask = 0x80000000u;
    std::uint32_t m_nLowerMask = 0x7FFFFFFFu;
    std::uint32_t m_state[kN];
    int m_nIndex = kN;
};
