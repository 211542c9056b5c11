#include "widgets/models/HexEdit.h"

#include <algorithm>
#include <cstring>

#include "base/TextFormat.h"

namespace widgets {

namespace {

bool Printable(std::uint8_t b) { return b >= 0x20 && b <= 0x7E; }

} // namespace

void HexEditModel::SetData(const std::uint8_t* bytes, int count, int position)
{
    if (count < 0 || (count > 0 && !bytes))
        return;
    if (position == 0) {
        m_data.assign(bytes, bytes + count);
        m_hasData = true;
        m_current = 0;
        m_mode = HighDigit;
        m_top = 0;
        m_stale = true;
        CancelSelection();
        return;
    }
    if (position < 0 || position > GetDataLength() - count)
        return;
    std::copy(bytes, bytes + count, m_data.begin() + position);
    m_selStart = m_selEnd = -1;
    m_stale = true;
}

int HexEditModel::GetData(std::uint8_t* out, int size) const
{
    if (out && size > 0 && !m_data.empty())
        std::memcpy(out, m_data.data(), static_cast<std::size_t>(std::min(size, GetDataLength())));
    return GetDataLength();
}

void HexEditModel::SetOptions(bool address, bool hex, bool chars, bool wideAddress)
{
    m_showAddress = address;
    m_showHex = hex;
    m_showChars = chars;
    m_wideAddress = wideAddress;
    m_stale = true;
}

void HexEditModel::SetBytesPerRow(int count)
{
    m_bytesPerRow = std::max(1, count);
    m_stale = true;
}

void HexEditModel::Layout(int charWidth, int lineHeight, int clientHeight)
{
    m_charWidth = std::max(1, charWidth);
    m_lineHeight = std::max(1, lineHeight);
    m_hexOffset = m_showAddress ? (AddressDigits() + 1) * m_charWidth : 0;
    m_charOffset = m_hexOffset + (m_showHex ? m_bytesPerRow * 3 * m_charWidth : 0);
    m_rowsPerPage = clientHeight / m_lineHeight;
    m_halfPage = false;
    const int length = GetDataLength();
    if (static_cast<long long>(m_rowsPerPage) * m_bytesPerRow > length) {
        m_rowsPerPage = (length + m_bytesPerRow / 2) / m_bytesPerRow;
        if (length % m_bytesPerRow) {
            m_halfPage = true;
            ++m_rowsPerPage;
        }
    }
    m_stale = false;
}

std::string HexEditModel::RowLabel(int index) const
{
    return base::FormatText(m_wideAddress ? "%08X" : "%04X", static_cast<unsigned>(index));
}

bool HexEditModel::IsRowAddress(const std::string& text) const
{
    if (!m_showAddress || text.empty() || text.size() > 8)
        return false;
    unsigned value = 0;
    for (char c : text) {
        const char* digit = std::strchr("0123456789ABCDEF", c);
        if (!digit || !c)
            return false;
        value = value * 16 + static_cast<unsigned>(digit - "0123456789ABCDEF");
    }
    if (value >= static_cast<unsigned>(GetDataLength()) || value % static_cast<unsigned>(m_bytesPerRow))
        return false;
    return RowLabel(static_cast<int>(value)) == text;
}

HexEditModel::Colour HexEditModel::ByteColour(int index) const
{
    if (m_mark > 0 && index >= m_mark)
        return Colour::Mark;
    if (m_limit > 0 && index < m_limit)
        return Colour::Protected;
    return Colour::Normal;
}

std::string HexEditModel::HexRowText(int rowStart) const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<std::size_t>(m_bytesPerRow) * 3);
    for (int i = rowStart; i < rowStart + m_bytesPerRow; ++i) {
        if (i < GetDataLength()) {
            text += kDigits[m_data[i] >> 4];
            text += kDigits[m_data[i] & 15];
            text += ' ';
        } else {
            text += "   ";
        }
    }
    return text;
}

std::string HexEditModel::CharRowText(int rowStart) const
{
    std::string text;
    const int end = std::min(rowStart + m_bytesPerRow, GetDataLength());
    for (int i = rowStart; i < end; ++i)
        text += Printable(m_data[i]) ? static_cast<char>(m_data[i]) : '.';
    return text;
}

