#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataconv/isc/IscFormat.h"

class BObjList;
class DeviceInfo;
class SVFDataField;
class SvpData;

// Pieces the ISC readers, writers and field tools share.
namespace isc {

// The texts of a check list of device string elements (unset ones left out).
std::vector<std::string> CheckListTexts(const BObjList* list);

// The reading of the ISC syntax over one token reader: the header, the
// override clause and the data sections with their rows.
class Parser {
public:
    explicit Parser(TokenReader& reader) : m_r(reader) {}

    // 0, -15 (no entity in common with a non-empty list) or -17.
    int ReadHeader(const std::vector<std::string>* checkList);
    // 0, 1 at the end of the text, or -17; the names are appended.
    int ReadHeaderNames(std::vector<std::string>& names);
    // The reader's status; Override() tells what the clause set.
    int ReadOverride();
    bool Override() const { return m_override; }
    // After a section's "(": 0 when "," follows its ")", 1 when the data
    // block closes, or -3 / -13.
    int ReadDataSection(std::uint64_t width, SVFDataField* field);

private:
    int ReadHeaderItems(std::vector<std::string>& entities);
    int ReadRows(std::uint64_t width, SVFDataField* field);
    int NextRowChar(char& c);

    TokenReader& m_r;
    bool m_override = false;
    std::string m_word;
    std::size_t m_at = 0;
};

// The "ID" field: one row of the device's ID length holding its JTAG ID
// code, most significant byte first. False when a byte cannot be written.
bool AddIdField(SvpData& data, const DeviceInfo& device);

// Writes the whole text (line feeds written as CR LF) over the file, through
// a temporary file beside it: false, leaving the file as it was, when that
// fails.
bool WriteTextFile(const char* path, std::string_view text);

bool IsPelmorDevice(const DeviceInfo& device);

} // namespace isc
