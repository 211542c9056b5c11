#include "widgets/models/LogFont.h"

#include <algorithm>
#include <cstring>

namespace {

void Put(std::array<std::uint8_t, 60>& b, int at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

std::int32_t Take(const std::array<std::uint8_t, 60>& b, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

} // namespace

std::array<std::uint8_t, 60> LogFontDescription::ToBytes() const
{
    std::array<std::uint8_t, 60> b{};
    Put(b, 0, height);
    Put(b, 4, width);
    Put(b, 8, escapement);
    Put(b, 12, orientation);
    Put(b, 16, weight);
    const std::uint8_t flags[8] = {italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
                                   pitchAndFamily};
    std::memcpy(b.data() + 20, flags, 8);
    std::memcpy(b.data() + 28, faceName.data(), std::min<std::size_t>(faceName.size(), 31));
    return b;
}

LogFontDescription LogFontDescription::FromBytes(const std::array<std::uint8_t, 60>& b)
{
    LogFontDescription d;
    d.height = Take(b, 0);
    d.width = Take(b, 4);
    d.escapement = Take(b, 8);
    d.orientation = Take(b, 12);
    d.weight = Take(b, 16);
    d.italic = b[20];
    d.underline = b[21];
    d.strikeOut = b[22];
    d.charSet = b[23];
    d.outPrecision = b[24];
    d.clipPrecision = b[25];
    d.quality = b[26];
    d.pitchAndFamily = b[27];
    const char* face = reinterpret_cast<const char*>(b.data() + 28);
    d.faceName.assign(face, strnlen(face, 32));
    return d;
}

void CLogFont::SetPointSize(int tenthsOfPoint, int dpi)
{
    // Rounded to the nearest pixel, negative: a character height.
    const long long scaled = static_cast<long long>(tenthsOfPoint) * dpi;
    m_desc.height = -static_cast<std::int32_t>((scaled + 360) / 720);
}

int CStringArrayEx::Find(const std::string& text) const
{
    for (std::size_t i = 0; i < size(); ++i) {
        if ((*this)[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
