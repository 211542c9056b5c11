/*
 * Turns the argument list into CommandLineSettings, the context's mode flags and an outcome that
 * says whether the process ends. ParseCommandLine resets them, picks the dash or the slash parser
 * and lets PrepareCommandLineOutputs name and test the output files. The dash parsers share one
 * index, left on the last argument consumed, and append to an info text, echoed in message mode,
 * and an error text, shown on refusal. A code below zero stops the work there, while the slash
 * parser reports its own failures and ends through the outcome.
 */
#include "programs/tarkon/shell/startup/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "base/Blanks.h"
#include "base/SameFile.h"
#include "platform/system/StopSignals.h"
#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/data/KeyForm.h"
#include "programs/tarkon/shell/output/Console.h"
#include "programs/tarkon/shell/output/LogFile.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace tarkon {
namespace {

constexpr const char* kQuoteHint = "If the file path includes a space(s), enclose the path in quotes.\n";
// Serves both directions of the conflict: a process or cable type after an output type, and an
// output type after one of those.
constexpr const char* kGenerateAndProgram =
    "Error:  cannot generate file and program device(s)\nduring the same execution.\n";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 0x7F can be.
std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// The ending must be passed in lower case, since the lowered tail is compared with it as it
// stands. The size test comes first because the substr start would wrap around on a text shorter
// than the ending.
bool EndsWithNoCase(const std::string& text, std::string_view ending)
{
    return text.size() >= ending.size() && Lower(text.substr(text.size() - ending.size())) == ending;
}

// An empty text gives true as well, so a caller that needs at least one digit checks the length
// itself, as ParsePortAddressOption does.
bool AllHex(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Returns a text of the full width or more unchanged, without cutting it, so callers check the
// maximum length beforehand. For example "1A" with width 4 and fill '0' gives "001A".
std::string LeftPad(const std::string& s, std::size_t width, char fill)
{
    return s.size() >= width ? s : std::string(width - s.size(), fill) + s;
}

// Where an option writes its file and how it names it in messages.
struct FileOption {
    // The setting that receives the name. It also serves as the mark of a repeat: ParseFile
    // refuses the option when the target is not empty.
    std::string* target;
    const char* what;     // "output svf file"
    // In lower case, as EndsWithNoCase needs it.
    const char* ext;      // ".svf"
    const char* pattern;  // "*.svf"
    const char* echo;     // "Output SVF File: "
};

// One parse of the "-" syntax: the validators move the index past what they
// consume and return 0 or -19, growing the info and error texts.
class DashParser {
public:
    // Keeps references to all three arguments, so they must outlive the parser.
    DashParser(ShellContext& c, CommandLineSettings& s, const std::vector<std::string>& args)
        : m_c(c), m_s(s), m_args(args)
    {
    }

    int Run(bool& helpShown);

    std::string info;
    std::string error;
    // Set by -w, as its neighbour is by -o. Each option is refused once the other was seen, and
    // ParseCommandLine reads the two to learn whether a mode was asked for at all.
    bool windowRequested = false;
    bool messageRequested = false;

private:
    bool HasNext(std::size_t i) const { return i + 1 < m_args.size(); }
    bool NextIs(std::size_t i, std::initializer_list<const char*> names) const;
    // Appends the text and returns the syntax code, so a parser can refuse in one return
    // statement. The code is below zero, which ends Run's loop.
    int Fail(const std::string& text)
    {
        error += text;
        return kExitSyntax;
    }

    // The parsers below are entered with i on the argument consumed last, the option itself or its
    // kind, and leave it on the last one they take. Run's loop then steps to the next; a parser
    // that went one further would make it skip an argument.
    int ParseInputFileOption(std::size_t& i);
    int ParseProcessTypeOption(std::size_t& i);
    int ParseCableTypeOption(std::size_t& i);
    int ParseParallelPortOption(std::size_t& i);
    int ParseUsbPortOption(std::size_t& i);
    int ParseOutputFileType(std::size_t& i);
    int ParseSvfOutputOptions(std::size_t& i, int kind);
    int ParseTkeOutputOptions(std::size_t& i, int version);
    int ParseTke12OutputOptions(std::size_t& i);
    int ParseSlimOutputOptions(std::size_t& i, const std::string& kind);
    int ParseCpuOutputOptions(std::size_t& i);
    int ParseStaplOutputOptions(std::size_t& i);
    int ParseEncryptionOptions(std::size_t& i);
    int ParseKey(std::size_t& i, bool protect);
    int ParseMfgValueOption(std::size_t& i);
    int ParseLogFileOption(std::size_t& i);

    int ParseFile(std::size_t& i, const FileOption& file, const char* wrongExtension = nullptr);
    int ParseOnOff(std::size_t& i, const std::string& name, const std::string& notGiven, const std::string& echo,
                   bool& flag);
    // A missing -outfile is no error: the target stays empty and NameCommandLineOutputs fills in a
    // name made from the input file. The comma expression moves i onto the option, where ParseFile
    // expects it.
    int ParseOptionalOutfile(std::size_t& i, const FileOption& file)
    {
        return NextIs(i, {"-outfile", "-of"}) ? (++i, ParseFile(i, file)) : 0;
    }

    ShellContext& m_c;
    CommandLineSettings& m_s;
    const std::vector<std::string>& m_args;
    // Marks a -logfile already seen, so that a second one is refused even if the first gave an
    // empty name.
    bool m_logFileGiven = false;
};

// Looks ahead without moving i; the caller steps forward itself on a match. The names must be in
// lower case, since the next argument is lowered and compared as a whole.
bool DashParser::NextIs(std::size_t i, std::initializer_list<const char*> names) const
{
    if (!HasNext(i))
        return false;
    const std::string next = Lower(m_args[i + 1]);
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return next == n; });
}

// At i: the option; its value follows.
int DashParser::ParseFile(std::size_t& i, const FileOption& file, const char* wrongExtension)
{
    if (!HasNext(i))
        return Fail(std::string("Error:  ") + file.what + " not given.\n");
    if (!file.target->empty())
        return Fail(std::string("Error:  ") + file.what + " already specified.\n");
    const std::string& name = m_args[++i];
    // Case does not count for the extension, but the target keeps the name as typed. On a refusal
    // the target stays empty.
    if (!EndsWithNoCase(name, file.ext)) {
        // The caller's own opening replaces the general one; the slim options use it to tell HEX
        // from TKE output.
        if (wrongExtension)
            return Fail(std::string(wrongExtension) + name + " must use the extension " + file.pattern + ".\n" +
                        kQuoteHint);
        return Fail(std::string("Error: ") + file.what + " " + name + " must use the extension " + file.pattern +
                    ".\n" + kQuoteHint);
    }
    *file.target = name;
    info += std::string(file.echo) + name + "\n";
    return 0;
}

