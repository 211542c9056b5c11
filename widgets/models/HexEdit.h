#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgets {

// Where the hex editor's bytes go and come from when cut, copied and
// pasted: the Qt control puts them on the system clipboard, tests on a
// plain buffer.
class HexClipboard {
public:
    virtual ~HexClipboard() = default;
    // Raw bytes (binary) or the character column's text.
    virtual void Put(const std::vector<std::uint8_t>& bytes, bool binary) = 0;
    // The raw bytes when present, else the text's bytes; false when the
    // clipboard holds neither. Taking leaves the clipboard as it was.
    virtual bool Take(std::vector<std::uint8_t>& bytes) = 0;
};

// The hex editor apart from its painting: the bytes, the caret (current
// byte and edit mode), the selection, the view's top row, the mark and the
// edit limit, and every key, mouse and clipboard rule on them. Pixel
// metrics come from the view through Layout.
class HexEditModel {
public:
    enum Mode { RowMode = 0, CharMode = 1, HighDigit = 2, LowDigit = 3 };
    enum Key { Left, Right, Up, Down, PageUp, PageDown, Home, End, Tab, Insert, Delete };
    enum Scroll { LineUp, LineDown, PageUpScroll, PageDownScroll, ThumbTrack };
    enum class Colour { Normal, Mark, Protected };

    // Position 0 replaces the data; any other overwrites count bytes there,
    // and only when that stretch lies inside the data.
    void SetData(const std::uint8_t* bytes, int count, int position);
    int GetData(std::uint8_t* out, int size) const;
    int GetDataLength() const { return static_cast<int>(m_data.size()); }
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    bool HasData() const { return m_hasData; }

    void SetOptions(bool address, bool hex, bool chars, bool wideAddress);
    void SetBytesPerRow(int count);
    int BytesPerRow() const { return m_bytesPerRow; }
    bool ShowAddress() const { return m_showAddress; }
    bool ShowHex() const { return m_showHex; }
    bool ShowChars() const { return m_showChars; }
    int AddressDigits() const { return m_wideAddress ? 8 : 4; }
    void SetMarkPosition(int index) { m_mark = index; }
    void SetEditLimit(int index) { m_limit = index; }
    int MarkPosition() const { return m_mark; }
    int EditLimit() const { return m_limit; }

    // Layout from the font's cell and the client height.
    void Layout(int charWidth, int lineHeight, int clientHeight);
    bool LayoutStale() const { return m_stale; }
    int RowsPerPage() const { return m_rowsPerPage; }
    bool HalfPage() const { return m_halfPage; }
    int HexOffset() const { return m_hexOffset; }
    int CharOffset() const { return m_charOffset; }
    int CharWidth() const { return m_charWidth; }
    int LineHeight() const { return m_lineHeight; }

    // The address label of the row starting at a byte index, and whether a
    // text is the label of one of the data's rows.
    std::string RowLabel(int index) const;
    bool IsRowAddress(const std::string& text) const;
    Colour ByteColour(int index) const;
    // The text of a whole row of the hexadecimal column, padded with blanks
    // for the bytes a short last row lacks.
    std::string HexRowText(int rowStart) const;
    std::string CharRowText(int rowStart) const;

    int TopIndex() const { return m_top; }
    int CurrentByte() const { return m_current; }
    int EditMode() const { return m_mode; }
    // Caret in client pixels and its width in characters.
    int CaretX() const;
    int CaretY() const;
    int CaretChars() const { return m_mode == RowMode ? AddressDigits() : 1; }

    bool IsSelection() const { return m_selStart != -1; }
    std::pair<int, int> GetSel() const { return {m_selStart, m_selEnd}; }
    // Lower index first, within the data.
    std::pair<int, int> NormalisedSel() const;
    bool IsSelected(int index) const;

    // One step of the caret (dx, dy each -1, 0 or 1).
    void MoveStep(int dx, int dy);
    void ScrollRequest(Scroll request, int thumb = 0);
    void EnsureVisible(int index);
    void KeyDown(Key key, bool shift, bool ctrl, HexClipboard& clipboard);
    // A typed character; 8 is Backspace. True when something changed.
    bool TypeChar(unsigned char ch);

    // A client point to the caret; false when it hits no byte.
    bool HitTest(int x, int y);
    void MouseDown(int x, int y, bool shift);
    void BeginDrag();
    // The pointer moved with the button held (client height for the edges);
    // true when the selection changed.
    bool MouseDrag(int x, int y, int clientHeight);

    void SelectAll();
    void CancelSelection();
    bool Copy(HexClipboard& clipboard) const;
    bool Cut(HexClipboard& clipboard);
    bool Paste(HexClipboard& clipboard);
    bool Clear();
    // Nothing is recorded, so nothing can be undone.
    bool CanUndo() const { return false; }

private:
    // Whether the bytes from..to-1 may change; every byte below the limit
    // is the device's own.
    bool Writable(int from) const { return m_limit <= 0 || from >= m_limit; }
    void DeleteBytes(int start, int end);
    void InsertBytes(int position, const std::vector<std::uint8_t>& bytes);
    int PageBytes() const { return m_rowsPerPage * m_bytesPerRow; }
    void MoveByKey(Key key, bool ctrl);

    std::vector<std::uint8_t> m_data;
    bool m_hasData = false;
    int m_top = 0;
    int m_current = 0;
    int m_mode = RowMode;
    int m_selStart = -1, m_selEnd = -1;
    int m_bytesPerRow = 8;
    int m_rowsPerPage = 1;
    bool m_showAddress = true, m_showChars = true, m_showHex = true, m_wideAddress = true;
    bool m_keepCurrent = false;
    bool m_halfPage = true;
    bool m_stale = true;
    int m_charWidth = 1, m_lineHeight = 1;
    int m_hexOffset = 0, m_charOffset = 0;
    int m_mark = 0, m_limit = 0;
};

} // namespace widgets
