// The generator dialog's flow and the checks of the data file's device
// against the database and the generic BSDL file.

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "base/TextFormat.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/generators/bsdl/AppBsdlGenerator.h"
#include "programs/tarkon/generators/bsdl/AppBsdlText.h"
#include "programs/tarkon/generators/bsdl/ScanPattern.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"

namespace appbsdl {

namespace {

// Holds the state behind the generator dialog: the edit texts, the members they are copied from or
// to, and the enabled flags. Choosing a data file runs CheckDataFile, which resolves the device
// named in its header to a database code name; choosing a BSDL file stores its entity name.
// Generate() takes both paths from the edits, lets CheckDeviceMatch compare the stored device with
// the entity, settles the output file, and then reads both files and writes the result, stopping
// at the first step that fails. CheckDeviceMatch depends on what the two choosing steps stored, so
// they have to come first.
constexpr const char* kNoDeviceName =
    "Device name not found in data file.\nRegenerate the data file using qorLEVER V3.1 SP1 or greater.\n\nQuesk2 "
    "devices require data files generated using qorLEVER V4.2 or greater.\nContact Brenvok Techsupport for an "
    "application specific BSDL files for Quesk2 devices.";

// The data file's kind by its extension, any case: "jed", "alt", "isc".
std::string DataKind(const std::string& path)
{
    if (ContainsNoCase(path, ".jed"))
        return "jed";
    if (ContainsNoCase(path, ".alt"))
        return "alt";
    if (ContainsNoCase(path, ".isc"))
        return "isc";
    // An empty kind makes CheckDataFile refuse the file before opening it.
    return {};
}

bool IsBsdlExtension(const std::string& ext)
{
    return EqualsNoCase(ext, "bsm") || EqualsNoCase(ext, "bsd");
}

// The device named in a data file's header; empty when none stands there.
std::string DataDeviceName(LineReader& in, bool jedec)
{
    // The name runs up to the asterisk that ends a JEDEC field, so "NOTE DEVICE NAME:
    // AB1234-5T100*" gives AB1234-5T100. The order matters: a pattern with a colon must stand
    // before the same one without it, or the colon would become part of the name.
    static const char* const jedecPatterns[] = {
        "NOTE DEVICE NAME: %[^'*']*",  "NOTE DEVICE_NAME :%[^'*']*",   "NOTE DEVICE NAME :%[^'*']*",
        "NOTE DEVICE_NAME: %[^'*']*",  "NOTE DEVICE BRENVOK :%[^'*']*", "NOTE DEVICE BRENVOK %[^'*']*",
        "NOTE DEVICE AMD :%[^'*']*",   "NOTE DEVICE AMD %[^'*']*",      "NOTE  Part Number :%[^'*']*"};
    static const char* const iscPatterns[] = {"-- DEVICE NAME :%[^'*']", "-- DEVICE_NAME :%[^'*']",
                                              "-- DEVICE NAME = %[^'*']", "-- DEVICE_NAME = %[^'*']"};
    std::string raw;
    std::vector<std::string> fields;
    while (in.Next(raw)) {
        const std::string line = Trim(raw);
        // An L field starts the fuse data, and the name belongs to the notes before it. Stopping
        // here also spares reading a long fuse map.
        if (jedec && line.rfind("L0", 0) == 0)
            return {};
        if (!jedec && (line == "IEEE_1532_Data" || line == "IEEE_1532_Data ("))
            return {};
        if (jedec) {
            for (const char* p : jedecPatterns)
                if (ScanLine(line, p, fields) >= 1)
                    return Trim(fields[0]);
        } else {
            for (const char* p : iscPatterns)
                if (ScanLine(line, p, fields) >= 1)
                    return Trim(fields[0]);
        }
    }
    return {};
}

// The IDCODE_REGISTER's bits, most significant first, as a number.
std::uint32_t IdcodeFromBits(const std::string& bits)
{
    // Quotes, blanks and & are skipped, so a VHDL string joined from pieces reads as one: "0001" &
    // "1010" gives 26. Any other character except 1 counts as 0, an X for a version bit included.
    // Beyond 32 bits the leading ones are shifted out.
    std::uint32_t v = 0;
    for (char c : bits)
        if (c != '"' && c != ' ' && c != '&')
            v = v << 1 | (c == '1' ? 1u : 0u);
    return v;
}

} // namespace

// Rewrites a part name to the form with XX in place of the speed grade and a short package code.
// AB1234-5FPBGA256C splits at its last dash, loses the 5, has FPBGA shortened to F and becomes
// AB1234-XXF256C. An underscore separates only when the name has no dash; a name with neither is
// returned unchanged.
std::string NormalizePartName(const std::string& name)
{
    std::size_t sep = name.find_last_of('-');
    if (sep == std::string::npos)
        sep = name.find_last_of('_');
    if (sep == std::string::npos)
        return name;
    const std::string cut = name.substr(0, sep);
    std::string tail = name.substr(sep + 1);
    // The speed grade in front, read as a number would be.
    std::size_t at = 0;
    while (at < tail.size() && std::isspace(static_cast<unsigned char>(tail[at])))
        ++at;
    std::size_t digits = at;
    if (digits < tail.size() && (tail[digits] == '+' || tail[digits] == '-'))
        ++digits;
    const std::size_t firstDigit = digits;
    while (digits < tail.size() && std::isdigit(static_cast<unsigned char>(tail[digits])))
        ++digits;
    // Blanks and a sign go only together with digits behind them; without a digit the tail stays
    // whole.
    if (digits > firstDigit)
        tail = tail.substr(digits);
    // A name that already carries XX loses it here and gets it back below, so AB1234-XXF256C comes
    // out unchanged.
    if (const auto xx = tail.find("XX"); xx != std::string::npos)
        tail.erase(xx, 2);
    static const char* const packages[][2] = {
        {"CSBGA", "M"}, {"FTBGA", "FT"}, {"FPBGA", "F"}, {"TQFP", "T"}, {"PQFP", "Q"}};
    // At most one package name is shortened; the first entry found in the tail ends the search.
    for (const auto& p : packages) {
        if (std::optional<std::string> replaced = ReplaceSubString(tail, p[0], p[1])) {
            tail = *replaced;
            break;
        }
    }
    std::string newTail = "-XX" + tail;
    // The limit holds for the new tail alone, its "-XX" included, and not for the part in front.
    if (newTail.size() > 31)
        newTail.resize(31);
    return cut + newTail;
}

std::optional<std::string> ReplaceSubString(const std::string& text, const std::string& pattern,
                                            const std::string& replacement)
{
    // Searching for an empty pattern would succeed at position 0 and put the replacement in front
    // of the text, so it counts as not found. Only the first occurrence is replaced.
    const std::size_t at = pattern.empty() ? std::string::npos : text.find(pattern);
    if (at == std::string::npos)
        return std::nullopt;
    return text.substr(0, at) + replacement + text.substr(at + pattern.size());
}

std::string BoxDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, so January 2026 arrives as 0 and 126 and prints
    // as 01 and 26.
    return base::FormatText("%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
}

AppBsdlGenerator::AppBsdlGenerator(tarkon::ShellContext& context) : m_context(context)
{
    // A replaceable member, so another way of opening the file can be set. A process number above
    // 0 means the start succeeded; View() treats an empty function as a failure.
    openEditor = [](const std::string& path) { return rules::StartProcess("xdg-open", {path}, std::string()) > 0; };
}

void AppBsdlGenerator::Box(const std::string& text)
{
    DisplayMessageBox(m_context, text);
}

void AppBsdlGenerator::PushMembers()
{
    // Copies one way only, from members to edits. Text that has not reached its member yet is
    // overwritten, so callers store it first or set the edit again afterwards.
    dataEdit = m_strDataFile;
    bsdlEdit = m_strBsdlFile;
    outputEdit = m_strOutputChoice;
}

void AppBsdlGenerator::Init()
{
    PushMembers();
    generateEnabled = viewEnabled = outputEnabled = false;
    // A file name left from before is checked again, and is cleared if it no longer passes.
    if (!m_strDataFile.empty())
        DataFileEdited(m_strDataFile);
    m_bConvertBidir = false;
}

void AppBsdlGenerator::BrowsedDataFile(const std::string& path)
{
    PushMembers();
    m_bHasPortGrouping = false;
    const std::filesystem::path p(path);
    m_strDataTitle = "_" + p.stem().string();
    // Set before the check because the "Unknown file type" box prints it; a file that passes has
    // it replaced by the recognised kind.
    m_strDataType = Extension(path);
    m_strDataFile = Trim(path);
    dataEdit = m_strDataFile;
    DataFileEdited(m_strDataFile);
    UpdateGenerateButton();
    BuildOutputFileName();
}

void AppBsdlGenerator::DataFileEdited(const std::string& text)
{
    dataEdit = text;
    m_strDataFile = text;
    if (text.empty())
        return;
    // CheckDataFile shows its own message, so a refusal only empties member and edit here. The
    // callers that run UpdateGenerateButton next thereby switch the button off.
    if (CheckDataFile(m_strDataFile)) {
        bsdlEnabled = true;
        PushMembers();
    } else {
        m_strDataFile.clear();
        dataEdit.clear();
    }
}

void AppBsdlGenerator::DataFileTyped(const std::string& text)
{
    DataFileEdited(text);
    UpdateGenerateButton();
    BuildOutputFileName();
}

void AppBsdlGenerator::BsdlFileTyped(const std::string& text)
{
    const std::string path = Trim(text);
    if (path.empty()) {
        bsdlEdit.clear();
        UpdateGenerateButton();
        return;
    }
    // A path that names no BSDL file with an entity leaves the edit on the
    // file the part name was read from, as a failed Browse does.
    bsdlEdit = m_strBsdlFile;
    BrowsedBsdlFile(path);
}

void AppBsdlGenerator::BrowsedBsdlFile(const std::string& path)
{
    m_strBsdlExt = Extension(path);
    const auto dot = path.find_last_of('.');
    const auto slash = path.find_last_of('/');
    // A dot counts only after the last slash: /w/ab1234.bsm gives /w/ab1234, while /w.d/ab1234 is
    // kept whole.
    m_strBsdlBase = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
    LineReader in(path);
    if (!in.IsOpen()) {
        Box("Invalid BSDL File");
        return;
    }
    std::string entity;
    // The extension in any case: ab1234.Bsm is a BSDL file too.
    if (IsBsdlExtension(m_strBsdlExt)) {
        std::string raw;
        std::vector<std::string> fields;
        while (in.Next(raw)) {
            // Upper case lets the keyword match however it is written. The entity name is raised
            // with it, and CheckDeviceMatch later compares that form exactly.
            const std::string m = Upper(Trim(raw));
            if (m.empty())
                continue;
            const int n = ScanLine(m, "ENTITY %s IS", fields);
            if (n >= 1) {
                entity = fields[0];
                break;
            }
            // A result of -1 ends the search; with no entity read, the message below follows.
            if (n == -1)
                break;
        }
    }
    if (entity.empty()) {
        Box("BSDL File Device Name Not Found");
        return;
    }
    // Stored only once an entity was found, so a failed choice keeps the previous entity, part
    // name and file together.
    m_strBsdlEntity = entity;
    m_strBsdlPartName = entity;
    m_strBsdlFile = path;
    bsdlEdit = path;
    UpdateGenerateButton();
    BuildOutputFileName();
}

void AppBsdlGenerator::UpdateGenerateButton()
{
    // The edits decide, not the members, because Generate() takes its paths from the edits.
    generateEnabled = !bsdlEdit.empty() && !dataEdit.empty();
}

void AppBsdlGenerator::BuildOutputFileName()
{
    if (bsdlEdit.empty())
        return;
    // The result goes beside the BSDL file with the data file's stem added: /w/ab1234.bsm with
    // design.jed gives /w/ab1234_design.bsm.
    m_strOutputFile = m_strBsdlBase + m_strDataTitle + "." + m_strBsdlExt;
    outputEnabled = true;
    outputEdit = m_strOutputFile;
}

void AppBsdlGenerator::BrowsedOutputFile(const std::string& path)
{
    m_strOutputFile = path;
    const std::string trimmed = Trim(path);
    outputEdit = trimmed;
    // Whether the file could be written, without creating or touching it.
    namespace fs = std::filesystem;
    // With an error code the file system calls report trouble as false instead of throwing.
    std::error_code ec;
    const fs::path target(trimmed);
    const bool exists = fs::exists(target, ec);
    // A bare file name has no parent path, so its folder is the working folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const bool writable = !trimmed.empty() && (exists ? ::access(trimmed.c_str(), W_OK) == 0
                                                      : fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0);
    // A folder can be writable as well, so it has to be ruled out separately.
    if (!writable || (exists && fs::is_directory(target, ec))) {
        Box("Invalid BSDL File");
        return;
    }
    // Reached only by a path that passed; after a refusal the edit shows the new text while the
    // earlier choice stands.
    m_strOutputChoice = trimmed;
}

