/*
 * Turns a text chain description into the chains and devices of a project. The text is first split
 * into records, one per line that is not blank. A first pass over the records checks codes and
 * files and settles which interface the chain uses, without touching the project. A second pass
 * creates the chains and completes each device from the database, the data file and the caller's
 * flavour. An error in the second pass ends the import at once and leaves what was built so far in
 * the project.
 */
#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "base/Blanks.h"
#include "base/WholeFile.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/import/LegacyPartNames.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace {

using Predicate = int (*)(const char*);

struct OperationCode {
    const char* zev;
    const char* jtag;
    bool needsFile;
};

// The position of an entry is the code number used throughout, and kPredicates is indexed by it: a
// new code needs an entry at the same place in both tables.
constexpr OperationCode kCodes[] = {
    {"PV", "JPV", true}, {"PVS", "JPVS", true}, {"V", "JV", true}, {"C", "JC", true},
    {"RS", "JRS", true}, {"E", "JE", false},    {"NOP", "JNOP", false},
};

int IsChecksumOrCrc(const char* name) { return IsCalculateChecksumInst(name) || IsCalculateDataCRCInst(name); }

// In the order of kCodes: "C" is entry 3 there and so picks IsChecksumOrCrc here.
constexpr Predicate kPredicates[] = {IsProgramInst,   IsProgramSecureInst, IsVerifyOnlyInst, IsChecksumOrCrc,
                                     IsReadandSaveInst, IsEraseOnlyInst,   IsBypassInst};

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char above 0x7F can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The index of a code in kCodes, or -1.
int CodeIndex(const std::string& code, bool* zev = nullptr)
{
    // Case does not matter: "jpv" becomes "JPV" and gives 0 with *zev false. An empty code matches
    // no entry and gives -1; *zev is then left as it was.
    const std::string upper = Upper(code);
    for (int i = 0; i < static_cast<int>(std::size(kCodes)); ++i) {
        if (upper == kCodes[i].zev || upper == kCodes[i].jtag) {
            if (zev)
                *zev = upper == kCodes[i].zev;
            return i;
        }
    }
    return -1;
}

// One line of the file, split into its fields.
struct Record {
    // For a device line, file is the third field alone, while rest runs from that field to the end
    // of the line. "JTAG JNOP 8 (0) (101)" gives the file "8" and the rest "8 (0) (101)".
    enum Kind { kEmpty, kComment, kSeparator, kDevice } kind = kEmpty;
    std::string device, code, file, rest, comment;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

Record ParseLine(const std::string& line)
{
    Record r;
    // A comment must start in the first column. After a leading blank, the "//" is taken as a
    // device field.
    if (line.size() >= 2 && line[0] == '/' && line[1] == '/') {
        r.kind = Record::kComment;
        const std::string_view trimmed = bkit::TrimSpace(line);
        r.comment = std::string(trimmed.substr(std::min<std::size_t>(2, trimmed.size())));
        return r;
    }
    std::vector<std::string> fields;
    std::size_t i = 0;
    std::size_t restStart = std::string::npos;
    while (i < line.size() && fields.size() < 3) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        // Remembers where the third field begins, since the generic entry's bypass text may hold
        // blanks and go on past that field.
        if (fields.size() == 2)
            restStart = i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        fields.push_back(line.substr(start, i - start));
    }
    if (fields.empty())
        return r;
    r.device = fields[0];
    r.code = fields.size() > 1 ? fields[1] : "";
    r.file = fields.size() > 2 ? fields[2] : "";
    if (restStart != std::string::npos)
        r.rest = std::string(bkit::TrimSpace(std::string_view(line).substr(restStart)));
    // The separator is recognised in any case, whereas the generic device names are compared
    // exactly.
    r.kind = Upper(r.device) == "CHAIN-M" ? Record::kSeparator : Record::kDevice;
    return r;
}

