/*
 * Holds the logic of three device option dialogs without their windows: the device support tree,
 * the user flash PROM file and the MDR bitstream options. Free functions walk the device database
 * and measure PROM files. For the MDR options, BitstreamOptionsModel owns a working option and a
 * backup and borrows two pages. The GPIO page reads its pins from a BSDL file and writes itself
 * into the working option. The editor page then supplies the custom I/O vectors, unless the QorEN
 * signal is used. Refusals are told in a message box and returned as false.
 */
#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bsdl/BScanParser.h"
#include "bsdl/BScanPinMap.h"
#include "bsdl/BsdlTypes.h"
#include "chain/XcfDevOption.h"
#include "dataconv/hex/HexReaders.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "platform/xmlwalker/XmlWalker.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// A null text becomes an empty one, because building a std::string from a null pointer is
// undefined.
std::string Text(const char* text)
{
    return text ? text : "";
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Changes the letters a to z only, whatever the locale; all other bytes pass as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

// A null database gives an empty list. Null families, devices and packages are skipped rather than
// ending the walk, so a gap in the database costs just its own node.
std::vector<SupportNode> DeviceSupportTree(const DeviceList* database)
{
    std::vector<SupportNode> families;
    for (int f = 0; database && f < database->GetFamilyCount(); ++f) {
        const FamilyList* fam = database->GetFamily(f);
        if (!fam || IsHidenFamily(fam))
            continue;
        SupportNode family{Text(fam->GetName()), {}};
        for (int d = 0; d < fam->GetDeviceCount(); ++d) {
            const DeviceInfo* dev = fam->GetDevice(d);
            if (!dev)
                continue;
            SupportNode device{Text(dev->GetCodeName()), {}};
            const PackageList* packages = dev->GetDevicePackage();
            for (int p = 0; p < packages->GetPackageCount(); ++p)
                if (const Package* pkg = packages->GetPackage(p))
                    device.children.push_back({Text(pkg->GetType()) + "---" + Text(pkg->GetPON()), {}});
            family.children.push_back(std::move(device));
        }
        families.push_back(std::move(family));
    }
    return families;
}

std::uint64_t MeasurePromText(const char* text, std::size_t size)
{
    std::uint64_t characters = 0;
    for (std::size_t i = 0; i < size; ++i)
        if (!XmlWalker::IsWhiteSpace(text[i]))
            ++characters;
    // Two digits make one byte, and an odd last one is dropped: "FF 0" has three characters that
    // count and gives 1.
    return characters / 2;
}

std::uint64_t MeasurePromFile(const std::string& path)
{
    // Hex files are converted first, because the size wanted is that of the data they describe,
    // not of their text. A failed conversion gives 0, which UserFlashModel::OnOK refuses.
    if (IsITELAndMOTFile(path.c_str()) >= 0) {
        std::vector<std::uint8_t> image;
        std::uint64_t lowest = 0;
        return HexFileImage(path.c_str(), image, &lowest) == kHexOk ? image.size() : 0;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    if (Contains(path, ".TXT") || Contains(path, ".txt") || Contains(path, ".MEM") || Contains(path, ".mem")) {
        std::uint64_t bytes = 0;
        bool half = false;
        char buffer[65536];
        // The last read usually comes up short and sets the fail state, but gcount still tells how
        // many characters arrived. Without that second test the tail of the file would not be
        // counted.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            for (std::streamsize i = 0; i < in.gcount(); ++i) {
                if (XmlWalker::IsWhiteSpace(buffer[i]))
                    continue;
                // A byte counts when its second digit arrives. The half flag lives outside the
                // read loop, so a pair split between two buffers still counts once; "A1 B" gives
                // 1.
                bytes += half ? 1 : 0;
                half = !half;
            }
        }
        return bytes;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Returns false so that a check can show its message and refuse in one statement.
bool UserFlashModel::Fail(const std::string& text)
{
    DisplayMessageBox(m_context, text);
    return false;
}

void UserFlashModel::OnInitDialog()
{
    if (m_strPromFile.empty())
        return;
    // Set before the file is opened, so the field still shows the name of a file that has gone,
    // while the cleared m_strPromFile makes OnOK ask for a new one.
    shownFile = m_strPromFile;
    if (!std::ifstream(m_strPromFile, std::ios::binary)) {
        m_strPromFile.clear();
        m_nFileSize = 0;
        return;
    }
    m_nFileSize = MeasurePromFile(m_strPromFile);
}

void UserFlashModel::OnBrowse(const std::string& chosen)
{
    const std::string path = Trimmed(chosen);
    // The name must contain one of these extensions. A refused name also clears the file held so
    // far, whereas a missing file, tested next, leaves it in place.
    bool known = false;
    for (const char* ext : {".HEX", ".hex", ".MCS", ".mcs", ".BIT", ".bit", ".BIN", ".bin", ".TXT", ".txt", ".XTEK",
                            ".xtek", ".MEM", ".mem"})
        known = known || Contains(path, ext);
    if (!known) {
        Fail("PROM file is invalid.\r\n");
        m_strPromFile.clear();
        return;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        Fail("PROM file is invalid.\r\n");
        return;
    }
    m_strPromFile = path;
    shownFile = path;
    // The file exists but can't be opened: its name stays on show, and the empty m_strPromFile
    // keeps OnOK from accepting it.
    if (!std::ifstream(path, std::ios::binary)) {
        m_strPromFile.clear();
        return;
    }
    m_nFileSize = MeasurePromFile(path);
}

// The checks run in a fixed order and stop at the first failure, so the user sees one message at a
// time. It relies on m_nFileSize from OnInitDialog or OnBrowse and doesn't measure the file again.
bool UserFlashModel::OnOK(int startSelection, int endSelection)
{
    shownFile = m_strPromFile;
    m_strPromFile = Trimmed(m_strPromFile);
    if (m_strPromFile.empty())
        return Fail("Please Enter the PROM File.\r\n");
    if (startSelection < 0)
        return Fail("Please Select The Starting EBR Block.\r\n");
    if (endSelection < 0)
        return Fail("Please Select The Ending EBR Block.\r\n");
    m_nStartEBR = startSelection;
    m_nEndEBR = endSelection;
    // Equal selections pass and mean a range of one block.
    if (m_nEndEBR < m_nStartEBR)
        return Fail("The Starting EBR Block can not bigger than the Ending EBR Block.\r\n");
    // MeasurePromFile answers 0 for an empty file and for one it could not read or convert, so
    // they are all stopped here.
    if (m_nFileSize == 0)
        return Fail("Please Enter the PROM File.\r\n");
    // The limit itself is allowed: 1000000 bytes pass, 1000001 do not.
    if (m_nFileSize > kMostBytes)
        return Fail("Please enter an integer between 0 and 1000000.\r\n");
    return true;
}

MdrGpioPageModel::MdrGpioPageModel(tarkon::ShellContext& context) : m_context(context) {}

// Defined here because the unique_ptr to BScanParser needs the complete type to delete it, and the
// header only declares the class.
MdrGpioPageModel::~MdrGpioPageModel() = default;

bool MdrGpioPageModel::Fail(const std::string& text)
{
    DisplayMessageBox(m_context, text + "\r\n");
    return false;
}

// Must run before OnInitDialog, which builds the pin list, the selections and the delay text from
// these members. The package pin count is also what ReadBsdl checks a BSDL file against.
void MdrGpioPageModel::Preset(const MDROption& option, int boundaryLength, int packagePins)
{
    m_strBsdlFile = Text(option.GetBSDLFile());
    m_nBoundaryLength = boundaryLength;
    m_nPackagePins = packagePins;
    m_nDelay = option.GetMDRDelay();
    m_strProgramnPin = Text(option.GetPROGRAMN());
    m_strIOState = Text(option.GetMDRIOState());
    // Any text other than "QorEN", an empty one included, opens the page in GPIO mode.
    m_bUseGpio = m_strProgramnPin != kQorEN;
    const std::string trst = Upper(Text(option.GetMDRTRST()));
    m_bUseTrst = trst == "TRUE";
}

// The page's own flag is only raised here; OnInitDialog lowers it. The owner's callback hears both
// values.
void MdrGpioPageModel::SetModified(bool modified)
{
    if (modified)
        m_bModified = true;
    if (setModified)
        setModified(modified);
}

// Parses the file, checks it against the package and lists the pins that can drive PROGRAMN. With
// anyType false only inout ports qualify. Results go into the caller's objects, which may be
// partly filled when it returns false.
bool MdrGpioPageModel::ReadBsdl(const std::string& path, bool anyType, std::unique_ptr<BScanParser>& parser,
                                std::vector<GpioPin>& listed)
{
    parser = std::make_unique<BScanParser>();
    if (parser->Initialize(path.c_str(), m_context.g_strStartDir.c_str()) < 0)
        return Fail("BScan register not found.");
    const int rc = parser->Read();
    // Closed before the result is looked at, so a failed read doesn't leave the file open.
    parser->CloseFile();
    if (rc < 0)
        return Fail("BSDL file is not valid.");
    BScanPinMap* map = parser->GetPinMap();
    if (!map)
        return Fail("Error Reading BScan Register file.");
    // Kept for the end: a wrong pin count is reported ahead of a missing boundary-scan register.
    const bool noCells = map->GetBScanLength() == 0;
    if (map->GetNumberOfPins() != m_nPackagePins)
        return Fail("Pins Number doesn't match selected device package.");
    listed.clear();
    // Pins are numbered from 1, so the last index is the count itself.
    for (int i = 1; i <= map->GetNumberOfPins(); ++i) {
        const char* pin = map->GetPinName(i);
        if (!pin)
            continue;
        const int n = map->GetPinNumber(pin);
        if (!map->HasBScanCell(n) || map->IsNegativeElement(n) || (!anyType && map->GetPortType(n) != ePortInout))
            continue;
        const std::string port = Text(map->GetPortName(n));
        char index[32];
        std::snprintf(index, sizeof index, "Index: %d", map->GetPinIndexwPortName(port.c_str()));
        // The port goes in upper case because the searches for the PROGRAMN pin compare exactly.
        listed.push_back({Upper(port), "Pin Name: " + std::string(pin), index});
    }
    if (noCells)
        return Fail("BScan register not found.");
    return true;
}

bool MdrGpioPageModel::OnInitDialog()
{
    m_bModified = false;
    pins.clear();
    pinSelection = -1;
    states = {"Dynamic IO", "Custom"};
    stateSelection = 0;
    if (!m_strBsdlFile.empty()) {
        if (!ReadBsdl(m_strBsdlFile, false, m_pParser, pins))
            return false;
        // The first pin stands in when the stored one isn't listed. That is also the case for
        // "QorEN", whose small letters can't match an upper-case port.
        pinSelection = pins.empty() ? -1 : 0;
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i].port == m_strProgramnPin) {
                pinSelection = static_cast<int>(i);
                break;
            }
    }
    if (!m_strIOState.empty()) {
        // A stored state that isn't in the list falls back to entry 0, "Dynamic IO".
        stateSelection = 0;
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i] == m_strIOState)
                stateSelection = static_cast<int>(i);
    }
    // A negative delay leaves the box empty.
    delayText = m_nDelay >= 0 ? std::to_string(m_nDelay) : std::string();
    SetModified(false);
    return true;
}