int DashParser::ParseOnOff(std::size_t& i, const std::string& name, const std::string& notGiven,
                           const std::string& echo, bool& flag)
{
    if (!HasNext(i))
        return Fail(notGiven);
    // Compared in upper case, so "on" and "On" are taken too, while the refusal shows the argument
    // as typed. A refused value leaves flag as it was.
    const std::string value = Upper(m_args[++i]);
    if (value != "ON" && value != "OFF")
        return Fail("Error:  " + name + " option " + m_args[i] + " must be ON|OFF.\n");
    flag = value == "ON";
    info += echo + value + "\n";
    return 0;
}

// Walks the arguments behind the program name and hands each option to its parser, which moves i
// over the values. The loop ends at the first negative code, so later arguments are not looked at,
// and what earlier ones set stays set.
int DashParser::Run(bool& helpShown)
{
    helpShown = false;
    int rc = 0;
    for (std::size_t i = 1; i < m_args.size() && rc >= 0; ++i) {
        const std::string option = Lower(m_args[i]);
        if (option == "-help" || option == "-h") {
            // Two arguments are the program name and the help option itself, so help is accepted
            // on its own.
            if (m_args.size() != 2) {
                rc = Fail("Error: help command cannot appear with any other commands.\n");
                continue;
            }
            m_c.g_bCommandLineMode = true;
            // Set before the usage is shown, because ReleaseConsole returns at once without
            // console output and the user would get no prompt.
            m_c.g_bConsoleOutput = true;
            ShowUsage(m_c);
            ReleaseConsole(m_c);
            helpShown = true;
            return 0;
        }
        if (option == "-infile" || option == "-if") {
            rc = ParseInputFileOption(i);
        } else if (option == "-processtype" || option == "-pt") {
            // File generation and device processing exclude each other in either order. This test
            // catches an output type that came first; ParseOutputFileType catches a process or
            // cable type that came first.
            rc = m_s.OutputKindSet() ? Fail(kGenerateAndProgram) : ParseProcessTypeOption(i);
        } else if (option == "-cabletype" || option == "-ct") {
            rc = m_s.OutputKindSet() ? Fail(kGenerateAndProgram) : ParseCableTypeOption(i);
            if (rc >= 0) {
                // Cable and port go to the stored settings as soon as this option is parsed, so an
                // error in a later argument does not take them back. The run itself uses the
                // copies in m_s, which is why the results of the writes are not needed here.
                WriteSetting(m_c, "Port and Cable Setting", "Cable", std::string(bkit::TrimSpace(m_s.g_strCmdCableType)));
                WriteSetting(m_c, "Port and Cable Setting", "Port", std::string(bkit::TrimSpace(m_s.g_strCmdPortAddress)));
            }
        } else if (option == "-outfiletype" || option == "-oft") {
            rc = ParseOutputFileType(i);
        } else if (option == "-encryption") {
            // Both keys are cleared so that the test below judges this option alone: -encryption
            // that yields neither key is refused. A repeated -encryption starts afresh instead of
            // adding to the first.
            m_s.g_strCmdEncryptionKey.clear();
            m_s.g_strCmdProtectKey.clear();
            rc = ParseEncryptionOptions(i);
            if (rc >= 0 && m_s.g_strCmdEncryptionKey.empty() && m_s.g_strCmdProtectKey.empty())
                rc = Fail("Error:   invalid encryption argument.\n");
        } else if (option == "-mfg") {
            m_s.g_strCmdMfgValue.clear();
            rc = ParseMfgValueOption(i);
            // Still empty after a successful parse means that nothing followed -mfg, since
            // ParseMfgValueOption returns 0 in that case; a value that was taken is 32 digits
            // long.
            if (rc >= 0 && m_s.g_strCmdMfgValue.empty())
                rc = Fail("Error:   invalid encryption argument.\n");
        } else if (option == "-o") {
            if (windowRequested) {
                rc = Fail("Error:  cannot execute message mode.\nWindow mode already specified.\n");
            } else {
                m_c.g_bCommandLineMode = true;
                m_c.g_bConsoleOutput = true;
                messageRequested = true;
            }
        } else if (option == "-w") {
            if (messageRequested) {
                rc = Fail("Error:  cannot execute window mode.\nMessage mode already specified.\n");
            } else {
                windowRequested = true;
                m_c.g_bCommandLineMode = false;
            }
        } else if (option == "-logfile") {
            rc = ParseLogFileOption(i);
        } else {
            // A word that no parser consumed lands here as well, such as "fast" in "-processtype
            // turbo fast", so the option parsers need not look for surplus values.
            rc = Fail("Error: " + m_args[i] + " is a misplaced or unrecognized command.\n");
        }
    }
    return rc;
}

int DashParser::ParseInputFileOption(std::size_t& i)
{
    if (!HasNext(i))
        return Fail("Error:  input data file not given.\n");
    if (!m_s.g_strCmdInputFile.empty())
        return Fail("Error:  input data file already specified.\n");
    const std::string& name = m_args[++i];
    // The extension alone picks the chain format, noted in the context. The file on disk is first
    // looked at in NameCommandLineOutputs.
    if (EndsWithNoCase(name, ".xcf"))
        m_c.g_bCmdChainFileInput = true;
    else if (EndsWithNoCase(name, ".dld"))
        m_c.g_bCmdLegacyChainInput = true;
    else
        return Fail("Error: input data file " + name + " must use the extension *.xcf or *.dld.\n" + kQuoteHint);
    m_s.g_strCmdInputFile = name;
    info += "Input Data File: " + name + "\n";
    return 0;
}

int DashParser::ParseProcessTypeOption(std::size_t& i)
{
    if (!HasNext(i))
        return Fail("Error:  process mode not given.\n");
    // 0 stands for not given; 1 is turbo and 2 is sequential, the same numbers that the slash
    // switches /t and /s store.
    if (m_s.g_nCmdProcessType != 0)
        return Fail("Error:  process mode already specified.\n");
    const std::string value = Lower(m_args[++i]);
    if (value == "turbo")
        m_s.g_nCmdProcessType = 1;
    else if (value == "sequential")
        m_s.g_nCmdProcessType = 2;
    else
        return Fail("Error:  " + m_args[i] + " is an invalid process mode.\n");
    info += "Process Type: " + value + "\n";
    return 0;
}

int DashParser::ParseCableTypeOption(std::size_t& i)
{
    if (!HasNext(i))
        return Fail("Error:  cable type not given.\n");
    if (!m_s.g_strCmdCableType.empty())
        return Fail("Error:  cable type already specified.\n");
    const std::string value = Upper(m_args[++i]);
    const char* defaultPort = nullptr;
    // Chooses the parser of -portaddress: USB cables take unit names, the others hexadecimal
    // addresses.
    bool usb = false;
    // "SIM", the simulated board, hangs on the parallel port as BRENVOK does.
    if (value == "BRENVOK" || value == "PELMOR" || value == "SIM") {
        defaultPort = "0x0378";
    } else if (value == "USB") {
        defaultPort = "EzUSB-0";
        usb = true;
    } else if (value == "USB2") {
        defaultPort = "FTUSB-0";
        usb = true;
    } else {
        return Fail("Error:  " + m_args[i] + " is an invalid cable type.\n");
    }
    m_s.g_strCmdCableType = value;
    info += "Cable Type: " + value + "\n";
    // -portaddress is recognised directly behind the cable type. Anywhere else Run refuses it as
    // misplaced, because only here is it known which form of address to expect.
    if (NextIs(i, {"-portaddress", "-pa"})) {
        ++i;
        return usb ? ParseUsbPortOption(i) : ParseParallelPortOption(i);
    }
    // The default goes in last. Set before the branch above, it would make the port parsers refuse
    // the user's own address as already specified.
    if (m_s.g_strCmdPortAddress.empty())
        m_s.g_strCmdPortAddress = defaultPort;
    return 0;
}