bool AppBsdlGenerator::Generate()
{
    // What stands in the edits is what counts, so it is taken over before the checks, which read
    // the members.
    m_strDataFile = dataEdit;
    m_strBsdlFile = bsdlEdit;
    if (m_strBsdlFile.empty()) {
        Box("BSDL File is not available.");
        return false;
    }
    if (m_strDataFile.empty()) {
        Box("Data File is not available.");
        return false;
    }
    if (!CheckDeviceMatch()) {
        Box("Device in both files does not match.");
        return false;
    }
    m_strOutputFile = outputEdit;
    // This comes before the overwrite question, so the user is not asked about an output that is
    // refused anyway.
    if (svfgen::RefuseOutputs(m_context, {m_strOutputFile},
                              tarkon::GenerationInputs(m_strBsdlFile, nullptr, {m_strDataFile})))
        return false;
    std::error_code ec;
    if (!m_strOutputFile.empty() && std::filesystem::exists(m_strOutputFile, ec) &&
        !DisplayYesNoBox(m_context,
                         base::FormatText("%s\r\nThis file already exists\r\nOverwrite existing file?",
                                          m_strOutputFile.c_str())))
        return false;
    // The order is fixed by the short circuit: nothing is written unless both files were read. No
    // message is added here for a failing step.
    if (!ReadDataFile() || !ReadBsdlFile() || !WriteAppSpecificBsdl())
        return false;
    Box("Application Specific BSDL File Generation Successful.");
    viewEnabled = true;
    PushMembers();
    // PushMembers has just put the browsed choice into this edit; the path actually written must
    // replace it, since View() reads it from here.
    outputEdit = m_strOutputFile;
    return true;
}

