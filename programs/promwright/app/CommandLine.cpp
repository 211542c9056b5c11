/*
 * Checks the values a command line carries and picks the generator that makes the output file. The
 * free functions and the CCommandLineFile checks judge sector addresses, keys and configuration
 * modes without touching any window. The window's methods share one generator slot: a type name,
 * chosen directly or found from an -oft keyword, goes to SelectFileType, which empties the slot
 * and fills it with the matching generator. RunCommandLine then hands control to that generator
 * and drops it afterwards, or reports a wrong argument with the usage text when no type fits.
 */
#include "programs/promwright/app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGenerateBitstream.h"
#include "programs/promwright/generators/CGenerateISC.h"
#include "programs/promwright/generators/CGenerateJED.h"
#include "programs/promwright/generators/CGenerateSTAPL.h"
#include "programs/promwright/generators/CGenerateSVF.h"
#include "programs/promwright/generators/CGeneratePROM.h"

namespace promwright {

// Takes its argument by value and returns the changed copy, so the caller's text stays as it was.
// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string ToLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Runs the checks from coarse to fine, and the first that fails chooses the message ending. The
// address is written on success alone and the error on failure alone, so a caller may preset
// either. For example, "0x120000" gives 1179648, while "0x120100" is refused because its low 16
// bits are not zero.
bool ParseSectorAddress(const std::string& text, int& address, std::string& error)
{
    // The upper-case copy lets "0x" and "0X" pass alike; the message below still quotes the text
    // as it was typed.
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const char* ending = nullptr;
    if (upper.rfind("0X", 0) != 0)
        ending = "' must begin with '0x'.\n";
    else if (upper.size() != 8)
        ending = "' must be exactly 3-bytes (24-bits).\n";
    else if (!std::all_of(upper.begin() + 2, upper.end(), [](unsigned char c) { return std::isxdigit(c); }))
        ending = "' must contain only hex characters.\n";
    else {
        // The checks above leave exactly six hex digits here, so stoul cannot throw and the
        // largest value, 0xFFFFFF, fits an int.
        const int value = static_cast<int>(std::stoul(upper.substr(2), nullptr, 16));
        if ((value & 0xFFFF) != 0)
            ending = "' does not target the beginning of the sector.\n";
        else
            address = value;
    }
    // A null ending means that no check refused the text, and so the address has been set.
    if (!ending)
        return true;
    error = "Sector address '" + text + ending;
    return false;
}

// The two limits are the same 128 bits: 32 hex digits of 4 bits each, or 16 characters of 8 bits
// each. A hex key must also consist of hex digits in either case, whereas an ASCII key is judged
// by its length.
bool IsValidKeyText(const std::string& key, bool hexForm)
{
    // A shorter key is put behind zeros to 128 bits, as the key dialog does;
    // an empty one is a key left out, never an all-zero key.
    if (key.empty())
        return false;
    if (hexForm)
        return key.size() <= 32 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c); });
    return key.size() <= 16;
}

} // namespace promwright

bool CCommandLineFile::IsValidKey() const
{
    return promwright::IsValidKeyText(m_key, m_hexKey);
}

// The mode is lowered before it is compared whole, so "SPIM" passes and "spi " with a trailing
// blank does not. The entries of the list therefore have to be written in lower case.
bool CCommandLineFile::IsValidConfigMode(const std::string& mode)
{
    static const char* const modes[] = {"slave_pcm", "slave_scm", "spi", "spim", "jtag", "master_pcm", "slave_spi"};
    const std::string m = promwright::ToLower(mode);
    return std::any_of(std::begin(modes), std::end(modes), [&](const char* x) { return m == x; });
}

