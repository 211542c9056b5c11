#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/PrivateTempDir.h"
#include "platform/system/StopSignals.h"

class BByteBuffer;
class DeviceInfo;
class SVFDataField;
class SvpData;

// Pieces that the JEDEC conversions of JedCodec share.
namespace jedcodec {

// The device groups whose files are laid out in their own ways.
struct DeviceGroups {
    bool fendro = false; // family "Fendro"
    bool halvek = false; // family "Halvek"
    bool juvo2 = false;
    bool zelmoPlus = false;
    bool dunor2 = false; // group 3 of the FPGA families with SPI flash behind them
    bool di2128 = false; // code names 2128DI, 2064VS, 2128VIZ, 2064DAR
    bool kestrel1 = false;
    bool nesko = false;  // code names Nesko14, Nesko18, Nesko22
    bool v22 = false;    // code name "22V10"
    bool lv22 = false;   // code name "22LV10"
    bool pelmor = false; // vendor "Pelmor": the fuse-map engine's parts
};
DeviceGroups Classify(const DeviceInfo& device);

inline bool Same(const char* a, const char* b)
{
    return a && b && std::string_view(a) == b;
}

// A packed fuse buffer: fuse k is bit 7 - k % 8 of byte k / 8.
class FuseBits {
public:
    FuseBits() = default;
    explicit FuseBits(std::uint64_t bits, std::uint8_t fill = 0xFF) { Resize(bits, fill); }
    void Resize(std::uint64_t bits, std::uint8_t fill = 0xFF)
    {
        m_bytes.assign(static_cast<std::size_t>((bits + 7) / 8), fill);
    }
    std::uint64_t Capacity() const { return static_cast<std::uint64_t>(m_bytes.size()) * 8; }
    // Bits past the end read as 1 (an erased fuse), like the reader's fill.
    int Get(std::uint64_t k) const
    {
        return k < Capacity() ? (m_bytes[static_cast<std::size_t>(k / 8)] >> (7 - k % 8)) & 1 : 1;
    }
    // False, changing nothing, past the end.
    bool Set(std::uint64_t k, int bit)
    {
        if (k >= Capacity())
            return false;
        std::uint8_t& b = m_bytes[static_cast<std::size_t>(k / 8)];
        const auto m = static_cast<std::uint8_t>(0x80u >> (k % 8));
        b = bit ? static_cast<std::uint8_t>(b | m) : static_cast<std::uint8_t>(b & ~m);
        return true;
    }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::uint16_t Checksum(std::uint64_t fuses) const;

private:
    std::vector<std::uint8_t> m_bytes;
};

// Rows of 16-bit words: a row of w bits takes (w + 15) / 16 words, bit j is
// bit 15 - j % 16 of word j / 16; the pad bits of a last word are 1.
class WordRows {
public:
    void Resize(std::uint64_t rows, std::uint64_t width);
    std::uint64_t Rows() const { return m_rows; }
    std::uint64_t Width() const { return m_width; }
    std::uint64_t WordsPerRow() const { return (m_width + 15) / 16; }
    int Get(std::uint64_t row, std::uint64_t bit) const;
    void Set(std::uint64_t row, std::uint64_t bit, int value);
    // Row `row` from `width` bits of the fuse buffer starting at `from`.
    void Load(std::uint64_t row, const FuseBits& from, std::uint64_t start);
    std::vector<std::uint16_t>& Words() { return m_words; }
    const std::vector<std::uint16_t>& Words() const { return m_words; }

private:
    std::vector<std::uint16_t> m_words;
    std::uint64_t m_rows = 0;
    std::uint64_t m_width = 0;
};

// A fuse-data row of `width` bits from bit source(j) for row bit j (row bit
// 0 is the least significant bit of the last byte), pad bits 1. False when
// the row refuses a byte.
template <class Source>
bool AppendRow(SVFDataField& field, std::uint64_t width, Source&& source);
bool AppendRowBytes(SVFDataField& field, std::uint64_t width, const std::vector<std::uint8_t>& bytes);
// Every word row as a fuse-data row of `width` bits, row bit j from bit j of
// the word row (1 past its width).
bool AppendWordRows(SVFDataField& field, const WordRows& rows, std::uint64_t width);
// One fuse-data row from the first word row, all 1 when there is none.
bool AppendFirstRow(SVFDataField& field, const WordRows& rows, std::uint64_t width);
// A row of `width` bits whose bytes are all `byte`.
bool AppendFilledRow(SVFDataField& field, std::uint64_t width, std::uint8_t byte);
// Row bit j of a fuse-data row (0 past its bytes).
int RowBit(const BByteBuffer& row, std::uint64_t width, std::uint64_t j);

// The bits of a fuse-data row written in order, the first given one the
// top bit of the row: a first partial byte is padded in front with 0 bits.
class RowPacker {
public:
    void Start(BByteBuffer* row, std::uint64_t width)
    {
        m_row = row;
        m_count = width % 8 ? static_cast<int>(8 - width % 8) : 0;
        m_byte = 0;
    }
    // Starts a new byte without padding (the bits before are dropped).
    void Restart()
    {
        m_count = 0;
        m_byte = 0;
    }
    // False when the row refuses a byte.
    bool Add(int bit);
    bool HasRow() const { return m_row != nullptr; }

private:
    BByteBuffer* m_row = nullptr;
    int m_count = 0;
    unsigned m_byte = 0;
};

// A new named field of the set; null when it cannot be made.
SVFDataField* AddField(SvpData& data, const char* name);
// Removes every field of the set.
void DeleteAllFields(SvpData& data);

// The signature mask of the interface (jtag or qor) as ceil(bits / 8)
// bytes, a set bit marking a position that carries no signature bit; all 0
// without a mask text.
std::vector<std::uint8_t> SignatureMask(const DeviceInfo& device, int jtag, std::uint64_t bits);
// The logical signature length of the interface.
std::uint64_t LogicalUesLength(const DeviceInfo& device, int jtag);

// The "Usercode_TDI" field from the signature bits read: the signature
// spread over the positions the interface's mask leaves free. A signature
// shorter than the row ends at the end of its own bytes, or, with
// alignToRowEnd, at the end of the row.
bool AddSignatureRow(SvpData& data, const DeviceInfo& device, int jtag, const WordRows& ues, bool alignToRowEnd);

// The "ID" field: the JTAG ID code, most significant byte first, for the
// JTAG interface and a 32-bit ID register; otherwise the low byte of the qor
// ID (in a row of 8 bits for the qor interface).
bool AddIdRow(SvpData& data, const DeviceInfo& device, int jtag);
// A row of the ID register's length holding the JTAG ID code, most
// significant byte first (bytes past the fourth 0).
bool AddJtagIdBytes(SVFDataField& field, const DeviceInfo& device);

// The current local time of the platform clock as the C library's asctime
// writes it, without its line feed (24 characters).
std::string AscTimeNow();

// A data file's bytes as jesd3::ReadFile reads them, read from the disk once
// for all the steps of a run that read the same file (bkit::ReadDataFile).
bool ReadDataBytes(const char* path, std::string& out, bool* noMemory = nullptr);
// A text file read as text: each CR LF as one line feed; noMemory tells a
// file that memory could not hold.
bool ReadText(const char* path, std::string& out, bool* noMemory = nullptr);
// Replaces the file with the bytes, through a temporary file beside it: 0,
// or -1 when it cannot be created or written (the old file then stays).
int ReplaceFile(const std::string& path, const std::string& bytes);
// The lines of a text (line feeds taken off; a last line without one too).
std::vector<std::string> SplitLines(const std::string& text);
// Every line feed that no carriage return precedes becomes CR LF.
std::string WithCrLf(std::string_view text);

// A directory of the call's own under the system's temporary directory,
// for the files a conversion exchanges with the engine or keeps for a
// moment; removed with everything in it when the object goes, also by a
// signal that ends the program.
class PrivateDir {
public:
    PrivateDir();
    ~PrivateDir();
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    bool Ok() const { return !m_dir.Path().empty(); }
    const std::string& Path() const { return m_dir.Path(); }
    std::string File(const char* name) const;

private:
    platform::RemovedOnStop m_onStop; // released after the folder is gone
    bkit::PrivateTempDir m_dir{"jedcodec"};
};

// Fuse-map engine results 1 to 7 as the conversions' -5 to -11.
int MapEngineResult(int r);

} // namespace jedcodec

#include "base/BByteBuffer.h"
#include "fusedata/SvpData.h"

namespace jedcodec {

template <class Source>
bool AppendRow(SVFDataField& field, std::uint64_t width, Source&& source)
{
    BByteBuffer* row = field.AddRow(static_cast<int>(width));
    if (!row)
        return false;
    const std::uint64_t bytes = (width + 7) / 8;
    for (std::uint64_t b = 0; b < bytes; ++b) {
        unsigned v = 0;
        for (int k = 7; k >= 0; --k) {
            // Byte b, bit k holds row bit (bytes - 1 - b) * 8 + k.
            const std::uint64_t j = (bytes - 1 - b) * 8 + static_cast<std::uint64_t>(k);
            const int bit = j < width ? source(j) : 1;
            v |= static_cast<unsigned>(bit & 1) << k;
        }
        if (row->WriteData(static_cast<unsigned char>(v)) != 1)
            return false;
    }
    return true;
}

} // namespace jedcodec
