/*
 * Turns an XcfProject into the XML text of a chain file and puts it at the output path. Write
 * chooses the way: DOM mode goes to WriteDOM, cipher mode hands the finished text to
 * WriteEnciphered, and plain mode commits it through the AtomicFile in m_output. WriteXCF builds
 * the text by walking from the project through chains, devices and loaders, and the helpers append
 * their elements in file order to one shared string through XcfText. SetOutputFile has to succeed
 * before a plain Write, and that write uses up m_output, so the next one needs a new SetOutputFile
 * call.
 */
#include "chain/XcfCodec.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfCipherWriter.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "platform/xmlwalker/XmlEscape.h"

namespace {

// Passed as the second argument of the ProcessException calls in SetOutputFile and Write.
constexpr unsigned int kGroup = 2;

// The chain-file text: one element per line, tabs for indentation, CR LF
// line ends, every model text escaped so that it reads back unchanged.
class XcfText {
public:
    // Keeps a reference and only ever appends: the string must outlive this object, and whatever
    // it already holds stays in front.
    explicit XcfText(std::string& out) : m_out(out) {}

    // Takes the text as it is, without escaping, since it may hold whole tags; callers escape the
    // model texts they put into it.
    void Line(int tabs, std::string_view text)
    {
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append(text);
        m_out.append("\r\n");
    }
    void Open(int tabs, std::string_view name) { Tag(tabs, "<", name, ">"); }
    void Close(int tabs, std::string_view name) { Tag(tabs, "</", name, ">"); }

    // Null is written like an empty string, as an element with no content. Use TextIf where an
    // empty value should leave no element at all.
    void Text(int tabs, std::string_view name, const char* value)
    {
        Begin(tabs, name);
        platform::AppendXmlEscaped(m_out, value ? value : "");
        End(name);
    }
    // Only when the text holds at least one character.
    void TextIf(int tabs, std::string_view name, const char* value)
    {
        if (value && *value)
            Text(tabs, name, value);
    }
    // Writes the value unescaped, so it suits only numbers and fixed words that cannot hold markup
    // characters.
    void Raw(int tabs, std::string_view name, std::string_view value)
    {
        Begin(tabs, name);
        m_out.append(value);
        End(name);
    }
    // 32-bit values above 2147483647 come out as the negative number of the
    // same bits, which the reader turns back.
    void Decimal(int tabs, std::string_view name, int64_t value)
    {
        // The step through uint32_t keeps the low 32 bits: 3000000000 is written as -1294967296,
        // while -1 stays -1.
        Raw(tabs, name, std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))));
    }
    // Pads to eight lower-case digits, so 0x1234 becomes 0x00001234.
    void Hex8(int tabs, std::string_view name, uint32_t value) { Raw(tabs, name, Hex("0x%08x", value)); }
    void Flag(int tabs, std::string_view name, bool value)
    {
        // A flag carries its value in an attribute of a self-closed element, unlike Text and Raw,
        // which put it between two tags.
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append("<").append(name).append(" value=\"").append(value ? "TRUE" : "FALSE").append("\"/>\r\n");
    }
    // False leaves no trace in the file; where an explicit FALSE matters, Flag is called instead.
    void FlagIf(int tabs, std::string_view name, bool value)
    {
        if (value)
            Flag(tabs, name, true);
    }

    // The format must take exactly one unsigned int. The longest result of the formats used here
    // is ten characters, such as 0x0012ab34, which fits the 16-byte buffer with its end mark.
    static std::string Hex(const char* format, uint32_t value)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned int>(value));
        return buffer;
    }
    // For texts placed inside a quoted attribute; null gives an empty one.
    static std::string Attr(const char* value) { return platform::XmlEscape(value ? value : "", true); }

private:
    // Open and Close differ only in the opening mark. Names are not escaped, so they must be plain
    // element names.
    void Tag(int tabs, std::string_view open, std::string_view name, std::string_view close)
    {
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append(open).append(name).append(close).append("\r\n");
    }
    // Begin adds no line end, so that the value follows the tag directly and gains no blanks that
    // would read back as part of it.
    void Begin(int tabs, std::string_view name)
    {
        m_out.append(static_cast<size_t>(tabs), '\t');
        m_out.append("<").append(name).append(">");
    }
    void End(std::string_view name) { m_out.append("</").append(name).append(">\r\n"); }

    // Owned by the caller; in WriteXCF it is the text argument.
    std::string& m_out;
};