int DashParser::ParseParallelPortOption(std::size_t& i)
{
    return tarkon::ParsePortAddressOption(m_args, i, m_s.g_strCmdPortAddress, info, error);
}

int DashParser::ParseUsbPortOption(std::size_t& i)
{
    // The qualified name reaches the free function, which the member of the same name would hide.
    // The true argument admits FTUSB names besides the EzUSB ones.
    const int rc = tarkon::ParseUsbPortOption(m_args, i, m_s.g_strCmdPortAddress, true, info, error);
    // Tells a port that the user named from the default that ParseCableTypeOption fills in. It
    // stays unset when the port is refused.
    if (rc == 0)
        m_s.g_bCmdUsbPortGiven = true;
    return rc;
}

int DashParser::ParseOutputFileType(std::size_t& i)
{
    if (!HasNext(i))
        return Fail("Error:  output file type not given.\n");
    if (m_s.OutputKindSet())
        return Fail("Error:  output file type already specified.\n");
    if (m_s.g_nCmdProcessType != 0 || !m_s.g_strCmdCableType.empty() || !m_s.g_strCmdPortAddress.empty())
        return Fail(kGenerateAndProgram);
    const std::string kind = Lower(m_args[++i]);
    static const char* const kSvfKinds[] = {"-svf", "-svf_rev_c", "-svf_rev_d", "-svf_rev_c_d"};
    // k + 1 is the kind stored for the run: -svf gives 1, -svf_rev_c 2, -svf_rev_d 3 and
    // -svf_rev_c_d 4, the numbering that ChainSvfRequest gives for svfKind. Reordering the table
    // would change the SVF style produced.
    for (int k = 0; k < 4; ++k)
        if (kind == kSvfKinds[k])
            return ParseSvfOutputOptions(i, k + 1);
    static const char* const kTkeKinds[] = {"-tke8", "-tke9", "-tke10", "-tke11"};
    // -tke8 to -tke11 become versions 1 to 4 by their place in the table; -tke12 has options of
    // its own and is stored as 5.
    for (int k = 0; k < 4; ++k)
        if (kind == kTkeKinds[k])
            return ParseTkeOutputOptions(i, k + 1);
    if (kind == "-tke12")
        return ParseTke12OutputOptions(i);
    if (kind == "-slim" || kind == "-slim1" || kind == "-slim2" || kind == "-slim3")
        return ParseSlimOutputOptions(i, kind);
    if (kind == "-cpu")
        return ParseCpuOutputOptions(i);
    if (kind == "-stp")
        return ParseStaplOutputOptions(i);
    return Fail("Error:  " + m_args[i] + " is an unrecognized output file type.\n");
}

int DashParser::ParseSvfOutputOptions(std::size_t& i, int kind)
{
    // -maxsize is looked for before -outfile. Behind the file name it would be left for Run, which
    // refuses it.
    if (NextIs(i, {"-maxsize"})) {
        ++i;
        if (!HasNext(i))
            return Fail("Error:  MaxSize option not given.\n");
        const std::string& value = m_args[++i];
        // atoi gives 0 for a text without leading digits; 0 is not in the list, so such a value is
        // refused by the same test.
        const int kbits = std::atoi(value.c_str());
        static const int kSizes[] = {8, 16, 32, 64, 128, 256};
        if (std::find(std::begin(kSizes), std::end(kSizes), kbits) == std::end(kSizes))
            return Fail("Error:  MaxSize option " + value + " must be 8,16,32,64,128 or 256.\n");
        info += "MaxSize: " + value + " KBits\n";
        // A kilobit counts as 1000 bits here, not 1024, so "-maxsize 64" stores 64000.
        m_s.g_nCmdSvfMaxRowBits = kbits * 1000;
    }
    const int rc = ParseOptionalOutfile(i, {&m_s.g_strCmdOutputFile, "output svf file", ".svf", "*.svf",
                                            "Output SVF File: "});
    // The kind is stored once the file name has been accepted, so a refused option leaves no kind
    // behind.
    if (rc == 0)
        m_s.g_nCmdSvfKind = kind;
    return rc;
}

int DashParser::ParseTkeOutputOptions(std::size_t& i, int version)
{
    // Both tables are indexed by version - 1 and must keep the order of kTkeKinds, or the messages
    // would name another format than the one chosen.
    static const char* const kWhat[] = {"output tke8 file", "output tke9 file", "output tke10 file",
                                        "output tke11 file"};
    static const char* const kEcho[] = {"Output TKE8 File: ", "Output TKE9 File: ", "Output TKE10 File: ",
                                        "Output TKE11 File: "};
    const int rc = ParseOptionalOutfile(
        i, {&m_s.g_strCmdOutputFile, kWhat[version - 1], ".tke", "*.tke", kEcho[version - 1]});
    if (rc == 0)
        m_s.g_nCmdTkeVersion = version;
    return rc;
}

int DashParser::ParseTke12OutputOptions(std::size_t& i)
{
    int rc = 0;
    // Shared by the two places where -compact may stand, before and after -header.
    auto compact = [&] {
        return ParseOnOff(i, "Compact", "Error:  Compact option not given.\n", "Compact: ", m_s.g_bCmdTke12Compact);
    };
    // The comma operator steps i onto -compact before ParseOnOff reads the value behind it.
    // "-compact on -header off" and "-header off -compact on" both parse, and a second -compact
    // behind -header overrides the first.
    if (NextIs(i, {"-compact"}) && (++i, rc = compact()) < 0)
        return rc;
    if (NextIs(i, {"-header"})) {
        ++i;
        if ((rc = ParseOnOff(i, "header", "Error: header option not given.\n", "Header: ", m_s.g_bCmdTke12Header)) < 0)
            return rc;
        if (NextIs(i, {"-compact"}) && (++i, rc = compact()) < 0)
            return rc;
    }
    rc = ParseOptionalOutfile(i, {&m_s.g_strCmdOutputFile, "output tke12 file", ".tke", "*.tke",
                                  "Output TKE12 File: "});
    if (rc == 0)
        m_s.g_nCmdTkeVersion = 5;
    return rc;
}

