/*
 * Turns the fields of an SvpData into IEEE 1532 text, closed by a CRC over all that precedes it.
 * WriteIsc gathers the header, overrides and sections in one string and hands it to the file
 * writer only when complete. Section rows and data CRCs are read through each field's own row
 * pointer, which reading moves on, so a field must be reset before a walk that is to start at its
 * first row. JEDEC2ISC joins the steps: it reads the JEDEC file, takes the data CRC, reads again
 * into fresh data, builds the comment header and writes. The remaining functions recover CRCs from
 * finished files or dump the fuse array as plain digits.
 */
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscFields.h"
#include "dataconv/isc/IscSupport.h"
#include "dataconv/jedec/JedCodec.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "platform/system/Clock.h"
#include "rules/FamilyRules.h"

namespace {

// Replaces only the first "%s" and does no other formatting, so a percent sign within the text
// stays as it is. A null text counts as empty, and a format without "%s" comes back unchanged.
std::string Format(const char* format, const char* text)
{
    std::string out(format);
    const std::size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, text ? text : "");
}

// The format must take exactly one unsigned long. The result is cut at 63 characters, so this
// suits short lines only.
std::string Number(const char* format, unsigned long value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Local time, not UTC, to the minute: 5 March 2024 at 14:07 gives "20240305.1407".
std::string CreationDate()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d.%.2d%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min);
    return text;
}

// The text of one ISC data file as it is built.
class IscText {
public:
    explicit IscText(bool unprocessed) : m_unprocessed(unprocessed) {}

    // One section from up to three fields; with crc, its data_CRC block, whose
    // text goes to crcText when given.
    void Section(const char* name, SVFDataField* initialize, SVFDataField* repeat, SVFDataField* terminate, bool crc,
                 std::string* crcText)
    {
        Open(name);
        m_crc.Reset();
        if (initialize)
            Block("  initialize  \n", *initialize);
        if (repeat)
            Block("  repeat    \n", *repeat);
        // The width is that of the row under the pointer, so the field must have been reset for
        // this test to speak of its first row. A terminate field without rows or bits leaves no
        // empty block behind.
        if (terminate && terminate->GetCurrentRowWidth() != 0 && terminate->GetRowCount() != 0)
            Block("  terminate    \n", *terminate);
        if (crc) {
            // The CRC covers the rows of the blocks just written, in the order initialize, repeat,
            // terminate; another order would give another value.
            const std::string value = m_crc.Text();
            m_out += "  data_CRC (\n   " + value + "\n  )\n";
            if (crcText)
                *crcText = value;
        }
        m_out += " )";
    }

    // A section whose one row is the text itself.
    void TextSection(const char* name, const std::string& text)
    {
        // No data_CRC block follows here, and the text goes in as given: the caller supplies the
        // row's digits.
        Open(name);
        m_out += "  initialize  \n-- ROW_WIDTH = 32\n-- COLUMN_WIDTH = 1\n   (\n   " + text + "\n  )\n )";
    }

    // Sections end in ")" without a line feed, so the comma lands directly behind the bracket;
    // after the last section WriteIsc adds the line feed itself.
    void Separator() { m_out += ",\n"; }
    std::string& Out() { return m_out; }

private:
    void Open(const char* name)
    {
        m_out += std::string(m_unprocessed ? " unprocessed data " : " data ") + name + " (\n";
    }

    // Writes from the field's current row to its end and leaves the pointer there, so a second
    // call without a reset would write no rows. COLUMN_WIDTH states the full row count, which
    // matches the rows written only when the pointer starts at the first.
    void Block(const char* keyword, SVFDataField& field)
    {
        m_out += keyword;
        m_out += Number("-- ROW_WIDTH = %lu\n", static_cast<unsigned long>(field.GetCurrentRowWidth()));
        m_out += Number("-- COLUMN_WIDTH = %lu\n", static_cast<unsigned long>(field.GetRowCount()));
        m_out += "   (\n";
        bool first = true;
        for (;;) {
            // Must be read before GetCurrentRow, which steps on to the next row; afterwards the
            // width would belong to the wrong row.
            const int width = field.GetCurrentRowWidth();
            BByteBuffer* row = field.GetCurrentRow();
            if (!row)
                break;
            // The comma goes before each row but the first, as the end is known only once
            // GetCurrentRow returns null.
            if (!first)
                m_out += ",\n";
            first = false;
            isc::AppendRowDigits(m_out, *row, static_cast<std::uint64_t>(width));
            m_crc.AddRow(*row, static_cast<std::uint64_t>(width));
        }
        m_out += "\n   )\n";
    }