// The value with six digits after the point, whatever the locale.
std::string Fixed(double value)
{
    // Large enough even for the biggest float, about 3.4e38: in hertz it has 45 digits before the
    // point, which makes 52 characters with the point and six decimals.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, res.ptr);
}

bool ReadsBackAs(const std::string& text, float mhz)
{
    // Runs the text through the parser of XcfDevOption itself, so the writer's check and
    // SetTCKFrequency cannot drift apart. The exact float comparison is intended: a nearly equal
    // value would change the setting with a save.
    XcfDevOption option;
    option.SetTCKFrequency(text.c_str());
    return option.GetTCKFrequency() == mhz;
}

// In MHz with six digits after the point, as peers expect; a frequency that
// form would round away (below one hertz, or finer than a hertz) goes in a
// form the reader takes back to the same value.
std::string Frequency(float mhz)
{
    // 25 MHz passes here as "25.000000 MHz". A quarter of a hertz, 0.00000025 MHz, becomes
    // "0.000000 MHz", reads back as 0 and goes on to the next form.
    const std::string inMHz = Fixed(static_cast<double>(mhz)) + " MHz";
    if (ReadsBackAs(inMHz, mhz))
        return inMHz;
    // The quarter hertz from above succeeds here as "0.250000 Hz".
    const std::string inHz = Fixed(static_cast<double>(mhz) * 1e6) + " Hz";
    if (ReadsBackAs(inHz, mhz))
        return inHz;
    // Without a precision to_chars gives the shortest digits that identify the float, with an
    // exponent if that is shorter. A value of 1e-13 MHz is "0.000000 Hz" in the form before and
    // ends up here as "1e-13 MHz".
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, mhz);
    return std::string(buffer, res.ptr) + " MHz";
}

// The part that chain devices and the devices of a loader have in common; flash devices write
// their own set of elements.
void WriteIdentity(XcfText& w, const XcfChainDev& d, int tabs)
{
    // Pos and Name are written whatever they hold, even an empty name; the texts around them are
    // left out when empty.
    w.Decimal(tabs, "Pos", d.GetPos());
    w.TextIf(tabs, "Ref", d.GetRef());
    w.TextIf(tabs, "Vendor", d.GetVendor());
    w.TextIf(tabs, "Family", d.GetFamily());
    w.Text(tabs, "Name", d.GetName());
    if (d.GetDeviceID() != 0)
        w.Hex8(tabs, "IDCode", d.GetDeviceID());
    // An instruction and its mask go together: with a zero instruction neither is written, but a
    // zero mask beside a nonzero instruction is.
    if (d.GetDeviceIDInst() != 0) {
        w.Hex8(tabs, "IDCodeInst", d.GetDeviceIDInst());
        w.Hex8(tabs, "IDCodeMask", d.GetDeviceIDMask());
    }
    if (d.GetDeviceUsercodeInst() != 0) {
        w.Hex8(tabs, "UserCodeInst", d.GetDeviceUsercodeInst());
        w.Hex8(tabs, "UserCodeMask", d.GetDeviceUsercodeMask());
    }
    w.TextIf(tabs, "Package", d.GetPackage());
    w.TextIf(tabs, "PON", d.GetPON());
    if (chain::NonEmpty(d.GetKestradSetting()))
        w.Line(tabs, "<MCtrl setting=\"" + XcfText::Attr(d.GetKestradSetting()) + "\"/>");
    // The bypass object is used without a null check, so every device must have one.
    const XcfDevBypass* bypass = d.GetByPass();
    // Both lengths start at -1, which stands for not set. Zero is a real length, so 0 and 0 still
    // write the element, while one unset length leaves out the whole of it.
    if (bypass->GetBypassLen() >= 0 && bypass->GetInstrLen() >= 0) {
        w.Open(tabs, "Bypass");
        w.Decimal(tabs + 1, "InstrLen", bypass->GetInstrLen());
        // Tests for null only, so an empty bit string still gives an empty InstrVal; BScanVal is
        // treated the same way.
        if (bypass->GetInstr())
            w.Text(tabs + 1, "InstrVal", bypass->GetInstr());
        w.Decimal(tabs + 1, "BScanLen", bypass->GetBypassLen());
        if (bypass->GetBypassVal())
            w.Text(tabs + 1, "BScanVal", bypass->GetBypassVal());
        w.Close(tabs, "Bypass");
    }
}

