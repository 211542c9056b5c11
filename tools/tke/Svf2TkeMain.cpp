// The command lines of svf2tke8 ... svf2tke12.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "tools/tke/LoopFold.h"
#include "tools/tke/SvfToTke.h"

namespace tke {

namespace {

using Print = std::function<void(const std::string&)>;

// The longest instruction register of a bypassed device.
constexpr long kMaxIrLength = 1024;

// Letter case is folded through this one helper. Option names and words with a fixed set of
// spellings go through it, while paths and the header string are taken from the arguments as
// typed, since a path's case can matter to the file system.
std::string Lower(std::string s)
{
    // The cast to unsigned char is needed: std::tolower is undefined for negative values other
    // than EOF, and a byte of a non-ASCII path may be negative where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only `s` is lowered, so `end` must be given in lower case or nothing matches. The size test
// comes first because the subtraction would wrap for a string shorter than `end`.
bool EndsWithNoCase(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && Lower(s.substr(s.size() - end.size())) == end;
}

// Guards the std::stol and std::stoll calls that follow it. An empty string, a sign or a blank is
// refused, and nine digits give at most 999,999,999, which fits even a 32-bit long, so the
// conversion cannot throw. Leading zeros count towards the nine.
bool AllDigits(const std::string& s)
{
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The options listed here must be kept in step with the program tests in ParseNew: -header and
// -max_size are taken for svf2tke12 alone, while -loop is not taken there. The parser also accepts
// things the text leaves out, such as the short forms -if, -of and -by, and "no" as the value of
// -max_tck.
const char* const kUsage12[] = {
    "Usage: svf2tke [ -help |\n", "               [ -full ]\n",
    "                 -infile  < input file path >  [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -max_tck < max_tck > ]\n",
    "               [ -infile  < input file path >  [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -max_tck < max_tck > ]\n",
    "                                               [ -max_size < max_buffer_size > ]\n",
    "               [ -bypass < instruction register length > ]\n", "               [ -outfile < output file path > ]\n",
    "               [ -comment ]\n", "               [ -header < header string > ]\n", "               ]\n",
    "Descriptions:           \n", "    -help:    Displays usage.\n", "    -full:    Disables compression.\n",
    "              Default: compression is on.\n", "    -infile:  Specifies the input SVF file.\n",
    "    -clock:   Overwrite the frequency of the SVF file.\n",
    "              Default: frequency based on SVF file or 1 MHz if not provided.\n",
    "    -vendor:  Specifies the vendor of the SVF file.\n", "              Default: JTAG standard.\n",
    "    -max_tck: Specifies the maximum TCK. Any remaining TCK will be converted to delay.\n",
    "              Default: no maximum TCK.\n",
    "    -max_size: Specifies the maximum value allowed to allocate memory for a row of data in Kbytes.\n",
    "              Ex. 8,16,32,64...Default: 64 KBytes.\n",
    "    -bypass:  Specifies the instruction register length of the bypassed device.\n",
    "    -outfile: Specifies the output TKE file name.\n",
    "              Default: Uses the input file name with *.tke extension.\n",
    "    -comment: Generates TKE file with the SVF comments displayed during processing.\n",
    "              Default: comments are off.\n", "    -header:  Generates TKE file with the specified header.\n",
    "              Default: header are off.\n", "Examples:               \n",
    "    svf2tke -infile /home/me/file.svf -clock 10K -max_tck 1000 -max_size 64\n",
    "    svf2tke -infile /home/me/file1.svf -clock 25M -infile /home/me/file2.svf -vendor altera\n",
    "    svf2tke -bypass 8 -infile /home/me/file.svf -clock 10K -outfile /home/me/file.tke \n",
    "    svf2tke -infile /home/me/file.svf -header \"CREATED BY:Tarkon System Version 17.3\"\n", "\n",
    "See the readme.txt for more information.               \n\n"};

// Differs from the svf2tke12 text by the options ParseNew gates: -loop is here, -header and
// -max_size are not.
const char* const kUsage11[] = {
    "Usage: svf2tke [ -help |\n", "               [ -full ]\n", "               [ -loop ]\n",
    "                 -infile  < input file path >  [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -max_tck < max_tck > ]\n",
    "               [ -infile  < input file path >  [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -max_tck < max_tck > ]\n",
    "               [ -bypass < instruction register length > ]\n", "               [ -outfile < output file path > ]\n",
    "               [ -comment ]\n", "               ]\n", "Descriptions:           \n",
    "    -help:    Displays usage.\n", "    -full:    Disables compression.\n",
    "              Default: compression is on.\n", "    -loop:    Attempts to create loops around similar commands.\n",
    "              Default: loop is off.\n", "    -infile:  Specifies the input SVF file.\n",
    "    -clock:   Overwrite the frequency of the SVF file.\n",
    "              Default: frequency based on SVF file or 1 MHz if not provided.\n",
    "    -vendor:  Specifies the vendor of the SVF file.\n", "              Default: JTAG standard.\n",
    "    -max_tck: Specifies the maximum TCK. Any remaining TCK will be converted to delay.\n",
    "              Default: no maximum TCK.\n",
    "    -bypass:  Specifies the instruction register length of the bypassed device.\n",
    "    -outfile: Specifies the output TKE file name.\n",
    "              Default: Uses the input file name with *.tke extension.\n",
    "    -comment: Generates TKE file with the SVF comments displayed during processing.\n",
    "              Default: comments are off.\n", "Examples:               \n",
    "    svf2tke -infile /home/me/file.svf -clock 10K -max_tck 1000\n",
    "    svf2tke -infile /home/me/file1.svf -clock 25M -infile /home/me/file2.svf -vendor altera\n",
    "    svf2tke -bypass 8 -infile /home/me/file.svf -clock 10K -outfile /home/me/file.tke \n", "\n",
    "See the readme.txt for more information.               \n\n"};

// svf2tke10 has neither -comment nor -max_tck, and is the one program with -verify_ues. Its clock
// limit cannot be set: the converter uses 1000 for it.
const char* const kUsage10[] = {
    "Usage: svf2tke [ -help |\n", "               [ -full ]\n", "               [ -loop ]\n",
    "                 -infile  < input file path1 > [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -verify_ues ]\n",
    "               [ -infile  < input file path1 > [ -clock < frequency > ]\n",
    "                                               [ -vendor < altera | xilinx > ]\n",
    "                                               [ -verify_ues ] ]\n",
    "               [ -bypass < instruction register length > ]\n", "               [ -outfile < output file path > ]\n",
    "               ]\n", "Example:               \n", "       svf2tke -infile /home/me/file.svf -clock 10K\n",
    "       svf2tke -infile /home/me/file1.svf -clock 10M -infile /home/me/file2.svf -vendor altera\n",
    "       svf2tke -bypass 8 -infile /home/me/file.svf -clock 10K -outfile /home/me/file.tke \n", "\n",
    "See the readme.txt for more information.               \n\n"};

// svf2tke8 prints these same lines except the one at index 2, which Usage swaps by position. A
// line added or removed before that one must be matched by a change of the index there.
const char* const kUsage9[] = {
    "\nUsage: svf2tke [option] svf_file1 [option]...\n", "\t...svf_filen [option] [option] Outputfile\n",
    "Example: svf2tke -f my_file1.svf -c 100K my_file2.svf -c 10M -o Output.tke\n",
    "Example: svf2tke  8 my_file2.svf -o Output.tke\n", "\n",
    "svf_file         The Serial Vector Format File For JTAG Testing\n", "                 or qorJTAG Programming.\n",
    "integer          If there is no TKE file for the device, the instruction\n",
    "                 register length of the device is placed in its position\n", "\n",
    "option           -f:       FULL TKE File\n", "                 default:  SLIM TKE File.\n",
    "                 -c:       Set frequency.\n", "                 example:  set frequency to 100KHZ\n",
    "                 -c 100K \n", "                 example:  set frequency to 10MHZ \n", "                 -c 10M \n",
    "                 default:  Frequency is 1MHZ.\n", "                 -o:       Specify output filename.\n",
    "                 default:  Use the first svf filename.\n", "\n"};

// Prints help and nothing else; the callers choose the exit code, which is 1 for -help and for the
// old command line, and kErrCommandLine for a refused new one.
void Usage(Program p, const Print& print)
{
    // Generic because the tables are arrays of different lengths, so of different types; taking
    // them by reference keeps the length that the range loop needs.
    auto all = [&](const auto& lines) {
        for (const char* line : lines)
            print(line);
    };
    switch (p) {
    case Program::Svf2Tke12: all(kUsage12); break;
    case Program::Svf2Tke11: all(kUsage11); break;
    case Program::Svf2Tke10: all(kUsage10); break;
    case Program::Svf2Tke9: all(kUsage9); break;
    case Program::Svf2Tke8:
        for (size_t i = 0; i < std::size(kUsage9); ++i)
            print(i == 2 ? "Example: svf2tke -f my_file1.svf -c 100K my_file2 -c 10M -o Output.tke\n" : kUsage9[i]);
        break;
    }
}

// RunProgram calls this before it looks at the arguments, so the banner also stands above usage
// and error output.
void Banner(Program p, const Print& print)
{
    switch (p) {
    case Program::Svf2Tke12:
    case Program::Svf2Tke11:
        print("                         Brenvok\n\n");
        print(std::string("      TarkonE(tm) SVF Compiler Version ") + (p == Program::Svf2Tke12 ? "12.2" : "11.1") +
              " IEEE 1532\n\n");
        break;
    case Program::Svf2Tke10: print("                Brenvok\n\n      qorSVF Compiler Version 2.2\n\n"); break;
    case Program::Svf2Tke9: print("\n        Brenvok\n  qorSVF Compiler Version 3.02\n"); break;
    case Program::Svf2Tke8: print("\n        Brenvok\n  qorSVF Compiler Version 2.04\n"); break;
    }
}

// The output path without its last four characters ("%s.tke").
std::string DefaultOutput(const std::vector<Entry>& entries)
{
    // Bypass entries have no path and are passed over, so the first SVF input names the output:
    // "/a/b.svf" becomes "/a/b.tke". Cutting four characters fits because ParseNew takes only
    // paths that end in ".svf"; the size test keeps a shorter path from wrapping the length.
    for (const Entry& e : entries)
        if (!e.bypass)
            return e.path.substr(0, e.path.size() >= 4 ? e.path.size() - 4 : 0) + ".tke";
    return "out.tke";
}

// The refusal of an output that is a file in use (a settings file, a log
// ...), in the program's form; empty when the file is free.
std::string InUseRefusal(const std::string& path)
{
    const std::string refused = platform::AtomicFile::InUse(path);
    return refused.empty() ? refused : "Error: " + refused + ".";
}

// Whether the output can be written: a writer is opened and dropped, so an
// existing file is never emptied or removed by the check.
bool CanWrite(const std::string& path)
{
    // This is an early answer for a clear message, not a reservation: the probe is gone when the
    // function returns, and ConvertFile opens the path again and checks that result for itself.
    platform::AtomicFile probe;
    if (!probe.Open(path))
        return false;
    probe.Discard();
    return true;
}

// The SVF input that writing `output` would replace; empty when none.
std::string InputReplacedBy(const std::string& output, const std::vector<Entry>& entries)
{
    // Bypass entries are left out as they name no file. The match is returned as a copy because
    // the list of paths ends with this function.
    std::vector<std::string> inputs;
    for (const Entry& e : entries)
        if (!e.bypass)
            inputs.push_back(e.path);
    const std::string* input = bkit::InputReplacedBy(output, inputs);
    return input ? *input : std::string();
}

// Converts into a new file that replaces `path` only when it is complete.
// `why` gets the system's words when the output could not be opened or
// written: the SVF is not at fault then. `reason` gets why the SVF line
// reached was refused, where the players tell it.
int ConvertFile(Program p, const std::string& path, const std::vector<Entry>& entries, const Settings& s, long mem,
                const Print& print, long& line, std::string& why, std::string& reason)
{
    // Every return before Commit leaves the target as it was, so a conversion that stops half way
    // costs nothing but the new file.
    platform::AtomicFile out;
    // kErrOpen is also what the converter returns for an input it cannot open. A filled `why` is
    // how the callers tell that the output was at fault.
    if (!out.Open(path)) {
        why = out.GetError();
        return kErrOpen;
    }
    std::string writeError;
    const int rc = ConvertTo(out.Stream(), p, entries, s, mem, print, line, &writeError, &reason);
    // Tested before `rc`, because a failed write comes back as kErrScanLength, the same code as a
    // bad scan length in the SVF. Looking at `rc` first would blame an SVF line for a full disk.
    if (!writeError.empty()) {
        why = "cannot write \"" + out.GetTarget() + "\": " + writeError;
        return kErrScanLength;
    }
    if (rc != kOk)
        return rc;
    // A commit can still fail after a conversion without errors, so success is reported only from
    // here.
    if (out.Commit())
        return kOk;
    why = out.GetError();
    return kErrScanLength;
}

// The options of svf2tke10, 11 and 12.
int ParseNew(Program p, const std::vector<std::string>& args, std::vector<Entry>& entries, Settings& s,
             std::string& output, const Print& print)
{
    const bool v12 = p == Program::Svf2Tke12;
    const bool v10 = p == Program::Svf2Tke10;
    // Prints the message, then the usage unless told otherwise, and hands back the code, so that a
    // refusal is a single return statement. File problems do not go through it: they return
    // kErrScanLength without usage.
    auto fail = [&](const std::string& message, bool usage = true) {
        print(message);
        if (usage)
            Usage(p, print);
        return kErrCommandLine;
    };
    // The whole list is searched for an input before any option is handled, so a command line
    // without one is refused before an output path is probed.
    int inputs = 0;
    for (const std::string& a : args) {
        const std::string l = Lower(a);
        inputs += l == "-infile" || l == "-if";
    }
    if (inputs == 0)
        return fail("Error: missing required argument -infile < input file >.\n\n");
    for (size_t i = 0; i < args.size(); ++i) {
        // Lowered for comparing option names. Values are read from `args` again, in the case they
        // were typed.
        const std::string a = Lower(args[i]);
        const bool hasValue = i + 1 < args.size();
        if (a == "-help" || a == "-h") {
            Usage(p, print);
            // A positive code: RunNew stops on anything but kOk and passes it on, while the
            // failures have codes of their own.
            return 1;
        } else if (a == "-full" || a == "-f") {
            s.compress = false;
        } else if (a == "-comment" && !v10) {
            s.comments = true;
        } else if ((a == "-loop" || a == "-l") && !v12) {
            s.loop = true;
        } else if (a == "-header" && v12) {
            if (!hasValue)
                return fail("Error: missing header string.\n\n", false);
            s.header = args[++i];
            // The player keeps the header text in a fixed buffer.
            if (s.header.size() > 1055)
                return fail("Error: header string longer than 1055 characters.\n\n", false);
        } else if (a == "-outfile" || a == "-of") {
            // The output is checked while parsing, so a path that cannot be written is refused
            // before any SVF is converted. Where the option is repeated each path is checked and
            // the last one is used.
            if (!hasValue)
                return fail("Error: missing output file name.\n\n", false);
            output = args[++i];
            if (const std::string refused = InUseRefusal(output); !refused.empty()) {
                print(refused + "\n\n");
                return kErrScanLength;
            }
            if (!CanWrite(output)) {
                print("Error: unable to write to output file " + output + "\n\n");
                return kErrScanLength;
            }
        } else if (a == "-bypass" || a == "-by") {
            if (!hasValue)
                return fail("Error: missing bypass length.\n\n");
            const std::string n = args[++i];
            if (!AllDigits(n))
                return fail("Error: bypass length " + n + " is not a number.\n\n");
            if (std::stol(n) > kMaxIrLength)
                return fail("Error: bypass length " + n + " is longer than 1024 bits.\n\n");
            // The place in `entries` is the place in the chain, so the order of the arguments
            // matters. With "-bypass 8 -infile a.svf" the converter finds one device of 8
            // instruction bits before the file and writes TDR 1 and TIR 8 for it, with HDR 0 and
            // HIR 0 for the empty side.
            Entry e;
            e.bypass = true;
            e.irLength = std::stol(n);
            entries.push_back(e);
        } else if (a == "-infile" || a == "-if") {
            if (!hasValue)
                return fail("Error: missing input file name.\n\n");
            // Entry values that no option sets keep their defaults. The entry joins the list after
            // its own options are read, so a refused option leaves no half-filled entry behind.
            Entry e;
            e.path = args[++i];
            if (!EndsWithNoCase(e.path, ".svf"))
                return fail("Error: input file " + e.path + " must have *.svf extension.\n\n");
            if (!bkit::CanReadRegularFile(e.path)) {
                print("Error: svf file " + e.path + " cannot be read.\n\n");
                return kErrScanLength;
            }
            // Reads the options that belong to this input and stops at the first word that is none
            // of them. For "-infile a.svf -clock 10K -full", `i` stands on a.svf (1), the clock
            // moves it to 10K (3), -full ends the loop, and the outer loop's ++i lands on -full
            // (4).
            while (i + 1 < args.size()) {
                const std::string o = Lower(args[i + 1]);
                // Here `i` is still on the word before the option, so the option is at i + 1 and
                // its value at i + 2.
                const bool value = i + 2 < args.size();
                if (o == "-vendor" || o == "-v") {
                    if (!value)
                        return fail("Error: missing vendor input.\n\n");
                    const std::string v = Lower(args[i + 2]);
                    if (v == "brenvok")
                        e.vendor = 1;
                    else if (v == "altera")
                        e.vendor = 2;
                    else if (v == "xilinx")
                        e.vendor = 3;
                    else
                        return fail("Error: " + args[i + 2] + " is an unrecognized vendor.\n\n");
                } else if (o == "-clock" || o == "-c") {
                    if (!value)
                        return fail("Error: missing frequency input.\n\n");
                    const std::string c = Lower(args[i + 2]);
                    // back() is undefined on an empty string, so an empty value gets unit 0 and is
                    // refused as unrecognized.
                    const char unit = c.empty() ? 0 : c.back();
                    if (unit != 'k' && unit != 'm')
                        return fail("Error: " + args[i + 2] + " is an unrecognized frequency.\n\n");
                    const std::string digits = c.substr(0, c.size() - 1);
                    if (!AllDigits(digits))
                        return fail("Error: " + args[i + 2] + " is an invalid frequency setting.\n\n");
                    // The clock is in hertz: 10K gives 10,000 and 25M gives 25,000,000. Nine
                    // digits times a million stays below 10 to the 15th, well inside long long.
                    // Fractions such as 1.5M were refused by AllDigits.
                    e.clock = std::stoll(digits) * (unit == 'k' ? 1000 : 1000000);
                    // svf2tke12 looks at this when it meets a FREQUENCY statement, which can then
                    // lower the given clock but not raise it. svf2tke10 and svf2tke11 let a
                    // nonzero clock stand whatever the file says.
                    s.frequencyGiven = true;
                } else if (o == "-max_tck" && !v10) {
                    if (!value)
                        return fail("Error: missing max_tck input.\n\n");
                    const std::string m = Lower(args[i + 2]);
                    if (m == "no" && v12) {
                        // With this set the converter writes every RUNTEST as clocks: a time in
                        // seconds is multiplied by the frequency, and no WAIT is written.
                        e.tckOnly = true;
                    } else if (!AllDigits(m) || std::stol(m) < 1) {
                        return fail("Error: max_tck must be greater than 0.\n\n");
                    } else {
                        // A RUNTEST of more clocks than this is written as this many clocks and a
                        // wait. With a limit of 1000 at 10 kHz, 5000 TCK gives 1000 clocks and a
                        // wait of 5000 / 10,000 s, that is 500 ms. Without a known frequency all
                        // the clocks are written, with a warning.
                        e.maxTck = std::stol(m);
                    }
                } else if (o == "-max_size" && v12) {
                    if (!value)
                        return fail("Error: missing maximum buffer size input.\n\n");
                    const std::string m = args[i + 2];
                    if (!AllDigits(m) || std::stol(m) < 1)
                        return fail("Error: max_size must be greater than 0.\n\n");
                    const long k = std::stol(m);
                    if (k != 8 && k != 16 && k != 32 && k != 64 && k != 128 && k != 256)
                        return fail("Error: max_size must be equal to 8,16,32,64,128 or 256.\n\n");
                    // The converter compares this limit with scan lengths in bits and cuts longer
                    // scans: at 64 the limit is 64,000, and 150,000 bits go out as 64,000, 64,000
                    // and 22,000. Pieces are addressed by whole bytes, so the limit must stay a
                    // multiple of 8, as all the accepted sizes make it. It lies in the settings,
                    // so it holds for all the inputs.
                    s.rowLimit = k * 1000;
                } else if ((o == "-verify_ues" || o == "-vues") && v10) {
                    e.verifyUes = true;
                    // Balances the step of two below, so that the option moves `i` by one word.
                    i -= 1; // no value
                } else {
                    break;
                }
                i += 2;
            }
            entries.push_back(e);
        } else {
            return fail("Error: " + a + " is an unrecognized or misplaced argument.\n\n");
        }
    }
    return kOk;
}

// Lets whole comment lines be compared whatever their indent, case or line ending: "  ! Check the
// IDCODE\r" becomes "! check the idcode". A blank line gives an empty string, so callers test for
// that before looking at the first character.
std::string TrimmedLower(const std::string& line)
{
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    return Lower(line.substr(a, line.find_last_not_of(" \t\r") - a + 1));
}

// svf2tke10 -verify_ues: the USERCODE check that follows a section's
// "verify usercode" comment is copied, after "VUES", in front of the
// section's next comment after its ID check, so the player checks the
// USERCODE right after the ID. The rewritten file stays in memory. -21 for
// a file that is not an erase, program, verify file; 0 otherwise (with a
// warning where the file stays as it is).
int VerifyUsercode(Entry& e, const Print& print)
{
    std::ifstream in(e.path, std::ios::binary);
    if (!in)
        return kOk; // the pre-scan reports it
    // All lines are held because the text is gone through three times: to count the sections, to
    // collect their checks, and to write the new text.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // These are matches of the whole trimmed line, so a comment with more words on its line is not
    // counted.
    int erase = 0, check = 0;
    for (const std::string& line : lines) {
        const std::string t = TrimmedLower(line);
        erase += t == "! erase the device";
        check += t == "! check the idcode";
    }
    const std::string cont = "Continue generating TKE file without USERCODE verification option.\n\n";
    if (erase == 0) {
        print("Error: svf file " + e.path + " does not appear to be an Erase, Program, Verify SVF.\n\n");
        return -21;
    }
    // Each erase is expected to have one ID check; with other counts the file stays as it is and
    // the conversion goes on.
    if (check != erase) {
        print("Warning: svf file " + e.path + " was generated with the synchronize enable and disable option.  " +
              "SVF files with this option cannot support the USERCODE verification option.  " + cont);
        return kOk;
    }
    // Per section (from each ID check on): the statements after its
    // USERCODE comment, up to the next comment character.
    std::vector<std::string> checks;
    bool anyCheck = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string t = TrimmedLower(lines[i]);
        if (t == "! check the idcode") {
            // Opens a section, empty until its USERCODE comment is found. Sections are numbered by
            // this comment alone, and the rewriting loop below counts them by the same test; the
            // two must stay alike or checks land in the wrong section.
            checks.emplace_back();
            continue;
        }
        if (checks.empty() || t.empty() || t[0] != '!' || t.find("verify") == std::string::npos ||
            t.find("usercode") == std::string::npos)
            continue;
        // Takes the lines below the comment up to the first "!" or "/", wherever on its line that
        // stands. What comes before it on that line is kept without a line feed.
        std::string text;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const size_t stop = lines[j].find_first_of("!/");
            text += lines[j].substr(0, stop) + (stop == std::string::npos ? "\n" : "");
            if (stop != std::string::npos)
                break;
        }
        // Replaces rather than appends: where a section has several such comments, the last one's
        // statements are used.
        checks.back() = text;
        anyCheck = anyCheck || !text.empty();
    }
    if (checks.empty()) {
        print("Warning: svf file " + e.path + " does not have check ID code comments.  " + cont);
        return kOk;
    }
    if (!anyCheck) {
        print("Warning: svf file " + e.path + " does not have USERCODE verification comments.  " + cont);
        return kOk;
    }
    // Copies every line and adds the checks; the statements at their old place stay, so the
    // USERCODE is also read where the file had it. getline took the line feeds off, so each line
    // gets one back, the last one too even if it had none.
    std::string out;
    int section = -1;
    bool pending = false;
    for (const std::string& line : lines) {
        const std::string t = TrimmedLower(line);
        // Done before the line itself is copied and before `section` moves on. If the next comment
        // is already another ID check, the waiting text still belongs to the section being left.
        if (pending && !t.empty() && t[0] == '!') {
            out += "! Continue if fail\nVUES\n" + checks[static_cast<size_t>(section)];
            pending = false;
        }
        out += line + "\n";
        if (t == "! check the idcode") {
            ++section;
            // Set after the ID comment was handled, so that comment cannot trigger its own
            // insertion. A section without a check gets no VUES.
            pending = !checks[static_cast<size_t>(section)].empty();
        }
    }
    // From here on, folding, the pre-scan and the conversion read `text` instead of opening the
    // path.
    e.fromText = true;
    e.text = std::move(out);
    return kOk;
}

// Folds every SVF input in memory; false when no file holds a loop, and
// then every input is converted as it stands.
bool FoldInputs(std::vector<Entry>& entries)
{
    // Works on a copy, so that the caller's entries change all together or not at all.
    std::vector<Entry> folded = entries;
    bool any = false;
    for (Entry& e : folded) {
        if (e.bypass)
            continue;
        // Starts from the rewritten text where VerifyUsercode made one, otherwise its VUES lines
        // would be lost; for the same reason RunNew calls that function first.
        std::string source = e.text;
        if (!e.fromText) {
            std::ifstream in(e.path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // An input that cannot be opened is left alone here; the pre-scan opens it again and
            // reports it by name.
            if (!in)
                continue;
            source = text.str();
        }
        std::string result;
        // Inputs without a long enough run keep their entry as it is and are converted flat beside
        // the folded ones.
        if (!FoldLoops(source, result))
            continue;
        e.fromText = true;
        e.text = std::move(result);
        any = true;
    }
    if (any)
        entries = std::move(folded);
    return any;
}

// Checks the paths before any converting, prepares the texts in memory, measures them and only
// then opens the output. Each step takes what the one before left in `entries`, so their order is
// fixed.
int RunNew(Program p, const std::vector<std::string>& args, const Print& print)
{
    std::vector<Entry> entries;
    Settings s;
    std::string output;
    if (int rc = ParseNew(p, args, entries, s, output, print); rc != kOk)
        return rc;
    // A path from -outfile passed these same checks in ParseNew; the default name is known only
    // now that the inputs are, so it is checked here.
    if (output.empty()) {
        output = DefaultOutput(entries);
        if (const std::string refused = InUseRefusal(output); !refused.empty()) {
            print(refused + "\n\n");
            return kErrScanLength;
        }
        if (!CanWrite(output)) {
            print("Error: unable to write to output file " + output + "\n\n");
            return kErrScanLength;
        }
    }
    // Refused as an input that cannot be read: converting would replace it.
    if (const std::string input = InputReplacedBy(output, entries); !input.empty()) {
        print("Error: " + bkit::OutputIsInputText(output, input) + ".\n\n");
        return kErrScanLength;
    }
    for (Entry& e : entries)
        if (e.verifyUes)
            if (int rc = VerifyUsercode(e, print); rc != kOk)
                return rc;
    // Turning the setting off matters beyond the word "flat": while it is on, svf2tke10 and
    // svf2tke11 do not use the shorter XSDR form, and a line opening with "(" is taken as a loop
    // value rather than refused.
    if (s.loop && !FoldInputs(entries))
        s.loop = false;
    // Measured after the rewriting, since the lengths must come from the text that will be
    // converted. The pre-scan also sets each input's instruction register length, from its first
    // SIR, which the chain records of the other inputs need.
    long mem = 0;
    std::string failed;
    if (PreScanForConversion(p, entries, s, mem, failed) != kOk) {
        print("Error: svf file " + failed + " cannot be read.\n\n");
        return kErrOpen;
    }
    const std::string kind = std::string(s.compress ? "compressed" : "full") + (p == Program::Svf2Tke10 ? " v2.2" : "");
    const std::string form = s.loop ? "looping" : "flat";
    if (p == Program::Svf2Tke12)
        print("Begin generating the " + kind + " TKE file \n(" + output + ")......\n\n");
    else
        print("Begin generating the " + kind + " " + form + " TKE file \n(" + output + ")......\n\n");
    Outcome out;
    std::string why, reason;
    out.code = ConvertFile(p, output, entries, s, mem, print, out.line, why, reason);
    // The order of these tests decides the message: memory first, then trouble with the output
    // file, and what is left is blamed on an SVF line.
    if (out.code < 0) {
        // The old output, if any, stays as it was.
        if (out.code == kErrMemory && out.line <= 0)
            print("Out of Memory!\n\n");
        else if (!why.empty())
            print("Failed in generating the TKE file due to:\n (" + why + ")\n\n");
        else if (p == Program::Svf2Tke12)
            print("Failed at SVF line " + std::to_string(out.line) + " in generating the TKE file......\n\n");
        else
            print("Failed at SVF line " + std::to_string(out.line) + " in generating the TKE file due to:\n (" +
                  output + ")\n\n");
        // The reason is about the SVF's own wording, so it is left out when the output file was at
        // fault.
        if (why.empty() && !reason.empty())
            print(reason + "\n\n");
        print("+-------+\n| FAIL! |\n+-------+\n\n");
        return out.code;
    }
    print("+=======+\n| PASS! |\n+=======+\n\n");
    return 0;
}

// As with EndsWithNoCase, `what` must already be in lower case.
bool ContainsNoCase(const std::string& s, const std::string& what)
{
    return Lower(s).find(what) != std::string::npos;
}

// The older command line: inputs, numbers and options may be mixed in any order, and every failure
// returns 1 whatever its cause. The converter's own codes do not leave this function.
int RunOld(Program p, const std::vector<std::string>& args, const Print& print)
{
    if (args.empty()) {
        Usage(p, print);
        return 1;
    }
    std::vector<Entry> entries;
    Settings s;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Anything with ".svf" in it is an input, wherever in the word it stands. This test comes
        // first, yet an output named with ".svf" is not caught by it, because -o takes the word
        // after it at once.
        if (ContainsNoCase(a, ".svf")) {
            Entry e;
            e.path = a;
            // The clock is taken here only when a value follows it. A "-c" left without one is met
            // by the loop as a word of its own, and the usage is shown.
            if (i + 2 < args.size() + 0 && Lower(args[i + 1]) == "-c") {
                const std::string c = Lower(args[i + 2]);
                // The unit may stand anywhere in the value, and K wins when both letters are
                // there.
                const size_t k = c.find('k'), m = c.find('m');
                if (k == std::string::npos && m == std::string::npos) {
                    Usage(p, print);
                    return 1;
                }
                const long long number = std::strtoll(c.c_str(), nullptr, 10);
                // Nine digits at most, as the new form takes: no clock overflows.
                if (number > 999999999LL || number < -999999999LL) {
                    Usage(p, print);
                    return 1;
                }
                // The old programs count in kHz, unlike ParseNew's hertz: 100K gives 100 and 10M
                // gives 10,000. Their RUNTEST works out waits on that scale: at 100 kHz, 50 TCK is
                // 50 * 1000 / 100 = 500 microseconds.
                e.clock = k != std::string::npos ? number : number * 1000; // kHz
                i += 2;
            }
            if (!bkit::CanReadRegularFile(e.path)) {
                print("\n" + e.path + " File not found!\n");
                return 1;
            }
            entries.push_back(e);
        } else if (AllDigits(a) && std::stol(a) <= kMaxIrLength) {
            // A bare number stands for a device without an SVF, at its place in the chain. A
            // number above the limit fails the test and ends in the usage.
            Entry e;
            e.bypass = true;
            e.irLength = std::stol(a);
            entries.push_back(e);
        } else if (Lower(a) == "-f") {
            s.compress = false;
        } else if (Lower(a) == "-c") {
            Usage(p, print); // a clock belongs right after an SVF input
            return 1;
        } else if (Lower(a) == "-o") {
            if (i + 1 >= args.size()) {
                Usage(p, print);
                return 1;
            }
            output = args[++i];
            if (const std::string refused = InUseRefusal(output); !refused.empty()) {
                print("\n" + refused + "\n");
                return 1;
            }
            if (!CanWrite(output)) {
                print("\n" + output + " File Cannot Open!\n");
                return 1;
            }
        } else if (a.find('-') != std::string::npos) {
            // Other words with a "-" anywhere in them are passed over without a message, so a
            // mistyped option does not stop the run.
            continue;
        } else {
            Usage(p, print);
            return 1;
        }
    }
    // Bypassed devices alone give nothing to convert. This also guarantees that the search for the
    // first input below finds one, as its result is used unchecked.
    if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return !e.bypass; })) {
        Usage(p, print);
        return 1;
    }
    if (output.empty()) {
        const std::string& first =
            std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.bypass; })->path;
        // The first input's path up to the first "." of its file name.
        const size_t slash = first.rfind('/');
        // The search starts after the last slash so that a dot in a directory name does not cut
        // the path: "/a.b/c.d.svf" gives "/a.b/c.tke". With no dot in the file name, the whole
        // path is kept and ".tke" added.
        const size_t dot = first.find('.', slash == std::string::npos ? 0 : slash + 1);
        output = first.substr(0, dot) + ".tke";
        if (const std::string refused = InUseRefusal(output); !refused.empty()) {
            print("\n" + refused + "\n");
            return 1;
        }
    }
    if (const std::string input = InputReplacedBy(output, entries); !input.empty()) {
        print("\nError: " + bkit::OutputIsInputText(output, input) + ".\n");
        return 1;
    }
    // With one SVF input the size is not measured here: `mem` gets a marker, the converter finds
    // the largest length as it reads, and writes it into the header at the end. With several
    // inputs each is read once for this and once more to convert.
    long mem = 0;
    std::string failed;
    if (PreScanForConversion(p, entries, s, mem, failed) != kOk) {
        print("\n" + failed + " File not found!\n");
        return 1;
    }
    print(std::string("\nBegin Generating the ") + (s.compress ? "Compressed" : "Full") + " TKE File \n(" + output +
          ")......\n");
    Outcome out;
    std::string why, reason;
    // The default output name was not probed for writing as an -o path is, so a path that cannot
    // be opened shows up here, with the system's words in `why`.
    out.code = ConvertFile(p, output, entries, s, mem, print, out.line, why, reason);
    if (out.code < 0) {
        if (out.code == kErrMemory && out.line <= 0)
            print("\nOut of Memory!\n");
        else if (!why.empty())
            print("\nFailed in Generating the TKE File Due To:\n (" + why + ")\n");
        else
            print("\nFailed at SVF Line " + std::to_string(out.line) + " in Generating the TKE File Due To:\n (" +
                  output + ")\n");
        if (why.empty() && !reason.empty())
            print(reason + "\n");
        print("\n+-------+\n| FAIL! |\n+-------+\n");
        return 1;
    }
    print("\n+=======+\n| PASS! |\n+=======+\n");
    return 0;
}

} // namespace

// The one entry from outside. The result is 0 on success, 1 for help and for all failures of the
// old programs, and otherwise the code of the step that failed.
int RunProgram(Program program, const std::vector<std::string>& args, const Print& print)
{
    // The converter catches its own lack of memory; this catches it in the parsing, rewriting and
    // folding around it, which hold whole files as text.
    try {
        Banner(program, print);
        if (program == Program::Svf2Tke8 || program == Program::Svf2Tke9)
            return RunOld(program, args, print);
        if (args.empty()) {
            // No message comes before the usage here, unlike a command line that has arguments but
            // no input. RunOld handles an empty list itself, with 1.
            Usage(program, print);
            return kErrCommandLine;
        }
        return RunNew(program, args, print);
    } catch (const std::bad_alloc&) {
        print("\nOut of Memory!\n");
        return program == Program::Svf2Tke8 || program == Program::Svf2Tke9 ? 1 : kErrMemory;
    }
}

} // namespace tke