bool MdrGpioPageModel::OnBrowse(const std::string& path)
{
    if (path.empty())
        return false;
    // Read into locals, so a file that is refused leaves the page's pins, parser and file name
    // untouched.
    std::unique_ptr<BScanParser> parser;
    std::vector<GpioPin> listed;
    if (!ReadBsdl(path, true, parser, listed))
        return false;
    m_pParser = std::move(parser);
    pins = std::move(listed);
    // The default pin depends on the boundary length given to Preset: 610 and 690 take PL10B,
    // others PL5A. If the file doesn't list that port, the first pin is used, and with no pins the
    // name becomes empty.
    m_strProgramnPin = m_nBoundaryLength == 610 || m_nBoundaryLength == 690 ? "PL10B" : "PL5A";
    pinSelection = pins.empty() ? -1 : 0;
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].port == m_strProgramnPin) {
            pinSelection = static_cast<int>(i);
            break;
        }
    m_strProgramnPin = pinSelection >= 0 ? pins[static_cast<std::size_t>(pinSelection)].port : std::string();
    SetModified(true);
    m_strBsdlFile = path;
    return true;
}

void MdrGpioPageModel::OnUseGpio()
{
    m_bUseGpio = true;
    SetModified(true);
}

// The chosen pin is kept, so going back to GPIO finds it again; OnApply writes QorEN in its place.
void MdrGpioPageModel::OnUseQorEN()
{
    m_bUseGpio = false;
    SetModified(true);
}