// full: a chain device's option; otherwise a loader device's, which has no
// debug mode and no sub-options.
template <class Encode>
void WriteOption(XcfText& w, const XcfDevOption& o, int tabs, bool full, Encode encode)
{
    // The element is written even if nothing follows inside it. The encode argument is called only
    // for the BEK file password, so it goes unused when full is false.
    w.Open(tabs, "Option");
    const int t = tabs + 1;
    w.TextIf(t, "SVFVendor", o.GetSVFVendor());
    // Repeated elements keep the order of the list, since the position is the only index the file
    // has for them; empty entries are skipped.
    for (int i = 0; i < o.GetIOStateCount(); ++i)
        w.TextIf(t, "IOState", o.GetIOState(i));
    if (o.GetPreloadLength() > 0)
        w.Decimal(t, "PreloadLength", o.GetPreloadLength());
    w.TextIf(t, "IOVectorData", o.GetIOVector());
    w.TextIf(t, "IOVectorMask", o.GetIOVectorMask());
    w.TextIf(t, "IOLVDSPair", o.GetIOLVDS());
    for (int i = 0; i < o.GetVectorFileCount(); ++i)
        w.TextIf(t, "IOVectorFile", o.GetIOVectorFile(i));
    w.TextIf(t, "BSDLFile", o.GetBSDLFile());
    w.FlagIf(t, "Reinitialize", o.IsReinitialize());
    w.FlagIf(t, "OverideUES", o.IsOverrideUES());
    if (full)
        w.FlagIf(t, "DebugMode", o.IsDebugMode() != 0);
    if (o.GetAutoIncrement() > 0)
        w.Decimal(t, "AutoIncrement", o.GetAutoIncrement());
    // Zero stands for no frequency, which is also what SetTCKFrequency stores when it cannot use a
    // number.
    if (o.GetTCKFrequency() > 0.0f)
        w.Raw(t, "TCKFrequency", Frequency(o.GetTCKFrequency()));
    w.TextIf(t, "SVFProcessor", o.GetSVFProcessor());
    w.TextIf(t, "Usercode", o.GetUSERCODE());
    w.TextIf(t, "AccessMode", o.GetAccessMode());

    if (full) {
        // The existence of a sub-option is itself a setting: an MDR option with all its texts
        // empty still writes an MDRMode element, and only a null one leaves it out. USFMode and
        // SECUREMode work alike.
        if (const MDROption* mdr = o.GetMDROption()) {
            const int m = t + 1;
            w.Open(t, "MDRMode");
            w.TextIf(m, "MDR_BSDLFile", mdr->GetBSDLFile());
            w.TextIf(m, "MDR_PROGRAMN", mdr->GetPROGRAMN());
            w.TextIf(m, "MDR_TRST", mdr->GetMDRTRST());
            w.TextIf(m, "MDR_IOState", mdr->GetMDRIOState());
            w.TextIf(m, "IOProgramVector", mdr->GetIOProgramVector());
            w.TextIf(m, "IOProgramMaskVector", mdr->GetIOProgramMaskVector());
            w.TextIf(m, "IOProgramHighVector", mdr->GetIOProgramHighVector());
            w.TextIf(m, "IOProgramLowVector", mdr->GetIOProgramLowVector());
            w.TextIf(m, "IOProgramDMaskVector", mdr->GetIOProgramDMaskVector());
            w.TextIf(m, "MDR_IOLVDSPair", mdr->GetIOLVDS());
            // A delay of 0 is a value and is written; a negative one means not set.
            if (mdr->GetMDRDelay() >= 0)
                w.Decimal(m, "MDR_Delay", mdr->GetMDRDelay());
            w.Close(t, "MDRMode");
        }
        if (const USFOption* usf = o.GetUSFOption()) {
            w.Open(t, "USFMode");
            w.TextIf(t + 1, "USFFile", usf->GetUSFFile());
            // Block 0 is a valid start, so only negative numbers are left out, and start and end
            // are judged separately.
            if (usf->GetStartEBR() >= 0)
                w.Decimal(t + 1, "USFStart", usf->GetStartEBR());
            if (usf->GetEndEBR() >= 0)
                w.Decimal(t + 1, "USFEnd", usf->GetEndEBR());
            w.Close(t, "USFMode");
        }
        if (const SecurityOption* s = o.GetSecurityOption()) {
            const int k = t + 1;
            w.Open(t, "SECUREMode");
            if (s->GetSecurityKeyDisplay() >= 0)
                w.Decimal(k, "KeyDisplay", s->GetSecurityKeyDisplay());
            // The two elements exclude each other: with the option set, Protect says "no" and a
            // protect key still held in memory is not written.
            if (s->GetProtectKeyOption())
                w.Raw(k, "Protect", "no");
            else
                w.TextIf(k, "ProtectKey", s->GetProtectKey());
            // A BEK file takes precedence over the keys: as soon as a file name is present,
            // neither the security key nor the original key is written.
            if (chain::NonEmpty(s->GetBEKFileName())) {
                w.Text(k, "BekFile", s->GetBEKFileName());
                // The password passes through EncodeString before it is written, whereas the keys
                // below are written as they are apart from XML escaping.
                if (chain::NonEmpty(s->GetBEKFilePassword()))
                    w.Text(k, "BekPass", encode(s->GetBEKFilePassword()));
            } else if (chain::NonEmpty(s->GetSecurityKey()) || chain::NonEmpty(s->GetOriginalSecurityKey())) {
                // Null becomes an empty view, so that the size tests below work on either key.
                const std::string_view key = s->GetSecurityKey() ? s->GetSecurityKey() : "";
                const std::string_view original = s->GetOriginalSecurityKey() ? s->GetOriginalSecurityKey() : "";
                // The joined form older programs read, where it reads back
                // unchanged; otherwise each key whole.
                const bool joined = (key.size() == 32 && original.size() == 32)
                    || (original.empty() && key.size() != 64);
                // Two keys of 32 characters join to 64, which can be split in the middle. A single
                // key of 64 would look just like such a pair, so it takes the other form, as does
                // a 16-character key with a 32-character original, whose border would be lost.
                if (joined) {
                    w.Text(k, "SecurityKey", (std::string(key) + std::string(original)).c_str());
                } else {
                    // The original key goes into an attribute and the key into the element
                    // content, so each is escaped for its own place.
                    std::string line = "<SecurityKey original=\"" + platform::XmlEscape(original, true) + "\">";
                    platform::AppendXmlEscaped(line, key);
                    w.Line(k, line + "</SecurityKey>");
                }
            }
            if (s->GetSecurityLock())
                w.Raw(k, "KeyLock", "yes");
            w.Close(t, "SECUREMode");
        }
    }
    w.Close(tabs, "Option");
}

