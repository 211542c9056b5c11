/*
 * Turns the text of an Intel hex file into a list of records. ReadIntelHex loads the whole file,
 * walks it line by line and hands each non-blank line to ParseRecord, which checks it before
 * filling the record. The first fault or a missing end record empties the list, so a caller gets a
 * whole file or nothing.
 */
#include "platform/usblink/IntelHex.h"

#include <sstream>

#include "base/WholeFile.h"

namespace platform {

namespace {

constexpr uint8_t kEndOfFile = 1;
constexpr uint8_t kLastRecordType = 5;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One ":LLAAAATT<data>CC" line; an empty text on success, else the fault.
std::string ParseRecord(const std::string& line, IntelHexRecord& record)
{
    // Reading line[0] relies on the caller having skipped blank lines.
    if (line[0] != ':')
        return "a record must start with ':'";
    // The shortest record is the colon and five bytes as ten digits, 11 characters. Whole digit
    // pairs after the colon make every valid length odd.
    if (line.size() < 11 || line.size() % 2 == 0)
        return "the record has a wrong length";
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
        const int hi = HexDigit(line[i]);
        const int lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0)
            return "the record holds a character that is no hexadecimal digit";
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    // The five bytes besides the data are count, two of address, type and checksum.
    if (bytes.size() != static_cast<size_t>(bytes[0]) + 5)
        return "the record's byte count does not match its length";
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    // The checksum makes the sum of all bytes 0 modulo 256: ":00000001FF" adds up to 0x100, whose
    // low byte is 0.
    if ((sum & 0xFF) != 0)
        return "the record fails its checksum";
    if (bytes[3] > kLastRecordType)
        return "the record type is unknown";
    record.type = bytes[3];
    record.address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    record.data.assign(bytes.begin() + 4, bytes.end() - 1);
    return std::string();
}

} // namespace

bool ReadIntelHex(const std::string& path, std::vector<IntelHexRecord>& records, std::string& error)
{
    records.clear();
    std::string text;
    if (const bkit::WholeFile r = bkit::ReadRegularFile(path, text, bkit::kMaxTextFile); r != bkit::WholeFile::kRead) {
        error = r == bkit::WholeFile::kCannotOpen
                    ? "Cannot read the hex file \"" + path + "\"."
                    : "The hex file \"" + path + "\" " + bkit::WholeFileProblem(r, bkit::kMaxTextFile) + ".";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    // Blank lines are counted too, so the number in a message matches a text editor's.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        IntelHexRecord record;
        const std::string fault = ParseRecord(line, record);
        if (!fault.empty()) {
            std::ostringstream o;
            o << "The hex file \"" << path << "\", line " << number << ": " << fault << ".";
            error = o.str();
            records.clear();
            return false;
        }
        const bool end = record.type == kEndOfFile;
        records.push_back(std::move(record));
        // Text after the end record is not parsed.
        if (end)
            return true;
    }
    error = "The hex file \"" + path + "\" has no end-of-file record.";
    records.clear();
    return false;
}

} // namespace platform
