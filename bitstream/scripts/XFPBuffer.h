#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "base/BCString.h"
#include "base/BObject.h"

// A named list of byte rows with a row pointer: a data buffer of a
// configuration script, or an operation whose rows are its statements.
class XFPBuffer : public BObject {
public:
    XFPBuffer() = default;
    XFPBuffer(const XFPBuffer&) = delete;
    XFPBuffer& operator=(const XFPBuffer&) = delete;
    ~XFPBuffer() override;

    // Appends a row of n zero bytes / a copy of the text; returns it.
    BCString* NewRow(int n);
    BCString* NewRow(const BCString& text);
    BCString* NewRow(const char* text);

    int GetNumberOfRows() const { return static_cast<int>(m_rows.size()); }
    // Row i (from 0) without moving the pointer; null outside the rows.
    const BCString* GetRowAt(int i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < m_rows.size() ? m_rows[static_cast<std::size_t>(i)].get()
                                                                     : nullptr;
    }
    void Reset() { m_pos = 0; }
    // The pointer to the first row, then n rows on (stopping past the last).
    void SetRow(int n);
    // The row at the pointer; null past the end.
    BCString* GetRow() const;
    // The row at the pointer, after which the pointer moves n rows on (it
    // stays when there is no row).
    BCString* GetRowIncrement(int n);
    // Moves the pointer one row on and returns the row there, or null.
    BCString* GetNextRow();
    void AdvanceRow(int n);
    void DeleteBuff();
    // Bytes of the row at the pointer; -1 past the end.
    int GetCurrentRowWidth() const;

    // Bits of the first row: bit 0 is the least significant bit of its last
    // byte. SetDataBit ignores an index outside the row; IsDataBitSet moves
    // the pointer to the first row and gives -1 for such an index.
    void SetDataBit(int index, bool value);
    int IsDataBitSet(bool& out, int index);

    void SetDataName(const char* name) { m_name = name != nullptr ? name : ""; }
    const char* GetDataName() const { return m_name.c_str(); }
    void SetFlip(bool flip) { m_flip = flip; }
    bool GetFlip() const { return m_flip; }

private:
    void Move(int n);

    BCString m_name;
    std::vector<std::unique_ptr<BCString>> m_rows;
    // An index: rows added to an empty buffer put the pointer on its first
    // row; m_rows.size() is past the last row.
    std::size_t m_pos = 0;
    bool m_flip = false;
};