// Writes the actions in list order. The list stores its selection as an index, which becomes a
// TRUE on the matching action; if the index fits none, all of them say FALSE.
void WriteActions(XcfText& w, const IscActionList& list, int tabs)
{
    w.Open(tabs, "ActionList");
    for (int a = 0; a < list.GetActionCount(); ++a) {
        const XcfAction* action = list.GetAction(a);
        const int n = action->GetNumberOfProcedure();
        // The end of the tag depends on the number of procedures: with none the action closes
        // itself, and the loop must then skip both the procedure list and the closing tag.
        std::string line = "<Action name=\"" + XcfText::Attr(action->GetActionName()) + "\"\tselected=\""
            + (a == list.GetSelectedAction() ? "TRUE" : "FALSE") + "\"\tproprietary=\""
            + (action->IsActionProprietary() ? "TRUE" : "FALSE") + "\"" + (n >= 1 ? " >" : " />");
        w.Line(tabs + 1, line);
        if (n < 1)
            continue;
        w.Line(tabs + 2, "<ProcedureList number_of_procedures=\"" + std::to_string(n) + "\">");
        // The options are written as at least two upper-case hex digits without a prefix, so 5
        // becomes 05.
        for (int i = 0; i < n; ++i)
            w.Line(tabs + 3, "<Procedure name=\"" + XcfText::Attr(action->GetProcedureName(i)) + "\"\t\toptions=\""
                                 + XcfText::Hex("%02X", action->GetProcOption(i)) + "\" />");
        w.Line(tabs + 2, "</ProcedureList>");
        w.Line(tabs + 1, "</Action>");
    }
    w.Close(tabs, "ActionList");
}