    bool m_unprocessed;
    std::string m_out;
    // Restarted by Section and fed row by row in Block, so no section's value carries over into
    // the next.
    isc::DataCrc m_crc;
};

// Rows are numbered from 1. They are looked up by number, so the row pointer plays no part; one
// row wider than zero is enough.
bool HasBits(const SVFDataField& field)
{
    for (int r = 1; r <= field.GetRowCount(); ++r)
        if (field.GetRowWidth(r) > 0)
            return true;
    return false;
}

// Returns the transmission CRC, 0 to 65535, on success, kIscNoData when there is nothing to write,
// or kIscBadData when the file cannot be written.
int WriteIsc(SvpData* data, const char* header, const char* path, const char* entity, int checksumAsUsercode,
             int unprocessed, bool forceSecurity, const char* creator)
{
    if (!data)
        return kIscNoData;
    IscText isc(unprocessed != 0);
    // An alias of the string inside isc: text added here and sections added through isc follow
    // each other in call order. The caller's header comes first and so counts in the transmission
    // CRC.
    std::string& out = isc.Out();
    if (header)
        out += header;
    out += "IEEE_1532_Data (\n";
    out += "\tHeader\t\t(\tSTD_Version STD_1532_2001\n\t\t\t\tCreation_Date " + CreationDate() + "\n";
    out += Format("\t\t\t\tCreator  \"%s\"\n", creator);
    out += Format("\t\t\t\tEntity \t%s\n\t\t\t)\n", entity);
    if (forceSecurity || data->GetSecurity() != 0)
        out += "\toverride proc_program_security program ON\n";
    if (data->GetEncrypted())
        out += "\t-- override encryption ON\n";
    // The terminate block of an array section: a field placed before the
    // array was written already as its own section and is not repeated; one
    // placed after it is written whole, wherever an earlier reader left its
    // row pointer (a block of fewer rows than its stated count would not
    // read back, and the same fuse data would write another file).
    auto terminateAfter = [data](int arrayIndex, SVFDataField* terminate) -> SVFDataField* {
        if (!terminate)
            return nullptr;
        for (int j = 0; j < arrayIndex; ++j)
            if (data->GetDataField(j) == terminate)
                return nullptr;
        terminate->ResetRowPointer();
        return terminate;
    };
    using K = isc::WriteSection::Kind;
    // Serves both the trial pass for the CRC and the real writing. It resets the array and the
    // terminate field each time, so the trial leaves no trace in the second pass.
    auto arraySection = [&](IscText& text, int i, SVFDataField* field, const isc::WriteSection& section,
                            std::string* crc) {
        SVFDataField* terminate = nullptr;
        if (section.kind == K::kArray) {
            // An e-fuse field without bits is no e-fuse data (nothing of it
            // is written, and the file reads back without it): the
            // architecture bits stand in its place, as they do where it is absent.
            terminate = data->GetDataField("EFuseArray_TDI");
            if (!terminate || !HasBits(*terminate))
                terminate = data->GetDataField("ArchArray_TDI");
        } else {
            // No HasBits test or fallback on this side: a missing or empty EFuseArray_TDO simply
            // leaves the section without a terminate block.
            terminate = data->GetDataField("EFuseArray_TDO");
        }
        field->ResetRowPointer();
        text.Section(section.name, nullptr, field, terminateAfter(i, terminate), true, crc);
    };
    // A usercode section written as the checksum holds the CRC of the array
    // section before it or, where it comes first, of the first one after it;
    // without any array section it would hold nothing the reader accepts.
    std::string arrayCrc;
    // A usercode may come before the array whose CRC it holds, so the first array section is built
    // ahead of time and only its CRC is kept. The unprocessed flag changes the section heading
    // alone, hence the plain false for the scratch text.
    if (checksumAsUsercode) {
        bool usercode = false;
        bool haveArray = false;
        for (int i = 0; i < data->GetDataFieldCount(); ++i) {
            SVFDataField* field = data->GetDataField(i);
            const isc::WriteSection* section = field ? isc::FindWriteSection(field->GetFieldName()) : nullptr;
            if (!section)
                continue;
            if (section->kind == K::kUsercode)
                usercode = true;
            if (!haveArray && (section->kind == K::kArray || section->kind == K::kArrayTdo) && HasBits(*field)) {
                IscText scratch(false);
                arraySection(scratch, i, field, *section, &arrayCrc);
                haveArray = true;
            }
        }
        // Leaves before the file is touched.
        if (usercode && !haveArray)
            return kIscNoData;
    }
    bool written = false;
    for (int i = 0; i < data->GetDataFieldCount(); ++i) {
        SVFDataField* field = data->GetDataField(i);
        const char* name = field ? field->GetFieldName() : nullptr;
        const isc::WriteSection* section = name ? isc::FindWriteSection(name) : nullptr;
        if (!section)
            continue;
        field->ResetRowPointer();
        // A field without bits (a device without that register) would give a
        // section no reader accepts.
        if (section->kind != K::kUsercode || !checksumAsUsercode)
            if (!HasBits(*field))
                continue;
        if (written)
            isc.Separator();
        written = true;
        switch (section->kind) {
        case K::kArray:
        case K::kArrayTdo:
            // Each array section replaces the value, so a later usercode takes the nearest array
            // before it. With the order usercode, A, B it holds A's CRC from the trial pass; with
            // A, B, usercode it holds B's.
            arrayCrc.clear();
            arraySection(isc, i, field, *section, &arrayCrc);
            break;
        case K::kUsercode:
            if (checksumAsUsercode)
                isc.TextSection(section->name, arrayCrc);
            else
                isc.Section(section->name, field, nullptr, nullptr, false, nullptr);
            break;
        case K::kInitialize: isc.Section(section->name, field, nullptr, nullptr, section->crc, nullptr); break;
        case K::kRepeat: isc.Section(section->name, nullptr, field, nullptr, section->crc, nullptr); break;
        }
    }
    // A data file needs a data section: one without any is refused by every
    // reader, ours included, so none is written.
    if (!written)
        return kIscNoData;
    out += "\n)\n";
    // Taken before its own digits are added, over everything up to and including the line feed
    // after the closing bracket. Text added to out between here and the next line would not be
    // covered.
    const std::uint16_t crc = isc::TransmissionCrc(out);
    // At least four upper-case hex digits: 0x2F is written as "002F".
    out += Number("%.4lX", crc);
    return isc::WriteTextFile(path, out) ? static_cast<int>(crc) : static_cast<int>(kIscBadData);
}

} // namespace

