#pragma once

#include <vector>

class BCString;
class XFPBitstreamFile;
class XFPFrameComponentModel;
class XFPFrameModel;

// The running CRC-16 of the bitstreams: polynomial 0x8005, start 0, no
// reflection and no final inversion (CRC-16/UMTS), over the bytes in file
// order. The register holds that value with its 16 bits reversed, as the
// reflected form computes it over bit-reversed bytes.
class XFPCRCFactory {
public:
    enum : int {
        kErrNoMarker = -117,   // a raw file without the two marker bytes
        kErrNoDataLine = -118, // a text file without a data line
    };

    XFPCRCFactory() = default;
    XFPCRCFactory(const XFPCRCFactory&) = default;
    XFPCRCFactory& operator=(const XFPCRCFactory&) = default;
    virtual ~XFPCRCFactory();

    unsigned short CalcCRC16(unsigned char b);
    unsigned short CalcCRC16(const std::vector<unsigned char>& bytes);
    unsigned short CalcCRC16(const char* data, int length);
    unsigned short CalcCRC16(const XFPFrameComponentModel& component);
    unsigned short CalcCRC16(const XFPFrameModel& frame);
    // The same update on a caller-held value, over data[position] to
    // data[position + length - 1]; the register is not touched.
    static unsigned short get_crc_16(int crc, long position, int length, const unsigned char* data);

    // With reverse, the register's 16 bits are first reversed in place.
    unsigned short GetCRC(bool reverse);
    bool CompareCRC(unsigned short value, bool reverse);
    void Reset() { m_crc = 0; }

    static void Flip(char& b);
    static void Flip(unsigned char& b);

    // "0x" and four hex digits: the CRC of a bitstream file's data. A raw
    // file's data starts after the first byte equal to first and the next
    // byte equal to second; a text file's at its first data line.
    int CalculateFileCRC(BCString& out, const char* path, char first, char second);
    // The CRC stated in a bitstream file's header ("0x0000" when none).
    int ExtractFileCRC(BCString& out, const char* path);
    // The same on a file already opened, read from its start.
    int CalculateFileCRC(BCString& out, XFPBitstreamFile& file, char first, char second);
    // Positions the file at the data CalculateFileCRC takes: 0, or its error.
    static int FindFileData(XFPBitstreamFile& file, char first, char second);
    int ExtractFileCRC(BCString& out, XFPBitstreamFile& file);
    // A key file: the CRC of all but its last 16 bytes and the CRC stored in
    // the two bytes after them ("0000" for both when a byte after those is
    // not zero). Text files and files under 18 bytes give -1.
    int CalculateEncryptionFileCRC(const char* path, BCString& stored, BCString& calculated);

private:
    unsigned short m_crc = 0;
};

// The running 8-bit XOR checksum of the NARV and Vondra frames.
class XFPChecksum8Factory {
public:
    XFPChecksum8Factory() = default;
    virtual ~XFPChecksum8Factory();

    unsigned char CalcChecksum8(unsigned char b)
    {
        m_sum = static_cast<unsigned char>(m_sum ^ b);
        return m_sum;
    }
    unsigned char GetChecksum8() const { return m_sum; }
    void Reset() { m_sum = 0; }

private:
    unsigned char m_sum = 0;
};