int DashParser::ParseSlimOutputOptions(std::size_t& i, const std::string& kind)
{
    int rc = 0;
    // Settled before the file options are read, because it decides which extension they must
    // carry: .c for hex output, .tke otherwise.
    if (NextIs(i, {"-hex"})) {
        ++i;
        m_s.g_bCmdSlimHex = true;
    }
    if (NextIs(i, {"-compress"})) {
        ++i;
        if ((rc = ParseOnOff(i, "compress", "Error:  Compress option not given.\n", "Compress: ",
                             m_s.g_bCmdCompress)) < 0)
            return rc;
    }
    const char* ext = m_s.g_bCmdSlimHex ? ".c" : ".tke";
    const char* pattern = m_s.g_bCmdSlimHex ? "*.c" : "*.tke";
    const char* wrong = m_s.g_bCmdSlimHex ? "Error: output Slim HEX file " : "Error: output Slim TKE file ";
    // A data file can be named just behind an algo file. With the algo file alone,
    // NameCommandLineOutputs supplies a data file name; with neither it supplies both.
    if (NextIs(i, {"-algofile", "-af"})) {
        ++i;
        if ((rc = ParseFile(i, {&m_s.g_strCmdOutputFile, "output algo file", ext, pattern, "Output Slim Algo File: "},
                            wrong)) < 0)
            return rc;
        if (NextIs(i, {"-datafile", "-df"})) {
            ++i;
            if ((rc = ParseFile(i, {&m_s.g_strCmdSlimDataFile, "output data file", ext, pattern,
                                    "Output Slim Data File: "},
                                wrong)) < 0)
                return rc;
        }
    }
    m_s.g_bCmdSlimOutput = true;
    // Plain -slim means V1.3, the same as -slim3. ParseOutputFileType lets four words through to
    // this point, so the last branch covers those two and nothing else.
    m_s.g_strCmdSlimVersion = kind == "-slim1" ? "Slim TKE V1.1" : kind == "-slim2" ? "Slim TKE V1.2" : "Slim TKE V1.3";
    return 0;
}

int DashParser::ParseCpuOutputOptions(std::size_t& i)
{
    const int rc = ParseOptionalOutfile(i, {&m_s.g_strCmdOutputFile, "output cpu file", ".cpu", "*.cpu",
                                            "Output CPU File: "});
    if (rc == 0)
        m_s.g_bCmdCpuOutput = true;
    return rc;
}

int DashParser::ParseStaplOutputOptions(std::size_t& i)
{
    int rc = 0;
    // Returns 0 and leaves i alone when -compress does not follow, so it can be tried at each
    // place where the switch may stand.
    auto compress = [&] {
        if (!NextIs(i, {"-compress"}))
            return 0;
        ++i;
        return ParseOnOff(i, "ACA Compression", "Error:  ACA Compression option not given.\n", "ACA Compression: ",
                          m_s.g_bCmdCompress);
    };
    // Tries -compress again behind -debug, which lets the two come in either order.
    auto debug = [&] {
        if (!NextIs(i, {"-debug"}))
            return 0;
        ++i;
        const int r = ParseOnOff(i, "Print Statements", "Error:  Print Statements option not given.\n",
                                 "Print Statements: ", m_s.g_bCmdStaplPrint);
        return r < 0 ? r : compress();
    };
    // The || chain stops at the first error. With the second round behind -verify, all six orders
    // of the three switches parse. For "-debug ON -verify ON -compress OFF", the first compress()
    // finds nothing, debug() takes the first pair, and the compress() behind -verify takes the
    // last.
    if ((rc = compress()) < 0 || (rc = debug()) < 0)
        return rc;
    if (NextIs(i, {"-verify"})) {
        ++i;
        if ((rc = ParseOnOff(i, "Verification", "Error: Verification option not given.\n", "Verification: ",
                             m_s.g_bCmdStaplVerify)) < 0 ||
            (rc = compress()) < 0 || (rc = debug()) < 0)
            return rc;
    }
    rc = ParseOptionalOutfile(i, {&m_s.g_strCmdOutputFile, "output STAPL file", ".stp", "*.stp",
                                  "Output STAPL File: "});
    if (rc == 0)
        m_s.g_bCmdStaplOutput = true;
    return rc;
}

int DashParser::ParseEncryptionOptions(std::size_t& i)
{
    // Either part may be absent, but -key is looked for first. With neither, the result is 0 and
    // both keys stay empty, which Run turns into an error.
    int rc = 0;
    if (NextIs(i, {"-key"})) {
        ++i;
        if ((rc = ParseKey(i, false)) < 0)
            return rc;
    }
    if (NextIs(i, {"-protect"})) {
        ++i;
        rc = ParseKey(i, true);
    }
    return rc;
}

// At i: "-key" or "-protect". Keys are never echoed.
int DashParser::ParseKey(std::size_t& i, bool protect)
{
    // With nothing behind the option the key stays empty and the result is 0; Run's test for two
    // empty keys then decides.
    if (!HasNext(i))
        return 0;
    const std::string format = Lower(m_args[++i]);
    // The format word is taken with or without its dash, in either case of letters.
    const bool hex = format == "-hex" || format == "hex";
    if (!hex && format != "-ascii" && format != "ascii")
        return Fail("Invalid key format.\n");
    if (!HasNext(i))
        return Fail(protect ? "Error:  protect key not given.\n" : "Error:  encryption key not given.\n");
    const std::string key(bkit::TrimSpace(m_args[++i]));
    // Length of the stored form in hexadecimal digits: 32 hold a 128-bit encryption key, 16 a
    // 64-bit protect key. An ASCII key may have half as many characters, since one character takes
    // two digits.
    const std::size_t hexDigits = protect ? 16 : 32;
    const char* noun = protect ? " protect key.\n" : " encryption key.\n";
    // A key is a secret: a mistyped one is named by its option, never shown.
    const std::string named = protect ? "The -protect value" : "The -key value";
    std::string value;
    if (hex) {
        if (key.size() > hexDigits || !AllHex(key))
            return Fail(named + " is not valid a hexadecimal" + noun);
        // Zeros on the left keep the number the same: "1F" given to -protect becomes fourteen
        // zeros followed by 1F.
        value = LeftPad(key, hexDigits, '0');
    } else {
        if (key.size() > hexDigits / 2)
            return Fail(named + " is not valid a ASCII" + noun);
        // The padding is done on the characters, before the conversion, and with dots instead of
        // zeros: "ab" given to -protect enters AsciiKeyToHex as "......ab".
        value = AsciiKeyToHex(LeftPad(key, hexDigits / 2, '.'));
    }
    (protect ? m_s.g_strCmdProtectKey : m_s.g_strCmdEncryptionKey) = value;
    return 0;
}

int DashParser::ParseMfgValueOption(std::size_t& i)
{
    if (!HasNext(i))
        return 0;
    const std::string value(bkit::TrimSpace(m_args[++i]));
    if (value.size() > 32 || !AllHex(value))
        return Fail(value + " is not valid a hexadecimal value.\n");
    // Stored padded to the full 32 digits, whereas the echo below repeats the digits as typed.
    // Unlike the keys of -encryption, this value is shown in the info and in its error message.
    m_s.g_strCmdMfgValue = LeftPad(value, 32, '0');
    info += "Value: " + value + "\n";
    return 0;
}

