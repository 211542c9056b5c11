/*
 * Loads a read-back file into m_pReadBackData, then either saves it in the format that the
 * output's extension names or extracts one value from it for display. LoadReadBackFile is the
 * common first step and replaces the data of the load before, so no pointer into the old data may
 * be kept across it. SaveReadData picks a writer by extension, and its writers other than the
 * JEDEC one fill a staged file that takes the output's place at the end. The display methods load,
 * stop on a negative code, extract their value and hand it on. A negative result stands for a
 * refusal, a failed conversion or a No from the user.
 */
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/BByteBuffer.h"
#include "base/TextFormat.h"
#include "bitstream/XFPObjectFactory.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceStrElement.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"
#include "base/FileDoor.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"

namespace chainview {

namespace {

namespace fs = std::filesystem;

// Compares from the start of the ending against the tail of the text, so "A.RBT" ends with ".rbt".
// The size check comes first because text.size() - end.size() would wrap around for a shorter
// text.
bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

// The value of a hexadecimal text: its last eight digits.
unsigned long HexValue(const std::string& text)
{
    unsigned long value = 0;
    // The mask after each digit drops whatever moves past 32 bits, so "123456789" gives 0x23456789
    // whether unsigned long has 32 or 64 bits.
    for (char c : text)
        value = ((value << 4) | HexAnsi2Hex(c)) & 0xFFFFFFFFUL;
    return value;
}

// Bit n (1 to 32) of a value as '0' or '1'.
char BitOf(unsigned long value, int n)
{
    // A number outside 1 to 32 answers '0' instead of shifting by a negative or too large count.
    // Within the range bit 1 is the lowest: for value 5 and n 3, 5 >> 2 is 1 and the answer is
    // '1'.
    if (n < 1 || n > 32)
        return '0';
    return (value >> (n - 1)) & 1 ? '1' : '0';
}

// The writers write to a staged file of the private folder; its bytes then
// replace the output through platform::AtomicFile, opened first so that an
// output that cannot be written is refused before any work. Nothing stays
// behind when the write fails or is given up.
class ReplacedOutput {
public:
    // Without a staging name the target is not opened at all, and Ok() then reports false. Callers
    // must check Ok() before they hand Path() to a writer.
    ReplacedOutput(const std::string& target, const bkit::WritePermit& permit) : m_temp(StagingName())
    {
        if (!m_temp.empty())
            m_out.Open(target, permit);
    }
    ~ReplacedOutput()
    {
        // Runs after success and failure alike: the staged file is a working copy whose bytes
        // Commit() has already taken if they were wanted.
        if (!m_temp.empty())
            bkit::RemoveFile(m_temp, {});
    }
    bool Ok() const { return !m_temp.empty() && m_out.IsOpen(); }
    const char* Path() const { return m_temp.c_str(); }
    // The copy must succeed before the output is committed. A failed copy ends the expression
    // there, so a partly copied output is not put in place.
    bool Commit() { return m_out.CopyFrom(m_temp) && m_out.Commit(); }

private:
    std::string m_temp;
    platform::AtomicFile m_out;
};

// A field that the read-back lacks is passed over, so callers can list each name a device might
// have.
void RenameField(SvpData& data, const char* from, const char* to)
{
    if (SVFDataField* field = data.GetDataField(from))
        field->SetFieldName(to);
}

bool AllZero(SVFDataField* field)
{
    // Rows are numbered from 1. A null row counts as zero, and so does a field without rows, so a
    // true result does not prove that any data was read.
    for (int r = 1; r <= field->GetRowCount(); ++r) {
        BByteBuffer* row = field->GetRow(r);
        for (unsigned i = 0; row && i < row->GetTotalSize(); ++i)
            if (row->ReadData(static_cast<int>(i)))
                return false;
    }
    return true;
}

} // namespace

// The flag bits only chooses which not-found message is shown. A missing, unnamed or unreadable
// file is refused with -1, while a file that the codec cannot open or parse gives 0 and leaves the
// data that FreshReadBackData set up. Callers testing for a negative result therefore go on in
// that case, and their own extraction step decides.
int CMyListView::LoadReadBackFile(const char* file, bool bits)
{
    FreshReadBackData();
    if (!file || !*file || !IsFileReadable(file))
        return DataFileRefusal(Format(bits ? m_readOutTexts.bitsFileNotFound : m_readOutTexts.fileNotFound, Text(file)),
                               -1);
    SvpDataCodec reader;
    int rc = reader.InitSvpDataFile(file, m_context.g_strStartDir.c_str(), "READ");
    if (rc >= 0) {
        rc = reader.Read();
        reader.CloseFile();
        if (rc >= 0 && reader.GetSvpData()) {
            delete m_pReadBackData;
            // The codec is a local that ends with this method, so the view keeps a copy of its
            // data and not the codec's pointer.
            m_pReadBackData = new SvpData(reader.GetSvpData());
        }
    }
    return rc < 0 ? 0 : rc;
}

int CMyListView::SaveReadData(const char* readBackFile, std::string output, DeviceInfo* device, int protocol,
                              const char* package)
{
    // The writers below write the read-back's own target, which the chain
    // holds in use as its output.
    const bkit::PermitScope permit(DeviceFilePermit(output));
    const int loaded = LoadReadBackFile(readBackFile);
    if (loaded < 0)
        return loaded;
    if (!device)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", output, "Error Writing Read Back File."), -1);
    // Taken only after the load, because loading deletes the previous SvpData and puts another in
    // its place.
    SvpData* data = m_pReadBackData;
    const std::string& start = m_context.g_strStartDir;
    const std::string& work = m_context.g_strWorkingDir;
    const std::string& dbDir = m_context.g_strDatabaseDir;
    // The extension decides the whole route: .isc, the text and binary bitstream kinds, .xxx, and
    // JEDEC for whatever is left, which includes an output with no extension.
    const std::string ext = LowerExtension(output);
    const bool isc = ext == ".isc";
    const bool ascii = ext == ".rbt" || ext == ".rbka" || ext == ".mska";
    const bool binary = ext == ".bit" || ext == ".rbk" || ext == ".msk";
    const bool bitText = ext == ".xxx";

    ReplacedOutput out(output, DeviceFilePermit(output));
    // A bitstream's writer opens its output itself: one that cannot be
    // opened is the writer's failure.
    if (!out.Ok() && (ascii || binary))
        return DataFileRefusal(Format("File %s\r\n%s\r\n", output, "Error Writing Read Back File."), -1);
    if (!out.Ok())
        return DataFileRefusal(Format("\r\nFile %s\r\n%s\r\n", output,
                                      isc || bitText ? "ISC data file or path is invalid. Cannot open file."
                                                     : "JEDEC file or path is invalid. Cannot open file."),
                               -1);
    int rc = 0;
    if (isc) {
        const std::string entity = EntityText(*device);
        // Devices of other vendors are written to ISC straight from the fields. For this vendor
        // the data goes through a JEDEC file first and is converted from there.
        if (Text(device->GetVendor()) != "Pelmor") {
            std::string crc;
            for (int i = 0; i < data->GetDataFieldCount(); ++i) {
                SVFDataField* field = data->GetDataField(i);
                // The row pointer is put back to the start before the CRC is taken over the rows.
                // Only the first FuseArray_TDI field counts; without one the CRC text stays empty
                // and goes into the header that way.
                field->ResetRowPointer();
                if (Text(field->GetFieldName()) == "FuseArray_TDI") {
                    GetDataCRC("FuseArray_TDI", field, nullptr, nullptr, true, crc);
                    break;
                }
            }
            std::string header;
            // A configured note replaces the built header completely, so the CRC computed above
            // does not appear in it.
            if (m_readBackTexts.iscNote)
                header = base::FormatText(m_readBackTexts.iscNote, static_cast<int>(device->GetFuseNumber()));
            else
                BuildISCHeader(header, m_strIscCreator.c_str(), device->GetFuseNumber(), device->GetPON(), nullptr, 0,
                               crc.c_str());
            // The ID field is rebuilt from the device's own ID, but only if the read-back had one
            // to delete. The bytes go in highest first and are cut or padded with zeros to the ID
            // length: 0x01234567 gives 01 23 45 67 for 32 bits and gains a fifth byte 00 for 40
            // bits.
            if (data->DeleteDataField("ID")) {
                const unsigned long id = device->GetjtagDeviceID();
                std::vector<unsigned char> bytes{static_cast<unsigned char>(id >> 24), static_cast<unsigned char>(id >> 16),
                                                 static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id)};
                bytes.resize((device->GetIDLength() + 7) / 8, 0);
                SVFDataField* field = data->AddDataField();
                field->SetFieldName("ID");
                BByteBuffer* row = field->AddRow(device->GetIDLength());
                for (unsigned char b : bytes)
                    if (row)
                        row->WriteData(b);
            }
            rc = SVFPlus2ISC(data, header.c_str(), out.Path(), entity.c_str(), 0,
                             IsNarvFamily(device->GetFamily()) ? 1 : 0, m_strIscCreator.c_str());
            if (rc < 0)
                return DataFileRefusal(Format(m_readBackTexts.iscWriteFailure, output, "Error Writing ISC data file."),
                                       rc);
        } else {
            const std::string jedec = PrivateTempFolder() + "/tmp0.jed";
            rc = SVFPlus2JEDEC(jedec.c_str(), device, protocol, data, start.c_str(), work.c_str(), package,
                               dbDir.c_str(), nullptr, nullptr, false);
            if (rc >= 0)
                rc = JEDEC2ISC(jedec.c_str(), device, protocol, start.c_str(), work.c_str(), package, dbDir.c_str(),
                               entity.c_str(), out.Path(), 0,
                               m_readBackTexts.iscConversionCreator ? m_readBackTexts.iscConversionCreator
                                                                    : m_strIscCreator.c_str());
            // Removed before the result is looked at, so the intermediate file goes away on
            // failure too. By now JEDEC2ISC has finished reading it.
            bkit::RemoveFile(jedec, {});
            if (rc < 0)
                return DataFileRefusal(
                    Format(m_readBackTexts.iscConversionFailure, output, "Error Writing ISC data file."), rc);
        }
    } else if (ascii || binary) {
        // The extension selects the kind of bitstream, and the fields are renamed to match before
        // the generator runs. The renaming is done in m_pReadBackData itself, so the new names
        // stay there until the next load.
        const char* kind = nullptr;
        if (EndsWithNoCase(output, ascii ? ".rbt" : ".bit")) {
            kind = "Program";
        } else if (EndsWithNoCase(output, ascii ? ".rbka" : ".rbk")) {
            kind = "Read";
            RenameField(*data, "FuseArray_TDI", "FuseArray_TDO");
            RenameField(*data, "Control_Register_0_TDI", "Control_Register_0_TDO");
            RenameField(*data, "Control_Register_1_TDI", "Control_Register_1_TDO");
            RenameField(*data, "Usercode_TDI", "Usercode_TDO");
        } else {
            kind = "Read_Mask";
            RenameField(*data, "FuseArray_TDI", "FuseArray_MASK");
        }
        rc = XFPObjectFactory::GenerateBitstreamFile(*device, *data, m_context.g_strLogFileName.c_str(),
                                                     ascii ? "Bitstream ASCII" : "Bitstream Binary", out.Path(),
                                                     m_strBitstreamVersion.c_str(), kind, false, eCompressLeave,
                                                     eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
        if (rc < 0)
            return DataFileRefusal(Format("File %s\r\n%s\r\n", output, "Error Writing Read Back File."), rc);
    } else if (bitText) {
        rc = SVFPlus2XXX(out.Path(), device, data);
        if (rc < 0)
            return DataFileRefusal(Format("File %s\r\n%s\r\n", output, "Error Writing Read Back File."), rc);
    } else {
        // Asked before anything is written, so a No leaves the output as it was. The call may also
        // set the security level on the data, which the writer below then receives.
        if (int answer = AskAboutSecuredReadBack(device, data); answer < 0)
            return answer;
        // The JEDEC writers take the path they are given as the file's design
        // name, so they write the output itself; they too replace it only
        // once the file is complete.
        rc = SVFPlus2JEDEC(output.c_str(), device, protocol, data, start.c_str(), work.c_str(), package, dbDir.c_str(),
                           m_strJedecCreator.c_str(), nullptr, false);
        if (rc < 0)
            return DataFileRefusal(Format(m_readBackTexts.jedecWriteFailure, output, "Error Writing JEDEC File."), rc);
        // Leaves before the commit: the output was written directly, and committing here would
        // replace it with the staged file that this branch did not fill.
        return rc;
    }
    // The ISC, bitstream and .xxx branches meet here after their writer has reported success.
    // Until this point the output keeps its former content.
    if (!out.Commit())
        return DataFileRefusal(Format("\r\nFile %s\r\n%s\r\n", output, "The read-back file cannot be written."), -1);
    return rc;
}

// Returns -1 when the user declines and 0 otherwise. Families outside the test below are passed
// without a question and without a security level.
int CMyListView::AskAboutSecuredReadBack(DeviceInfo* device, SvpData* data)
{
    const std::string family = Text(device->GetFamily());
    if (!IsDunorFamily(family.c_str()) && family != "Tavrin" && family != "Tavrin-ES")
        return 0;
    const bool dunor2 = IsDirectSPIDevice(family.c_str()) == 3;
    SVFDataField* status = data->GetDataField("STATUS_BIT");
    BByteBuffer* row = status ? status->GetRow(1) : nullptr;
    if (row) {
        const unsigned char byte = row->ReadData(0);
        // Bit 0x80 of the first status byte marks a secured device, and 0x10 counts only for the
        // dunor2 kind. There 0x90 asks and sets level 3, 0x80 asks and sets 1, and 0x10 sets 2
        // without asking. For the other devices 0x90 sets 1.
        if (byte & 0x80) {
            if (!AskYesNo("The device secured. The readback data will contains all 0.\r\nDo you want to "
                                 "continue?\r\n"))
                return -1;
            data->SetSecurity(dunor2 && (byte & 0x10) ? 3 : 1);
        } else if (dunor2 && (byte & 0x10)) {
            data->SetSecurity(2);
        }
        return 0;
    }
    SVFDataField* fuses = data->GetDataField("FuseArray_TDI");
    // The guess from all-zero fuses is made only when the read-back has no status field at all. A
    // status field without a first row skips the question.
    if (!status && fuses && AllZero(fuses) &&
        !AskYesNo("The readback data contains all 0. The device might be secured.\r\nDo you want to continue?\r\n"))
        return -1;
    return 0;
}

// Read-back displays.

int CMyListView::DisplayID(const char* file, std::string& out)
{
    if (int rc = LoadReadBackFile(file); rc < 0)
        return rc;
    std::string text;
    if (SVFPlus2ID(m_pReadBackData, text) < 0)
        return DataFileRefusal(m_readOutTexts.idError, -1);
    out = text;
    DisplayMessage(m_context, Format("\r\n\t0x%s\r\n", text));
    return 0;
}

// The extracted register text is turned into a number and one bit of it, counted from 1, is
// returned as "0" or "1". The "0x0" in front appears in the message but not in out.
int CMyListView::DisplayDoneBit(const char* file, std::string& out, int bit)
{
    if (int rc = LoadReadBackFile(file); rc < 0)
        return rc;
    std::string text;
    if (SVFPlus2DONEBit(m_pReadBackData, text) < 0)
        return DataFileRefusal("\r\n\tError Read DONE bit\r\n", -1);
    out = std::string(1, BitOf(HexValue(text), bit));
    DisplayMessage(m_context, Format("\r\n\t0x0%s\r\n", out));
    return 0;
}

int CMyListView::DisplayStatusBit(const char* file, std::string& out, int bit)
{
    if (int rc = LoadReadBackFile(file, true); rc < 0)
        return rc;
    std::string text;
    if (SVFPlus2STATUSBit(m_pReadBackData, text) < 0)
        return DataFileRefusal("\r\n\tError Read Status bit\r\n", -1);
    // With bit -1 the whole text is returned as it was extracted, with "0x" before it. Any other
    // number picks one bit, so a set bit 3 gives "0x01" and a number outside 1 to 32 gives "0x00".
    // Nothing is displayed here; the caller gets the text through out.
    out = bit == -1 ? "0x" + text : std::string("0x0") + BitOf(HexValue(text), bit);
    return 0;
}

int CMyListView::DisplayConfigBits(const char* file, std::string& out, int bit)
{
    if (int rc = LoadReadBackFile(file, true); rc < 0)
        return rc;
    std::string text;
    if (SVFPlus2CONFIGBit(m_pReadBackData, text) < 0)
        return DataFileRefusal("\r\n\tError Read Config bits\r\n", -1);
    const unsigned long value = HexValue(text);
    // Any number below 1 asks for the whole register as eight digits, so 0x1A becomes
    // "0x0000001A". HexValue keeps the value within 32 bits, which is why 16 characters are
    // enough.
    if (bit < 1) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%.8lX", value);
        out = hex;
    } else {
        out = std::string("0x0") + BitOf(value, bit);
    }
    return 0;
}