void AppBsdlGenerator::View()
{
    m_strOutputFile = outputEdit;
    if (m_strOutputFile.empty())
        return;
    // A temporary reader tests whether the file opens and closes it again at the end of the
    // condition, before the editor starts.
    if (!LineReader(m_strOutputFile).IsOpen()) {
        Box(base::FormatText("\nError opening Application Specific BSDL file\n%s.\nFile not Opened.\n",
                             m_strOutputFile.c_str()));
        return;
    }
    if (!openEditor || !openEditor(m_strOutputFile))
        Box("Error launching external text editor to view file.\r\n");
}

void AppBsdlGenerator::Close()
{
    // The name is kept only if its file can be opened, so an output that was never generated is
    // forgotten.
    m_strOutputChoice = outputEdit;
    if (!m_strOutputChoice.empty() && !LineReader(m_strOutputChoice).IsOpen())
        m_strOutputChoice.clear();
}

// Reads the device name from the header and looks it up in the database, from the exact spelling
// to looser ones. Every failure shows its own message, so callers need not add one.
bool AppBsdlGenerator::CheckDataFile(std::string path)
{
    const std::string kind = path.empty() ? std::string() : DataKind(path);
    if (kind.empty()) {
        Box(base::FormatText("Unknown file type: .%s", m_strDataType.c_str()));
        return false;
    }
    LineReader in(path);
    if (!in.IsOpen()) {
        Box("Invalid Data File");
        return false;
    }
    const auto dot = path.find_last_of('.');
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    if (const auto slash = stem.find_last_of('/'); slash != std::string::npos)
        m_strDataTitle = "_" + stem.substr(slash + 1);
    // The previous file's results go before the header is read, so a header without a known device
    // leaves no code name for CheckDeviceMatch to use.
    m_strMatchedPartName.clear();
    m_strDataDeviceCode.clear();
    m_strDataType = kind;
    // The jed and alt kinds share the JEDEC patterns; isc has its own.
    const std::string name = DataDeviceName(in, kind != "isc");
    if (name.empty()) {
        Box(kNoDeviceName);
        return false;
    }
    m_strDataDeviceName = name;
    m_strDataDeviceLine = name;
    // An 'H' right before the last '-' (after the first character) goes.
    std::string part = Trim(name);
    // AB1234H-5T100 becomes AB1234-5T100. The loop runs from the end down to index 1, and the
    // break leaves any earlier H in place.
    for (std::size_t i = part.size(); i-- > 1;)
        if (part[i] == 'H' && i + 1 < part.size() && part[i + 1] == '-') {
            part.erase(i, 1);
            break;
        }
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* found = nullptr;
    // Each lookup runs only if those before it failed. AB1234-5FPBGA256C is tried as it stands, as
    // AB1234-XXF256C, with ES added, and then cut to AB1234 as part number, as device name and
    // with -ES. Without a database nothing is found and the message below appears.
    if (db) {
        found = db->GetDeviceWithCodeName(part.c_str());
        if (!found)
            found = db->GetDeviceWithPON(part.c_str(), false);
        const std::string normal = NormalizePartName(part);
        if (!found)
            found = db->GetDeviceWithPON(normal.c_str(), false);
        if (!found)
            found = db->GetDeviceWithPON((normal + "ES").c_str(), false);
        if (!found && part.find('-') != std::string::npos) {
            const std::string head = Trim(part.substr(0, part.find_last_of('-')));
            found = db->GetDeviceWithPON(head.c_str(), false);
            if (!found)
                found = db->GetDeviceWithName(head.c_str());
            if (!found)
                found = db->GetDeviceWithPON((head + "-ES").c_str(), false);
        }
    }
    if (!found) {
        Box("Unable to determine device,");
        return false;
    }
    // Building a string from a null pointer is undefined, so a missing code name becomes an empty
    // one, which CheckDeviceMatch turns down.
    m_strDataDeviceCode = found->GetCodeName() ? found->GetCodeName() : "";
    return true;
}