int DashParser::ParseLogFileOption(std::size_t& i)
{
    // The name goes into the context, not into the settings; ParseCommandLine clears it before
    // each parse.
    return tarkon::ParseLogFileOption(m_args, i, m_c.g_strLogFileName, m_logFileGiven, info, error);
}

// The legacy "/" syntax. Switches match whole arguments (blanks around them
// and case aside), so a path that holds "/s" or "/o" is still a path; the
// input is the argument ending in ".xcf" or ".dld", kept as typed.
class LegacyParser {
public:
    LegacyParser(ShellContext& c, CommandLineSettings& s, const std::vector<std::string>& args)
        : m_c(c), m_s(s), m_args(args)
    {
    }

    // True when parsing ended the process (outcome set) or chose window
    // mode (windowMode set, the step after parsing skipped).
    bool Run(ParseOutcome& outcome);

    bool windowMode = false;
    std::string error;

private:
    bool SomeArgumentIs(const char* text) const;
    bool CommonSwitch(const std::string& sw);
    bool CableSwitch(const std::string& sw);
    void EndWithUsage(ParseOutcome& outcome, int code);
    // Gives the run and the stored settings the same port, so that a later run starts from the one
    // used last.
    void WritePort(const std::string& port)
    {
        m_s.g_strCmdPortAddress = port;
        WriteSetting(m_c, "Port and Cable Setting", "Port", port);
    }

    ShellContext& m_c;
    CommandLineSettings& m_s;
    const std::vector<std::string>& m_args;
};

// Looks through the whole line, including arguments that Run has not reached, so that EndWithUsage
// learns of a /o behind the faulty one.
bool LegacyParser::SomeArgumentIs(const char* text) const
{
    for (std::size_t i = 1; i < m_args.size(); ++i)
        if (Lower(bkit::TrimSpace(m_args[i])) == text)
            return true;
    return false;
}

// The switches of every position: process type, output kind, modes.
bool LegacyParser::CommonSwitch(const std::string& sw)
{
    // The slash switches store the same numbers as the dash options, for instance /v8, /v9 and
    // /v10 the versions 1, 2 and 3. A later switch replaces an earlier one instead of being
    // refused as a repeat.
    if (sw == "/s")
        m_s.g_nCmdProcessType = 2;
    else if (sw == "/t")
        m_s.g_nCmdProcessType = 1;
    else if (sw == "/f")
        m_s.g_nCmdSvfKind = 1;
    else if (sw == "/v8")
        m_s.g_nCmdTkeVersion = 1;
    else if (sw == "/v9")
        m_s.g_nCmdTkeVersion = 2;
    else if (sw == "/v10")
        m_s.g_nCmdTkeVersion = 3;
    else if (sw == "/h")
        m_c.g_bCommandLineMode = true;
    else if (sw == "/o") {
        m_c.g_bCommandLineMode = true;
        m_c.g_bConsoleOutput = true;
        // Written while parsing is still going on, so it comes out ahead of an error found in a
        // later argument.
        WriteConsoleText(m_c.consoleOut, "\nInitialize....\n\n");
    } else
        return false;
    return true;
}

// Cables and ports, written to the settings and kept for the run.
bool LegacyParser::CableSwitch(const std::string& sw)
{
    if (sw == "/brenvok" || sw == "/pelmor") {
        m_s.g_strCmdCableType = sw == "/brenvok" ? "BRENVOK" : "PELMOR";
        WriteSetting(m_c, "Port and Cable Setting", "Cable", m_s.g_strCmdCableType);
        // A stored port is kept if it is one of the three standard parallel addresses. Anything
        // else, such as "FTUSB-0" left by a USB cable, gives way to 0x0378. Upper also lifts the
        // x, hence "0X" in the comparison.
        const std::string port = Upper(ReadSetting(m_c, "Port and Cable Setting", "Port"));
        // The run gets the address in its stored spelling, read once more, and not the upper-case
        // copy made for comparing.
        if (port == "0X0378" || port == "0X0278" || port == "0X03BC")
            m_s.g_strCmdPortAddress = ReadSetting(m_c, "Port and Cable Setting", "Port");
        else
            WritePort("0x0378");
    } else if (sw == "/usb2" || sw == "/usb") {
        m_s.g_strCmdCableType = sw == "/usb2" ? "USB2" : "USB";
        WriteSetting(m_c, "Port and Cable Setting", "Cable", m_s.g_strCmdCableType);
        // A USB cable replaces whatever port was stored by its own unit 0.
        WritePort(sw == "/usb2" ? "FTUSB-0" : "EzUSB-0");
    } else if (sw == "/0x0378" || sw == "/0x0278") {
        // Drops the slash: "/0x0278" gives "0x0278".
        WritePort(sw.substr(1));
    } else if (sw == "/0x03bc") {
        // Spelled out because sw is in lower case and this address is stored with capital letters;
        // the other two have no letters behind the x.
        WritePort("0x03BC");
    } else {
        return false;
    }
    return true;
}

void LegacyParser::EndWithUsage(ParseOutcome& outcome, int code)
{
    // Parsing may have stopped before it came to /o, so the switch is searched for instead of
    // relying on g_bConsoleOutput. Without it the error goes to a message box and no usage is
    // shown.
    if (SomeArgumentIs("/o")) {
        m_c.g_bCommandLineMode = true;
        m_c.g_bConsoleOutput = true;
        WriteConsoleText(m_c.consoleOut, error + "\n");
        ShowUsage(m_c);
        ReleaseConsole(m_c);
    } else {
        m_c.g_bCommandLineMode = true;
        DisplayMessageBox(m_c, error);
    }
    outcome.endProcess = true;
    outcome.exitCode = code;
}