int CMyListView::DisplayControlRegister(const char* file, std::string& out, int registerNumber)
{
    if (int rc = LoadReadBackFile(file, true); rc < 0)
        return rc;
    std::string text;
    if (SVFPlus2CONTROL(m_pReadBackData, text, registerNumber) < 0) {
        char message[64];
        std::snprintf(message, sizeof message, "\r\nError Read Control Register %d\r\n", registerNumber);
        return DataFileRefusal(message, -1);
    }
    char hex[16];
    // Eight digits without a "0x" prefix, unlike the configuration bits above, so a caller that
    // shows the value has to add its own.
    std::snprintf(hex, sizeof hex, "%.8lX", HexValue(text));
    out = hex;
    return 0;
}

int CMyListView::DisplayUsercode(const char* file, DeviceInfo* device, int protocol, std::string& out)
{
    int form = kUsercodeHex;
    const char* keys[] = {"HexaDecimal", "ASCII", "Decimal"};
    for (int i = 0; i < 3; ++i) {
        const std::string value = tarkon::ReadSetting(m_context, "DisplayUES Options", keys[i]);
        if (value.empty())
            form = kUsercodeHex;
        else if (value == "TRUE")
            form = i + 1;
    }
    if (int rc = LoadReadBackFile(file); rc < 0)
        return rc;
    std::string text;
    if (!device || SVFPlus2DISPLAYUSERCODE(device, protocol, m_pReadBackData, text) < 0)
        return DataFileRefusal(m_readOutTexts.usercodeError, -1);
    out = UsercodeForm(text, form);
    DisplayMessage(m_context, Format("\r\n\t%s\r\n", out));
    return 0;
}