bool AppBsdlGenerator::CheckDeviceMatch()
{
    if (m_strDataFile.empty() || m_strBsdlFile.empty() || m_strDataDeviceCode.empty() || m_strBsdlPartName.empty())
        return false;
    const DeviceList* db = m_context.g_pDeviceList.get();
    const DeviceInfo* device = db ? db->GetDeviceWithCodeName(m_strDataDeviceCode.c_str()) : nullptr;
    if (device) {
        const PackageList* packages = device->GetDevicePackage();
        for (int i = 0; i < packages->GetPackageCount(); ++i) {
            const Package* package = packages->GetPackage(i);
            // A VHDL entity name cannot contain a dash, so the dashes become underscores before
            // the comparison.
            std::string pon = package && package->GetBackupPON() ? package->GetBackupPON() : "";
            for (char& c : pon)
                if (c == '-')
                    c = '_';
            if (pon == m_strBsdlPartName) {
                m_strMatchedPartName = pon;
                return true;
            }
            // An entity that names only part of the package's number also matches: AB1234 is found
            // in AB1234_XXF256C.
            if (pon.find(m_strBsdlPartName) != std::string::npos) {
                m_strMatchedPartName = m_strBsdlPartName;
                return true;
            }
        }
    }
    // When no package name fits, the BSDL file's own ID code can still tie the entity to a device.
    // GetBsdlAttribute reports a missing attribute as text containing "not found", which must not
    // be read as bits.
    const std::string idcode = GetBsdlAttribute(m_strBsdlFile, "IDCODE_REGISTER");
    if (db && !idcode.empty() && idcode.find("not found") == std::string::npos) {
        if (const DeviceInfo* byId = db->GetDeviceWithCommAndID("JTAG", IdcodeFromBits(idcode))) {
            // The way back from entity to part number: underscores become dashes again for the
            // database.
            std::string pon = m_strBsdlPartName;
            for (char& c : pon)
                if (c == '_')
                    c = '-';
            const DeviceInfo* byPart = db->GetDeviceWithPON(pon.c_str(), false);
            // The two entries need not be the same one; equal fuse numbers are enough to accept
            // the entity as the matched part name.
            if (byPart && byPart->GetFuseNumber() == byId->GetFuseNumber())
                m_strMatchedPartName = m_strBsdlPartName;
        }
    }
    // Files that share no part name are not for one device.
    return !m_strMatchedPartName.empty();
}

} // namespace appbsdl