int HexEditModel::CaretX() const
{
    const int c = (m_current - m_top) % m_bytesPerRow;
    switch (m_mode) {
    case CharMode: return m_charOffset + c * m_charWidth;
    case HighDigit: return m_hexOffset + 3 * c * m_charWidth;
    case LowDigit: return m_hexOffset + (3 * c + 1) * m_charWidth;
    default: return 0;
    }
}

int HexEditModel::CaretY() const
{
    const int r = m_current - m_top;
    // A byte above the view gives a negative row, so the view hides it.
    const int row = r >= 0 ? r / m_bytesPerRow : -1 - (-r - 1) / m_bytesPerRow;
    return row * m_lineHeight;
}

std::pair<int, int> HexEditModel::NormalisedSel() const
{
    if (!IsSelection())
        return {-1, -1};
    int lo = std::min(m_selStart, m_selEnd), hi = std::max(m_selStart, m_selEnd);
    return {std::max(lo, 0), std::min(hi, GetDataLength())};
}

bool HexEditModel::IsSelected(int index) const
{
    const auto [lo, hi] = NormalisedSel();
    return index >= lo && index < hi;
}

void HexEditModel::MoveStep(int dx, int dy)
{
    if (m_mode == RowMode)
        return;
    const int step = dx + dy * m_bytesPerRow;
    if (m_mode == CharMode) {
        m_current += step;
    } else {
        // Left and right walk the digits one at a time.
        if (dx && m_mode == HighDigit) {
            m_mode = LowDigit;
            if (dx == -1)
                --m_current;
        } else if (dx) {
            m_mode = HighDigit;
            if (dx == 1)
                ++m_current;
        }
        m_current += dy * m_bytesPerRow;
    }
    if (m_current < 0)
        m_current = 0;
    if (m_current >= GetDataLength()) {
        // Back by the step; an empty block keeps the caret on 0.
        m_current -= step;
        m_current = std::clamp(m_current, 0, std::max(0, GetDataLength() - 1));
    }
    const bool keep = m_keepCurrent;
    m_keepCurrent = true;
    if (m_current < m_top)
        ScrollRequest(LineUp);
    else if (m_current >= m_top + PageBytes())
        ScrollRequest(LineDown);
    m_keepCurrent = keep;
}

void HexEditModel::ScrollRequest(Scroll request, int thumb)
{
    if (!m_hasData)
        return;
    const int old = m_top;
    const int lastTop = GetDataLength() - PageBytes();
    switch (request) {
    case LineUp:
        if (m_top > 0)
            m_top -= m_bytesPerRow;
        break;
    case LineDown:
        if (m_top < lastTop)
            m_top += m_bytesPerRow;
        break;
    case PageUpScroll:
        if (m_top > 0)
            m_top = std::max(0, m_top - PageBytes());
        break;
    case PageDownScroll:
        if (m_top < lastTop)
            m_top = std::min(m_top + PageBytes(), lastTop);
        break;
    case ThumbTrack:
        m_top = std::max(0, thumb) * m_bytesPerRow;
        break;
    }
    if (m_top < 0)
        m_top = 0;
    if (!m_keepCurrent)
        m_current += m_top - old;
}

void HexEditModel::EnsureVisible(int index)
{
    if (index >= m_top && index <= m_top + PageBytes())
        return;
    const int rowStart = index - index % m_bytesPerRow;
    m_top = std::max(0, rowStart - (m_rowsPerPage / 3) * m_bytesPerRow);
    m_current = index;
}

void HexEditModel::MoveByKey(Key key, bool ctrl)
{
    const int length = GetDataLength();
    switch (key) {
    case Left: MoveStep(-1, 0); break;
    case Right: MoveStep(1, 0); break;
    case Up: MoveStep(0, -1); break;
    case Down: MoveStep(0, 1); break;
    case PageUp:
        ScrollRequest(PageUpScroll);
        MoveStep(0, 0);
        break;
    case PageDown:
        ScrollRequest(PageDownScroll);
        MoveStep(0, 0);
        break;
    case Home:
        m_current -= m_current % m_bytesPerRow;
        if (ctrl) {
            ScrollRequest(ThumbTrack, 0);
            m_current = 0;
        }
        MoveStep(0, 0);
        break;
    case End:
        m_current = std::min(m_current - m_current % m_bytesPerRow + m_bytesPerRow - 1, length - 1);
        if (ctrl) {
            m_current = length - 1;
            const int top = m_halfPage ? 0 : (length + m_bytesPerRow / 2) / m_bytesPerRow - m_rowsPerPage;
            ScrollRequest(ThumbTrack, std::max(0, top));
        }
        m_current = std::max(m_current, 0);
        MoveStep(0, 0);
        break;
    default: break;
    }
}