int CMyListView::DisplayBoundaryScanRegister(const char* file, XcfChainDev* device)
{
    if (int rc = LoadReadBackFile(file); rc < 0)
        return rc;
    SVFDataField* field = m_pReadBackData->GetDataField("BSCAN_TDO");
    BByteBuffer* row = field ? field->GetRow(1) : nullptr;
    if (!row || !device)
        return DataFileRefusal("\r\n\tError Display Boundary Scan Register\r\n", -1);
    std::string text;
    // Each byte becomes two digits in the order the row holds them, so the bytes 0A FF give
    // "0AFF". The same text is stored in the device's option and shown in the message.
    for (unsigned i = 0; i < row->GetTotalSize(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", row->ReadData(static_cast<int>(i)));
        text += hex;
    }
    device->GetDeviceOption()->SetTDOIOVector(text.c_str());
    DisplayMessage(m_context, Format("\r\nBoundary Scan Register:\r\n\r\n\tTDO(%s)\r\n", text));
    return 0;
}

// The extension of kindFile decides what is calculated, while file is the read-back that supplies
// the data. The result pointer may be null, and it is written only when a value was obtained.
int CMyListView::DisplayChecksum(const char* kindFile, const char* file, DeviceInfo* device, int protocol,
                                 const char* package, unsigned long* result)
{
    const int loaded = LoadReadBackFile(file);
    if (loaded < 0)
        return loaded;
    const std::string kind = Text(kindFile);
    const std::string ext = LowerExtension(kind);
    const std::string& start = m_context.g_strStartDir;
    const std::string& work = m_context.g_strWorkingDir;
    const std::string& dbDir = m_context.g_strDatabaseDir;
    if (!device)
        return DataFileRefusal(m_readOutTexts.checksumError, -1);
    // The ISC value is found by a round trip: read-back to JEDEC, JEDEC to ISC, and ISC loaded
    // again to obtain its CRC. Each step runs only if the one before succeeded, and both
    // intermediate files are removed before a failure is reported.
    if (ext == ".isc") {
        const std::string jedec = PrivateTempFolder() + "/tmp0.jed";
        const std::string isc = PrivateTempFolder() + "/tmp0.isc";
        std::error_code ec;
        int rc = SVFPlus2JEDEC(jedec.c_str(), device, protocol, m_pReadBackData, start.c_str(), work.c_str(), package,
                               dbDir.c_str(), nullptr, nullptr, false);
        if (rc >= 0)
            rc = JEDEC2ISC(jedec.c_str(), device, protocol, start.c_str(), work.c_str(), package, dbDir.c_str(),
                           EntityText(*device).c_str(), isc.c_str(), 0, m_strIscCreator.c_str());
        bkit::RemoveFile(jedec, {});
        std::string crc;
        if (rc >= 0) {
            // The data can be reset here because the JEDEC file was already made from it.
            // Afterwards m_pReadBackData belongs to the ISC load and no longer holds the original
            // read-back.
            SvpData* data = FreshReadBackData();
            rc = ISC2SVFPlus(isc.c_str(), device, protocol, data, start.c_str(), work.c_str(), package, dbDir.c_str(),
                             EntityNames(*device), &crc, nullptr);
        }
        bkit::RemoveFile(isc, {});
        if (rc < 0)
            return DataFileRefusal(m_readOutTexts.dataCrcError, rc);
        if (!crc.empty()) {
            DisplayMessage(m_context, Format("\r\n\t0x%s\r\n", crc));
            if (result)
                *result = HexValue(crc);
        }
        return rc;
    }
    // For these kinds no checksum is calculated or displayed: the code of the load is returned and
    // result keeps its old value.
    if (ext == ".bit" || ext == ".rbt" || ext == ".msk")
        return loaded;
    unsigned long checksum = 0;
    const int rc = SVFPlus2CheckSum(checksum, device, protocol, m_pReadBackData, start.c_str(), work.c_str(), package,
                                    dbDir.c_str());
    if (rc < 0)
        return DataFileRefusal(m_readOutTexts.checksumError, rc);
    char text[32];
    // Four digits are a minimum and not a limit: 0x2F is shown as 0x002F and 0x1A2B3 in full.
    std::snprintf(text, sizeof text, "\r\n\t0x%04lX\r\n", checksum);
    DisplayMessage(m_context, text);
    if (result)
        *result = checksum;
    return rc;
}

} // namespace chainview
