#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/BObject.h"

class SvpDataCodec;

// One named data field of a fuse-data set: an ordered run of bit rows, kept
// in blocks of rows of equal width. Rows are numbered from 1 across all
// blocks; a row of w bits is one BByteBuffer of (w + 7) / 8 bytes, most
// significant byte first. The field owns its blocks and rows; getters lend.
class SVFDataField : public BObject {
public:
    // A run of rows of one width, in order. The creator sets the width right
    // after construction.
    class DataBlock {
    public:
        DataBlock() = default;
        // Deep copy: the width and every row byte by byte.
        explicit DataBlock(const DataBlock* source);
        DataBlock(const DataBlock&) = delete;
        DataBlock& operator=(const DataBlock&) = delete;
        ~DataBlock();

        // Appends the row and takes ownership of it.
        void AddRow(BByteBuffer* row);
        // Row n, 1 to the row count; null outside that range.
        BByteBuffer* GetRow(int n) const;
        int GetNumberOfRows() const { return static_cast<int>(m_rows.size()); }

        int m_nRowWidth = 0;   // bits per row

    private:
        std::vector<std::unique_ptr<BByteBuffer>> m_rows;
    };

    SVFDataField() = default;
    // Deep copy of the name, the checksum and every block; the copy's row
    // pointer is 1. A null source gives an empty field.
    explicit SVFDataField(const SVFDataField* source);
    SVFDataField(const SVFDataField&) = delete;
    SVFDataField& operator=(const SVFDataField&) = delete;
    ~SVFDataField() override;

    // Replaces the name by a copy (null clears it).
    void SetFieldName(const char* name);
    // The owned name; null when none.
    const char* GetFieldName() const;

    void ResetRowPointer() { m_nRowPointer = 1; }
    void SetRowPointer(int row) { m_nRowPointer = row; }
    int GetRowPointer() const { return m_nRowPointer; }

    // Sets the row pointer to n, then as GetCurrentRow.
    BByteBuffer* GetRow(int n);
    // The row at the row pointer, advancing the pointer; null (pointer
    // unchanged) when the pointer lies outside the rows.
    BByteBuffer* GetCurrentRow();
    BByteBuffer* GetCurrentRowNotIncrease() const;
    // Width in bits of the row at the row pointer / of row n; 0 outside.
    int GetCurrentRowWidth() const;
    int GetRowWidth(int n) const;

    // Appends an empty row of (width + 7) / 8 bytes capacity to the last
    // block when it has this width, else to a new block; null for a
    // negative width or when memory runs out (nothing is added).
    BByteBuffer* AddRow(int width);

    int GetFieldBlockCount() const { return static_cast<int>(m_blocks.size()); }
    int GetRowCount() const { return m_nRowCount; }

    // True when the 0-based row range first..last touches any block.
    bool CheckConflick(int first, int last) const;
    // CRC-32 (polynomial 0x04C11DB7, start 0, no reflection, no final XOR)
    // over the bits of rows 1 to the row count, each row from bit 0 up to
    // its width. The row pointer is left where it was.
    uint32_t CalculateDataCRC() const;

    // The 16-bit checksum carried in data files; 0 means none.
    int32_t checksum = 0;

private:
    friend class SvpDataCodec;   // writes the blocks as they stand

    // Block index (0-based); null out of range.
    DataBlock* GetFieldBlock(int index) const;
    // The block and the row inside it for row n; false outside the rows.
    bool Locate(int n, const DataBlock** block, int* rowInBlock) const;

    std::string m_name;
    bool m_hasName = false;
    std::vector<std::unique_ptr<DataBlock>> m_blocks;
    int m_nRowPointer = 1;
    int m_nRowCount = 0;
};

// The in-memory programming data of one device: named data fields with a
// version text, a comment, the source file name, a security code, four flags
// and three fuse locations. Owns its fields; copied only through the
// pointer-taking constructor, which copies deeply.
class SvpData : public BObject {
public:
    SvpData();
    // Deep copy of every field and setting; a null source gives an empty set.
    explicit SvpData(const SvpData* source);
    SvpData(const SvpData&) = delete;
    SvpData& operator=(const SvpData&) = delete;
    ~SvpData() override;

    static constexpr std::size_t kMaxVersionLength = 255;

    // Copies at most 255 characters; returns the version, or null (leaving
    // the version unchanged) for a null text.
    const char* SetVersion(const char* version);
    const char* GetVersion() const { return m_version.c_str(); }

    // Null is ignored.
    void SetComment(const char* comment);
    void AppendComment(const char* comment);
    const char* GetComment() const { return m_comment.c_str(); }

    int GetDataFieldCount() const { return static_cast<int>(m_fields.size()); }
    // Null outside 0 to count - 1.
    SVFDataField* GetDataField(int index) const;
    // The first field of exactly that name (case counts); null for a null
    // name or when none matches.
    SVFDataField* GetDataField(const char* name) const;
    // Removes and deletes the first field of that name; false when none.
    bool DeleteDataField(const char* name);
    // Appends a new empty field owned by the set; null when memory runs out.
    SVFDataField* AddDataField();

    // Null is ignored.
    void SetFilename(const char* name);
    const char* GetFilename() const { return m_fileName.c_str(); }

    void SetSecurity(int security) { m_nSecurity = security; }
    int GetSecurity() const { return m_nSecurity; }
    void SetZuASSP(bool on) { m_bZuASSP = on; }
    bool GetZuASSP() const { return m_bZuASSP; }
    void SetEncrypted(bool on) { m_bEncrypted = on; }
    bool GetEncrypted() const { return m_bEncrypted; }
    void SetProtected(bool on) { m_bProtected = on; }
    bool GetProtected() const { return m_bProtected; }
    void SetUpdatedCRC(bool on) { m_bUpdatedCRC = on; }
    bool GetUpdatedCRC() const { return m_bUpdatedCRC; }
    void SetEBRLoc(int loc) { m_nEBRLoc = loc; }
    int GetEBRLoc() const { return m_nEBRLoc; }
    void SetTAGLoc(int loc) { m_nTAGLoc = loc; }
    int GetTAGLoc() const { return m_nTAGLoc; }
    void SetEndDataLoc(int loc) { m_nEndDataLoc = loc; }
    int GetEndDataLoc() const { return m_nEndDataLoc; }

private:
    std::string m_comment;
    std::string m_version = "1.0";
    std::vector<std::unique_ptr<SVFDataField>> m_fields;
    std::string m_fileName;
    int m_nSecurity = 0;
    bool m_bZuASSP = false;
    bool m_bEncrypted = false;
    bool m_bProtected = false;
    bool m_bUpdatedCRC = false;
    int m_nEBRLoc = 0;
    int m_nTAGLoc = 0;
    int m_nEndDataLoc = 0;
};