bool LegacyParser::Run(ParseOutcome& outcome)
{
    for (std::size_t i = 1; i < m_args.size(); ++i) {
        const std::string arg(bkit::TrimSpace(m_args[i]));
        const std::string sw = Lower(arg);
        // The first two places are read leniently: they may hold help, window mode, switches or
        // the input file, and an unknown word is passed over. From the third place on an unknown
        // word ends the process with the usage, and an output file is taken just as the last
        // argument.
        if (i <= 2) {
            if (sw == "/?") {
                m_c.g_bCommandLineMode = true;
                m_c.g_bConsoleOutput = true;
                WriteConsoleText(m_c.consoleOut, error + "\n");
                ShowUsage(m_c);
                ReleaseConsole(m_c);
                outcome = {true, kExitFileMissing};
                return true;
            }
            // /i has no effect of its own, since the input file is known by its extension.
            if (sw == "/i" || CommonSwitch(sw))
                continue;
            if (sw == "/w") {
                // The true result with an untouched outcome makes ParseCommandLine return at once:
                // the process goes on in window mode, and the arguments behind /w are not read.
                m_c.g_bCommandLineMode = false;
                windowMode = true;
                return true;
            }
            if (CableSwitch(sw))
                continue;
            if (EndsWithNoCase(arg, ".xcf") || EndsWithNoCase(arg, ".dld")) {
                m_s.g_strCmdInputFile = arg;
                m_s.g_strChainFile = arg;
                // The file is tested here, while parsing, so a missing one is reported before any
                // fault in the arguments behind it.
                if (const std::string failure = InputFileFailure(arg); !failure.empty()) {
                    error += failure;
                    EndWithUsage(outcome, kExitFileMissing);
                    return true;
                }
                (EndsWithNoCase(arg, ".dld") ? m_c.g_bCmdLegacyChainInput : m_c.g_bCmdChainFileInput) = true;
                m_c.g_bCommandLineMode = true;
            }
            continue;
        }
        if (CommonSwitch(sw) || sw == "/w" || CableSwitch(sw))
            continue;
        if (i + 1 == m_args.size() && (EndsWithNoCase(arg, ".svf") || EndsWithNoCase(arg, ".tke"))) {
            m_s.g_strCmdOutputFile = arg;
            continue;
        }
        // An argument of blanks is empty after the trim and is passed over instead of being
        // reported as unknown.
        if (arg.empty())
            continue;
        error += "Error: " + m_args[i] + " is a misplaced or unrecognized command.\n";
        EndWithUsage(outcome, kExitSyntax);
        return true;
    }
    return false;
}

// Message mode's report of a refused command line: the errors, then the usage.
void PrintErrorsAndUsage(ShellContext& c, const std::string& error)
{
    // The caller does not test the mode first. Without console output the error has gone to a
    // message box or is left unprinted, and nothing may be written here.
    if (!c.g_bConsoleOutput)
        return;
    WriteConsoleText(c.consoleOut, error + "\n");
    ShowUsage(c);
    ReleaseConsole(c);
}

} // namespace

std::string InputFileFailure(const std::string& path)
{
    // An empty problem means that the file can be read, and the result is then empty too, which is
    // what callers test. Otherwise the path appears twice: in the failure line and as the subject
    // of the reason.
    const std::string problem = bkit::InputFileProblem(path);
    if (problem.empty())
        return {};
    return "Error:  failed to read the input data file " + path + "\n" + path + " " + problem + ".\n";
}

std::string LogClashText(const ShellContext& context, const std::string& log, const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs, const std::vector<std::string>& settings)
{
    // No words mean no clash, and the empty text is passed on as it is. Otherwise the words get
    // the prefix and line end that the other messages here have.
    const std::string words = LogClashWords(log, {inputs, outputs, settings}, LogProgram(context));
    return words.empty() ? words : "Error:  " + words + "\n";
}

bool IsLegacyCommandLine(const std::vector<std::string>& args)
{
    // One argument with a leading '-' makes the whole line dash syntax, so "/s -if a.xcf" goes to
    // DashParser, which refuses /s. Empty arguments do not count either way, and a line without
    // arguments is legacy.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (!args[i].empty() && args[i][0] == '-')
            return false;
    return true;
}

std::string AsciiKeyToHex(const std::string& key)
{
    return AsciiKeyToHex(key, 32);
}

bool CanWriteOutputFile(const std::string& path, std::string* why)
{
    // The run's own writer decides, as it will when the run writes: the
    // file built beside its place (or, for a device or FIFO, apart) and put
    // in place at the end. Nothing is left of the try.
    platform::AtomicFile probe;
    if (probe.OpenForPath(path))
        return true;
    // The reason is optional and written on failure alone, so a caller's text is left untouched on
    // success.
    if (why)
        *why = probe.GetError();
    return false;
}

namespace {

// Runs after either parser. An output kind without a file name gets one made from the input path,
// and that name is tested for writing. The caller goes by the sign of the result, so a refusal
// must return a code below zero, with its text added to error.
int NameCommandLineOutputs(CommandLineSettings& s, std::string& info, std::string& error)
{
    if (s.g_strCmdInputFile.empty()) {
        error += "Error:  missing input data file.\n";
        return kExitSyntax;
    }
    if (const std::string failure = InputFileFailure(s.g_strCmdInputFile); !failure.empty()) {
        error += failure;
        return kExitFileMissing;
    }
    s.g_strChainFile = s.g_strCmdInputFile;
    const std::string& in = s.g_strCmdInputFile;
    // base3 keeps the dot and base4 drops it: "a/test.xcf" gives "a/test." and "a/test", hence the
    // defaults "a/test.svf" and "a/test_algo.tke". std::min keeps the subtraction from wrapping
    // around on a shorter text.
    const std::string base3 = in.substr(0, in.size() - std::min<std::size_t>(3, in.size()));
    const std::string base4 = in.substr(0, in.size() - std::min<std::size_t>(4, in.size()));

    // The refusal's own line, then why the system refuses.
    auto refuse = [&](const std::string& failure, const std::string& name, const std::string& why) {
        error += failure + name + "\n" + (why.empty() ? std::string() : why + "\n");
        return static_cast<int>(kExitOutputFile);
    };
    auto defaultFile = [&](std::string& target, const std::string& name, const char* echo,
                           const std::string& failure) {
        // Stored and echoed before the test, so the setting holds the name even when it turns out
        // not to be writable.
        target = name;
        info += std::string(echo) + name + "\n";
        std::string why;
        return CanWriteOutputFile(name, &why) ? 0 : refuse(failure, name, why);
    };
    if (s.g_nCmdSvfKind != 0 && s.g_strCmdOutputFile.empty())
        return defaultFile(s.g_strCmdOutputFile, base3 + "svf", "Default SVF Output File: ",
                           "Error:  cannot write to default svf output file ");
    if (s.g_nCmdTkeVersion != 0 && s.g_strCmdOutputFile.empty())
        return defaultFile(s.g_strCmdOutputFile, base3 + "tke", "Default TKE Output File: ",
                           "Error:  cannot write to default tke output file ");
    if (s.g_bCmdSlimOutput) {
        int rc = 0;
        // The algo file is dealt with first, and its failure returns before the data file is
        // named, so one refusal is reported at a time.
        if (s.g_strCmdOutputFile.empty() &&
            (rc = defaultFile(s.g_strCmdOutputFile, base4 + "_algo.tke", "Default Slim TKE Algo File: ",
                              "Error:  cannot write to slim tke algo file ")) < 0)
            return rc;
        if (s.g_strCmdSlimDataFile.empty())
            rc = defaultFile(s.g_strCmdSlimDataFile, base4 + "_data.tke", "Default Slim TKE Data File: ",
                             "Error:  cannot write to slim tke data file ");
        return rc;
    }
    if (s.g_bCmdCpuOutput && s.g_strCmdOutputFile.empty())
        return defaultFile(s.g_strCmdOutputFile, base3 + "cpu", "Default CPU Output File: ",
                           "Error:  cannot write to default cpu output file ");
    if (s.g_bCmdStaplOutput && s.g_strCmdOutputFile.empty())
        return defaultFile(s.g_strCmdOutputFile, base3 + "stp", "Default STAPL Output File: ",
                           "Error:  cannot write to default STAPL output file ");
    // A file the process has in use (a settings file, a log ...) is named
    // as such, before any other word about the output.
    for (const std::string* output : {&s.g_strCmdOutputFile, &s.g_strCmdSlimDataFile}) {
        // An empty name does not count, whatever InUse says about it: a kind with one output file
        // leaves the data name empty.
        if (const std::string text = platform::AtomicFile::InUse(*output); !output->empty() && !text.empty()) {
            error += "Error:  " + text + "\n";
            return kExitOutputFile;
        }
    }
    std::string why;
    // The name is still empty when no output kind was chosen, as in a run with a process type, and
    // there is nothing to test then.
    if (!s.g_strCmdOutputFile.empty() && !CanWriteOutputFile(s.g_strCmdOutputFile, &why))
        return refuse("Error:  cannot write to output file ", s.g_strCmdOutputFile, why);
    return 0;
}

} // namespace