// Writes the Device element inside CPLDDevice or FPGADevice. The caller passes fpga only for the
// latter, as the local chain list is not reachable through XcfChainDev; with null that list is
// left out.
template <class Encode>
void WriteLoaderDevice(XcfText& w, const XcfChainDev& d, const XcfFPGADevice* fpga, Encode encode)
{
    const int t = 5;
    w.Open(4, "Device");
    WriteIdentity(w, d, t);
    w.TextIf(t, "File", d.GetFile());
    w.TextIf(t, "MaskFile", d.GetMaskFile());
    w.TextIf(t, "BSDLFilename", d.GetBSDLFile());
    w.TextIf(t, "FileTime", d.GetFileTime());
    w.TextIf(t, "JedecChecksum", d.GetJedecChecksum());
    w.TextIf(t, "Operation", d.GetOperation());
    if (fpga && !fpga->Get_LocalFPGAChain().empty()) {
        w.Open(t, "LocalChainList");
        for (const CLocalFPGAChain& entry : fpga->Get_LocalFPGAChain()) {
            // One LocalDevice tag spread over three lines, which XML allows between attributes;
            // only the last line closes it.
            w.Line(t + 1, "<LocalDevice index=\"" + std::to_string(entry.GetIndex()) + "\"");
            w.Line(t + 2, "name=\"" + XcfText::Attr(entry.GetName().c_str()) + "\"");
            w.Line(t + 2, "file=\"" + XcfText::Attr(entry.GetFile().c_str()) + "\"/>");
        }
        w.Close(t, "LocalChainList");
    }
    // False for full: DebugMode and the MDR, USF and security options are not written for a
    // loader's device.
    WriteOption(w, *d.GetDeviceOption(), t, false, encode);
    w.Close(4, "Device");
}

// A device of the flash chain ends with its ReInitialize line, by which the
// reader places it in the chain; the loader's own flash, outside any chain,
// has the line only when its flag is set, so that it reads back as the
// loader's flash, programmed from the loader's file, and not as a chain
// device of a file of its own.
void WriteFlashDevice(XcfText& w, const XcfFlashDevice& f, bool inChain)
{
    // Name lookup through base finds the accessors of XcfChainDev even where XcfFlashDevice
    // declares one of the same name, so replacing base by f could change which value is written.
    const XcfChainDev& base = f;
    const int t = 5;
    w.Open(3, "FlashDevice");
    w.Open(4, "Device");
    w.Decimal(t, "Pos", f.GetDevicePos());
    w.TextIf(t, "Vendor", f.GetVendor());
    w.TextIf(t, "Family", f.GetFamilyName());
    w.Text(t, "Name", f.GetName());
    w.TextIf(t, "PON", f.GetPON());
    // Padded to two digits only, unlike the device IDs written by Hex8: 0x16 stays 0x16.
    if (base.GetDeviceID() != 0)
        w.Raw(t, "IDCode", XcfText::Hex("0x%02x", base.GetDeviceID()));
    w.TextIf(t, "Package", base.GetPackage());
    w.TextIf(t, "Operation", base.GetOperation());
    w.TextIf(t, "AlgTemplate", f.GetAlgTemplate());
    w.TextIf(t, "File", base.GetFile());
    w.TextIf(t, "FileTime", base.GetFileTime());
    w.TextIf(t, "ReadBackFile", base.GetReadBackFile());
    // Six digits are a minimum: 0x10000 is written as 0x010000, and an address beyond 24 bits
    // simply takes more digits.
    w.Raw(t, "AddressBase", XcfText::Hex("0x%06X", f.GetAddressBase()));
    w.Raw(t, "EndAddress", XcfText::Hex("0x%06X", f.GetEndAddress()));
    w.Decimal(t, "DeviceSize", f.GetDeviceSize());
    w.Decimal(t, "DataSize", f.GetDataSize());
    w.Decimal(t, "NumberOfDevices", f.GetNumberFlash());
    w.FlagIf(t, "WEConnect", f.IsWEConnect());
    w.FlagIf(t, "BUSYConnect", f.IsBUSYConnect());
    w.FlagIf(t, "Secure", f.IsSecure());
    if (inChain)
        w.Flag(t, "ReInitialize", f.IsReinitialize());
    else
        w.FlagIf(t, "ReInitialize", f.IsReinitialize());
    w.Close(4, "Device");
    w.Close(3, "FlashDevice");
}