void HexEditModel::KeyDown(Key key, bool shift, bool ctrl, HexClipboard& clipboard)
{
    const bool keep = m_keepCurrent;
    m_keepCurrent = true;
    switch (key) {
    case Tab:
        m_mode = (m_mode == RowMode || m_mode == CharMode) ? HighDigit : CharMode;
        MoveStep(0, 0);
        break;
    case Insert:
        if (IsSelection())
            Paste(clipboard);
        break;
    case Delete:
        if (IsSelection())
            Cut(clipboard);
        break;
    default:
        if (shift) {
            if (!IsSelection())
                m_selStart = m_current;
            MoveByKey(key, ctrl);
            const bool plusOne = (key == Right || key == Down) && (m_mode == HighDigit || m_mode == LowDigit);
            m_selEnd = m_current + (plusOne ? 1 : 0);
        } else {
            CancelSelection();
            MoveByKey(key, ctrl);
        }
        break;
    }
    m_keepCurrent = keep;
}

bool HexEditModel::TypeChar(unsigned char ch)
{
    if (!m_hasData || ch == '\t')
        return false;
    if (!Writable(m_current))
        return false;
    if (ch == 8) {
        // The byte before the caret goes; the one just below the limit is
        // as protected as the rest.
        if (m_current <= 0 || !Writable(m_current - 1) || m_current > GetDataLength())
            return false;
        const int back = m_current - 1;
        DeleteBytes(back, m_current);
        m_current = back;
        return true;
    }
    CancelSelection();
    if (m_mode == RowMode || m_current >= GetDataLength())
        return false;
    std::uint8_t& byte = m_data[m_current];
    if (m_mode == CharMode) {
        byte = ch;
    } else {
        int nibble;
        if (ch >= '0' && ch <= '9')
            nibble = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            nibble = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') // as the digits are shown, or with Caps Lock
            nibble = ch - 'A' + 10;
        else
            return false;
        byte = m_mode == HighDigit ? static_cast<std::uint8_t>((byte & 0x0F) | (nibble << 4))
                                   : static_cast<std::uint8_t>((byte & 0xF0) | nibble);
    }
    MoveStep(1, 0);
    return true;
}

bool HexEditModel::HitTest(int x, int y)
{
    if (x < 0 || y < 0)
        return false;
    const int row = y / m_lineHeight;
    const int rowStart = m_top + row * m_bytesPerRow;
    if (row > m_rowsPerPage || rowStart >= GetDataLength())
        return false;
    const int cell = x / m_charWidth;
    const int digits = AddressDigits();
    const int hexCell = m_hexOffset / m_charWidth;
    const int charCell = m_charOffset / m_charWidth;
    int place = -1, mode = RowMode;
    if (m_showAddress && cell < digits) {
        place = 0;
        mode = RowMode;
    } else if (m_showHex && cell >= hexCell - (m_showAddress ? 1 : 0) && cell < charCell - 1) {
        const int k = std::max(0, cell - hexCell);
        if (cell < hexCell) {
            place = 0;
            mode = HighDigit;
        } else {
            place = k / 3 + (k % 3 == 2 ? 1 : 0);
            mode = k % 3 == 1 ? LowDigit : HighDigit;
        }
    } else if (m_showChars && cell >= charCell - (charCell > 0 ? 1 : 0) && cell < charCell + m_bytesPerRow) {
        place = std::max(0, cell - charCell);
        mode = CharMode;
    }
    if (place < 0)
        return false;
    m_mode = mode;
    // A click past a short last row lands on its last byte.
    m_current = std::min(rowStart + place, GetDataLength() - 1);
    return true;
}

