/*
 * Runs one assembly from the command line, from reading the options to committing the output
 * files. ReadOptions loads the source and the netlist while it walks the arguments; Run then
 * checks the file names against each other, opens the writers, assembles, and builds the image and
 * netlist texts before it commits the first file. Errors print their message and throw Exit, which
 * unwinds through Run to RunAssemblerCommandLine and becomes the exit code. The program name and
 * source name are globals because the message functions need them.
 */
#include "tools/qor8asm/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "platform/filewriter/AtomicFile.h"
#include "tools/qor8asm/AsmOutput.h"
#include "tools/qor8asm/Assembler.h"

namespace {

using pelto8::Format;

constexpr int kSourceError = 1;
constexpr int kCommandError = -1;
// Far beyond any program for the processor's PROM.
constexpr std::size_t kMaxSourceFile = std::size_t(4) << 20;

const char* g_program = "qor8asm";
// Heads the messages of error_exit; empty until ReadSource has met a source name.
std::string g_ifilename;

// The end of a run that stops early. It is thrown rather than exited with,
// so that the writers opened so far unwind and remove their temporary files.
struct Exit {
    int code;
};

void usage()
{
    std::fprintf(stderr, "\nUsage :\n%s [options] input-file-name\n%s\n", g_program, pelto8::kRevision);
    std::fputs("\t[-o <filename>] : output filename (default STDOUT)\n"
               "\t[-s <size>] : program rom size (default 512)\n"
               "\t[-l <filename>] : generate assembler listing\n"
               "\t[-vx] : output 18 bit hexadecimal code(default)\n"
               "\t[-vb] : output binary data\n"
               "\t[-vm] : output Brenvok memory format\n"
               "\t[-vr] : output 8 bit EBR memory format\n"
               "\t[-ve] : output verilog init format\n"
               "\t[-vh] : output vhdl init format>\n"
               "\t-? <this message>\n",
               stderr);
}

[[noreturn]] void error_exit(int line, const std::string& message)
{
    std::fprintf(stderr, "%s (%d) %s\n\n", g_ifilename.c_str(), line, message.c_str());
    throw Exit{kSourceError};
}

[[noreturn]] void command_error(const std::string& message, bool withUsage = false)
{
    std::fputs(message.c_str(), stderr);
    if (withUsage)
        usage();
    throw Exit{kCommandError};
}

// Decimal digits must run to the end of the text, so 12x and 0x20 are refused. A value too large
// for long comes back from strtol as its limit and fails the range check. On failure size is left
// alone.
bool ParseSize(const char* text, int& size)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > pelto8::kMaxPromSize)
        return false;
    size = static_cast<int>(value);
    return true;
}

// Carries file contents as well as names: the source and netlist are already read, and the netlist
// writer already open, when ReadOptions returns. The writer lives as long as this object, so an
// early end destroys it uncommitted.
struct Options {
    std::string output, listing, edifIn, edifOut;
    std::string source;
    std::string edifText;
    bool haveSource = false;
    int promSize = pelto8::kDefaultPromSize;
    int omode = pelto8::kHex18;
    std::unique_ptr<platform::AtomicFile> edifWriter;
};

void ReadSource(Options& o, const char* name)
{
    // Set before the read, so that a failure to read is reported under this file's name.
    g_ifilename = name;
    const bkit::WholeFile got = bkit::ReadRegularFile(name, o.source, kMaxSourceFile);
    if (got == bkit::WholeFile::kCannotOpen)
        error_exit(0, Format("unable to open file %s\n", name));
    if (got != bkit::WholeFile::kRead)
        error_exit(0, Format("input file %s %s", name, bkit::WholeFileProblem(got, kMaxSourceFile).c_str()));
    o.haveSource = true;
}

// Arguments take effect from left to right, so a repeated option replaces the earlier value.
// Options are told apart by their first letter or two, and a value is taken as it stands even if
// it begins with a dash.
Options ReadOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            ReadSource(o, argv[i]);
            continue;
        }
        const char letter = arg.size() > 1 ? arg[1] : '\0';
        const char second = arg.size() > 2 ? arg[2] : '\0';
        const bool takesValue = letter == 'o' || letter == 's' || letter == 'l' ||
                                (letter == 'e' && (second == 'i' || second == 'o'));
        // Checked once for every option with a value, so the argv[++i] in the cases below stays
        // within argc.
        if (takesValue && i + 1 >= argc)
            command_error(Format("missing value after %s\n", arg.c_str()), true);
        switch (letter) {
        case 'o': o.output = argv[++i]; break;
        case 'l': o.listing = argv[++i]; break;
        case 's':
            if (!ParseSize(argv[++i], o.promSize))
                command_error(Format("invalid prom size %s; it must be from 1 to %d words\n", argv[i],
                                     pelto8::kMaxPromSize));
            break;
        case 'v':
            switch (second) {
            case 'x': o.omode = pelto8::kHex18; break;
            case 'b': o.omode = pelto8::kBinary; break;
            case 'r': o.omode = pelto8::kHex8; break;
            case 'e': o.omode = pelto8::kVerilog; break;
            case 'h': o.omode = pelto8::kVhdl; break;
            default:
                std::fputs("invalid output option\n\t-vx 18-bit hex, -vb binary, -vh vhdl, -ve verilog, -vr 8-bit hex\n",
                           stderr);
                break;
            }
            break;
        case 'e':
            if (second == 'i') {
                o.edifIn = argv[++i];
                if (bkit::ReadRegularFile(o.edifIn, o.edifText, bkit::kMaxDocumentFile) != bkit::WholeFile::kRead)
                    command_error("cannot open input edif file\n");
            } else if (second == 'o') {
                o.edifOut = argv[++i];
                if (const std::string refused = platform::AtomicFile::InUse(o.edifOut); !refused.empty())
                    command_error(refused + "\n");
                o.edifWriter = std::make_unique<platform::AtomicFile>();
                if (!o.edifWriter->Open(o.edifOut))
                    command_error("cannot open output edif file\n");
            }
            break;
        case '?': usage(); throw Exit{0};
        default:
            // An unknown option is reported but does not end the run; the remaining arguments are
            // still read.
            std::fprintf(stderr, "invalid option %s\n", arg.c_str());
            usage();
            break;
        }
    }
    return o;
}

