#include "base/BRNG.h"

BRNG::BRNG(unsigned int seed)
{
    m_state[0] = seed;
    for (int i = 1; i < kN; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    m_nIndex = kN;
}

BRNG::~BRNG() = default;

unsigned int BRNG::GetRandom()
{
    if (m_nIndex >= m_nN) {
        for (int k = 0; k < m_nN; ++k) {
            std::uint32_t y = (m_state[k] & m_nUpperMask) | (m_state[(k + 1) % m_nN] & m_nLowerMask);
            m_state[k] = m_state[(k + m_nM) % m_nN] ^ (y >> 1) ^ ((y & 1u) ? m_nMatrixA : 0u);
        }
        m_nIndex = 0;
    }
    std::uint32_t y = m_state[m_nIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
