/*
 * Turns a command line into one run of the simulator: the arguments are taken strictly from left
 * to right into a Simulator, files being loaded as their names are met, and then the PROM is
 * either disassembled or stepped until the machine ends. Because loading happens during the scan,
 * an option affects only what comes after it. Errors found on the way throw Exit, which the entry
 * point turns into the return code. Standard output is flushed before anything goes to standard
 * error, so the two keep their order on a shared terminal.
 */
#include "tools/qor8sim/CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "tools/pelto8/Machine.h"
#include "tools/qor8sim/PromFile.h"

namespace {

using pelto8::Format;

constexpr int kRunError = 1;
constexpr int kCommandError = -1;
constexpr int kMaxStackSize = 1 << 20;
// The scratchpad takes 1 << pagepointer bytes, so 24 caps it at 16 MiB.
constexpr int kMaxPagePointer = 24;
constexpr std::size_t kPortLine = 31;

// Holds argv[0] itself, not a copy, once the entry point has set it.
const char* g_program = "qor8sim";

void help()
{
    std::printf("usage %s: [options] promfilename [datafilename]\n", g_program);
    std::fputs("\t-p promsize. (default 512)\n"
               "\t-s call stack size. (default 16)\n"
               "\t-g page pointer size (default 8)\n"
               "\t-n don't print 'import' text, read from stdin\n"
               "\t-ix promfile is hex (default)\n"
               "\t-ib promfile is binary\n"
               "\t-t trace instructions\n"
               "\t-d disassemble\n"
               "\t-h this message\n",
               stdout);
}

// The end of a run that stops early, thrown so that the run's files close.
struct Exit {
    int code;
};

[[noreturn]] void error_exit(const std::string& file, int line, const std::string& message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s (%d) %s\n\n", file.c_str(), line, message.c_str());
    throw Exit{kRunError};
}

// Adds no newline, so each message brings its own. Out-of-range sizes for -p and -s pass kRunError
// in place of the default status.
[[noreturn]] void option_error(const std::string& message, int status = kCommandError)
{
    std::fputs(message.c_str(), stdout);
    throw Exit{status};
}

// Accepts a decimal number only if it fills the whole text: "12x" and an empty text fail, and
// `value` is then left alone. The explicit bounds matter where long is wider than int; -2147483648
// is refused as well.
bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < -2147483647L || v > 2147483647L)
        return false;
    value = static_cast<int>(v);
    return true;
}

// The console as the processor's ports: a prompt and a line of standard
// input for each input, one line of standard output for each output.
class ConsolePorts : public pelto8::Console {
public:
    explicit ConsolePorts(bool prompt) : m_prompt(prompt) {}

    // Returns false only when input ends before a line begins; a last line without a newline still
    // counts. An empty line or one that is no number gives 0.
    bool Input(std::uint32_t port, std::uint8_t& value) override
    {
        if (m_prompt)
            std::printf("input value for port #(%u) : ", port);
        std::fflush(stdout);
        std::string line;
        int c = std::getchar();
        if (c == EOF)
            return false;
        // Only the first characters of a line count; the rest of it is passed over.
        for (; c != EOF && c != '\n'; c = std::getchar())
            if (line.size() < kPortLine)
                line += static_cast<char>(c);
        // Base 0 takes C notation: 0x1F is 31 and 010 is 8. Only the low eight bits stay, so 300
        // becomes 44.
        value = static_cast<std::uint8_t>(std::strtol(line.c_str(), nullptr, 0));
        return true;
    }
    void Output(std::uint32_t port, std::uint8_t value) override { std::printf("@%x %02X\n", port, value); }
    void Trace(const std::string& text) override { std::fputs(text.c_str(), stdout); }
    void Note(const std::string& text) override
    {
        std::fflush(stdout);
        std::fputs(text.c_str(), stderr);
    }

private:
    bool m_prompt;
};

struct Simulator {
    int promsize = pelto8::kDefaultPromSize;
    int stacksize = 16;
    int pagepointer = 8;
    bool binary = false, trace = false, disa = false, noImportText = false;
    // Decides what the next bare file name is: the first is the PROM, later ones are data.
    bool promLoaded = false;
    std::vector<std::uint32_t> prom;
    std::vector<std::uint8_t> xsp;

    // Makes 1 << pagepointer zero bytes, 256 for the default of 8; whatever the scratchpad held is
    // gone.
    void MakeScratchpad() { xsp.assign(std::size_t{1} << pagepointer, 0); }

    // Reads one file in the number format in force at this moment. Each data file is stored from
    // address 0, so a second one overwrites the start of the first and leaves the rest.
    void Load(const std::string& name, bool isProm)
    {
        const char* kind = isProm ? "promfile" : "datafile";
        // A folder would read as an empty file, and opening a FIFO waits for
        // a writer that may never come.
        if (!bkit::CanReadRegularFile(name)) {
            // The stat only picks the wording; if it fails too, the general message below is used.
            struct stat st {};
            if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
                error_exit(name, 0, Format(S_ISDIR(st.st_mode) ? "%s %s is a directory" : "%s %s is not a regular file",
                                           kind, name.c_str()));
            error_exit(name, 0, Format("cannot open %s %s", kind, name.c_str()));
        }
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr)
            error_exit(name, 0, Format("cannot open %s %s", kind, name.c_str()));
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
        pelto8::ValueReader reader(file, binary);
        std::string error;
        if (isProm) {
            promLoaded = true;
            if (!pelto8::load_prom(reader, promsize, prom, error))
                error_exit(name, reader.line(), error);
            return;
        }
        if (xsp.empty())
            MakeScratchpad();
        if (!pelto8::load_data(reader, xsp, error))
            error_exit(name, reader.line(), error);
    }
};