void HexEditModel::MouseDown(int x, int y, bool shift)
{
    if (!m_hasData)
        return;
    if (shift)
        m_selStart = m_current;
    if (HitTest(x, y) && shift)
        m_selEnd = m_current + (m_mode == HighDigit || m_mode == LowDigit ? 1 : 0);
}

void HexEditModel::BeginDrag()
{
    m_selStart = m_selEnd = m_current;
}

bool HexEditModel::MouseDrag(int x, int y, int clientHeight)
{
    if (!m_hasData || !IsSelection())
        return false;
    const bool keep = m_keepCurrent;
    m_keepCurrent = true;
    if (y < 0) {
        ScrollRequest(LineUp);
        y = 0;
    } else if (y >= clientHeight) {
        ScrollRequest(LineDown);
        y = std::max(0, clientHeight - 1);
    }
    m_keepCurrent = keep;
    const int before = m_selEnd;
    if (HitTest(x, y))
        m_selEnd = m_current + (m_mode == HighDigit || m_mode == LowDigit ? 1 : 0);
    return m_selEnd != before;
}

void HexEditModel::SelectAll()
{
    m_selStart = 0;
    m_selEnd = GetDataLength();
}

void HexEditModel::CancelSelection()
{
    m_selStart = m_selEnd = -1;
}

bool HexEditModel::Copy(HexClipboard& clipboard) const
{
    const auto [lo, hi] = NormalisedSel();
    if (lo < 0 || hi < lo)
        return false;
    std::vector<std::uint8_t> bytes(m_data.begin() + lo, m_data.begin() + hi);
    if (m_mode == CharMode) {
        for (auto& b : bytes)
            if (!Printable(b))
                b = '.';
    }
    clipboard.Put(bytes, m_mode != CharMode);
    return true;
}

bool HexEditModel::Cut(HexClipboard& clipboard)
{
    const auto [lo, hi] = NormalisedSel();
    if (!Writable(m_current) || lo < 0 || !Writable(lo))
        return false;
    Copy(clipboard);
    DeleteBytes(lo, hi);
    return true;
}

bool HexEditModel::Paste(HexClipboard& clipboard)
{
    if (!m_hasData || !Writable(m_current))
        return false;
    const auto [lo, hi] = NormalisedSel();
    if (lo >= 0 && !Writable(lo))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!clipboard.Take(bytes))
        return false;
    const int remembered = m_current;
    if (lo < 0) {
        const int at = std::min(m_current + (m_mode == LowDigit ? 1 : 0), GetDataLength());
        InsertBytes(at, bytes);
    } else {
        // Pasting over a selection never writes more than from its start to
        // the end of the data.
        const std::size_t room = static_cast<std::size_t>(GetDataLength() - lo);
        if (bytes.size() > room)
            bytes.resize(room);
        DeleteBytes(lo, hi);
        InsertBytes(lo, bytes);
    }
    m_current = std::min(remembered, std::max(0, GetDataLength() - 1));
    return true;
}

bool HexEditModel::Clear()
{
    const auto [lo, hi] = NormalisedSel();
    if (lo < 0 || !Writable(m_current) || !Writable(lo))
        return false;
    m_current = lo;
    DeleteBytes(lo, hi);
    return true;
}

void HexEditModel::DeleteBytes(int start, int end)
{
    start = std::clamp(start, 0, GetDataLength());
    end = std::clamp(end, start, GetDataLength());
    m_data.erase(m_data.begin() + start, m_data.begin() + end);
    CancelSelection();
    if (m_current > GetDataLength())
        m_current = GetDataLength();
    // A view left below the shortened data would show nothing.
    if (m_top >= GetDataLength())
        m_top = GetDataLength() > 0 ? (GetDataLength() - 1) / m_bytesPerRow * m_bytesPerRow : 0;
    m_stale = true;
}

void HexEditModel::InsertBytes(int position, const std::vector<std::uint8_t>& bytes)
{
    position = std::clamp(position, 0, GetDataLength());
    m_data.insert(m_data.begin() + position, bytes.begin(), bytes.end());
    CancelSelection();
    m_stale = true;
}

} // namespace widgets
