/*
 * Keeps the digits twice, once plain and once with 16 blanks on each side, so that a window can be
 * cut out at any position without edge cases. Loads, fills and conversions go through SetBitText,
 * which rebuilds both copies and clamps the position, while Key patches one digit in both. The
 * display form decides which characters count as digits and how positions become bit numbers.
 */
#include "stepper/BitBuffer.h"

#include <algorithm>
#include <cctype>

#include "stepper/TextConversion.h"

namespace stepper {

void CBitBuffer::SetBitText(const std::string& text)
{
    m_buffer = text;
    m_padded = std::string(kHalf, ' ') + text + std::string(kHalf, ' ');
    SetPosition(m_position);
}

void CBitBuffer::SetPosition(int position) { m_position = std::clamp(position, 0, MaxPosition()); }

CBitBuffer::Window CBitBuffer::ShowWindowAt(int p) const
{
    const int m = static_cast<int>(m_buffer.size());
    // n is the number, counted from the right end, of the digit just right of the centre. With 40
    // digits and p = 16, n is 23 and the labels in bits are 39, 24, 23 and 8. A hex digit n holds
    // bits 4n to 4n + 3, so left edges take the high bit and right edges the low one.
    const int n = m - 1 - p;
    const auto number = [&](int bits, int hexBits) { return std::to_string(m_hex ? hexBits : bits); };
    Window w;
    if (p <= m - kHalf)
        w.lsb = number(n - 15, 4 * n - 60);
    if (p < m)
        w.rhb = number(n, 4 * n + 3);
    if (p >= 1)
        w.lhb = number(n + 1, 4 * n + 4);
    if (p >= kHalf)
        w.msb = number(n + 16, 4 * n + 67);
    w.text = m_padded.substr(std::min<size_t>(p, m_padded.size()), kWindow);
    w.text.resize(kWindow, ' ');
    return w;
}

std::optional<std::string> CBitBuffer::OnScroll(Scroll code, int thumb)
{
    std::optional<std::string> message;
    switch (code) {
    case Scroll::LineLeft: SetPosition(m_position - 1); break;
    case Scroll::LineRight: SetPosition(m_position + 1); break;
    case Scroll::PageLeft: SetPosition(m_position - kHalf); break;
    case Scroll::PageRight: SetPosition(m_position + kHalf); break;
    case Scroll::Thumb: SetPosition(thumb); break;
    case Scroll::ToStart:
        message = "FAR";
        SetPosition(0);
        break;
    }
    return message;
}

bool CBitBuffer::IsDigit(char c) const
{
    return c == '0' || c == '1' || (m_hex && std::isxdigit(static_cast<unsigned char>(c)));
}

bool CBitBuffer::Key(char key)
{
    if (key == '\b') {
        MoveOne(Move::Left);
        return true;
    }
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (!IsDigit(c))
        return false;
    // At the end position there is no digit to replace: the key still counts as handled, but the
    // buffer never grows.
    if (m_position < static_cast<int>(m_buffer.size())) {
        m_buffer[m_position] = c;
        m_padded[kHalf + m_position] = c;
    }
    MoveOne(Move::Right);
    return true;
}

std::string CBitBuffer::CleanPattern(const std::string& pattern) const
{
    std::string clean;
    for (const char ch : pattern) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (IsDigit(c))
            clean += c;
    }
    return clean;
}

void CBitBuffer::PatternFill(const std::string& pattern)
{
    const std::string clean = CleanPattern(pattern);
    std::string filled = m_buffer;
    // An empty pattern leaves the buffer as it was and avoids a modulo by zero. Otherwise "101"
    // fills eight digits as 10110110.
    if (!clean.empty())
        for (size_t i = 0; i < filled.size(); ++i)
            filled[i] = clean[i % clean.size()];
    SetBitText(filled);
}

void CBitBuffer::FillOnes() { SetBitText(std::string(m_buffer.size(), m_hex ? 'F' : '1')); }

void CBitBuffer::FillZeros() { SetBitText(std::string(m_buffer.size(), '0')); }

void CBitBuffer::ToBinary(std::string& pattern)
{
    if (!m_hex)
        return;
    // The pattern is cleaned while m_hex is still set; after the switch, digits such as A would be
    // dropped before conversion.
    pattern = HexToBits(CleanPattern(pattern));
    SetBitText(HexToBitsWidth(m_buffer, m_bitCount));
    m_hex = false;
    InitScrollBar();
}

void CBitBuffer::ToHex(std::string& pattern)
{
    if (m_hex)
        return;
    pattern = BitsToHex(CleanPattern(pattern));
    SetBitText(BitsToHex(m_buffer));
    m_hex = true;
    InitScrollBar();
}

} // namespace stepper