int PrepareCommandLineOutputs(ShellContext& context, CommandLineSettings& s, std::string& info, std::string& error)
{
    (void)context;
    // Has to come first: the comparisons below need the final names, defaults included, and
    // g_strChainFile, which is set there.
    if (const int rc = NameCommandLineOutputs(s, info, error); rc < 0)
        return rc;
    // Refused as an input that cannot be read: the run would replace it.
    for (const std::string* output : {&s.g_strCmdOutputFile, &s.g_strCmdSlimDataFile}) {
        if (const std::string text = OutputOverInputText(*output, {s.g_strChainFile}); !text.empty()) {
            error += text + "\n";
            return kExitFileMissing;
        }
    }
    // The slim pair's two files are two: the second would replace the first.
    if (bkit::IsSameTarget(s.g_strCmdOutputFile, s.g_strCmdSlimDataFile)) {
        error += "Error:  " + bkit::SameFileText("data", s.g_strCmdSlimDataFile, "algo", s.g_strCmdOutputFile) +
                 "\n";
        return kExitOutputFile;
    }
    return 0;
}

ParseOutcome ParseCommandLine(ShellContext& context, CommandLineSettings& settings,
                              const std::vector<std::string>& args)
{
    // Settings, mode flags and log file name start from their defaults, so a second parse in the
    // same process inherits nothing from the first.
    settings = CommandLineSettings();
    context.g_bCommandLineMode = false;
    context.g_bConsoleOutput = false;
    context.g_bCmdChainFileInput = false;
    context.g_bCmdLegacyChainInput = false;
    context.g_strLogFileName.clear();

    ParseOutcome outcome;
    // With the program name alone there is nothing to parse: both mode flags stay false and the
    // outcome is the initial one.
    if (args.size() <= 1)
        return outcome;

    std::string info;
    std::string error;
    int rc = 0;
    bool requested = false; // window or message mode asked for
    if (IsLegacyCommandLine(args)) {
        LegacyParser legacy(context, settings, args);
        // True stands for an ended process as well as for window mode. The outcome tells the
        // caller which, and the preparation of outputs is skipped in both cases.
        if (legacy.Run(outcome))
            return outcome;
        error = legacy.error;
    } else {
        DashParser dash(context, settings, args);
        bool help = false;
        rc = dash.Run(help);
        // Run has shown the usage already. The process ends here because a line with -help alone
        // has no input file, which the steps below would report as an error.
        if (help)
            return {true, kExitSuccess};
        info = dash.info;
        error = dash.error;
        requested = dash.windowRequested || dash.messageRequested;
        if (rc < 0) {
            // The parser stopped at the refused argument, so a -o behind it has not been seen.
            // "-bad -o" fails at -bad and still reports on the console because of this second
            // look.
            for (std::size_t i = 1; i < args.size(); ++i)
                if (Lower(args[i]) == "-o")
                    context.g_bCommandLineMode = context.g_bConsoleOutput = true;
            if (!context.g_bConsoleOutput && !dash.windowRequested) {
                // Command-line mode is set before the box is shown, as in
                // LegacyParser::EndWithUsage. PrintErrorsAndUsage below then does nothing, since
                // console output is off.
                context.g_bCommandLineMode = true;
                DisplayMessageBox(context, error);
            }
            PrintErrorsAndUsage(context, error);
            return {true, rc};
        }
    }
    // Without -w or -o the line still means command-line mode. The slash syntax comes through here
    // with requested false as well; its /w has returned before.
    if (!requested)
        context.g_bCommandLineMode = true;
    // -w without a chain file is window mode with nothing to run.
    if (!context.g_bCommandLineMode && settings.g_strCmdInputFile.empty())
        return outcome;
    rc = PrepareCommandLineOutputs(context, settings, info, error);
    if (rc < 0) {
        // The refusal follows the mode: error and usage on the console in message mode, the usage
        // in window mode, and otherwise a box with the error.
        if (context.g_bConsoleOutput)
            PrintErrorsAndUsage(context, error);
        else if (!context.g_bCommandLineMode)
            ShowUsage(context);
        else
            DisplayMessageBox(context, error);
        return {true, rc};
    }
    // The echo waits until the outputs are accepted, because the default file names are added to
    // info during that step.
    if (context.g_bConsoleOutput)
        WriteConsoleText(context.consoleOut, info + "\n");
    return outcome;
}