int SVFPlus2ISC(SvpData* data, const char* header, const char* path, const char* entity, int checksumAsUsercode,
                int unprocessed, const char* creator)
{
    return WriteIsc(data, header, path, entity, checksumAsUsercode, unprocessed, false, creator);
}

// Any non-zero forceSecurity writes the security override even when the data has no security set;
// zero leaves the choice to the data, as the shorter overload does.
int SVFPlus2ISC(SvpData* data, const char* header, const char* path, const char* entity, int checksumAsUsercode,
                int unprocessed, int forceSecurity, const char* creator)
{
    return WriteIsc(data, header, path, entity, checksumAsUsercode, unprocessed, forceSecurity != 0, creator);
}

namespace {

// A null text or a zero fuse count leaves its line out; an empty text still gives a line with
// nothing after the label.
void AppendCommonHeaderLines(std::string& buffer, const char* creator, unsigned long totalFuses, const char* deviceName,
                             const char* dataCrc)
{
    if (creator)
        buffer += Format("-- CREATED BY: Brenvok %s\n", creator);
    if (deviceName)
        buffer += Format("-- DEVICE NAME: %s\n", deviceName);
    if (totalFuses)
        buffer += Number("-- TOTAL_FUSES = %lu\n", totalFuses);
    if (dataCrc)
        buffer += Format("-- DATA_CRC = %s\n", dataCrc);
}

// Looks from the last dot on, so "a.b/file" yields ".b/file" and does not match. A null path
// counts as empty.
bool IsJedecPath(const char* path)
{
    const std::string p = path ? path : "";
    const std::size_t dot = p.rfind('.');
    return dot != std::string::npos && isc::SameText(std::string_view(p).substr(dot), ".JED");
}

} // namespace

