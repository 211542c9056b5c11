/*
 * Decodes a binary chain window file and builds one JTAG chain from it. The bytes are read
 * strictly in sequence, so the header has to be passed over field by field, according to its
 * version, before the device count can be found. Each record is read whole before its device is
 * created, then completed from the database, or as a generic bypass device when the database does
 * not know it. The reader keeps its own failure state, which the import tests between records and
 * once more at the end.
 */
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/Blanks.h"
#include "base/WholeFile.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace {

// A bounds-checked reader of the archive's little-endian values and
// length-prefixed strings: every read past the end fails and stays failed.
class ArchiveReader {
public:
    explicit ArchiveReader(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    bool Ok() const { return m_ok; }

    // The lowest byte comes first: 34 12 read with width 2 gives 0x1234. After a failure the
    // result is 0 and the position stays put.
    std::uint64_t Value(int width)
    {
        if (!Need(static_cast<std::size_t>(width)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(m_bytes[m_pos + static_cast<std::size_t>(i)]) << (8 * i);
        m_pos += static_cast<std::size_t>(width);
        return v;
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Value(1)); }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Value(2)); }
    // Goes through 32 unsigned bits so that FF FF FF FF becomes -1 and not 4294967295.
    std::int32_t Long() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value(4))); }
    void Words(int n)
    {
        for (int i = 0; i < n; ++i)
            Word();
    }

    std::string String()
    {
        bool wide = false;
        // The length takes the shortest form that holds it: one byte below FF, else FF and a word,
        // else FF FF FF and four bytes. FF 2C 01 announces 300 characters. The word FFFE instead
        // marks two-byte characters, and the length then starts anew: FF FE FF 03 announces three
        // of them, six bytes.
        std::uint64_t length = Byte();
        if (length == 0xFF) {
            length = Word();
            if (length == 0xFFFE) {
                wide = true;
                length = Byte();
                if (length == 0xFF) {
                    length = Word();
                    if (length == 0xFFFF)
                        length = static_cast<std::uint32_t>(Value(4));
                }
            } else if (length == 0xFFFF) {
                length = static_cast<std::uint32_t>(Value(4));
            }
        }
        // A length has at most 32 bits, so doubling it cannot overflow 64.
        const std::uint64_t bytes = wide ? length * 2 : length;
        // Tested before the loop, so that a false length cannot make the text grow beyond the
        // data.
        if (!m_ok || !Need(static_cast<std::size_t>(bytes)) || bytes > m_bytes.size())
            return {};
        std::string text;
        for (std::uint64_t i = 0; i < length; ++i) {
            const std::size_t at = m_pos + static_cast<std::size_t>(wide ? 2 * i : i);
            const unsigned code = wide ? m_bytes[at] | (m_bytes[at + 1] << 8) : m_bytes[at];
            // Two-byte characters above 0xFF have no place in the narrow text and become a
            // question mark.
            text.push_back(code < 0x100 ? static_cast<char>(code) : '?');
        }
        m_pos += static_cast<std::size_t>(bytes);
        return text;
    }
    void Skip(std::size_t n)
    {
        if (Need(n))
            m_pos += n;
    }

private:
    bool Need(std::size_t n)
    {
        // The position never exceeds the size, so the subtraction cannot wrap, whereas adding n to
        // the position could. No code sets m_ok back to true.
        if (!m_ok || n > m_bytes.size() - m_pos)
            m_ok = false;
        return m_ok;
    }

    std::vector<unsigned char> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Works by moving the reader; the values are dropped. The order of the steps is the order of the