void MdrGpioPageModel::OnSelectPin(int i)
{
    if (i < 0 || i >= static_cast<int>(pins.size()))
        return;
    pinSelection = i;
    m_strProgramnPin = pins[static_cast<std::size_t>(i)].port;
    SetModified(true);
}

void MdrGpioPageModel::OnSelectIOState(int i)
{
    if (i < 0 || i >= static_cast<int>(states.size()))
        return;
    stateSelection = i;
    m_strIOState = states[static_cast<std::size_t>(i)];
    SetModified(true);
}

void MdrGpioPageModel::OnUseTrst(bool on)
{
    m_bUseTrst = on;
    SetModified(true);
}

// Only the text is kept here. m_nDelay stays at the last stored value until OnApply, so typing "3"
// and then "2" over a stored 2 answers true, then false. Text without a number reads as 0.
bool MdrGpioPageModel::OnChangeDelay(const std::string& text)
{
    delayText = text;
    return std::strtoul(text.c_str(), nullptr, 10) != static_cast<unsigned long>(m_nDelay);
}

std::string MdrGpioPageModel::IoProgramVector(int boundaryLength)
{
    struct Row {
        int length, digits, position;
        char digit;
    };
    // One hexadecimal digit covers four cells, rounded up: 290 cells need 73 digits. The position
    // counts from 1 at the left, so the vector for 290 is twelve zeros, an 8 and sixty zeros.
    static const Row kRows[] = {
        {290, 73, 13, '8'}, {386, 97, 15, '2'}, {498, 125, 19, '8'}, {610, 153, 22, '2'}, {690, 173, 26, '8'}};
    for (const Row& r : kRows) {
        if (r.length != boundaryLength)
            continue;
        std::string digits(static_cast<std::size_t>(r.digits), '0');
        digits[static_cast<std::size_t>(r.position - 1)] = r.digit;
        return "0x" + digits;
    }
    return {};
}