// Writes the loader's own settings first, then the CPLD, the flash devices and the FPGA, each only
// if the loader has it.
template <class Encode>
void WriteLoader(XcfText& w, const XcfFPGALoader& loader, Encode encode)
{
    w.Open(3, "FPGALoader");
    // Only turbo mode is named; any other mode leaves the element out.
    if (loader.IsTurboMode())
        w.Raw(4, "ProcessMode", "TURBO");
    w.FlagIf(4, "AdaptProgN", loader.IsToggleProgN());
    w.FlagIf(4, "ReErase", loader.IsReInitial());
    if (const XcfChainDev* cpld = loader.GetCPLDDeviceInfo()) {
        w.Open(3, "CPLDDevice");
        WriteLoaderDevice(w, *cpld, nullptr, encode);
        w.Close(3, "CPLDDevice");
    }
    // A file's flash device without its ReInitialize flag is read beside an
    // empty chain: the device is written then, or a save would lose it.
    if (const XcfFlashChain* chain = loader.GetFlashChainInfo(); chain && chain->GetDeviceCount() > 0) {
        // Each chain device gets a FlashDevice element of its own, in chain order. The loader's
        // single flash device is then not written, even if it is set.
        for (int i = 0; i < chain->GetDeviceCount(); ++i)
            WriteFlashDevice(w, *chain->GetDevice(i), true);
    } else if (const XcfFlashDevice* flash = loader.GetFlashDeviceInfo()) {
        WriteFlashDevice(w, *flash, false);
    }
    if (const XcfFPGADevice* fpga = loader.GetFPGADeviceInfo()) {
        w.Open(3, "FPGADevice");
        // The same object is passed twice: once as a plain chain device for the shared fields,
        // once for its local chain list.
        WriteLoaderDevice(w, *fpga, fpga, encode);
        w.Close(3, "FPGADevice");
    }
    w.Close(3, "FPGALoader");
}

// Writes one device of the main chain. It is the only caller that asks WriteOption for the full
// option, and the only place from which a loader is written, nested inside its device.
template <class Encode>
void WriteChainDevice(XcfText& w, const XcfChainDev& d, Encode encode)
{
    const int t = 3;
    w.Open(2, "Device");
    WriteIdentity(w, d, t);
    w.TextIf(t, "File", d.GetFile());
    w.TextIf(t, "ReadBackFile", d.GetReadBackFile());
    w.TextIf(t, "MaskFile", d.GetMaskFile());
    w.TextIf(t, "BSDLFilename", d.GetBSDLFile());
    // The checksum belongs to the data file and is written only beside it; a checksum of 0 counts
    // as none.
    if (chain::NonEmpty(d.GetISCDataFile())) {
        w.Text(t, "ISCDataFile", d.GetISCDataFile());
        if (d.GetISCDataFileCRC() != 0)
            w.Hex8(t, "ISCDataCRC", d.GetISCDataFileCRC());
    }
    w.TextIf(t, "ISCOutputDataFile", d.GetISCOutputDataFile());
    w.TextIf(t, "FileTime", d.GetFileTime());
    w.TextIf(t, "JedecChecksum", d.GetJedecChecksum());
    w.TextIf(t, "Operation", d.GetOperation());
    // Settings the reader takes, written so that a save keeps them.
    w.FlagIf(t, "ConditionalErase", d.GetConditionalErase());
    w.FlagIf(t, "ByteShiftCtrl", d.GetByteShiftControl());
    w.FlagIf(t, "AdaptProg", d.GetAdaptiveProgramming());
    // Status by bit is what every copied device has unless by pin was
    // chosen, and what a file without the choice reads as once copied: only
    // the pin choice needs writing.
    if (d.GetAdaptProgStatusPin()) {
        w.Open(t, "AdaptProgOption");
        w.Flag(t + 1, "AdaptProgPin", true);
        w.Close(t, "AdaptProgOption");
    }
    // A counter of 1 is left out as the ordinary case; every other number, 0 included, is written.
    if (d.GetTimeOutCounter() != 1)
        w.Decimal(t, "TimeOut", d.GetTimeOutCounter());
    if (const IscActionList* actions = d.GetActionList())
        WriteActions(w, *actions, t);
    WriteOption(w, *d.GetDeviceOption(), t, true, encode);
    if (const XcfFPGALoader* loader = d.GetFPGALoader())
        WriteLoader(w, *loader, encode);
    w.Close(2, "Device");
}