// fields, and a wrong step would shift everything after it. Running off the end shows later in the
// reader's Ok.
void SkipHeader(ArchiveReader& in)
{
    in.Words(6);
    const unsigned version = in.Word();
    if (version != 1)
        in.Words(3);
    // Version 3 has a shorter block here than the later versions, and these two tests exclude each
    // other. The others add up: version 5 reads three words, the longer block and one more long.
    if (version == 3) {
        in.Words(2), in.Long(), in.String();
    }
    if (version > 3) {
        in.Words(5), in.Long(), in.String();
    }
    if (version > 4)
        in.Long();
    if (version > 5)
        in.Word();
    if (version > 6)
        in.Words(2);
    if (version > 7)
        in.Word();
    if (version > 8) {
        in.Word();
        for (int i = 0; i < 8; ++i)
            in.String();
    }
    if (version > 9)
        in.String();
    if (version > 10) {
        in.Word(), in.String(), in.Long(), in.Word();
    }
    if (version > 11)
        in.Words(4);
    if (version > 12)
        in.Word();
    if (version > 13)
        in.Words(3);
    if (version > 14)
        in.Word();
    if (version > 6) {
        const std::int32_t n = in.Long();
        // The count comes from the file, so the loop also ends once the data runs out. Each entry
        // is a long, a size and that many bytes; a negative size skips nothing.
        for (std::int32_t i = 0; i < n && in.Ok(); ++i) {
            in.Long();
            const std::int32_t m = in.Long();
            if (m < 0)
                continue;
            in.Skip(static_cast<std::size_t>(m));
        }
    }
}

struct WchRecord {
    // Used when the database does not know the device; otherwise the database supplies the length.
    std::uint16_t irLength = 0;
    bool secure = false;
    std::string name, reference, file;
    char letter = 0;
};

WchRecord ReadRecord(ArchiveReader& in)
{
    WchRecord r;
    r.irLength = in.Word();
    const std::uint16_t secureA = in.Word();
    const std::uint16_t secureB = in.Word();
    // Both words are read beforehand, as a short-circuited read would leave the second one in the
    // stream.
    r.secure = secureA || secureB;
    r.name = in.String();
    r.letter = static_cast<char>(in.Byte());
    r.reference = in.String();
    // A 'V' in this byte is followed by an extra word, which has to be consumed to reach the file
    // name.
    if (in.Byte() == 'V')
        in.Word();
    r.file = in.String();
    // Read to bring the position to the end of the record; its text is not kept.
    in.String();
    return r;
}

// Letters are compared exactly, and secure makes a difference for 'P' alone. An unlisted letter
// gives no value, and the import then asks the user.
std::optional<const char*> OperationOfLetter(char letter, bool secure)
{
    switch (letter) {
    case 'P':
        return secure ? "Erase,Program,Verify,Secure" : "Erase,Program,Verify";
    case 'V':
        return "Verify Only";
    case 'U':
        return "Display USERCODE";
    case 'R':
        return "Read and Save JEDEC";
    case 'E':
        return "Erase Only";
    case 'M':
        return "Display ID";
    case 'X':
        return "Secure Device";
    case 'N':
        return "Bypass";
    default:
        return std::nullopt;
    }
}

std::string JdfName(const std::string& name)
{
    // Cut at the first colon, then at the first blank: "ab12:x y" gives "AB12.JDF".
    std::string base = name.substr(0, name.find(':'));
    base = base.substr(0, base.find(' '));
    std::string jdf = std::string(bkit::Trim(base + ".JDF"));
    std::transform(jdf.begin(), jdf.end(), jdf.begin(), [](unsigned char c) { return std::toupper(c); });
    return jdf;
}

void CompleteKnown(const DeviceList& db, XcfChainDev& device, const DeviceInfo& info, const std::string& jdf,
                   char letter)
{
    device.SetName(info.GetCodeName());
    device.SetDeviceID(info.GetjtagDeviceID());
    device.SetFamily(info.GetFamily());
    device.SetVendor(info.GetVendor());
    const PackageList* packages = info.GetDevicePackage();
    // The package belonging to the JDF file goes first, then the first one listed; with neither,
    // the package is not set here.
    if (const char* type = packages->GetPackageTypeWithJDFFile(jdf.c_str())) {
        const char* pon = packages->GetPackagePONWithJDFFile(jdf.c_str());
        device.SetPackage(type);
        device.SetPON(pon ? pon : "");
    } else if (const Package* first = packages->GetPackage(0)) {
        device.SetPackage(first->GetType());
        device.SetPON(first->GetPON());
    }
    // The letter 'N' stands for bypass in OperationOfLetter and turns off the family's bypass
    // instruction.
    tarkon::ApplyLegacyBypass(db, device, info, letter != 'N');
}