// False has two meanings: in GPIO mode without a BSDL file nothing was stored, in QorEN mode the
// page was stored. A caller that cares has to look at the option's PROGRAMN.
bool MdrGpioPageModel::OnApply(MDROption* option)
{
    if (m_bUseGpio && m_strBsdlFile.empty())
        return Fail("Please Select The BSDL File.");
    if (option) {
        option->SetBSDLFile(m_strBsdlFile.c_str());
        option->SetMDRTRST(m_bUseTrst ? "TRUE" : "FALSE");
        if (m_bUseGpio) {
            // The list's selection wins over the remembered name, so what the user sees selected
            // is what is stored.
            if (pinSelection >= 0 && pinSelection < static_cast<int>(pins.size()))
                m_strProgramnPin = pins[static_cast<std::size_t>(pinSelection)].port;
            option->SetPROGRAMN(m_strProgramnPin.c_str());
        } else {
            option->SetPROGRAMN(kQorEN);
        }
        if (stateSelection >= 0 && stateSelection < static_cast<int>(states.size()))
            m_strIOState = states[static_cast<std::size_t>(stateSelection)];
        option->SetMDRIOState(m_strIOState.c_str());
        m_nDelay = static_cast<int>(std::strtoul(delayText.c_str(), nullptr, 10));
        option->SetMDRDelay(m_nDelay);
        const std::string vector = IoProgramVector(m_nBoundaryLength);
        // The same text serves as vector and mask. A length without a row leaves the option's
        // vectors as they are.
        if (!vector.empty()) {
            option->SetIOProgramVector(vector.c_str());
            option->SetIOProgramMaskVector(vector.c_str());
        }
    }
    return m_bUseGpio;
}

// Packs the digits into bytes from the left, then reads bits from the right. "0x0102" with length
// 16 gives the bytes 1 and 2, so cell 1 (from the 2) and cell 8 (from the 1) are set. Text shorter
// than "0x" gives all zeros.
std::vector<int> VectorCells(const std::string& vector, int length)
{
    std::vector<int> cells(static_cast<std::size_t>(length > 0 ? length : 0), 0);
    if (length <= 0 || vector.size() < 2)
        return cells;
    const std::size_t bytes = (static_cast<std::size_t>(length) + 7) / 8;
    std::vector<unsigned> number;
    for (std::size_t i = 2; i + 1 < vector.size() + 1 && number.size() < bytes; i += 2) {
        const auto digit = [&](std::size_t at) -> unsigned {
            if (at >= vector.size())
                return 0;
            const char c = vector[at];
            if (c >= '0' && c <= '9')
                return static_cast<unsigned>(c - '0');
            if (c >= 'a' && c <= 'f')
                return static_cast<unsigned>(c - 'a' + 10);
            if (c >= 'A' && c <= 'F')
                return static_cast<unsigned>(c - 'A' + 10);
            // Any other character counts as a zero digit.
            return 0;
        };
        number.push_back(digit(i) << 4 | digit(i + 1));
    }
    // The number's most significant byte first; cell i is its bit i.
    for (int cell = 0; cell < length; ++cell) {
        const std::size_t fromEnd = static_cast<std::size_t>(cell) / 8;
        // A vector with fewer digits than the length needs leaves the higher cells at zero.
        if (fromEnd >= number.size())
            break;
        cells[static_cast<std::size_t>(cell)] = (number[number.size() - 1 - fromEnd] >> (cell % 8)) & 1;
    }
    return cells;
}