// True when the pin-setting reader gives the name back: at least one
// character, each printable, none a blank or the entry end ";".
bool PinNameReadsBack(const char* name)
{
    if (!chain::NonEmpty(name))
        return false;
    for (const char* c = name; *c; ++c) {
        // Without the cast, bytes from 128 up could be negative where char is signed; as unsigned
        // values they fall above 126 and are refused.
        const auto u = static_cast<unsigned char>(*c);
        // 33 to 126 are the visible ASCII characters, so "TRST" passes and "PIN 1" fails on its
        // blank. Markup characters such as "<" pass, because the caller escapes them.
        if (u < 33 || u > 126 || u == ';')
            return false;
    }
    return true;
}

void WriteProjectOptions(XcfText& w, const XcfProjectOption& o)
{
    w.Open(1, "ProjectOptions");
    // Tests for null only, so a mode set to an empty text is still written, as an empty element.
    if (o.GetProgramMode())
        w.Text(2, "Program", o.GetProgramMode());
    if (o.GetProcessType()) {
        w.Text(2, "Process", o.GetProcessType());
        // The position has a meaning only for this one process type, compared exactly and with
        // case; 0 is a valid position, a negative one is not written.
        if (std::string_view(o.GetProcessType()) == "SELECTED DEVICE" && o.GetDeviceSelectPos() >= 0)
            w.Decimal(3, "SelectedPos", o.GetDeviceSelectPos());
    }
    w.TextIf(2, "OperationOverride", o.GetOperationOverride());
    w.TextIf(2, "StartTAP", o.GetStartTAP());
    w.TextIf(2, "EndTAP", o.GetEndTAP());
    w.FlagIf(2, "AvoidTLR", o.IsAvoidTLR());
    w.FlagIf(2, "ContinueOnError", o.IsContinueOnError());
    w.FlagIf(2, "DeGlitch", o.IsDeGlitch());
    w.FlagIf(2, "DisableCheckBoard", o.IsDisableCheckConfig());
    // The reverse of FlagIf: here true is the unwritten case and only false appears in the file.
    if (!o.IsSequentialEnableDisable())
        w.Flag(2, "SequentializeEnableDisable", false);
    // Written in both states, so the file always says which one is meant.
    w.Flag(2, "VerifyUsercode", o.IsVerifyUsercode());
    w.FlagIf(2, "ParityCheck", o.IsParityCheck() != 0);
    // The default is 1; any other delay, 0 included, is kept.
    if (o.GetTCKDelay() != 1)
        w.Decimal(2, "TCKDelay", o.GetTCKDelay());
    // A name the pin-setting text cannot hold would make the whole file
    // unreadable; such a pin is left out, and with no pin left so is the
    // element (an empty one reads as no pins, so the next save would drop it).
    std::vector<std::string> pins;
    for (int i = 0; i < o.GetPinCount(); ++i) {
        if (!PinNameReadsBack(o.GetPinName(i)))
            continue;
        const eSignal s = o.GetPinState(i);
        // Any state other than HIGH and LOW is written as ABSENT. The semicolon ends the entry,
        // which is why a name must not contain one.
        const char* state = s == HIGH ? "HIGH;" : s == LOW ? "LOW;" : "ABSENT;";
        pins.push_back(platform::XmlEscape(o.GetPinName(i)) + "\t" + state);
    }
    // The pins are gathered first because only after the loop is it known whether the element is
    // needed at all.
    if (!pins.empty()) {
        w.Open(2, "PinSetting");
        for (const std::string& pin : pins)
            w.Line(3, pin);
        w.Close(2, "PinSetting");
    }
    w.Close(1, "ProjectOptions");
}

void WriteUSBOptions(XcfText& w, const XcfUSBOption& usb)
{
    // The port name decides over the whole element: without it the USB ID and the three connection
    // flags are not written either.
    if (!chain::NonEmpty(usb.GetPortName()))
        return;
    w.Open(1, "USBOptions");
    w.Text(2, "PortAdd", usb.GetPortName());
    w.TextIf(2, "USBID", usb.GetPhysicalPortName());
    w.FlagIf(2, "DONEConnect", usb.IsDONEConnect());
    w.FlagIf(2, "PROGConnect", usb.IsPROGConnect());
    w.FlagIf(2, "INITConnect", usb.IsINITConnect());
    w.Close(1, "USBOptions");
}

} // namespace