// Replaces whatever the buffer held. The checksum line needs both a JEDEC path and a non-zero
// checksum, so a checksum passed with another kind of file is ignored.
void BuildISCHeader(std::string& buffer, const char* creator, unsigned long totalFuses, const char* deviceName,
                    const char* sourcePath, unsigned long jedecChecksum, const char* dataCrc)
{
    buffer.clear();
    AppendCommonHeaderLines(buffer, creator, totalFuses, deviceName, dataCrc);
    const bool jedec = IsJedecPath(sourcePath);
    if (sourcePath)
        buffer += Format(jedec ? "-- JEDEC_FILENAME = %s\n" : "-- DATA_FILENAME = %s\n", sourcePath);
    if (jedec && jedecChecksum)
        buffer += Number("-- JEDEC_CHECKSUM = 0x%.4lX\n", jedecChecksum);
    if (jedec) {
        buffer += "--\n";
        ParseJEDECHeader(buffer, sourcePath, true);
    }
    buffer += "\n";
}

void BuildISCHeaderFromBitstream(std::string& buffer, const char* creator, unsigned long totalFuses,
                                 const char* deviceName, const std::vector<const char*>& fileNames, int /*unused*/,
                                 const char* dataCrc)
{
    buffer.clear();
    AppendCommonHeaderLines(buffer, creator, totalFuses, deviceName, dataCrc);
    for (const char* name : fileNames)
        if (name)
            buffer += Format("-- DATA_FILENAME = %s\n", name);
    buffer += "\n";
}

// Turns the non-empty lines of the text file into comment lines ahead of the fuse count and CRC.
// An unreadable file is not an error: those lines are merely absent.
void BuildISCHeaderFromBitstream(std::string& buffer, unsigned long totalFuses, const char* dataCrc,
                                 const char* textPath)
{
    buffer.clear();
    std::string text;
    if (jedcodec::ReadText(textPath, text))
        for (const std::string& line : jedcodec::SplitLines(text))
            if (!line.empty())
                buffer += "-- " + line + "\n";
    AppendCommonHeaderLines(buffer, nullptr, totalFuses, nullptr, dataCrc);
    buffer += "\n";
}

// Starts at each field's current row, so the caller resets the fields first; null fields are
// skipped. The order of the fields affects the result. With format false, out keeps its old value
// although the pointers still move.
void GetDataCRC(const char* /*name*/, SVFDataField* field1, SVFDataField* field2, SVFDataField* field3, bool format,
                std::string& out)
{
    isc::DataCrc crc;
    for (SVFDataField* field : {field1, field2, field3})
        if (field)
            crc.AddRowsFromPointer(*field);
    if (format)
        out = crc.Text();
}

unsigned short GetCRCTramission(const char* path, const char* crcText)
{
    if (!crcText || !*crcText)
        return 0;
    std::string text;
    if (!jedcodec::ReadText(path, text))
        return static_cast<unsigned short>(kIscBadData & 0xFFFF);
    // Four characters match the four digits WriteIsc puts at the end. The search runs backwards
    // because the same digits may also occur earlier, among the fuse data.
    const std::string key = isc::Upper(std::string_view(crcText).substr(0, 4));
    const std::size_t at = isc::Upper(text).rfind(key);
    // The position comes from the upper-cased copy but cuts the original, which holds only while
    // Upper keeps the length. If the digits are not found, the whole text is counted.
    return isc::TransmissionCrc(at == std::string::npos ? std::string_view(text)
                                                        : std::string_view(text).substr(0, at));
}

// Takes whichever comes first, the header comment or a data_CRC block. A file with neither still
// gives kIscOk, so the caller has to test out for emptiness.
int GetCRCData(const char* path, std::string& out)
{
    out.clear();
    std::string text;
    if (!jedcodec::ReadText(path, text))
        return kIscBadData;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.compare(0, 11, "-- DATA_CRC") == 0 && line.find(' ') != std::string::npos) {
            // Keeps the leading space and the line feed: "-- DATA_CRC = 1A2B" gives " 1A2B" plus
            // its line end.
            out = line.substr(line.rfind(' '));
            return kIscOk;
        }
        if (line.find("data_CRC") != std::string::npos) {
            // at already points past the "data_CRC (" line, so this takes the following line
            // whole, indentation and line feed included.
            const std::size_t next = text.find('\n', at);
            out = text.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at);
            return kIscOk;
        }
    }
    return kIscOk;
}

