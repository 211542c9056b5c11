/*
 * Writes the SVF or TKE text of one device from its algorithm file and the fuse data in
 * m_pSvpData, both of which must be prepared beforehand. WriteDeviceSVF leads the work: it builds
 * the header, adds the SOURCE statements of EBR operations, loads the algorithm with its output
 * going nowhere, then opens the real output and executes the operation. A device is written either
 * as a file of its own, with header and TAP states, or as a part of a chain. BuildChainHeader
 * supplies the comment block that describes a whole chain.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include "algorithm/SvpComposer.h"
#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BString.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/hex/HexReaders.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "platform/xmlwalker/XmlWalker.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/InstructionLength.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace svfgen {

const char* const kExtendedNotice =
    "! Brenvok Extended Serial Vector Format (.SVF) File.\n"
    "! This file does not comply with the SVF Standard.\n"
    "! This file might contain the LOOP and ENDLOOP statements, which do not comply with the SVF standard.\n"
    "! The Brenvok SVF processor will process and repeat the statements in-between the LOOP statement and\n"
    "! the ENDLOOP statement loop_count number of times.\n"
    "!\n"
    "! Rules:\n"
    "!        1. support all SVF standard commands inside the loop.\n"
    "!        2. does not support nested loops.\n"
    "!\n"
    "! Syntax:\n"
    "! LOOP loop_count;\n"
    "! ENDLOOP;\n"
    "!\n"
    "! Example:\n"
    "! LOOP 85 ;\n"
    "!  SIR  8   TDI  (52);\n"
    "!  RUNTEST  IDLE  10 TCK  1.00E+000 SEC;\n"
    "!  SDR  1   TDI  (0) // exit loop if passed.\n"
    "!           TDO  (1);// loop back if failed.\n"
    "! ENDLOOP ;\n"
    "!\n"
    "!\n";

const char* const kStandardLine = "! Serial Vector Format (.SVF) File.\n";

// The text from asctime_r already ends with a newline, so the header builders add none after the
// date. An empty clock means the system time; a given one lets the caller fix the date.
std::string CreationDate(const std::function<std::time_t()>& clock)
{
    const std::time_t now = clock ? clock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    asctime_r(&local, text);
    return text;
}

std::string WithoutHexPrefix(std::string text)
{
    // Searches from the start after every removal, so a prefix formed by a removal goes too:
    // "00xx12" becomes "0x12" and then "12". Only the lower-case form is matched. Each turn
    // shortens the text, so the loop ends.
    for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x"))
        text.erase(at, 2);
    return text;
}

} // namespace svfgen

namespace {

bool NeedsExtendedFormat(const char* operation)
{
    return IsFlashInst(operation) &&
           (IsProgramInst(operation) != 0 || IsEraseOnlyInst(operation) != 0 || IsProgramSecureInst(operation) != 0);
}

// The operation whose USERCODE pass goes before a device in a TKE file.
const char* VerifyUsercodeOperation(const std::string& operation)
{
    // The first match wins, so a longer name must stand before the one it contains: X-SRAM before
    // SRAM and XFLASH before FLASH. In another order "X-SRAM Fast Program" would get the plain
    // SRAM pass.
    static const std::pair<const char*, const char*> kinds[] = {
        {"X-EE", "XEE Verify USERCODE"},
        {"X-SRAM", "XSRAM Verify USERCODE"},
        {"SRAM", "SRAM Verify USERCODE"},
        {"XFLASH", "XFLASH Verify USERCODE"},
        {"FLASH", "FLASH Verify USERCODE"},
        {"ATDI", "ATDI Verify USERCODE"},
        {"Slave SPI", "Slave SPI Verify USERCODE"},
        {"I2C", "I2C Verify USERCODE"},
    };
    for (const auto& [text, pass] : kinds) {
        if (operation.find(text) != std::string::npos)
            return pass;
    }
    return "Verify USERCODE";
}

} // namespace

// Chooses the operation group the runner searches. The revision C and D formats move a flash
// operation from 1 to 4, or from 3 to 5 for a chain part written without sequential enabling. For
// example, a flash operation in revision D gives 4 in a file of its own and 5 as such a chain
// part.
int CGenerateSVFDlg::OperationGroup(const std::string& operation, DeviceInfo* record, bool chainPart) const
{
    const bool standard = m_bRevD != 0 || m_bRevCRuntest != 0;
    const bool together = !chainPart || m_bSequentialEnableDisable != 0;
    const char* op = operation.c_str();
    const char* family = record != nullptr ? record->GetFamily() : nullptr;
    if (standard && IsFlashInst(op))
        return together ? 4 : 5;
    // These two device cases give 4 for a chain part as well. Without a record the family is
    // unknown and both tests are skipped.
    if (standard && record != nullptr && IsDirectSPIDevice(family) != 0 &&
        (IsMDRInst(op) != 0 || IsRefreshInst(op) != 0))
        return 4;
    if (standard && record != nullptr && IsZelmoPlusFamily(family) != 0)
        return 4;
    return together ? 1 : 3;
}

// The extended notice appears only when neither revision flag is set, and then for flash
// programming or erasing, a flash programmer, or a part number containing Plovik10. All other
// files get the standard line.
std::string CGenerateSVFDlg::SingleDeviceHeader(const std::string& operation, const std::string& partNumber,
                                                const std::string& dataFile, const std::string& checksum,
                                                const std::string& svfFile)
{
    std::string h = "! Brenvok\n";
    const bool extended = m_bRevD == 0 && m_bRevCRuntest == 0 &&
                          (NeedsExtendedFormat(operation.c_str()) || m_bFlashProgrammer != 0 ||
                           partNumber.find("Plovik10") != std::string::npos);
    h += extended ? svfgen::kExtendedNotice : svfgen::kStandardLine;
    h += "! User information:\n";
    h += "! File name: " + HeaderName(svfFile) + "\n";
    h += std::string("! CREATED BY:    Tarkon System Version ") + tarkon::kProgramVersion + "\n";
    h += "! CREATION DATE: " + svfgen::CreationDate(m_clock);
    h += "! Device: " + partNumber + "  " + operation + " " + dataFile + "\r\n\n";
    h += "! BRENVOK_NOTE \"Device\" \"" + partNumber + "\"\n";
    // The length decides the label: "0x1A2B3C4D" leaves eight digits and is noted as a CRC,
    // "0x1A2B" leaves four and is noted as a checksum. An empty value produces no note.
    const std::string sum = svfgen::WithoutHexPrefix(checksum);
    if (sum.size() == 8)
        h += "! BRENVOK_NOTE \"CRC\" \"" + sum + "\"\n";
    else if (!sum.empty())
        h += "! BRENVOK_NOTE \"Checksum\" \"" + sum + "\"\n";
    if (m_bRevD)
        h += "! SVF Revision D Format\n";
    if (m_bRevCRuntest)
        h += "! SVF Revision C Format\n\n! TCK Frequency = 1MHz\n\n";
    return h;
}

namespace {

// A flash programmer with a loader setup is described by the loader's
// CPLD device.
const XcfChainDev* Described(const XcfChainDev* device)
{
    XcfChainDev* d = const_cast<XcfChainDev*>(device);
    if (IsFlashProgrammerDevice(d) && d->GetFPGALoader() != nullptr && d->GetFPGALoader()->GetCPLDDeviceInfo())
        return d->GetFPGALoader()->GetCPLDDeviceInfo();
    return device;
}

bool IsIscDevice(const XcfChainDev* device)
{
    return Equal(device->GetName(), "JTAG-ISC") || IsBypassDevice(device, 1);
}

} // namespace

std::string CGenerateSVFDlg::HeaderName(const std::string& path) const
{
    // A set output name stands in the header instead of the path actually written to.
    return m_strOutputName.empty() ? path : m_strOutputName;
}

// One line per device goes straight into the description, while the names and checksums are
// collected in two strings and appended after it. A null chain is treated as one without devices.
std::string CGenerateSVFDlg::BuildChainHeader(XcfChain* chain, const std::string& svfPath)
{
    std::string h = "! Brenvok\n";
    bool extended = false;
    for (int i = 0; chain != nullptr && i < chain->GetDeviceCount(); ++i) {
        XcfChainDev* device = chain->GetDevice(i);
        // A single device of these kinds makes the whole file extended, as the notice stands once
        // at the top.
        if (IsFlashProgrammerDevice(device) || IsZelmoPlusFamily(device->GetFamily()) != 0 ||
            NeedsExtendedFormat(device->GetOperation()))
            extended = true;
    }
    // The revision formats take the standard line, whatever the devices would have called for.
    if (m_bRevD || m_bRevCRuntest)
        extended = false;
    h += extended ? svfgen::kExtendedNotice : svfgen::kStandardLine;
    h += "! User information:\n";
    h += "! Source file: " + HeaderName(svfPath) + "\n";
    h += std::string("! CREATED BY:    Tarkon System Version ") + tarkon::kProgramVersion + "\n";
    h += "! CREATION DATE: " + svfgen::CreationDate(m_clock);
    h += "! Chain description.\n";
    std::string names = "! BRENVOK_NOTE \"Device\" \"";
    std::string sums = "! BRENVOK_NOTE \"Checksum/CRC\" \"";
    const int count = chain != nullptr ? chain->GetDeviceCount() : 0;
    for (int i = 0; i < count; ++i) {
        // The listing shows the loader's CPLD device in place of a flash programmer that has one.
        // The test for the extended notice above looks at the chain's own device instead.
        const XcfChainDev* d = Described(chain->GetDevice(i));
        h += "!\t" + std::to_string(d->GetPos()) + "\t" + Str(d->GetPON()) + "\t" + Str(d->GetOperation());
        // The last column depends on the device: the instruction length for JTAG-NOP, the ISC data
        // file for an ISC device, and the data file for the rest.
        if (Equal(d->GetName(), "JTAG-NOP"))
            h += "\t" + std::to_string(d->GetByPass()->GetInstrLen()) + "\n";
        else if (IsIscDevice(d))
            h += Empty(d->GetISCDataFile()) ? std::string("\n") : "\t" + std::string(d->GetISCDataFile()) + "\n";
        else
            h += "\t" + std::string(Str(d->GetFile())) + "\n";

        std::string sum;
        if (IsIscDevice(d)) {
            // Eight digits are always printed, so 0x1A2B becomes "00001A2B". A CRC of 0 is treated
            // as not known and shown as a row of X.
            char crc[16];
            std::snprintf(crc, sizeof crc, "%.8X", d->GetISCDataFileCRC());
            sum = d->GetISCDataFileCRC() == 0 ? "XXXXXXXX" : crc;
        } else {
            sum = svfgen::WithoutHexPrefix(Str(d->GetJedecChecksum()));
            if (sum.empty())
                sum = "XXXX";
        }
        // The last device closes the quoted list and the others add a comma, so devices A and B
        // give "A,B".
        const bool last = i + 1 == count;
        names += std::string(Str(d->GetPON())) + (last ? "\"\n" : ",");
        sums += sum + (last ? "\"\n" : ", ");
    }
    // Without devices the loop never closes the two quoted lists, so it is done here.
    if (count == 0) {
        names += "\"\n";
        sums += "\"\n";
    }
    h += "! End chain description\n\n";
    h += names;
    h += sums;
    if (m_bRevD)
        h += "! SVF Revision D Format\n";
    if (m_bRevCRuntest)
        h += "! SVF Revision C Format\n! TCK Frequency = 1MHz\n\n";
    return h;
}

namespace {

// Bytes in one EBR row. It sets both the step in which PROM data is placed and the length of a
// printed line, which is 36 hexadecimal digits.
const int kEbrRowBytes = 18;

// The PROM file kinds an EBR operation takes, by their ending.
bool IsPromFileName(const std::string& name)
{
    static const char* const endings[] = {".HEX", ".hex", ".MCS", ".mcs", ".BIN", ".bin", ".BIT",
                                          ".bit", ".TXT", ".txt", ".XTEK", ".xtek", ".MEM", ".mem"};
    // The ending must be wholly upper or wholly lower case, so "a.Hex" does not pass, and a name
    // made up of the ending alone does not either.
    for (const char* e : endings) {
        const std::size_t n = std::strlen(e);
        if (name.size() > n && name.compare(name.size() - n, n, e) == 0)
            return true;
    }
    return false;
}

bool IsHexTextName(const std::string& name)
{
    for (const char* e : {".TXT", ".txt", ".MEM", ".mem"}) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, e) == 0)
            return true;
    }
    return false;
}

// A hex text file (pairs of digits, white space between them) into a binary
// image. False for a character that is no hex digit or an odd digit count.
bool HexTextToImage(const std::string& textPath, const std::string& imagePath)
{
    std::ifstream in(textPath, std::ios::binary);
    if (!in)
        return false;
    std::string image;
    int digits = 0;
    unsigned char byte = 0;
    for (char c; in.get(c);) {
        if (XmlWalker::IsWhiteSpace(c))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        // The first digit of a pair is moved up by the second: "4" and "A" give 0x04 and then
        // 0x4A. White space is skipped without being counted, so a pair may even be split by it.
        byte = static_cast<unsigned char>((byte << 4) | util_HexAnsi2Hex(c));
        if (++digits % 2 == 0) {
            image.push_back(static_cast<char>(byte));
            byte = 0;
        }
    }
    if (digits % 2 != 0)
        return false;
    std::FILE* out = svfgen::OpenForWriting(imagePath, "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    // The file is closed first and the write result looked at afterwards, so it is closed after a
    // short write too. A failing close counts as an error, since buffered data may only reach the
    // disk at that point.
    return std::fclose(out) == 0 && written;
}

// The four bits of n in reverse order.
int Reversed4(int n)
{
    // For example, 1 becomes 8 and 2 becomes 4, while 0, 6, 9 and 15 stay the same.
    return ((n & 1) << 3) | ((n & 2) << 1) | ((n & 4) >> 1) | ((n & 8) >> 3);
}

// An entry's contents: one byte for every bit entry of the block.
bool EntryBytes(const CControlEBRList& entry, std::vector<unsigned char>& bytes)
{
    // A value that does not fit in a byte stops the copy with false, and the vector then holds
    // only the entries before it.
    bytes.clear();
    for (const CControlEBRBit& b : entry.GetBitList()) {
        if (b.GetValue() < 0 || b.GetValue() > 0xFF)
            return false;
        bytes.push_back(static_cast<unsigned char>(b.GetValue()));
    }
    return true;
}

void StoreEntryBytes(CControlEBRList& entry, const std::vector<unsigned char>& bytes)
{
    auto& bits = entry.GetBitList();
    for (std::size_t i = 0; i < bits.size() && i < bytes.size(); ++i)
        bits[i].SetValue(bytes[i]);
}

// One row's PROM bits at the row places of start offset s, each inverted.
void PlacePromBits(unsigned char* row, const unsigned char* prom, int promBytes, int s)
{
    // PROM bits are taken lowest first, row bits are counted from the highest bit of each byte.
    // With s = 0, bit 2 goes to place 4 * 8 = 32, the top bit of row byte 4, and bit 3 goes to
    // place 96. Four PROM bytes with s up to 3 reach at most place 127, so the last two bytes of
    // an 18-byte row are not touched.
    for (int t = 0; t < 8 * promBytes; ++t) {
        const int bit = (prom[t / 8] >> (t % 8)) & 1;
        const int place = s + 4 * Reversed4((t / 2) & 0xF) + 64 * (t % 2);
        const auto mask = static_cast<unsigned char>(0x80u >> (place % 8));
        // Stored inverted: a PROM bit of 1 clears the row bit and a 0 sets it. The neighbouring
        // bits keep their values.
        row[place / 8] = static_cast<unsigned char>(bit ? row[place / 8] & ~mask : row[place / 8] | mask);
    }
}

// Rows are counted from 1 across the passes over an entry. Row 64 still has offset 0, row 65 has
// 2, row 129 has 1 and row 193 has 3. Four passes of 64 rows thus use each offset once.
int StartOffset(long row)
{
    if (row <= 64)
        return 0;
    if (row <= 128)
        return 2;
    if (row <= 192)
        return 1;
    return 3;
}

// Fills one entry from the PROM image; false when the image has ended.
bool FillEntry(std::vector<unsigned char>& bytes, std::FILE* image)
{
    const std::size_t size = bytes.size();
    long rows = 0;
    // The entry is gone over again until more than 192 rows are counted. An entry of 64 rows gets
    // four passes, since the count is exactly 192 before the last one, and each pass fills other
    // bit places. The size test keeps an empty entry from looping forever.
    while (size > 0 && rows <= 192) {
        for (std::size_t at = 0; at < size; at += kEbrRowBytes) {
            const int n = static_cast<int>(std::min<std::size_t>(kEbrRowBytes, size - at));
            // A full row takes four PROM bytes. A shorter last row takes only what it has beyond
            // 14 bytes, so 16 bytes take two and 14 or fewer take none.
            const int want = n == kEbrRowBytes ? 4 : std::max(0, n - 14);
            ++rows;
            unsigned char prom[4] = {};
            // A partial read is still placed before the end of the image is reported. If the image
            // ends exactly with a row, this shows only at the next row that asks for bytes.
            const int got = want > 0 ? static_cast<int>(std::fread(prom, 1, static_cast<std::size_t>(want), image)) : 0;
            if (got > 0)
                PlacePromBits(&bytes[at], prom, got, StartOffset(rows));
            if (got < want)
                return false;
        }
    }
    return true;
}

} // namespace

int CGenerateSVFDlg::EbrFailed(const std::string& operation, const std::string& partNumber)
{
    ShowRefusal("\r\nDevice " + partNumber + ": " + operation + " \r\nFailed to read the EBR structure.\r\n");
    return kRefused;
}

int CGenerateSVFDlg::PromFileInvalid(const std::string& promFile)
{
    ShowRefusal(promFile + ": Data file is invalid.\r\n");
    return kRefused;
}

// Adds the SOURCE statement of an EBR programming operation to the text. Operations of another
// kind and unknown devices add nothing and return 0. For most families the statement only names
// the PROM file; for Tavrin and Tavrin-ES the PROM contents are merged into the EBR blocks and
// written out as hexadecimal text.
int CGenerateSVFDlg::EbrSourceStatements(const std::string& operation, const std::string& partNumber,
                                         const std::string& dataFile, const std::string& promFile,
                                         std::string& statements)
{
    const int kind = IsProgramInst(operation.c_str());
    if (kind != 11 && kind != 12)
        return 0;
    DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithPON(partNumber.c_str(), false) : nullptr;
    if (record == nullptr)
        return 0;
    if (!Equal(record->GetFamily(), "Tavrin") && !Equal(record->GetFamily(), "Tavrin-ES")) {
        statements +=
            "\nSOURCE \"PROMFILE\" \"" + (promFile.empty() ? std::string("prom_file_name") : promFile) + "\" ;\n";
        return 0;
    }

    // Taken here only for the number of blocks, which the reader needs. The list is fetched again
    // afterwards, to work with what the record holds after the reading.
    std::vector<CControlEBRList> list = record->GetlistControlEBR();
    if (list.empty())
        return EbrFailed(operation, partNumber);
    if (ISCReadEBRInfo(dataFile.c_str(), record, m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                       m_context.g_strDatabaseDir.c_str(), static_cast<int>(list.size()),
                       m_context.g_strLogFileName.c_str()) != 0)
        return EbrFailed(operation, partNumber);
    list = record->GetlistControlEBR();

    const std::string prom = svfgen::Trim(promFile);
    if (!IsPromFileName(prom) || !svfgen::FileExists(prom))
        return PromFileInvalid(promFile);

    // The PROM file as a binary image; hex files are converted into the
    // engine's own folder.
    std::string imagePath = prom;
    int converted = 0;
    const int hexKind = IsITELAndMOTFile(prom.c_str());
    // The three hex formats each have their own converter. A name outside them is read as plain
    // hex text if its ending says so, and otherwise used as the binary image itself.
    if (hexKind >= 0 && hexKind <= 2) {
        imagePath = TempPath("tmpBitstream.bit");
        if (hexKind == 0)
            converted = HEX2BIN(prom.c_str(), nullptr, imagePath.c_str());
        else if (hexKind == 1)
            converted = MOT2BIN(prom.c_str(), nullptr, imagePath.c_str());
        else
            converted = TEKHEX2BIN(prom.c_str(), nullptr, imagePath.c_str());
    } else if (IsHexTextName(prom)) {
        imagePath = TempPath("tmpBitstream.bit");
        converted = HexTextToImage(prom, imagePath) ? 0 : kRefused;
    }
    const bool temporary = imagePath != prom;
    unsigned long bits = 0;
    std::FILE* image = nullptr;
    // The image is opened only if conversion and check have both succeeded, so there is never an
    // open file to close in this branch.
    if (converted != 0 || BITCheck(imagePath.c_str(), bits) < 0 ||
        (image = std::fopen(imagePath.c_str(), "rb")) == nullptr) {
        if (temporary)
            svfgen::RemoveFile(imagePath);
        return PromFileInvalid(promFile);
    }

    long byteCount = 0;
    std::vector<unsigned char> bytes;
    bool more = true;
    // Runs from the last block to the first, so the start of the PROM image goes into the last
    // block. Testing before the decrement keeps the unsigned index from wrapping. The output loop
    // below must use the same order.
    for (std::size_t i = list.size(); i-- > 0;) {
        // Every block is checked here, even after the image has ended. The output loop can
        // therefore ignore the result of the same call.
        if (!EntryBytes(list[i], bytes)) {
            std::fclose(image);
            if (temporary)
                svfgen::RemoveFile(imagePath);
            return EbrFailed(operation, partNumber);
        }
        // Once the image has ended, the remaining blocks keep their contents from the record. The
        // block in which it ended is still stored with the part that was filled.
        if (more) {
            more = FillEntry(bytes, image);
            StoreEntryBytes(list[i], bytes);
        }
        // Every entry's bytes follow the statement, so every entry counts.
        byteCount += static_cast<long>(bytes.size());
    }
    record->SetlistControlEBR(list);
    std::fclose(image);
    if (temporary)
        svfgen::RemoveFile(imagePath);

    // The count is in bytes, while the text after it has two digits for each byte.
    std::string text = "\nSOURCE \"PROMBUFF\" " + std::to_string(byteCount) + "\n\"";
    for (std::size_t i = list.size(); i-- > 0;) {
        EntryBytes(list[i], bytes);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%.2X", bytes[at]);
            text += hex;
            // A line ends after 18 bytes and at the end of a block, so a block of 40 bytes gives
            // lines of 18, 18 and 4. After the very last byte there is no break, because the
            // closing quote follows.
            const bool lineEnd = (at + 1) % kEbrRowBytes == 0 || at + 1 == bytes.size();
            if (lineEnd && !(i == 0 && at + 1 == bytes.size()))
                text += "\n";
        }
    }
    text += "\";\n\n";
    statements += text;
    return 0;
}

int CGenerateSVFDlg::LoadWithoutCable(SvpRunner& runner, const std::string& algorithmFile)
{
    // Loading sets the algorithm's declared pin levels, meant for a cable; a
    // file generation drives none, so they go nowhere: no file is opened or
    // checked for them, which for each device of a long chain would cost
    // far more than the device's own work.
    runner.SetSVFNowhere();
    runner.WriteSVF(1, false, false, nullptr, nullptr, false);
    // The generators load only what they composed themselves.
    runner.SetOwnAlgorithm(true);
    // A chain's devices of one composition share its reading.
    std::shared_ptr<SvpReader> shared;
    // A reading is shared only if the last composition was made for exactly this file. The name
    // comparison keeps a device from getting another one's algorithm.
    if (m_keepChainPatterns && !m_lastCompositionFile.empty() && m_lastCompositionFile == algorithmFile)
        shared = m_sharedReading.For(m_lastComposition, TempPath("shared.svp"), m_context.g_strStartDir.c_str());
    int rc = 0;
    if (shared) {
        rc = runner.LoadReading(std::move(shared), algorithmFile.c_str());
    } else {
        // Text composed in memory must be on disk before the runner can load it by name. The
        // shared branch above needs no file and leaves the text pending.
        rc = WritePendingAlgorithm(algorithmFile);
        if (rc >= 0)
            rc = runner.LoadSVPFile(algorithmFile.c_str());
    }
    // Ends the output to nowhere even if loading failed, so the caller can then open the real file
    // with its own settings.
    runner.WriteSVF(0, false, false, nullptr, nullptr, false);
    return rc;
}

// Returns 0 without doing anything when the named file is not the pending one, as with an
// algorithm that was written to disk directly. The pending text is dropped whether or not the
// write succeeds, so it is tried only once.
int CGenerateSVFDlg::WritePendingAlgorithm(const std::string& algorithmFile)
{
    if (m_pendingAlgorithm.path.empty() || m_pendingAlgorithm.path != algorithmFile)
        return 0;
    std::string error;
    const bool written = SvpComposer::WriteComposed(algorithmFile, m_pendingAlgorithm.bytes,
                                                    m_pendingAlgorithm.holdsKey, error);
    m_pendingAlgorithm = {};
    if (written)
        return 0;
    NoteWriteError(error, algorithmFile);
    return SvpReader::kErrCompose;
}

int CGenerateSVFDlg::WriteDeviceSVF(std::string algorithmFile, std::string operation, std::string partNumber,
                                    std::string dataFile, std::string checksum, std::string svfFile, int chainPart,
                                    int /*deGlitch*/, int kordel4, std::string promFile)
{
    SvpRunner runner;
    eStates start = RESET;
    eStates close = RESET;
    const bool single = chainPart == 0;
    // A Kordel4 device inside a chain is a pass: its text continues an existing file, has no
    // header and is never written as TKE.
    const bool pass = chainPart != 0 && kordel4 != 0;

    std::string header = SingleDeviceHeader(operation, partNumber, dataFile, checksum, svfFile);
    std::string source;
    int rc = EbrSourceStatements(operation, partNumber, dataFile, promFile, source);
    // Header and source statements are left out unless both flags are set. The statements have
    // been built by then all the same, so an invalid PROM file still stops the run.
    if (!(m_bWriteHeader && m_bWriteComments)) {
        header.clear();
        source.clear();
    }

    DeviceInfo* record =
        m_context.g_pDeviceList ? m_context.g_pDeviceList->GetDeviceWithPON(partNumber.c_str(), false) : nullptr;
    SvpPort port;
    const bool tke = m_nTkeMode != 0 && !pass;
    // A chain part is checked for its instruction length: found as the part
    // is written, the file need not be read again for it.
    m_partInstructionLength.reset();
    std::optional<InstructionLengthScan> partLength;
    svfgen::PartMerge* stream = !single && !tke && !pass ? m_streamPart : nullptr;
    if (!single && !tke && !pass)
        partLength.emplace(InstructionLengthScan::Kind::Svf);
    if (rc >= 0) {
        runner.SetSvpPort(&port);
        rc = runner.Initialize(m_context.g_strStartDir.c_str());
        if (rc >= 0)
            rc = LoadWithoutCable(runner, algorithmFile);
    }
    // An operation the algorithm has no SVF form of is refused before the
    // file is opened, rather than failing half written.
    if (rc >= 0) {
        // The lookup must use the same group as the execution further down, or an operation could
        // be found here and then fail. The group goes back to 0 in between. A refusal shows its
        // own message and returns without the general failure report.
        runner.SetOperationGroupIndex(OperationGroup(operation, record, !single));
        const bool written = runner.HasOperation(operation.c_str());
        runner.SetOperationGroupIndex(0);
        if (!written) {
            ShowRefusal("\r\nDevice " + partNumber + ": " + operation + " \r\nOperation is not supported in SVF mode.\r\n");
            return kRefused;
        }
    }
    // The source statements follow the header as statements of their own:
    // the port writes header text as comments only.
    int openMode = 1;
    if (rc >= 0 && single && !tke && !source.empty()) {
        // The preamble already contains the header and creates the file. Mode 2 then continues
        // that file; mode 1 would start it anew and lose the statements.
        rc = WriteSvfPreamble(runner, svfFile, header, source);
        openMode = 2;
    }
    if (rc >= 0) {
        // The runner gets a plain pointer to the fuse data, so m_pSvpData must not be replaced or
        // released until Execute has returned.
        runner.SetExternalSVPData(m_pSvpData.get());
        if (m_pProject) {
            const XcfProjectOption* options = m_pProject->GetOptions();
            // Avoiding the reset state overrides the chosen start and end states: both become
            // IDLE, and the current state is taken to be IDLE as well. Otherwise a start from
            // reset marks the current state as undefined. Without a project both ends stay at
            // RESET.
            if (options->GetAvoidTLR()) {
                start = close = IDLE;
                fnSetCurrentState(IDLE);
            } else {
                const bool rti = Equal(options->GetStartTAP(), "RTI");
                start = rti ? IDLE : RESET;
                fnSetCurrentState(rti ? IDLE : STATE_UNDEFINED);
                close = Equal(options->GetEndTAP(), "RTI") ? IDLE : RESET;
            }
        }
        runner.SetSPISupport(m_bFlashProgrammer != 0);
        if (m_bSetMaxDataSize)
            port.SetSVFMaxSize(m_nMaxDataSize);
        if (m_bRevD)
            port.SetSVFRevD(true);

        // From here on the text is the part's (loading wrote the pin levels
        // to nowhere).
        if (partLength) {
            // The tap refers to the local partLength, so it is only good while this method runs.
            // Each piece of text goes to the length scan and, if the part is being merged
            // directly, to the merge too.
            port.SetSVFTap([&partLength, stream](std::string_view text) {
                partLength->Take(text);
                if (stream != nullptr)
                    stream->Take(text);
            });
        }
        if (tke) {
            rc = OpenTke(runner, port, record, operation, svfFile, single);
        } else if (pass) {
            rc = runner.WriteSVF(2, false, m_bRevCRuntest != 0, svfFile.c_str(), nullptr, m_bWriteComments != 0);
        } else {
            // A part merged as it is written needs no file of its own.
            if (stream != nullptr)
                runner.SetSVFNowhere();
            // After a preamble the header is already in the file and must not be written a second
            // time.
            const bool withHeader = single && openMode == 1;
            rc = runner.WriteSVF(openMode, true, m_bRevCRuntest != 0, stream != nullptr ? nullptr : svfFile.c_str(),
                                 withHeader ? header.c_str() : nullptr, m_bWriteComments != 0);
            // Only a file of its own moves the TAP to the start state here and to the end state
            // after the operation. A chain part leaves both out.
            if (rc >= 0 && single && m_bWriteReset)
                port.InitState(start);
        }
        if (rc >= 0) {
            runner.SetOperationGroupIndex(OperationGroup(operation, record, !single));
            rc = runner.Execute(operation.c_str());
            runner.SetOperationGroupIndex(0);
            if (single && m_bWriteReset && !tke)
                port.WrapState(close);
            // The output is closed even if the operation failed. An error in closing is returned
            // only when there was none before, so the first cause is kept.
            const int closed = tke ? runner.WriteTKE(3, nullptr, 0, nullptr, false, false, false)
                                   : runner.WriteSVF(0, false, m_bRevCRuntest != 0, nullptr, nullptr, false);
            if (rc >= 0 && closed < 0)
                rc = closed;
            // The instruction length is recorded only for a part written completely. Otherwise it
            // stays empty, as it was reset at the start.
            if (rc >= 0 && partLength)
                m_partInstructionLength = partLength->Result();
        }
    }
    if (rc < 0)
        ReportProcessorFailure(runner, svfFile);
    return rc;
}