bool ReadRecords(const std::string& path, std::vector<Record>& records)
{
    std::string text;
    if (bkit::ReadRegularFile(path, text, kMaxLegacyChainFile) != bkit::WholeFile::kRead)
        return false;
    // Lines of blanks alone say nothing; the records kept are bounded by the
    // text they come from.
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack its newline; it then ends with the text, and end + 1 below ends
        // the loop. A carriage return before the newline counts as a blank in ParseLine.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        Record r = ParseLine(text.substr(at, end - at));
        at = end + 1;
        if (r.kind != Record::kEmpty)
            records.push_back(std::move(r));
    }
    return true;
}

// The database name of a device field.
std::string MappedName(const std::string& field)
{
    if (field == "JTAG" || field == "BSDL")
        return "JTAG-NOP";
    if (field == "SVF" || field == "XSVF")
        return "JTAG-SVF";
    // "3256A" is looked up as "3256"; the suffix exists in the file's spelling of the part and not
    // in the name returned.
    if (field == std::string(tarkon::kJtagVariantPart) + tarkon::kJtagVariantSuffix)
        return tarkon::kJtagVariantPart;
    return tarkon::CurrentPartName(field);
}

bool IsGenericField(const std::string& field)
{
    // BuildDevice leaves the vendor empty for these four names, although its own generic branch is
    // taken for "JTAG" alone.
    return field == "JTAG" || field == "BSDL" || field == "SVF" || field == "XSVF";
}

// Pass 1: the interface of an ordinary file, or the mixed flag.
int Validate(const std::vector<Record>& records, bool& zevChain, bool& jtagChain, bool& mixed)
{
    // These two remember parts that fit one interface only. The chain flags hold the present
    // choice, which a dual device may have made provisionally.
    bool zevSeen = false;
    bool jtagSeen = false;
    for (const Record& r : records) {
        if (r.kind == Record::kSeparator) {
            // The first separator settles the matter, so the records after it are not looked at
            // here. This is why BuildDevice has to look the code up again.
            zevChain = jtagChain = false;
            mixed = true;
            return kImportOk;
        }
        if (r.kind != Record::kDevice)
            continue;
        bool zevCode = false;
        const int code = CodeIndex(r.code, &zevCode);
        if (code < 0)
            return kImportBadOperation;
        // Erase and no-operation codes do without a file; the other codes need a third field on
        // the line.
        if (r.file.empty() && kCodes[code].needsFile)
            return kImportNoDataFile;
        if (r.device == "JTAG") {
            if (zevChain)
                return kImportMixedInterfaces;
            jtagChain = true;
        } else if (IsZEVDevice(r.device.c_str())) {
            if (jtagSeen)
                return kImportMixedInterfaces;
            zevSeen = zevChain = true;
            jtagChain = false;
        } else if (!IsDualDevice(r.device.c_str())) {
            if (zevSeen)
                return kImportMixedInterfaces;
            jtagSeen = jtagChain = true;
            zevChain = false;
        } else if (!zevChain && !jtagChain) {
            // A dual device decides by the spelling of its code while nothing else has: "PV" gives
            // ZEV, "JPV" gives JTAG. A later part of the other interface alone may still replace
            // this choice.
            if (zevCode)
                zevChain = true;
            else
                jtagChain = true;
        }
    }
    return kImportOk;
}

// The first family operation that the code's predicate accepts, or null.
const char* ChooseOperation(const DeviceList& db, const DeviceInfo& info, int code)
{
    const FamilyList* family = db.GetFamily(info.GetFamily());
    if (!family)
        return nullptr;
    // The family's own order decides when several operations fit. The code must be a valid index,
    // which the caller has checked; on null the caller leaves the device's operation alone.
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        const char* op = family->GetOperation(i);
        if (op && kPredicates[code](op))
            return op;
    }
    return nullptr;
}