BitstreamOptionsModel::BitstreamOptionsModel(tarkon::ShellContext& context) : m_context(context) {}

BitstreamOptionsModel::~BitstreamOptionsModel() = default;

void BitstreamOptionsModel::SetModified(bool on)
{
    modified = on;
    if (!on || !working)
        return;
    // Taken at the first change only, and before the vectors below are emptied, so that Done can
    // bring them back. Later changes must not overwrite it.
    if (!backup)
        backup = std::make_unique<MDROption>(working.get());
    // Apply builds the custom I/O vectors again from the editor page.
    if (working->GetIOProgramHighVector())
        working->SetIOProgramHighVector("");
    if (working->GetIOProgramLowVector())
        working->SetIOProgramLowVector("");
    if (working->GetIOProgramDMaskVector())
        working->SetIOProgramDMaskVector("");
    if (working->GetIOLVDS())
        working->SetIOLVDS("");
}

// OnApply also answers false in QorEN mode, so the user then stays on page 1. The editor is primed
// after the store because it reads the BSDL file and PROGRAMN from the working option.
bool BitstreamOptionsModel::LeaveGpioPage()
{
    if (gpioPage && !gpioPage->OnApply(working.get()))
        return false;
    if (editorPage && working && gpioPage)
        editorPage->Prime(*working, gpioPage->m_nBoundaryLength);
    return true;
}

bool BitstreamOptionsModel::ApplyPages()
{
    if (!gpioPage)
        return true;
    const bool stored = gpioPage->OnApply(working.get());
    // OnApply answers false for a stored QorEN too, so PROGRAMN decides whether that false ends
    // the work here.
    const std::string programn = working ? Text(working->GetPROGRAMN()) : std::string();
    if (!stored && programn != MdrGpioPageModel::kQorEN)
        return false;
    // The custom I/O levels are not used with the QorEN signal.
    if (programn == MdrGpioPageModel::kQorEN || !editorPage || !working)
        return true;
    // A page the user never opened has no grid yet, so it is primed and shown before it is asked
    // to store itself.
    if (!editorPage->Shown()) {
        editorPage->Prime(*working, gpioPage->m_nBoundaryLength);
        editorPage->Show();
    }
    // VectorText belongs to the latest Store, so each level's vector is read before the other
    // level is stored. The mask is read once, after "H".
    if (!editorPage->Store("L"))
        return false;
    working->SetIOProgramLowVector(editorPage->VectorText().c_str());
    if (!editorPage->Store("H"))
        return false;
    working->SetIOProgramHighVector(editorPage->VectorText().c_str());
    working->SetIOProgramDMaskVector(editorPage->MaskText().c_str());
    if (const std::string lvds = editorPage->LvdsText(); !lvds.empty())
        working->SetIOLVDS(lvds.c_str());
    return true;
}

bool BitstreamOptionsModel::Apply()
{
    if (!ApplyPages())
        return false;
    // Lowering the flag doesn't touch the vectors just stored. The new backup makes this applied
    // state the one Done returns to.
    SetModified(false);
    if (working)
        backup = std::make_unique<MDROption>(working.get());
    if (notify)
        notify(1);
    return true;
}

// Yes stores the pages, and a refusal there keeps the dialog open without a notice. No puts back a
// copy of the backup. The owner hears 2 even when nothing was changed.
bool BitstreamOptionsModel::Done()
{
    if (modified) {
        if (DisplayYesNoBox(m_context, "Do you want to apply the change(s)?\r\n")) {
            if (!ApplyPages())
                return false;
        } else if (backup) {
            working = std::make_unique<MDROption>(backup.get());
        }
    }
    if (notify)
        notify(2);
    return true;
}

} // namespace dialogs
