#pragma once

#include <optional>
#include <string>

namespace stepper {

// The bit buffer under the register shift tool: a buffer of any length
// (most significant bit or hex digit first) seen through a 32-character
// window that a scroll position moves along it, with the bit numbers at
// the window's edges and around its centre, shown as bits or as hex digits.
class CBitBuffer {
public:
    static constexpr int kWindow = 32, kHalf = 16;

    // What the window shows at a position.
    struct Window {
        std::string msb, lhb, rhb, lsb; // bit numbers; empty past an end
        std::string text;               // 32 characters of the padded buffer
    };

    // Scroll requests as a scroll bar sends them.
    enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Thumb, ToStart };

    bool Hex() const { return m_hex; }
    void SetHexFlag(bool hex) { m_hex = hex; }
    int BitCount() const { return m_bitCount; }
    void SetBitCount(int bits) { m_bitCount = bits; }

    void SetBitText(const std::string& text);
    const std::string& GetBitText() const { return m_buffer; }

    int Position() const { return m_position; }
    // The last position: the centre mark just after the buffer's last digit.
    // (A bar over the padded text, a window wide, ends there.)
    int MaxPosition() const { return static_cast<int>(m_buffer.size()); }
    void InitScrollBar() { m_position = 0; }
    void SetPosition(int position);
    Window ShowWindowAt(int position) const;
    Window Current() const { return ShowWindowAt(m_position); }

    // A scroll request; the message the window shows for it, if any
    // ("FAR" for the start).
    std::optional<std::string> OnScroll(Scroll code, int thumb = 0);
    // A key in the window: arrows and Backspace move, a digit of the display
    // form is written at the position and moves on. False for other keys.
    bool Key(char key);
    enum class Move { Left, Right };
    void MoveOne(Move move) { SetPosition(m_position + (move == Move::Left ? -1 : 1)); }

    // The pattern edit's text made fit for the display form: upper case,
    // only the digits of that form kept.
    std::string CleanPattern(const std::string& pattern) const;
    void PatternFill(const std::string& pattern);
    void FillOnes();
    void FillZeros();
    // Both switch the display form and convert the buffer and the pattern
    // (in place); they do nothing when the form is already that one.
    void ToBinary(std::string& pattern);
    void ToHex(std::string& pattern);

private:
    bool IsDigit(char c) const;

    bool m_hex = false;
    int m_bitCount = 0;
    std::string m_buffer;
    std::string m_padded = std::string(2 * kHalf, ' ');
    int m_position = 0;
};

} // namespace stepper