// The generic entry's instruction-register length and instruction.
bool ParseGenericBypass(const std::string& text, int& length, std::string& instruction, bool firstParens)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // The length runs up to the first blank or opening parenthesis. "8(10110011)" gives the tokens
    // "8" and "10110011"; "8(0)101)" gives "8", "0" and "101".
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '(')
        ++i;
    tokens.push_back(text.substr(0, i));
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ')' || text[i] == '(' || text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t start = i;
        // Only a closing parenthesis ends a token here, so blanks inside it are kept.
        while (i < text.size() && text[i] != ')')
            ++i;
        tokens.push_back(text.substr(start, i - start));
    }
    // An instruction register is a few hundred bits at the most.
    if (tokens[0].empty() || tokens[0].size() > 5 || !std::all_of(tokens[0].begin(), tokens[0].end(), ::isdigit))
        return false;
    // The check above lets through one to five digits, at most 99999, so stoi can neither overflow
    // nor fail.
    length = std::stoi(tokens[0]);
    const std::size_t at = firstParens ? 1 : 2;
    // Without an instruction in the text, all ones are used: a bare "8" gives "11111111".
    instruction = tokens.size() > at && !tokens[at].empty() ? tokens[at] : std::string(static_cast<std::size_t>(length), '1');
    return true;
}

void SetPackage(XcfChainDev& device, const DeviceInfo& info, const std::string* jdf, bool setting)
{
    const PackageList* packages = info.GetDevicePackage();
    auto programmerSetting = [&device, setting](const char* text) {
        // A missing or empty setting becomes eight zeros, and nothing is written unless the
        // flavour asks for it.
        if (setting)
            device.SetKestradSetting(text && *text ? text : "00000000");
    };
    // A device found through its JDF name takes the package belonging to that file; one found by
    // code name takes the first package listed.
    if (jdf) {
        const char* type = packages->GetPackageTypeWithJDFFile(jdf->c_str());
        const char* pon = packages->GetPackagePONWithJDFFile(jdf->c_str());
        device.SetPackage(type ? type : "");
        device.SetPON(pon ? pon : "");
        programmerSetting(packages->GetKestradSettingWithJDFFile(jdf->c_str()));
        return;
    }
    if (const Package* first = packages->GetPackage(0)) {
        device.SetPackage(first->GetType());
        device.SetPON(first->GetPON());
        programmerSetting(first->GetKestradSetting());
        return;
    }
    device.SetPackage("All");
    device.SetPON("");
}