// Moves `i` onto the value, so the caller's loop does not take it for a file name. The value is
// always the next argument, never the rest of this one.
int ValueOf(int argc, char** argv, int& i)
{
    if (i + 1 >= argc)
        option_error(Format("missing value after %s\n", argv[i]));
    const char letter = argv[i][1];
    const char* text = argv[++i];
    int value = 0;
    if (!ParseInt(text, value)) {
        const char* what = letter == 'p' ? "promsize" : letter == 's' ? "stacksize" : "page pointer size";
        option_error(Format("invalid %s %s\n", what, text));
    }
    return value;
}

void ReadArguments(Simulator& sim, int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            sim.Load(arg, !sim.promLoaded);
            continue;
        }
        // Only the first letter counts, except after -i. A lone "-" yields '\0' and ends in the
        // default case.
        switch (arg.size() > 1 ? arg[1] : '\0') {
        case 'd': sim.disa = true; break;
        case 't': sim.trace = true; break;
        case 'n': sim.noImportText = true; break;
        case 'h': help(); throw Exit{kCommandError};
        case 'i':
            if (arg.size() > 2 && arg[2] == 'x')
                sim.binary = false;
            else if (arg.size() > 2 && arg[2] == 'b')
                sim.binary = true;
            break;
        // The range is checked before the shift in MakeScratchpad uses it; 10, for example, gives
        // 1024 bytes.
        case 'g': {
            const int g = ValueOf(argc, argv, i);
            if (g < 1 || g > kMaxPagePointer)
                option_error(Format("invalid page pointer size %d\n", g));
            sim.pagepointer = g;
            sim.MakeScratchpad();
            break;
        }
        case 'p': {
            // The PROM is made when its file is read; a later size would not fit it.
            if (sim.promLoaded)
                option_error(Format("-p must come before the prom file name\n"));
            const int size = ValueOf(argc, argv, i);
            if (size <= 0)
                option_error(Format("invalid promsize %d; it must be 1 or more\n", size), kRunError);
            if (size > pelto8::kMaxPromSize)
                error_exit("", 0, Format("cannot allocate memory for prom size(%d)", size));
            sim.promsize = size;
            break;
        }
        case 's': {
            const int size = ValueOf(argc, argv, i);
            if (size <= 0)
                option_error(Format("invalid stacksize %d; it must be 1 or more\n", size), kRunError);
            if (size > kMaxStackSize)
                option_error(Format("invalid stacksize %d; it must be at most %d\n", size, kMaxStackSize), kRunError);
            sim.stacksize = size;
            break;
        }
        default:
            std::printf("invalid option %s\n", arg.c_str());
            help();
            throw Exit{kCommandError};
        }
    }
}

// Lists all promsize words, including the zeros after the file's last one. An unknown instruction
// is reported and the listing goes on; the result depends on the final flush alone.
int disass_prom(const std::vector<std::uint32_t>& prom)
{
    for (std::size_t a = 0; a < prom.size(); ++a) {
        const pelto8::Disassembly d = pelto8::disass(static_cast<std::uint32_t>(a), prom[a]);
        std::fputs(d.text.c_str(), stdout);
        if (d.unknown) {
            std::fflush(stdout);
            std::fprintf(stderr, "unknown instruction @pc = 0x%zx\n", a);
        }
    }
    return std::fflush(stdout) == 0 ? 0 : kRunError;
}


int Run(int argc, char** argv, pelto8::Console* ports, long steps)
{
    Simulator sim;
    ReadArguments(sim, argc, argv);
    if (!sim.promLoaded) {
        help();
        return kCommandError;
    }
    if (sim.disa)
        return disass_prom(sim.prom);
    if (sim.xsp.empty())
        sim.MakeScratchpad();
    // The scratchpad's size matches pagepointer here, because -g remakes it whenever it changes
    // the number. Both vectors are moved out, so `sim` must not be read for them afterwards.
    pelto8::Machine machine(std::move(sim.prom), sim.stacksize, sim.pagepointer, std::move(sim.xsp));
    ConsolePorts console(!sim.noImportText);
    pelto8::Console& used = ports != nullptr ? *ports : console;
    for (long step = 0; steps < 0 || step < steps; ++step) {
        const pelto8::StepEnd end = machine.exec_i(used, sim.trace);
        if (end == pelto8::StepEnd::kGoOn)
            continue;
        std::fflush(stdout);
        if (end == pelto8::StepEnd::kStopped)
            return machine.ExitStatus();
        std::fputs(machine.EndMessage(end).c_str(), stderr);
        return kRunError;
    }
    // Reached only when the step limit runs out; a limit of 0 comes here without executing
    // anything.
    return kRunError;
}

} // namespace

namespace pelto8 {

int RunSimulatorCommandLine(int argc, char** argv, Console* ports, long steps)
{
    if (argc > 0 && argv[0] != nullptr)
        g_program = argv[0];
    // Only Exit becomes a return code; another exception, such as std::bad_alloc, passes on to the
    // caller.
    try {
        return Run(argc, argv, ports, steps);
    } catch (const Exit& e) {
        return e.code;
    }
}

} // namespace pelto8