// Writes the fuse array as 0 and 1 digits, broken at the device's data length. Without the field,
// a fuse count or a length, the file is still written, but empty.
int SVFPlus2XXX(const char* path, DeviceInfo* device, SvpData* data)
{
    if (!data || !device)
        return kJedNullArgument;
    std::string out;
    const std::uint64_t line = device->GetDataLength();
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    // Without a fuse count or a row length there is nothing to lay out.
    if (fuses && device->GetFuseNumber() != 0 && line != 0) {
        for (int r = 1; r <= fuses->GetRowCount(); ++r) {
            const std::uint64_t width = static_cast<std::uint64_t>(fuses->GetRowWidth(r));
            const BByteBuffer* row = fuses->GetRow(r);
            for (std::uint64_t j = 0; row && j < width; ++j) {
                out += static_cast<char>('0' + jedcodec::RowBit(*row, width, j));
                if ((j + 1) % line == 0)
                    out += '\n';
            }
            // Closes a part line, so each fuse row starts on a new one: width 10 with length 4
            // gives lines of 4, 4 and 2 digits, while width 8 gives two full lines and no blank
            // one.
            if (width % line != 0)
                out += '\n';
        }
    }
    return isc::WriteTextFile(path, out) ? kIscOk : kIscBadData;
}

namespace {

// The data CRC JEDEC2ISC states: the programming array (with the
// architecture row, outside the Vorpel families) or, for the fuse-map
// engine's parts, the verify array with its E row.
std::string JedecDataCrc(SvpData& data, const DeviceInfo& device)
{
    std::string crc;
    const bool pelmor = isc::IsPelmorDevice(device);
    SVFDataField* first = data.GetDataField(pelmor ? "FuseArray_TDO" : "FuseArray_TDI");
    if (!first)
        return crc;
    // Stays null for a Vorpel part whose architecture row is non-zero, so only the array counts. A
    // Vorpel part with row 0 still adds ArchArray_TDI, as other non-Pelmor parts do.
    SVFDataField* second = nullptr;
    if (pelmor)
        second = data.GetDataField("EFuseArray_TDO");
    else if (!(IsVorpelFamily(device.GetFamily()) && device.GetARCHRow() != 0))
        second = data.GetDataField("ArchArray_TDI");
    first->ResetRowPointer();
    if (second)
        second->ResetRowPointer();
    GetDataCRC("array", first, second, nullptr, true, crc);
    return crc;
}

} // namespace

// Returns what the writer returns, or the first negative result of an earlier step; in that case
// iscPath has not been written.
int JEDEC2ISC(const char* jedecPath, DeviceInfo* device, int jtag, const char* workDir, const char* tmpDir,
              const char* packageName, const char* engineDir, const char* entity, const char* iscPath,
              int checksumAsUsercode, const char* creator)
{
    auto data = std::make_unique<SvpData>();
    int r = JEDEC2SVFPlus(jedecPath, device, jtag, data.get(), workDir, tmpDir, packageName, engineDir);
    if (r < 0)
        return r;
    unsigned long checksum = 0;
    if (r = Jedec_read_Checksum(jedecPath, checksum); r < 0)
        return r;
    const std::string crc = JedecDataCrc(*data, *device);
    // A fresh reading: the CRC walk has moved the row pointers the writer reads by.
    data = std::make_unique<SvpData>();
    // dir is declared inside this branch, so the copy must be read completely before the branch
    // ends.
    if (isc::IsPelmorDevice(*device) && checksumAsUsercode) {
        // The fuse-map engine's parts carry the CRC in a copy of the JEDEC file's signature.
        jedcodec::PrivateDir dir;
        if (!dir.Ok())
            return kJedFileError;
        const std::string copy = dir.File("CRCTemp.jed");
        if (r = WriteUESInfo(jedecPath, copy.c_str(), device, jtag, crc.c_str(), nullptr); r < 0)
            return r;
        if (r = JEDEC2SVFPlus(copy.c_str(), device, jtag, data.get(), workDir, tmpDir, packageName, engineDir); r < 0)
            return r;
        unsigned long copySum = 0;
        // copySum is only a check that the copy's checksum can be read; the header below states
        // the checksum and path of the original file.
        if (r = Jedec_read_Checksum(copy.c_str(), copySum); r < 0)
            return r;
    } else {
        if (r = JEDEC2SVFPlus(jedecPath, device, jtag, data.get(), workDir, tmpDir, packageName, engineDir); r < 0)
            return r;
        // Comes after the CRC was taken, so crc reflects the fields as first read, before any
        // split.
        if (r = isc::SplitVorpelArchitecture(*data, *device); r < 0)
            return r;
    }
    std::string header;
    BuildISCHeader(header, creator, device->GetFuseNumber(), device->GetPON(), jedecPath, checksum, crc.c_str());
    return SVFPlus2ISC(data.get(), header.c_str(), iscPath, entity, checksumAsUsercode, 0, creator);
}