// Writes the file in two steps: the port creates it with the header and closes it, then it is
// opened for appending and the statements are added directly. The first close must come before the
// append, so that the header is on disk ahead of the statements.
int CGenerateSVFDlg::WriteSvfPreamble(SvpRunner& runner, const std::string& svfFile, const std::string& header,
                                      const std::string& statements)
{
    int rc = runner.WriteSVF(1, true, m_bRevCRuntest != 0, svfFile.c_str(), header.c_str(), m_bWriteComments != 0);
    const int closed = runner.WriteSVF(0, false, m_bRevCRuntest != 0, nullptr, nullptr, false);
    if (rc < 0 || closed < 0)
        return rc < 0 ? rc : closed;
    std::FILE* file = svfgen::OpenForWriting(svfFile, "ab");
    if (file == nullptr)
        return NoteWriteFailure(svfFile.c_str()), kCannotOpen;
    // Flushing is part of the test, so that an error in writing buffered text is noted here and
    // not only when the file is closed.
    const bool written = svfgen::WriteCrlf(file, statements) && std::fflush(file) == 0;
    if (!written)
        NoteWriteFailure(svfFile.c_str());
    return std::fclose(file) == 0 && written ? 0 : kCannotOpen;
}

// Opens the TKE output for the operation the caller executes next and leaves it open; the caller
// closes it with mode 3. Mode 1 creates the file and mode 2 continues it. A device on its own
// always creates it, while in a chain only the first one does.
int CGenerateSVFDlg::OpenTke(SvpRunner& runner, SvpPort& port, DeviceInfo* record, const std::string& operation,
                             const std::string& file, bool single)
{
    port.SetTKEMaxSize(m_nMaxDataSize);
    const bool variant = m_nTkeMode == 2;
    const char* text = m_strTkeHeader.c_str();
    bool create = single || m_nTkeDevicesWritten == 0;
    // A single device sets the maximum data length itself, as the larger of its data and
    // boundary-scan lengths: 500 and 800 give 800. For a chain the value must already be set by
    // the caller.
    if (single && record != nullptr)
        m_nTkeMaxDataLength = static_cast<int>(std::max(record->GetDataLength(), record->GetBSCANLength()));
    // Marks the chain's file as begun, so that the next device continues it instead of creating it
    // again.
    if (!single && m_nTkeDevicesWritten == 0)
        m_nTkeDevicesWritten = 1;
    // The USERCODE check is written as a pass of its own, in group 0, and closed. The file is then
    // opened again in mode 2 for the main operation, with length 0 because it already exists. If
    // the pass or its closing fails, the file is not opened again.
    if (m_bTkeVerifyUsercode) {
        runner.SetOperationGroupIndex(0);
        int rc = runner.WriteTKE(create ? 1 : 2, file.c_str(), m_nTkeMaxDataLength, text, variant, m_bTkeComments != 0,
                                 true);
        if (rc >= 0)
            rc = runner.Execute(VerifyUsercodeOperation(operation));
        const int closed = runner.WriteTKE(3, nullptr, 0, nullptr, false, false, false);
        if (rc < 0 || closed < 0)
            return rc < 0 ? rc : closed;
        create = false;
        return runner.WriteTKE(2, file.c_str(), 0, text, variant, m_bTkeComments != 0, false);
    }
    // The data length is handed over only when the file is created; a continued file gets 0.
    return runner.WriteTKE(create ? 1 : 2, file.c_str(), create ? m_nTkeMaxDataLength : 0, text, variant,
                           m_bTkeComments != 0, false);
}