int XcfCodec::SetOutputFile(const char* path)
{
    // Drops any file still open from an earlier call before the new path is even checked, so a
    // failed call never leaves an old target to be written.
    m_output.reset();
    if (!path || !*path) {
        ProcessException(kErrOutput, kGroup, "");
        return kErrOutput;
    }
    // Stored before the file is opened: Write names this path in its error reports, and cipher
    // mode writes to it without using m_output.
    m_outputPath = path;
    // Held locally until it is open, so that m_output is set only to a file that opened
    // successfully.
    auto output = std::make_unique<platform::AtomicFile>();
    if (!output->Open(path)) {
        ProcessException(kErrOutput, kGroup, output->GetError().c_str());
        return kErrOutput;
    }
    m_output = std::move(output);
    return 0;
}

// Appends to text and returns 0 or a negative error code. After kErrForbiddenText the string holds
// the complete but unusable file, so a caller must drop it on any error. Reporting the error is
// left to Write.
int XcfCodec::WriteXCF(std::string& text)
{
    if (!m_project)
        return kErrNoProject;
    const XcfProject& p = *m_project;
    // Gives the free template functions access to EncodeString without making them members. It
    // captures this and is used only during this call.
    auto encode = [this](const char* s) { return EncodeString(s); };
    XcfText w(text);
    w.Line(0, "<?xml version='1.0' encoding='utf-8' ?>");
    w.Line(0, "<!DOCTYPE\t\tqorXCF\tSYSTEM\t\"QorXCF.dtd\" >");
    w.Line(0, "<qorXCF version=\"" + XcfText::Attr(p.GetVersion()) + "\">");
    w.Text(1, "Comment", p.GetComment());
    for (int c = 0; c < p.GetChainCount(); ++c) {
        const XcfChain* chain = p.GetChain(c);
        w.Open(1, "Chain");
        w.TextIf(2, "Comm", chain->GetComm());
        for (int i = 0; i < chain->GetDeviceCount(); ++i)
            WriteChainDevice(w, *chain->GetDevice(i), encode);
        w.Close(1, "Chain");
    }
    WriteProjectOptions(w, *p.GetOptions());
    WriteUSBOptions(w, *p.GetUSBOptions());
    w.Line(0, "</qorXCF>");
    // The layout itself uses only tabs and line ends: any other control byte
    // comes from a text of the project, and no reader could take the file.
    for (const char c : text)
        if (platform::IsXmlForbiddenByte(static_cast<unsigned char>(c)))
            return kErrForbiddenText;
    return 0;
}

int XcfCodec::Write()
{
    // DOM mode is checked first and therefore wins if cipher mode is set as well.
    if (m_domMode)
        return WriteDOM();
    const char* path = m_outputPath ? m_outputPath->c_str() : "";

    if (m_cipherMode) {
        m_output.reset(); // the cipher writes the target itself
        std::string text;
        if (const int rc = WriteXCF(text); rc < 0) {
            ProcessException(rc, kGroup, path);
            return rc;
        }
        return WriteEnciphered(text);
    }

    if (!m_output || !m_output->IsOpen()) {
        ProcessException(kErrOutput, kGroup, path);
        return kErrOutput;
    }
    // The whole text is built in memory before the first byte goes to the stream, so an error in
    // the project shows up while nothing has been written.
    std::string text;
    text.reserve(1 << 16);
    if (const int rc = WriteXCF(text); rc < 0) {
        m_output.reset(); // the target stays as it was
        ProcessException(rc, kGroup, path);
        return rc;
    }
    // The stream belongs to m_output and must not be used after the reset.
    std::FILE* stream = m_output->Stream();
    // Keys are readable by their owner only; rather no file than one that
    // shows them to others.
    if (chain::ChainHoldsSecrets(*m_project) && ::fchmod(::fileno(stream), S_IRUSR | S_IWUSR) != 0) {
        m_output.reset();
        ProcessException(kErrOutput, kGroup, path);
        return kErrOutput;
    }
    // The access rights are set before this line, so the keys are never in the file under wider
    // rights.
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // A short write skips the commit, so an incomplete text does not replace the target.
    const bool committed = written && m_output->Commit();
    // Copied now, because the reset on the next line destroys the object that holds the message.
    std::string error = m_output->GetError();
    m_output.reset();
    if (!committed) {
        ProcessException(kErrOutput, kGroup, error.empty() ? path : error.c_str());
        return kErrOutput;
    }
    return 0;
}