void Commit(platform::AtomicFile& file)
{
    if (!file.Commit())
        error_exit(0, Format("cannot write %s: %s", file.GetTarget().c_str(), file.GetError().c_str()));
}

void Write(platform::AtomicFile& file, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), file.Stream());
    Commit(file);
}

// The order protects the user's files: name checks come before the listing and output writers are
// opened, and the texts that can fail on the source are built before the first commit. Commits
// then go listing, output, netlist.
int Run(int argc, char** argv)
{
    g_ifilename.clear();
    Options o = ReadOptions(argc, argv);
    // True when exactly one of the two names was given; having neither is fine.
    if (o.edifIn.empty() != o.edifOut.empty())
        command_error("both input and output edif files must be provided\n");
    if (!o.haveSource)
        command_error("input file name missing\n", true);
    if (!o.edifIn.empty() && bkit::IsSameFile(o.edifIn, o.edifOut))
        command_error("the input and output edif files must be different files\n");
    // Refused as an input that cannot be opened: writing would replace it.
    const std::vector<std::string> inputs = {g_ifilename, o.edifIn};
    for (const std::string* written : {&o.output, &o.listing, &o.edifOut})
        if (const std::string* input = bkit::InputReplacedBy(*written, inputs))
            error_exit(0, bkit::OutputIsInputText(*written, *input));
    // Two outputs on one file: the later would replace the earlier.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"output", &o.output}, {"listing", &o.listing}, {"output edif", &o.edifOut}};
    for (std::size_t a = 0; a < std::size(outputs); ++a)
        for (std::size_t b = a + 1; b < std::size(outputs); ++b)
            if (bkit::IsSameTarget(*outputs[a].second, *outputs[b].second))
                error_exit(0, bkit::SameFileText(outputs[b].first, *outputs[b].second, outputs[a].first,
                                                 *outputs[a].second));

    // A settings file, a log or another file in use is never written.
    for (const std::string* written : {&o.output, &o.listing})
        if (const std::string refused = platform::AtomicFile::InUse(*written); !written->empty() && !refused.empty())
            error_exit(0, refused);

    // Written only when everything succeeded; a failed run leaves them as they were.
    platform::AtomicFile output, listing;
    if (!o.output.empty() && !output.Open(o.output))
        error_exit(0, Format("unable to open output file %s", o.output.c_str()));
    if (!o.listing.empty() && !listing.Open(o.listing))
        error_exit(0, Format("unable to open listing file %s", o.listing.c_str()));
    // The banner goes to the error stream, since standard output may be carrying the image.
    std::fprintf(stderr, "\n%s %s\n\n", g_program, pelto8::kRevision);

    pelto8::Assembler assembler(o.promSize, o.omode);
    if (!assembler.Assemble(o.source) || !assembler.Finish())
        error_exit(assembler.errorLine(), assembler.errorText());
    const std::vector<std::uint32_t> image = assembler.Image();
    std::string imageText, error;
    // Uses the assembler's omode, not the option's, because an .ebr directive may have changed it.
    // An error here concerns the whole image, so it is reported under the last line read.
    if (!pelto8::ImageText(assembler.omode, image, imageText, error))
        error_exit(assembler.line_no, error);
    std::string netlist;
    // In the other forms the netlist writer stays uncommitted even if both netlist options were
    // given. InitGroups relies on the ImageText call above having refused a Verilog image that is
    // no multiple of 16 words.
    const bool rewrite = assembler.omode == pelto8::kVerilog && o.edifWriter != nullptr;
    if (rewrite && !pelto8::RewriteEdif(o.edifText, pelto8::InitGroups(image), netlist, error))
        error_exit(assembler.line_no, error);

    if (listing.IsOpen())
        Write(listing, pelto8::ListingText(std::vector<std::string>(argv, argv + argc), assembler));
    if (output.IsOpen()) {
        // The flush is part of the check: buffered output may fail only when it is really written.
        Write(output, imageText);
    } else if (std::fwrite(imageText.data(), 1, imageText.size(), stdout) != imageText.size() ||
               std::fflush(stdout) != 0) {
        error_exit(0, "cannot write the output to standard output");
    }
    if (rewrite)
        Write(*o.edifWriter, netlist);
    return 0;
}

} // namespace

namespace pelto8 {

// Turns a thrown Exit into the return value. Other exceptions, such as std::bad_alloc, pass on to
// the caller. g_program keeps the pointer itself, so argv[0] has to outlive the run.
int RunAssemblerCommandLine(int argc, char** argv)
{
    if (argc > 0 && argv[0] != nullptr)
        g_program = argv[0];
    try {
        return Run(argc, argv);
    } catch (const Exit& e) {
        return e.code;
    }
}

} // namespace pelto8
