#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class BCString;

// One C stream with the error code that every operation leaves behind, the
// texts for those codes and a small formatted writer.
//
// Results of type int are 0 for success or an error code, which is also kept
// and read back with GetErrorCode / GetErrorMessage:
//    0 "No Error!"
//   -1 "BFile conflict : Unable to open file."  (a file is open, closing not allowed)
//   -2 "Unsupported print format."
//   -3 "File not opened."
//   -4 "File not readable."
//   -5 "File not writable."
//   -6 "End Of File Reached."
//   -7 "Invalid Filename."
//   -8 "Invalid count or buffer."  (a negative count, a null buffer, or a
//                                    count beyond the string's length)
//   below -100: codes of derived classes (OnGetErrorMessage)
//   positive: the C library's error number from opening or closing; 32 after
//             a transfer whose stream reports an error.
//
// Not copyable: an open stream has one owner.
class BFile {
public:
    BFile() = default;
    // Keeps a copy of the name and opens it (closing nothing, as nothing is
    // open); read the outcome with GetErrorCode. A null name gives -7.
    BFile(const char* name, const char* mode);
    BFile(const BFile&) = delete;
    BFile& operator=(const BFile&) = delete;
    virtual ~BFile();

    // The kept name (borrowed); null after Close. After the two-argument
    // constructor it is the name given, even when opening failed.
    const char* GetFilename() const { return m_bHasName ? m_name.c_str() : nullptr; }
    // fopen with the mode. When a file is open: -1 unless closeIfOpen, else
    // it is closed first. On failure the C library's error number.
    int Open(const char* name, const char* mode, bool closeIfOpen);
    // Closes the stream and forgets the name; the C library's error number
    // when closing fails (the stream is gone either way).
    int Close();
    // -3 when no file is open.
    int Rewind();
    int GetErrorCode() const { return m_nError; }
    // The text for the kept error code (borrowed).
    const char* GetErrorMessage() const;

    int WriteChar(unsigned char byte);
    // Writes n bytes of data.
    int Write(int n, const unsigned char* data);
    // Writes the first n characters of the string's text; -8, writing nothing,
    // when n is negative or beyond the string's length.
    int Write(int n, BCString text);
    // Formatted write, no line end added. Conversions run from '%' to the
    // first of d f x X e s; between them only flags (-+ #0), width, precision
    // and the length letters h, l, ll are accepted. d, x, X take an int (a
    // long / long long with l / ll), f and e a double, s a char*. Anything
    // else, "%%" included, gives -2; write a literal '%' with WriteChar.
    int WriteLine(const char* format, ...);
    // The kept code when not 0; else -3 without a stream, -5 when not opened
    // for writing, else 0.
    int ValidWrite();
    // The kept code when not 0; else -3 without a stream, -4 when not opened
    // for reading, -6 at the end of the file, else 0.
    int ValidRead();
    // Reads up to n bytes into buffer.
    int Read(int n, unsigned char* buffer);
    // Reads one line, its line end included, into text; -6, leaving text as
    // it was, when the end of the file comes before any character.
    int ReadLine(BCString& text);
    // Reads one line of at most n - 1 characters (line end included) into
    // buffer, as fgets; -6, buffer untouched, when nothing could be read.
    int ReadLine(int n, char* buffer);
    // Reads one byte into c; -1 at the end of the file (c unchanged).
    int ReadChar(char& c);

    bool IsRead() const { return (m_nMode & kRead) != 0; }
    bool IsWrite() const { return (m_nMode & kWrite) != 0; }
    bool IsBinary() const { return (m_nMode & kBinary) != 0; }
    bool IsAppend() const { return (m_nMode & kAppend) != 0; }
    bool IsOpen() const { return m_bOpen; }

    // True when a probe file can be created in the directory and removed
    // again. The probe has a unique name, so no existing file is touched.
    static bool IsDirectoryWritable(const char* directory);
    // True when path names a file that can be opened for reading.
    static bool exists(const char* path);

protected:
    // The text for an error code below -100; null here (GetErrorMessage
    // then says "Unknown error.").
    virtual const char* OnGetErrorMessage(int code) const;
    // For derived classes with codes of their own, and their own transfers.
    void SetErrorCode(int code) { m_nError = code; }
    std::FILE* GetStream() const { return m_pStream; }

private:
    enum : std::uint8_t { kBinary = 1, kRead = 2, kWrite = 4, kAppend = 8 };
    int Finish();   // the transfer rule: 32 when the stream reports an error

    std::FILE* m_pStream = nullptr;
    std::uint8_t m_nMode = 0;
    std::string m_name;
    bool m_bHasName = false;
    int m_nError = 0;
    bool m_bOpen = false;
};

namespace bkit {

// Reads the whole file at path, as binary, into text. False, text untouched,
// when the file cannot be opened, is not a regular file or holds more than
// limit bytes (see base/WholeFile.h).
bool ReadWholeFile(const std::string& path, std::string& text, std::size_t limit = std::size_t(16) << 20);

} // namespace bkit
