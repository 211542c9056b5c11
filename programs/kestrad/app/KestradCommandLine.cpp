/*
 * Turns the words after the program's name into a KestradCommandLine and checks the input file it
 * names. ParseKestradCommandLine runs one Parser over the words; Option picks a handler for each,
 * and a handler that takes a value moves the shared index onto it. Accepted settings are also told
 * in info, while the first refusal adds its reason to error and ends the parse. CheckInputFile is
 * a separate step for a line already parsed, so parsing alone does not show that the file can be
 * read.
 */
#include "programs/kestrad/app/KestradCommandLine.h"

#include <algorithm>
#include <cctype>

#include "programs/tarkon/shell/startup/CommandLine.h"
#include "programs/tarkon/shell/startup/CommandLineSettings.h"

namespace kestrad {
namespace {

// Works byte by byte; the lambda takes unsigned char because tolower is undefined for negative
// char values, which bytes above 127 can be.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EndsWith(const std::string& path, const char* ending)
{
    const std::string e(ending);
    // The ending must be given in lower case, as only the path is lowered: "Board.XCF" matches
    // ".xcf". The size test comes first because a path shorter than the ending would wrap the
    // subtraction and make substr throw.
    return path.size() >= e.size() && Lower(path.substr(path.size() - e.size())) == e;
}

class Parser {
public:
    Parser(const std::vector<std::string>& args, KestradCommandLine& line, std::string& info, std::string& error)
        : m_args(args), m_line(line), m_info(info), m_error(error)
    {
    }

    int Run()
    {
        for (std::size_t i = 1; i < m_args.size(); ++i) {
            // The index goes in by reference. For "-if a.xcf -ct usb", InputFile leaves it on
            // "a.xcf" and the loop's own step reaches "-ct"; a handler that left it on the option
            // word would have the value read as an option.
            const int rc = Option(i);
            if (rc < 0)
                return rc;
        }
        return 0;
    }

private:
    int Fail(const std::string& text)
    {
        m_error += text;
        return tarkon::kExitSyntax;
    }
    // Looks one word ahead without taking it. Both spellings must be given in lower case, and the
    // end of the words counts as no match.
    bool NextIs(std::size_t i, const char* a, const char* b) const
    {
        if (i + 1 >= m_args.size())
            return false;
        const std::string next = Lower(m_args[i + 1]);
        return next == a || next == b;
    }

    int Option(std::size_t& i)
    {
        const std::string word = Lower(m_args[i]);
        if (word == "-help" || word == "-h") {
            // A size of 2 is the program's name and the help word, so help is refused next to any
            // other word, whichever comes first.
            if (m_args.size() != 2)
                return Fail("Error: help command cannot appear with any other commands.\n");
            m_line.help = true;
            return 0;
        }
        if (word == "-infile" || word == "-if")
            return InputFile(i);
        if (word == "-cabletype" || word == "-ct")
            return CableType(i);
        if (word == "-o")
            return 0;
        if (word == "-logfile")
            return tarkon::ParseLogFileOption(m_args, i, m_line.logFile, m_logGiven, m_info, m_error);
        return Fail("Error: " + m_args[i] + " is a misplaced or unrecognized command.\n");
    }

    int InputFile(std::size_t& i)
    {
        if (i + 1 >= m_args.size())
            return Fail("Error:  input data file not given.\n");
        if (m_line.inputNamed)
            return Fail("Error:  input data file already specified.\n");
        // The path is kept as typed: Linux file names are case-sensitive.
        const std::string& path = m_args[++i];
        // A refused path leaves inputFile and inputNamed unset, since both are stored only after
        // this test.
        if (!IsKestradProject(path))
            return Fail("Error: input data file " + path + " must use the extension *.xcf or *.dld.\n" +
                        "If the file path includes a space(s), enclose the path in quotes.\n");
        m_line.inputFile = path;
        m_line.inputNamed = true;
        m_info += "Input File: " + path + "\n";
        return 0;
    }