const std::string& UsageText()
{
    // A local static is built at the first call and lasts until the program ends, so the returned
    // reference stays valid. The text is independent of the parsers' tables, so a new option needs
    // its line here too.
    static const std::string text =
        "Usage:\r\n"
        "[ -help |\n"
        "  -infile < input file path >\n"
        "  [ -logfile < log file path > ]\n"
        "  < -processtype < turbo | sequential >\n"
        "    -cabletype   < \n"
        "      brenvok [ -portaddress < 0x0378 | 0x0278 | 0x03bc | custom address > ] |\n"
        "      pelmor [ -portaddress  < 0x0378 | 0x0278 | 0x03bc | custom address > ] |\n"
        "      usb    [ -portaddress  < Ezusb-0 ... Ezusb-15> ]\n"
        "      usb2   [ -portaddress  < ftusb-0 ... ftusb-15> ]\n"
        "      sim    [ -portaddress  < 0x0378 | 0x0278 | 0x03bc > ] (the simulated board)\n"
        "                 >\n"
        "    |\n"
        "    -outfiletype < \n"
        "      -svf_rev_c (Revision C SVF Format)|\n"
        "      -svf_rev_d (Revision D SVF Format)|\n"
        "      -svf_rev_c_d (Revision C and D SVF Format)|\n"
        "      -svf (Brenvok SVF Format) [ [ -maxsize <8,16,32,64,128 or 256> ] -outfile < output file path > ] |\n\n"
        "      -tke12 [ [-compact ON/OFF] [-header ON/OFF] -outfile < output file path > ] |\n"
        "      -tke11 [ -outfile < output file path > ] |\n"
        "      -tke10 [ -outfile < output file path > ] |\n"
        "      -tke9  [ -outfile < output file path > ] |\n"
        "      -tke8  [ -outfile < output file path > ] |\n"
        "      -slim  [ -compress < on | off> -hex -algofile < output file path > -datafile < output file path > ] |\n"
        "      -slim1 [ -compress < on | off> -hex -algofile < output file path > -datafile < output file path > ] |\n"
        "      -slim2 [ -compress < on | off> -hex -algofile < output file path > -datafile < output file path > ] |\n"
        "      -cpu (qelCONFIG embedded bitstream) [ -outfile < output file path > ] \n\n"
        "      -stp (The Jam Standard Test and Programming Language) [-compress ON/OFF][-debug ON/OFF][-verify "
        "ON/OFF][ -outfile < output file path > ] \n\n"
        "                 >\n"
        "      -encryption specify the advanced security options\n"
        "      [ -key specify the encryption key ]\n"
        "\t  [ -hex specify the encryption key in hex. 'hex_key' must be provided in hex and contain at most 32 "
        "characters ]\n"
        "\t  [ -ascii specify the encryption key in ASCII. 'ascii_key' must contain at most 16 characters ]\n"
        "      [ -protect specify the Flash protect key ]\n"
        "\t  [ -hex specify the Flash protect key in hex. 'hex_key' must be provided in hex and contain at most 16 "
        "characters ]\n"
        "\t  [ -ascii specify the Flash protect key in ASCII. 'ascii_key' must contain at most 8 characters ]\n"
        "  >\n"
        "  [ -o | -w ]\n"
        "]\n"
        "\n"
        "Example:\n"
        "tarkon -infile /home/user/test.xcf\n"
        "tarkon -infile /home/user/test.xcf -outfiletype -svf -maxsize 8\n"
        "tarkon -infile /home/user/test.xcf -outfiletype -stp -compress OFF -debug ON -outfile /home/user/test.stp\n"
        "tarkon -infile /home/user/test.xcf -encryption -key -hex \"7E19C0A4B3F25D68E9A1074BC6D382F5\"\n"
        "\n"
        "Please see the on-line help for more information.\n\n";
    return text;
}

void ShowUsage(ShellContext& context)
{
    // Hands the text to both message functions without looking at the mode itself.
    DisplayMessageBox(context, UsageText());
    DisplayConsoleMessage(context, UsageText());
}

// True means that the user stopped the program, before the prompt or during it. False covers an
// accepted key, a negative read result and the case where no prompt is shown.
bool ReleaseConsole(ShellContext& context)
{
    // Nobody can press a key for a script or a pipe: no prompt, no wait.
    if (!context.g_bConsoleOutput || context.consoleIn < 0 || !::isatty(context.consoleIn))
        return false;
    // After Ctrl-C the user is not kept waiting for another key.
    if (platform::StopSignalReceived() != 0)
        return true;
    WriteConsoleText(context.consoleOut, "Press any key to continue\n");
    for (;;) {
        const int key = ReadConsoleKey(context.consoleIn);
        // Tested before key < 0, so that a stop gives true whatever the sign of its code.
        if (key == platform::kConsoleStopped)
            return true;
        // A printable key or a line end finishes the wait, while others, such as Escape, are
        // passed over. A negative result has to end it too, or the loop would go on reading from
        // an input that gives no more keys.
        if (key < 0 || std::isprint(key) || key == '\n' || key == '\r')
            return false;
    }
}

// Entered with i on the option and leaves it on the value. port must come in empty and is assigned
// after the last check, so a refusal leaves it empty.
int ParsePortAddressOption(const std::vector<std::string>& args, std::size_t& i, std::string& port, std::string& info,
                           std::string& error)
{
    auto fail = [&](const std::string& text) {
        error += text;
        return kExitSyntax;
    };
    if (i + 1 >= args.size())
        return fail("Error:  port address not given.\n");
    if (!port.empty())
        return fail("Error:  port address already specified.\n");
    const std::string& value = args[++i];
    const std::string lower = Lower(value);
    // The standard addresses and a custom one differ here in the echo and the checks alone; both
    // are stored as typed, case included.
    if (lower == "0x0378" || lower == "0x0278" || lower == "0x03bc") {
        info += "Port address: " + value + "\n";
    } else {
        if (lower.rfind("0x", 0) != 0)
            return fail("Error:  custom port address " + value + " must begin with '0x'.\n");
        // Size 2 is a bare "0x", whose empty rest AllHex would let through. "0x3F8" is accepted,
        // "0x3G8" is not.
        if (lower.size() == 2 || !AllHex(std::string_view(lower).substr(2)))
            return fail("Error:  custom port address " + value + " must be HEX characters.\n");
        info += "Custom Port address: " + value + "\n";
    }
    port = value;
    return 0;
}

int ParseUsbPortOption(const std::vector<std::string>& args, std::size_t& i, std::string& port, bool ftdiNames,
                       std::string& info, std::string& error)
{
    auto fail = [&](const std::string& text) {
        error += text;
        return kExitSyntax;
    };
    if (i + 1 >= args.size())
        return fail("Error:  port address not given.\n");
    if (!port.empty())
        return fail("Error:  port address already specified.\n");
    const std::string& value = args[++i];
    const std::string lower = Lower(value);
    std::string canonical;
    // Both families are tried, and at most one prefix can match. With ftdiNames false an FTUSB
    // name is treated like any unknown one.
    for (const char* family : {"ezusb-", "ftusb-"}) {
        const std::string prefix = family;
        if (lower.rfind(prefix, 0) != 0 || (prefix == "ftusb-" && !ftdiNames))
            continue;
        const std::string number = lower.substr(prefix.size());
        const bool digits = !number.empty() && number.size() <= 2 &&
                            std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); });
        // Units run from 0 to 15 without a leading zero: "7" and "15" pass, "07" and "16" do not.
        // The limit of two digits keeps atoi within its range.
        if (digits && (number.size() == 1 || number[0] != '0') && std::atoi(number.c_str()) <= 15)
            canonical = (prefix == "ezusb-" ? "EzUSB-" : "FTUSB-") + number;
    }
    // Still empty for an unknown prefix and for a bad number alike, so both get this one message.
    if (canonical.empty())
        return fail("Error:  " + value + " is an invalid port address.\n");
    // Stored in the fixed spelling of the default ports, so "ezusb-3" becomes "EzUSB-3".
    port = canonical;
    info += "Port address: " + canonical + "\n";
    return 0;
}

int ParseLogFileOption(const std::vector<std::string>& args, std::size_t& i, std::string& logFile, bool& given,
                       std::string& info, std::string& error)
{
    if (i + 1 >= args.size()) {
        error += "Error:  log file not given.\n";
        return kExitSyntax;
    }
    // The flag belongs to the caller, who must keep it from one call to the next for a repeat to
    // be noticed.
    if (given) {
        error += "Error:  log file already specified.\n";
        return kExitSyntax;
    }
    given = true;
    // The name is taken as typed, with no test of its extension or of access to the file at this
    // point.
    logFile = args[++i];
    info += "Log File: " + logFile + "\n";
    return 0;
}

} // namespace tarkon
