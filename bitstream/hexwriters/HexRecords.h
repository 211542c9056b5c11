#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xfp {

// The record writers of the three PROM hex formats. Each appends whole
// records, upper-case, every line ended by "\r\n" (the Intel end record
// excepted, which is the last text of its file), to a text that the caller
// writes out. A writer keeps the address state of one output file: call
// StartFile for each new file. Data of one file may come in several pieces
// (one per PROM sector), each at its own start address.
class HexRecordWriter {
public:
    enum : int {
        kOk = 0,
        kErrRecordLength = -1,   // the record length does not fit the format
        kErrAddressRange = -2,   // an address the format cannot express
    };

    explicit HexRecordWriter(int recordLength) : m_recordLength(recordLength) {}
    virtual ~HexRecordWriter() = default;

    // kOk when the record length can be written in this format.
    virtual int CheckRecordLength() const = 0;
    // Forgets the address state of the previous file.
    virtual void StartFile() {}
    // Appends the data records of n bytes placed at address.
    virtual int AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n) = 0;
    // Appends the end record; next is the address after the last data byte.
    virtual void AppendEnd(std::string& out, uint64_t next) = 0;
    // A text for the log when CheckRecordLength fails.
    virtual std::string RecordLengthLimitText() const = 0;

    int GetRecordLength() const { return m_recordLength; }

protected:
    int m_recordLength;
};

// Intel HEX. Format 2 writes extended segment address records (type 02),
// any other format extended linear address records (type 04). No data
// record crosses the end of the 64 KiB window that its address record opens,
// and an address record is written whenever the next record lies outside
// the current window, so pieces at any addresses read back where they
// belong.
class IntelHexRecords final : public HexRecordWriter {
public:
    IntelHexRecords(int recordLength, int format) : HexRecordWriter(recordLength), m_format(format) {}

    int CheckRecordLength() const override;
    void StartFile() override { m_base = 0; }
    int AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n) override;
    void AppendEnd(std::string& out, uint64_t next) override;
    std::string RecordLengthLimitText() const override;

    bool IsSegmentFormat() const { return m_format == 2; }

private:
    void AppendRecord(std::string& out, unsigned type, unsigned offset, const unsigned char* data, std::size_t n);

    int m_format;
    uint64_t m_base = 0;   // the absolute address of offset 0 in the current window
};

// Motorola S-records: format 1 S1/S9, 2 S2/S8, 3 S3/S7. In formats 1 and 2
// the address wraps to 0 past the format's top address, and no record
// crosses the top.
class MotorolaRecords final : public HexRecordWriter {
public:
    MotorolaRecords(int recordLength, int format) : HexRecordWriter(recordLength), m_format(format) {}

    static bool IsValidFormat(int format) { return format >= 1 && format <= 3; }

    int CheckRecordLength() const override;
    int AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n) override;
    void AppendEnd(std::string& out, uint64_t next) override;
    std::string RecordLengthLimitText() const override;

private:
    int AddressBytes() const { return m_format + 1; }
    uint64_t TopAddress() const;
    void AppendRecord(std::string& out, char type, uint64_t address, const unsigned char* data, std::size_t n);

    int m_format;
};

// Extended Tektronix hex: data blocks of type 6 and a termination block of
// type 8 carrying one record length of 0xFF bytes, 32-bit addresses.
class TektronixRecords final : public HexRecordWriter {
public:
    static constexpr int kMaxRecordLength = 120;   // the block length has two hex digits

    explicit TektronixRecords(int recordLength) : HexRecordWriter(recordLength) {}

    int CheckRecordLength() const override;
    int AppendData(std::string& out, uint64_t address, const unsigned char* data, std::size_t n) override;
    void AppendEnd(std::string& out, uint64_t next) override;
    std::string RecordLengthLimitText() const override;

private:
    void AppendBlock(std::string& out, char type, uint64_t address, const unsigned char* data, std::size_t n);
};

// Two, four, six or eight upper-case hex digits of a value, most significant
// first, appended to a text.
void AppendHex(std::string& out, uint64_t value, int digits);

} // namespace xfp
