#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Where the bytes of a bitstream build come from.
enum eSourceType : int {
    eSourceFile = 0,
    eSourceVector = 1,
};

// The kind of a bitstream file, from its extension.
enum BITSTREAM_TYPE : int {
    BITSTREAM_NONE = 1001,
    BITSTREAM_CONFIGURATION = 1002,
    BITSTREAM_READBACK = 1003,
    BITSTREAM_MASK = 1004,
};

// A source of bitstream bytes for the family templates: the next byte as 0
// to 255, or -1 at the end.
class XFPBitstreamSource {
public:
    virtual ~XFPBitstreamSource();
    virtual int GetByte() = 0;
    virtual eSourceType GetType() const = 0;
    virtual bool IsEnd() const = 0;
};

// Bytes already in memory (a copy of them).
class XFPBitstreamVector : public XFPBitstreamSource {
public:
    XFPBitstreamVector() = default;
    explicit XFPBitstreamVector(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    int GetByte() override;
    eSourceType GetType() const override { return eSourceVector; }
    bool IsEnd() const override { return m_position >= m_bytes.size(); }

private:
    std::size_t m_position = 0;
    std::vector<unsigned char> m_bytes;
};

// A bitstream file: raw bytes (".bit", ".rbk", ".msk", ".key", ".bek" and
// binary ".pcm") or text with eight '0'/'1' digits per byte (".rbt", ".rbka",
// ".mska") or two hexadecimal digits per byte (text ".pcm"). Each begins
// with a header: in a raw file byte 0 and every byte up to the first 0xFF,
// 0xFE or 0xFD at position 1 or later; in a text file the lines before the
// first line of digits. The reader hands out the data bytes one at a time.
class XFPBitstreamFile : public XFPBitstreamSource {
public:
    enum : int {
        kErrExtension = -119, // an extension outside the table
        kErrOpen = -120,      // no extension, or the file cannot be opened
    };

    XFPBitstreamFile() = default;
    XFPBitstreamFile(const XFPBitstreamFile&) = delete;
    XFPBitstreamFile& operator=(const XFPBitstreamFile&) = delete;
    ~XFPBitstreamFile() override;

    int OpenFile(const char* path);
    int GetByte() override;
    // The next data bytes into out, up to n: how many (fewer only at the end).
    std::size_t ReadData(unsigned char* out, std::size_t n);
    eSourceType GetType() const override { return eSourceFile; }
    bool IsEnd() const override { return IsEOF(); }
    bool IsEOF() const;
    bool IsBinary() const { return m_raw; }
    BITSTREAM_TYPE GetBitstreamType() const { return m_kind; }

    // Text file: the reader stands at the start of the first data line
    // (true), or at the end when there is none. Raw file: false.
    bool SetToFirstBinaryLine();
    // Text file: the header lines as read; the reader is left at the first
    // data line.
    void CopyUpToFirstBinaryLine(std::string& out);
    // Rewinds and skips the header.
    void SetToBeginningOfData();
    // The header from the current position: as text (the zero bytes of a raw
    // header as line ends) and, when bytes is given, byte for byte.
    void GetComment(std::string& text, std::vector<char>* bytes);
    void GetComment(std::string& text, std::vector<unsigned char>* bytes);
    // Positions the reader right after the next occurrence of the pattern:
    // 0, or -1 when the file ends first. A text file compares the first
    // length data bytes.
    int SetFileLocation(const char* pattern, int length);
    void SkipBytes(int n);
    void Rewind();
    void CloseFile();
    std::FILE* GetFilePointer() const { return m_file; }
    // Header bytes plus data bytes of the file (opened and closed here); the
    // code of OpenFile when it cannot be opened.
    int GetSize(const char* path);

private:
    // One line with its line end; false at the end of the file.
    bool ReadLine(std::string& line);
    static bool IsDataLine(const std::string& line);
    // The next character that is not white space, or EOF.
    int NextDigit();

    bool m_raw = true;
    std::FILE* m_file = nullptr;
    BITSTREAM_TYPE m_kind = BITSTREAM_NONE;
    bool m_bitDigits = true;
    char* m_line = nullptr; // the line buffer of ReadLine
    std::size_t m_lineRoom = 0;
};