void CompleteUnknown(XcfChainDev& device, std::uint16_t irLength)
{
    device.SetName("JTAG-NOP");
    device.SetDeviceID(0);
    device.SetFamily("Generic JTAG Device");
    device.SetVendor("");
    device.SetPackage("All");
    XcfDevBypass* bypass = device.GetByPass();
    bypass->SetInstrLen(irLength);
    // The record's length is all that is known of the device, so the instruction is that many
    // ones: 5 gives "11111".
    std::string ones(irLength, '1');
    std::string zero = "0";
    bypass->SetInstr(ones.data());
    bypass->SetBypassLen(1);
    bypass->SetBypassVal(zero.data());
    // Replaces the operation the import set from the letter, as this runs after it.
    device.SetOperation("Bypass");
}

int Report(tarkon::ShellContext& context, const char* text, int code)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
    return code;
}

} // namespace

int ImportWchFile(tarkon::ShellContext& context, const std::string& path, XcfProject* project)
{
    std::string bytes;
    const bkit::WholeFile read = bkit::ReadRegularFile(path, bytes, kMaxLegacyChainFile);
    // A null project is reported like an unreadable file; a file of the wrong kind or size gets an
    // additional message first.
    if (read != bkit::WholeFile::kRead || !project) {
        if (read == bkit::WholeFile::kNotRegular || read == bkit::WholeFile::kTooLarge)
            DisplayMessage(context, "File " + path + " " + bkit::WholeFileProblem(read, kMaxLegacyChainFile) + ".\r\n");
        return Report(context, ".wch file cannot open!\r\n", kImportCannotOpen);
    }
    ArchiveReader in(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    SkipHeader(in);
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    // If the header ran past the end, this reads 0, the loop is not entered and the final test
    // reports the damage.
    const std::uint16_t count = in.Word();
    for (int i = 0; i < 4; ++i)
        in.Long();
    in.Byte();
    const DeviceList* db = context.g_pDeviceList.get();
    for (int i = 0; i < count && in.Ok(); ++i) {
        // A word stands between records, so the first has none before it.
        if (i > 0)
            in.Word();
        const WchRecord r = ReadRecord(in);
        // Leaves before a device is made from a half-read record; the devices already complete
        // stay in the chain.
        if (!in.Ok())
            break;
        XcfChainDev* device = chain->NewDevice();
        device->SetPos(static_cast<uint16_t>(i + 1));
        device->SetRef(r.reference.c_str());
        device->SetReadBackFile("");
        device->SetMaskFile("");
        device->SetFile(r.file.c_str());
        if (r.file.empty()) {
            device->SetFileTime("");
            device->SetJedecChecksum("");
        } else {
            tarkon::ApplyDataFileStamp(*device, r.file);
        }
        std::optional<const char*> op = OperationOfLetter(r.letter, r.secure);
        if (!op) {
            char question[128];
            std::snprintf(question, sizeof question,
                          "Operation: %c not supported in this Version!\r\n\tUse JPV instead?\r\n", r.letter);
            // Declining ends the import, with the devices so far, including this one, left in the
            // project.
            if (!DisplayYesNoBox(context, question))
                return kImportBadOperation;
            op = "Erase,Program,Verify";
        }
        device->SetOperation(*op);
        const std::string jdf = JdfName(r.name);
        // Without a database, info stays null and every device is completed as a generic one. A
        // non-null info therefore also means that db can be dereferenced below.
        const DeviceInfo* info = db ? db->GetDeviceWithCodeName(r.name.c_str()) : nullptr;
        if (!info && db)
            info = db->GetDeviceWithJDFFileName(jdf.c_str());
        if (info)
            CompleteKnown(*db, *device, *info, jdf, r.letter);
        else
            CompleteUnknown(*device, r.irLength);
        // Comes after the completion, which sets the family that the reinitialize option depends
        // on; a generic device skips that option.
        tarkon::ApplyLegacyOptionDefaults(db, *device, info != nullptr);
    }
    if (!in.Ok())
        return Report(context, ".wch file is damaged: it ends inside a record.\r\n", kImportBadOperation);
    return kImportOk;
}
