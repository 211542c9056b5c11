#include "svfplayer/VectorPort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace svfplayer {

namespace {
constexpr uint8_t kMasks[] = {kPinQoren, kPinTms, kPinTck, kPinTdi, 0x40, kPinTrst};
// Below this TCK frequency a pulse is written as three timed cycles.
constexpr float kFastPulseKHz = 800;
constexpr double kLongestPulseUs = 1e9;
} // namespace

VectorPort::VectorPort(std::FILE* out) : m_out(out), m_level{'.', '.', '.', '.', 'X', '.'} {}

void VectorPort::SetPins(uint8_t mask, int level)
{
    for (int p = 0; p < kPinCount; ++p)
        if (kMasks[p] & mask)
            m_level[p] = level ? '1' : '0';
}

void VectorPort::PinLine()
{
    char line[kPinCount + 3];
    int n = 0;
    for (char c : m_level)
        if (c != '.')
            line[n++] = c;
    line[n++] = '\r';
    line[n++] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(n), m_out);
}

void VectorPort::FirstBitLine()
{
    std::fputs(m_level[kQoren] == '.' ? "000" : "0000", m_out);
    std::fputc(m_level[kTdo], m_out);
    if (m_level[kTrst] != '.')
        std::fputc(m_level[kTrst], m_out);
    std::fputs("\r\n", m_out);
}

void VectorPort::WaitLine(unsigned long long value, char unit)
{
    std::fprintf(m_out, "n$ wait %llu%c\r\n", value, unit);
}

void VectorPort::TckPulse()
{
    const float f = Frequency();
    if (f >= kFastPulseKHz) {
        m_level[kTck] = 'C';
        PinLine();
        m_level[kTdo] = 'X';
        return;
    }
    // No frequency (nothing, or not a number) gets the longest pulse a line holds.
    const double us = f > 0 ? static_cast<double>(std::floor(1000.0f / f + 1)) + 1 : kLongestPulseUs;
    const int s = static_cast<int>(std::min(us, kLongestPulseUs));
    if (s != m_pulseUs) {
        const int n = std::snprintf(m_pulseLine, sizeof m_pulseLine, "n$ wait %lluu\r\n", static_cast<unsigned long long>(s));
        m_pulseLength = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof m_pulseLine - 1) : 0;
        m_pulseUs = s;
    }
    const char strobe = m_level[kTdo];
    m_level[kTdo] = 'X';
    m_level[kTck] = '0';
    PinLine();
    std::fwrite(m_pulseLine, 1, m_pulseLength, m_out);
    m_level[kTck] = '1';
    PinLine();
    std::fwrite(m_pulseLine, 1, m_pulseLength, m_out);
    m_level[kTck] = '0';
    PinLine();
    if (strobe == 'H' || strobe == 'L') {
        m_level[kTdo] = strobe;
        PinLine();
    }
    m_level[kTdo] = 'X';
}

void VectorPort::ClockN(int count)
{
    for (int i = 0; i < count; ++i)
        TckPulse();
}

void VectorPort::WaitMs(int ms)
{
    WaitLine(static_cast<unsigned long long>(ms >= 2 ? ms - 1 : ms), 'm');
}

void VectorPort::WaitUs(unsigned long long us)
{
    if (us % 1000 == 0)
        WaitLine(us / 1000, 'm');
    else
        WaitLine(us, 'u');
}

void VectorPort::Comment(const char* text)
{
    std::fprintf(m_out, "N$ %s\r\n", text);
}

char VectorPort::Expected(const ShiftRequest& r, int i) const
{
    if (r.mask && !ScanBit(r.mask, i))
        return 'X';
    return ScanBit(r.expected, i) ? 'H' : 'L';
}

void VectorPort::Shift(const ShiftRequest& r)
{
    const int n = r.bits;
    if (n <= 0)
        return;
    auto tdi = [&](int i) { return r.tdi ? ScanBit(r.tdi, i) : 1; };
    // With expected TDO each pulse clocks bit i - 1 while it strobes bit i.
    for (int i = 0; i + 1 < n; ++i) {
        if (r.expected) {
            m_level[kTdo] = Expected(r, i);
            if (i == 0)
                FirstBitLine();
            else
                TckPulse();
        } else {
            SetPins(kPinTdi, tdi(i));
            TckPulse();
            continue;
        }
        SetPins(kPinTdi, tdi(i));
    }
    if (r.expected) {
        m_level[kTdo] = Expected(r, n - 1);
        if (n == 1)
            FirstBitLine();
        else
            TckPulse();
    }
    m_level[kTdo] = 'X';
    if (r.exitOnLast)
        SetPins(kPinTms, 1);
    SetPins(kPinTdi, tdi(n - 1));
    TckPulse();
}

} // namespace svfplayer