namespace {

// These type names double as keys. The keyword table, the list of choices and SelectFileType all
// use the same constants, so a changed wording stays consistent as long as no caller spells the
// text out itself.
const char* const kBitstreamType =
    "Bitstream (*.bit; *.rbt; *.msk; *.mska; *.rbk; *.rbka; *.pcm; *.exo; *.mcs; *.xtek)";
const char* const kIscType = "In-System Configuration Data File (*.isc)";
const char* const kSvfType = "Serial Vector Format (*.svf)";
const char* const kJedType = "JEDEC (*.jed)";
const char* const kPromType = "PROM File (*.exo; *.mcs; *.xtek)";
const char* const kStaplType = "STAPL File (*.stp)";

// Compares exactly, dash included, so the keyword must already be in lower case, as RunCommandLine
// makes it. Several keywords share the bitstream type; the type name returned does not tell which
// of them was given. Null means the keyword is unknown.
const char* TypeOfKeyword(const std::string& keyword)
{
    static const std::pair<const char*, const char*> table[] = {
        {"-pcm", kBitstreamType},   {"-int", kBitstreamType},           {"-mot", kBitstreamType},
        {"-merge", kBitstreamType}, {"-cascade", kBitstreamType},       {"-merge-cascade", kBitstreamType},
        {"-split", kBitstreamType}, {"-merge-split", kBitstreamType},   {"-xtek", kBitstreamType},
        {"-isc", kIscType},         {"-svf", kSvfType},                 {"-jed", kJedType},
        {"-prom", kPromType},       {"-stp", kStaplType},
    };
    for (const auto& [k, type] : table)
        if (keyword == k)
            return type;
    return nullptr;
}

} // namespace

const std::vector<std::string>& PromwrightMainWindow::FileTypeNames()
{
    // Built from the constants that SelectFileType compares with, so a name picked from this list
    // finds its generator.
    static const std::vector<std::string> names = {kBitstreamType, kIscType, kSvfType, kJedType, kPromType, kStaplType};
    return names;
}

// The old generator goes first, even when the name turns out to be unknown; after a false return
// there is no generator, and callers must not use m_generator.
bool PromwrightMainWindow::SelectFileType(const std::string& typeName)
{
    DeleteGenerator();
    if (typeName == kBitstreamType)
        m_generator = std::make_unique<CGenerateBitstream>(this);
    else if (typeName == kPromType)
        m_generator = std::make_unique<CGeneratePROM>(this);
    else if (typeName == kJedType)
        m_generator = std::make_unique<CGenerateJED>(this);
    else if (typeName == kIscType)
        m_generator = std::make_unique<CGenerateISC>(this);
    else if (typeName == kSvfType)
        m_generator = std::make_unique<CGenerateSVF>(this);
    else if (typeName == kStaplType)
        m_generator = std::make_unique<CGenerateSTAPL>(this);
    if (!m_generator)
        return false;
    // The root item is labelled before the generator creates its settings; ChooseOutputType
    // replaces this label with a shorter one afterwards.
    m_settingsRoot->SetLabel(m_generator->GetFormatName());
    m_generator->CreateSettings();
    return true;
}

// Returns false just when the present generator refuses to close its files, and then leaves that
// generator in place. Choosing the prompt entry or an unknown name counts as success but leaves no
// generator, so true does not promise one.
bool PromwrightMainWindow::ChooseOutputType(const std::string& typeName)
{
    // Must come before the reset below, since a refusal has to find the generator and its files
    // still there.
    if (m_generator && !m_generator->CloseAllFiles())
        return false;
    m_generator.reset();
    if (typeName == SelectPrompt() || !SelectFileType(typeName))
        return true;
    const std::string format = m_generator->GetFormatName();
    // The blank before the "(" stays: "Serial Vector Format  Settings".
    m_settingsRoot->SetLabel(format.substr(0, format.find('(')) + " Settings");
    return true;
}