// Pass 2 for one device record.
int BuildDevice(const DeviceList& db, XcfChain& chain, XcfChainDev& device, const Record& r, const DldFlavour& flavour)
{
    const std::string name = MappedName(r.device);
    // Has to come before the lookup, which uses the device's interface as part of its key. Dual
    // devices are filed under "DUAL" whatever chain they are in.
    device.SetComm(IsDualDevice(name.c_str()) ? "DUAL" : chain.GetComm());
    const DeviceInfo* info = db.GetDeviceWithCommAndCodeName(device.GetComm(), name.c_str());
    std::string jdf;
    bool byJdf = false;
    if (!info) {
        // The fallback name is the part up to the first blank, in upper case: "ab12 x" gives
        // "AB12.JDF".
        jdf = Upper(std::string(bkit::Trim(name.substr(0, name.find(' '))) ) + ".JDF");
        info = db.GetDeviceWithJDFFileName(jdf.c_str());
        byJdf = info != nullptr;
    }
    if (!info)
        return kImportUnknownDevice;
    const int code = CodeIndex(r.code);
    if (code < 0)
        return kImportBadOperation;
    const bool generic = r.device == "JTAG";
    device.SetName(info->GetCodeName());
    if (generic) {
        int length = 0;
        std::string instruction;
        if (!ParseGenericBypass(r.rest, length, instruction, flavour.instructionInFirstParens))
            return kImportNoDataFile;
        device.SetDeviceID(0);
        XcfDevBypass* bypass = device.GetByPass();
        bypass->SetInstrLen(length);
        bypass->SetInstr(instruction.data());
        const bool wide = flavour.wideBypassFamily && IsZelmoPlusFamily(info->GetFamily()) != 0;
        std::string value = wide ? "00" : "0";
        bypass->SetBypassLen(wide ? 2 : 1);
        bypass->SetBypassVal(value.data());
        // Set before ChooseOperation runs below, so that an operation found there replaces it and
        // "Bypass" stays when none is found.
        if (flavour.presetBypass)
            device.SetOperation("Bypass");
    } else {
        // The ID follows the interface of the chain and not that of the device, because a dual
        // device can sit in either kind. The null test is needed as a std::string cannot be built
        // from a null pointer.
        const bool zev = std::string(chain.GetComm() ? chain.GetComm() : "") == "ZEV";
        device.SetDeviceID(zev ? info->GetqorDeviceID() : info->GetjtagDeviceID());
        const std::string upper = Upper(r.code);
        // The two no-operation codes turn the family's bypass instruction off, which leaves all
        // ones unless a custom pattern applies.
        tarkon::ApplyLegacyBypass(db, device, *info, upper != "NOP" && upper != "JNOP", flavour.customBypassPattern,
                                  flavour.wideBypassFamily);
        device.SetFile(r.file.c_str());
        device.SetReadBackFile("");
        device.SetMaskFile("");
        tarkon::ApplyDataFileStamp(device, r.file);
    }
    const std::string access = info->GetAccess() ? info->GetAccess() : "";
    if (access == "JTAG/CPU")
        device.GetDeviceOption()->SetAccessMode("EE");
    else if (access == "JTAG/SERIAL" || (flavour.byteWideJtag && access == "JTAG/BYTEWIDE"))
        device.GetDeviceOption()->SetAccessMode("JTAG");
    if (const char* op = ChooseOperation(db, *info, code))
        device.SetOperation(op);
    // Must precede ApplyLegacyOptionDefaults, which reads the family back from the device to set
    // the reinitialize option.
    device.SetFamily(info->GetFamily());
    SetPackage(device, *info, byJdf ? &jdf : nullptr, flavour.programmerSetting);
    device.SetVendor(IsGenericField(r.device) ? "" : info->GetVendor());
    tarkon::ApplyLegacyOptionDefaults(&db, device, true);
    return kImportOk;
}

} // namespace

int ImportDldFile(tarkon::ShellContext& context, const std::string& path, XcfProject* project,
                  const DldFlavour& flavour)
{
    std::vector<Record> records;
    if (!project || !ReadRecords(path, records))
        return kImportCannotOpen;
    bool zevChain = false, jtagChain = false, mixed = false;
    // Checked before the first chain is created, so a file refused here leaves the project as it
    // was.
    if (int rc = Validate(records, zevChain, jtagChain, mixed); rc < 0)
        return rc;
    // Reached with no flag set when the file holds no device line and no separator, for example
    // comments alone.
    if (!zevChain && !jtagChain && !mixed)
        return kImportNoDevice;
    const DeviceList* db = context.g_pDeviceList.get();
    if (!db)
        return kImportUnknownDevice;

    XcfChain* chain = project->NewChain();
    // In a mixed file the devices before the first separator form the ZEV chain, and each
    // separator opens a JTAG chain.
    chain->SetComm(zevChain || mixed ? "ZEV" : "JTAG");
    int counter = 0;
    for (const Record& r : records) {
        switch (r.kind) {
        case Record::kComment:
            project->SetComment(r.comment.c_str());
            break;
        case Record::kSeparator:
            if (!mixed)
                break;
            chain = project->NewChain();
            chain->SetComm("JTAG");
            // Positions count from 1 within each chain, not through the whole file.
            counter = 0;
            break;
        case Record::kDevice: {
            XcfChainDev* device = chain->NewDevice();
            device->SetPos(static_cast<uint16_t>(++counter));
            device->SetRef("");
            if (int rc = BuildDevice(*db, *chain, *device, r, flavour); rc < 0)
                return rc;
            break;
        }
        case Record::kEmpty:
            break;
        }
    }
    return kImportOk;
}