    int CableType(std::size_t& i)
    {
        if (i + 1 >= m_args.size())
            return Fail("Error:  cable type not given.\n");
        // The stored cable doubles as the mark that the option was given, so a second cable type
        // is refused even when it repeats the first.
        if (!m_line.cable.empty())
            return Fail("Error:  cable type already specified.\n");
        const std::string value = Lower(m_args[++i]);
        // "sim", the simulated board, stands on the parallel port as brenvok does.
        const bool usb = value == "usb";
        if (!usb && value != "brenvok" && value != "pelmor" && value != "sim")
            return Fail("Error:  " + m_args[i] + " is an invalid cable type.\n");
        // Compared in lower case but stored in upper case: "Usb" is matched as "usb" and kept as
        // "USB".
        std::string upper = value;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        m_line.cable = upper;
        m_info += "Cable Type: " + upper + "\n";
        // The port address is accepted only directly after the cable's value. Anywhere else the
        // word reaches Option, which knows no such option and refuses it.
        if (NextIs(i, "-portaddress", "-pa")) {
            // Steps onto the option word itself, where the shared option parsers are handed the
            // index, as with the log file option.
            ++i;
            if (!usb)
                return tarkon::ParsePortAddressOption(m_args, i, m_line.port, m_info, m_error);
            const int rc = tarkon::ParseUsbPortOption(m_args, i, m_line.port, false, m_info, m_error);
            if (rc == 0)
                m_line.usbPortNamed = true;
            return rc;
        }
        if (i + 1 < m_args.size() && usb && m_line.port.empty())
            m_line.port = "EzUSB-0";
        if (m_line.port.empty() && i + 1 < m_args.size())
            m_line.port = "0x0378";
        return 0;
    }

    const std::vector<std::string>& m_args;
    KestradCommandLine& m_line;
    std::string& m_info;
    std::string& m_error;
    bool m_logGiven = false;
};

} // namespace

bool IsKestradProject(const std::string& path)
{
    return EndsWith(path, ".xcf") || IsLegacyChainPath(path);
}

bool IsLegacyChainPath(const std::string& path)
{
    return EndsWith(path, ".dld");
}

int ParseKestradCommandLine(const std::vector<std::string>& args, KestradCommandLine& line, std::string& info,
                            std::string& error)
{
    // Clears what an earlier parse left, or its inputNamed and cable would make this one refuse
    // the options as repeated. The texts in info and error are kept and added to.
    line = KestradCommandLine{};
    return Parser(args, line, info, error).Run();
}

int CheckInputFile(const KestradCommandLine& line, std::string& error)
{
    if (!line.inputNamed) {
        error += "Error:  missing input data file.\n";
        return tarkon::kExitSyntax;
    }
    // An empty failure text means the file passed; otherwise the text goes to error unchanged.
    if (const std::string failure = tarkon::InputFileFailure(line.inputFile); !failure.empty()) {
        error += failure;
        return tarkon::kExitFileMissing;
    }
    return 0;
}

const std::string& KestradUsageText()
{
    static const std::string text = std::string("Usage:\r\n") + "[ -help |\n" + "  -infile < input file path >\n" +
                                    "  [ -logfile < log file path > ]\n" + "    -cabletype   < \n" +
                                    "      brenvok [ -portaddress < 0x0378 | 0x0278 | 0x03bc | custom address > ] |\n" +
                                    "      pelmor [ -portaddress  < 0x0378 | 0x0278 | 0x03bc | custom address > ] |\n" +
                                    "      usb    [ -portaddress  < Ezusb-0 ... Ezusb-15> ]\n" +
                                    "      sim\n" + "                 >\n" + "  >\n" + "Example:\n" +
                                    "kestrad -infile ~/test.xcf\n" + "\n" +
                                    "Please see the on-line help for more information.\n\n";
    return text;
}

} // namespace kestrad