// Builds the whole text first and reports it in one call. Each format contributes twice, a
// synopsis near the top and its option help further down, so a new format needs both calls.
void PromwrightMainWindow::PrintUsage()
{
    std::string text = "Usage:\r\n"
                       "          [ -h |\r\n"
                       "          [ -dev < Device name > ]\r\n"
                       "          [ -operation \"< operation >\" ]\r\n"
                       "          -if \"<Data File Path>\" [\"<Data File Path>\"]\r\n"
                       "          -oft                                            \r\n";
    text += GetSvfUsageSynopsis();
    text += GetStaplUsageSynopsis();
    text += GetIscUsageSynopsis();
    text += GetJedUsageSynopsis();
    text += GetPcmUsageSynopsis();
    text += GetPromUsageSynopsis();
    text += "          [ -o | -a ]\r\n"
            "          ]\r\n"
            "           \r\n"
            "Description:\r\n"
            "      -h\t           This option displays the command line usage in the terminal or DOS window.\r\n"
            "      -dev  <Device Name>: Indicates the name of the device. Optional.\r\n"
            "            <Device Name>: The device name must be the full device name with the speed grade replaced "
            "by two X's, and minus \r\n"
            "\t\t\t   the industry rating or the code name.\r\n"
            "\t\t\t\t   Example: Tevlo5384VE-XXLT128 (with speed grade replaced with two X's) \r\n"
            "\t\t\t   The device name will default to the device name in the data file.  If a device name cannot "
            "be found in \r\n"
            "\t\t\t   the file, it will return an error unless the name has been given with the -device option.\r\n"
            "      -op     <Operation>: Indicates the operation. Optional.\r\n"
            "\t      <Operation>: Bitstream Operations: \r\n"
            "\t\t\t\t\t  P - Program\r\n"
            "\t\t\t\t\t  R - Read\r\n"
            "\t\t\t\t\t  RM - Read Mask\r\n"
            "                                     \r\n"
            "                           SVF Operations:\r\n"
            "\t\t\t\t\t  JPV - Erase, Program, Verify\r\n"
            "\t\t\t\t\t  JV - Verify Only\r\n"
            "\t\t\t\t\t  JPVS - Erase, Program, Verify, Secure\r\n"
            "\t\t\t\t\t  JE - Erase Only\r\n"
            "\t\t\t\t\t  JVID - Verify ID\r\n"
            "                           STAPL Operations:\r\n"
            "\t\t\t\t\t  FJPV - FLASH Erase, Program, Verify\r\n"
            "\t\t\t\t\t  FJV - FLASH Verify Only\r\n"
            "\t\t\t\t\t  FJPVS - FLASH Erase, Program, Verify, Secure\r\n"
            "\t\t\t\t\t  FJE - FLASH Erase Only\r\n"
            "\t\t\t\t\t  FJVID - FLASH Verify ID\r\n"
            "                           SVF/STAPL Operations:\r\n"
            "\t\t\t\t\t  XFJPV - XFLASH Erase,Program,Verify\r\n"
            "\t\t\t\t\t  XFJV - XFLASH Verify Only\r\n"
            "\t\t\t\t\t  XFJPVS - XFLASH Erase,Program,Verify,Secure\r\n"
            "\t\t\t\t\t  XFJPS - XFLASH Erase,Program,Secure\r\n"
            "\t\t\t\t\t  XFJE - XFLASH Erase Only\r\n"
            "      -if\t           Input data file.  If file path includes spaces,\r\n"
            "                           enclose the path in quotes.  Some output file types\r\n"
            "                           may require more than one input data file.\r\n"
            "      -oft  <File Type>: Indicate whigh file types(s) will be generated.\r\n"
            "\t    <File Type>: Files Types: \r\n";
    text += GetSvfOptionHelp() + " \r\n";
    text += GetStaplOptionHelp() + " \r\n";
    text += GetIscOptionHelp() + " \r\n";
    text += GetJedOptionHelp() + " \r\n";
    text += GetPcmOptionHelp() + " \r\n";
    // No line end is added here because the literal that follows starts with one.
    text += GetPromOptionHelp();
    text += "\r\n"
            "      -o:               Open console to view results of the file generation (optional).\r\n"
            "      -a:               Open console to view results of the file generation (optional).\r\n"
            "                        Close console immediately when done.\r\n"
            "                        Default:    No console.\r\n";
    promwright::InformAndLog(text.c_str());
}

// Expects the -oft value to be a keyword with its dash, such as "-svf", in any case. An empty
// value and an unsupported one take the same failure path but get different messages.
void PromwrightMainWindow::RunCommandLine()
{
    std::string value;
    GetCommandLineValue(value, "-oft", "-outfiletype");
    value = promwright::ToLower(value);
    const char* type = value.empty() ? nullptr : TypeOfKeyword(value);
    // The short circuit keeps a null type away from SelectFileType, whose string parameter cannot
    // be built from a null pointer.
    if (!type || !SelectFileType(type)) {
        const std::string text = value.empty() ? std::string("Failed to locate the output file type value.")
                                                : value + " is not a supported output file type.";
        ShowErrorMessage(text.c_str());
        WriteLogLine(text.c_str());
        // Set before the usage is printed, so the run ends with the wrong-argument code although
        // the usage text itself is shown as information.
        SetExitCode(promwright::kExitWrongArgument);
        PrintUsage();
        return;
    }
    m_generator->RunCommandLine();
    DeleteGenerator();
}
