/*
 * Parses the command line, runs a chain from start to finish, and supplies the error reporting and
 * file lookup that the rest of the engine relies on. Run calls RunOnce, which parses the options,
 * settles the database folder, reads the chain and runs it; Run then finishes the outputs
 * according to the result. LoadJdf followed by LoadJedec is a second way in, for one device
 * without a chain file. Report is the common exit for errors: it records them and throws, while
 * option errors go through OptionFail and come back as false.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {

// Whether a file could be written by that name, proven without making or
// touching anything: a file that is there may be written, or else its
// folder may take a new one (a dangling link is no name to write).
bool WritableName(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts as there; access then follows it
    // and fails. With stat the link would look like a free name.
    if (::lstat(path.c_str(), &st) == 0)
        return ::access(path.c_str(), W_OK) == 0;
    // Only a missing name may still be created. Other failures, such as a folder that can't be
    // searched, mean no.
    if (errno != ENOENT)
        return false;
    // A bare name such as "out.svf" has no parent folder, so the current one is tested. Making a
    // new entry needs both write and search permission on the folder.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

Engine::Engine()
    : m_opt(std::make_unique<Options>()), m_scanner(*this, rt::ScanConfig{}), m_files(std::make_unique<Files>())
{
}

Engine::~Engine()
{
    // The streams belong to the output sets, which drop what was not put in place.
    DetachOutputs();
}

bool Engine::Silent() const
{
    // This bit also decides which exception Report throws, not just whether messages appear.
    return (m_opt->debug & 512) != 0;
}
bool Engine::Check() const
{
    return (m_opt->debug & 2) != 0;
}

void PartWork::ReleaseBuffers()
{
    // Keeps the record and its checksum text; drops every buffer.
    PartWork fresh;
    // The assignment below resets each field to that of a new record, so whatever must outlive the
    // buffers has to be copied here first.
    fresh.checksumText = checksumText;
    fresh.securityFuse = securityFuse;
    *this = std::move(fresh);
}

void Engine::Report(int level, const std::string& text, FileChannel* ch, bool pushBack)
{
    // Errors and warnings are counted even when silent, because callers compare the counts before
    // and after a step to judge it.
    if (level == rt::kError) {
        ++m_errorCount;
        m_lastError = text;
        if (ch)
            ++ch->errors;
    } else if (level == rt::kWarning) {
        ++m_warningCount;
        if (ch)
            ++ch->warnings;
    }
    if (!Silent()) {
        // The log channel exists as soon as its option is read, but its stream is opened only
        // after all options are, so both must be checked.
        if (m_logChannel && m_logChannel->stream)
            WriteMessage(m_logChannel->stream, level, text, ch);
        if (m_sink) {
            std::string full = text;
            if (ch && !ch->name.empty())
                full +=
                    Format(" (file [%s] line %d, last item read [%s])", ch->name.c_str(), ch->line, ch->token.c_str());
            m_sink(level, full);
        }
    }
    // Set before the throw below, so that whoever catches the error finds the channel ready to
    // deliver the token again.
    if (ch && pushBack)
        ch->pushBack = true;
    // An error never returns to the caller, and callers rely on that instead of returning
    // themselves. Silent runs throw UnitError, which RunChain catches for each part; otherwise
    // RunStop ends the whole run.
    if (level == rt::kError) {
        if (Silent())
            throw UnitError{text};
        throw RunStop{kRunStopped};
    }
}

void Engine::WriteMessage(std::FILE* f, int level, const std::string& text, FileChannel* ch)
{
    static const char* prefix[] = {"Error  : ", "Warning: ", "Note   : ", ""};
    std::string s = "\n";
    // Levels 3 to 6 select the prefixes 0 to 3, the last of them empty. Other levels print without
    // a prefix.
    if (level >= 3 && level <= 6)
        s += prefix[level - 3];
    s += text;
    if (ch) {
        s += Format("\nFile [%s]\tLine %d  (last item read [%s]): \n%s\n", ch->name.c_str(), ch->line,
                    ch->token.c_str(), ch->lineBuf.c_str());
        // A mark beyond the stored line can't be pointed at, and the loop below would read past
        // the end of the line.
        if (static_cast<long>(ch->lineBuf.size()) < ch->mark) {
            s += "\nMSG Err";
        } else {
            // Puts mark - 1 characters before the caret: a mark of 5 gives four, so the caret
            // stands under the fifth column. Tabs are repeated as tabs to keep it aligned with the
            // line printed above.
            for (long i = 0; i <= ch->mark - 2; ++i)
                s += ch->lineBuf[static_cast<std::size_t>(i)] == '\t' ? '\t' : ' ';
        }
        s += "^***\n";
    }
    Out(f, s);
}

bool Engine::RangeOk(long low, long v, long high, const std::string& label, int level)
{
    // The upper bound is excluded: with low 0 and high 8, the value 8 fails and the note shows
    // <0:8:7>.
    if (low <= v && v < high)
        return true;
    Report(rt::kNote, Format("Range check <%ld:%ld:%ld>", low, v, high - 1), nullptr, false);
    // With the error level this throws, so false comes back only for milder levels.
    Report(level, label, nullptr, false);
    return false;
}

void Engine::RangeCheck(long low, long v, long high, const std::string& label, int level)
{
    // The result is dropped, so a failed check stops the caller only when the level is an error.
    RangeOk(low, v, high, label, level);
}

long Engine::Count(FileChannel& ch, long limit, const char* what)
{
    long n = U(ch);
    // The limit itself is allowed. A larger count doesn't return, so callers never get a value
    // above the limit.
    if (n > limit)
        Report(rt::kError, Format("%s [%ld] exceeds the limit of %ld", what, n, limit), &ch, false);
    return n;
}

std::string Engine::TimeStamp(const std::string& label)
{
    return Format("[%s: %s]", label.c_str(), rt::CalendarTime().c_str());
}

void Engine::CannotOpen(const std::string& path, bool isError, FileChannel* ch)
{
    Report(rt::kPlain, Format("(%s) Memory available [%8lu]", ProgramName().c_str(), 1002UL), nullptr, false);
    // The reason is added only when NotAFileToRead gives one; an empty text means it has nothing
    // to add.
    std::string text = Format("(%s) cannot open <%s>", ProgramName().c_str(), path.c_str());
    if (const std::string why = NotAFileToRead(path); !why.empty())
        text += ": it " + why;
    // As a warning this returns and the caller goes on; as an error it throws.
    Report(isError ? rt::kError : rt::kWarning, text, ch, false);
}

std::FILE* Engine::OpenInDatabase(const std::string& name, std::string* found)
{
    // A database file that is there but no file to read is told, not taken
    // for one that is missing.
    const auto open = [this](const std::string& path) {
        std::FILE* f = OpenForReading(path);
        // CannotOpen throws here, so a database entry that can't be read as a file ends the search
        // instead of letting the second place be tried.
        if (!f && !NotAFileToRead(path).empty())
            CannotOpen(path, true, nullptr);
        return f;
    };
    // A bare name is tried in the database folder first and then as given; a name with a slash
    // only as given. *found is set only on success, and the caller closes the stream.
    if (name.find('/') == std::string::npos) {
        std::string p = m_databaseDir.empty() ? name : m_databaseDir + "/" + name;
        if (std::FILE* f = open(p)) {
            if (found)
                *found = p;
            return f;
        }
    }
    std::FILE* f = open(name);
    if (f && found)
        *found = name;
    return f;
}

// ---------------------------------------------------------------- options

bool Engine::OptionFail(const std::string& text)
{
    // Returns false in every case so that a caller can report and leave in one statement. Unlike
    // Report it doesn't throw, doesn't raise the error count and isn't held back by silent mode.
    m_lastError = text;
    if (m_sink)
        m_sink(rt::kError, text);
    return false;
}

bool Engine::ParseOptions(int argc, const char* const* argv)
{
    Options& o = *m_opt;
    const std::string prog = ProgramName();
    int next = 1;
    // The next argument is taken as it is, even if it begins with "-", so a negative number can be
    // a value. The position moves on only when there was an argument to take.
    auto value = [&](const char** out) {
        if (next >= argc || argv[next] == nullptr)
            return false;
        *out = argv[next++];
        return true;
    };
    auto number = [&](long* out) {
        const char* v;
        if (!value(&v))
            return false;
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        // Only text without a leading number is refused: "x" fails, while "12x" reads as 12.
        if (end == v)
            return false;
        *out = n;
        return true;
    };
    auto missing = [&](const char* what) { return OptionFail(Format("missing %s filename", what)); };

    while (next < argc && argv[next] && argv[next][0] == '-') {
        std::string group = argv[next++];
        for (std::size_t gi = 1; gi < group.size(); ++gi) {
            char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(group[gi])));
            const char* v = nullptr;
            long n = 0;
            switch (letter) {
            case 'I': {
                if (!value(&v))
                    return missing("InputFile");
                o.inputFile = v;
                std::FILE* f = OpenForReading(o.inputFile);
                if (!f) {
                    // A bad input file doesn't stop the parsing. The cleared flag makes RunOnce
                    // reject the run afterwards.
                    o.haveInput = false;
                    if (const std::string why = NotAFileToRead(o.inputFile); !why.empty())
                        OptionFail(Format("input file <%s>: it %s", o.inputFile.c_str(), why.c_str()));
                    else
                        OptionFail(Format("missing %s filename", "input"));
                    break;
                }
                // Opened only to see that it can be read; ReadChain opens it again.
                std::fclose(f);
                o.haveInput = true;
                break;
            }
            case 'O':
                if (!value(&v))
                    return missing("OutputFile");
                o.logFile = v;
                // The channel has no stream yet, so messages up to OpenOptionOutputs don't reach
                // the log.
                m_logChannel = std::make_unique<FileChannel>(o.logFile);
                break;
            case 'Q':
                if (!value(&v))
                    return missing("StatusFile");
                o.statusFile = v;
                break;
            case 'D': o.prompt = false; break;
            case 'C': o.convert = true; break;
            case 'G': {
                if (!value(&v))
                    return OptionFail(Format("%s: specify data radix", prog.c_str()));
                char r = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
                if (r != 'B' && r != 'H' && r != 'O')
                    return OptionFail(Format("%s: Invalid radix [%s]", prog.c_str(), v));
                // Choosing a radix switches conversion on too, as option C does.
                o.convert = true;
                o.genrad = true;
                o.radix = r;
                break;
            }
            case 'U': o.rowFileMode = true; break;
            case 'S': {
                if (!value(&v))
                    return OptionFail(Format("%s: specify SVF option", prog.c_str()));
                char s = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
                if (s != 'A' && s != 'P')
                    return OptionFail(Format("%s: Invalid SVF option [%s]", prog.c_str(), v));
                o.svf = s;
                const char* file = nullptr;
                if (!value(&file))
                    return missing("SVFname");
                o.svfFile = file;
                // Only tests the name; nothing is created at this point.
                if (!WritableName(o.svfFile))
                    return missing("tester file");
                break;
            }
            case 'A':
                if (!number(&n))
                    return OptionFail(Format("%s: specify advanced options", prog.c_str()));
                o.advanced = n;
                break;
            case 'Z':
                if (!number(&n))
                    return OptionFail(Format("%s: specify debug key", prog.c_str()));
                o.debug = n;
                break;
            case 'E': {
                if (!value(&v))
                    return missing("TDO Response filename");
                o.responseFile = v;
                std::FILE* f = OpenForReading(o.responseFile);
                if (!f) {
                    // Unlike a bad input file, a bad response file ends the parsing at once.
                    if (const std::string why = NotAFileToRead(o.responseFile); !why.empty())
                        return OptionFail(Format("Response File <%s>: it %s", o.responseFile.c_str(), why.c_str()));
                    return missing("Response File");
                }
                std::fclose(f);
                o.haveResponse = true;
                break;
            }
            case 'P':
                if (!value(&v))
                    return OptionFail(Format("%s: specify setup path", prog.c_str()));
                o.dbDir = v;
                o.haveDb = true;
                break;
            case '1': o.matrixOnly = true; break;
            case '8': o.noVerify = true; break;
            case '2':
            case '3':
            case '5':
            case '4': {
                static const char* names[] = {"TesterFile", "TeradyneFile", "GenRadFile", "InnovateFile"};
                const char* what = names[letter == '2' ? 0 : letter == '3' ? 1 : letter == '4' ? 2 : 3];
                if (!value(&v))
                    return missing(what);
                o.testerFiles.push_back(std::make_unique<FileChannel>(v));
                // Option 4 takes a file name alone; the other three also need a maximum.
                if (letter != '4') {
                    if (!number(&n))
                        return OptionFail(Format("%s: specify max number of tester vectors", prog.c_str()));
                    if (n <= 0)
                        return OptionFail(Format("Specify a positive maximum [%ld]", n));
                    // Option 5 lowers the given maximum by 20, so 100 is held as 80. The field is
                    // shared, so the last of these options sets it for all tester files.
                    o.testerMax = letter == '5' ? n - 20 : n;
                }
                break;
            }
            case '0':
                // Row and column are two separate arguments, read in this order straight into the
                // options.
                if (!number(&o.row))
                    return OptionFail(Format("%s: specify row, col", prog.c_str()));
                if (!number(&o.col))
                    return OptionFail(Format("%s: specify col", prog.c_str()));
                break;
            case '9':
                if (!number(&o.jedecNumber))
                    return OptionFail(Format("%s: specify JEDEC num", prog.c_str()));
                break;
            case 'F': {
                if (!value(&v))
                    return OptionFail("[F] option needs a max frequency value");
                char* end = nullptr;
                o.maxFrequency = std::strtod(v, &end);
                if (end == v)
                    return OptionFail("[F] option needs a max frequency value");
                break;
            }
            case 'J':
                if (!number(&o.strobe))
                    return OptionFail(Format("%s: specify strobe width", prog.c_str()));
                break;
            case 'R':
                if (!number(&o.readDelay))
                    return OptionFail(Format("%s: specify read delay", prog.c_str()));
                break;
            case '6':
            case '7':
            case 'B':
            case 'M':
            // These letters take no value and are just collected in the order given, repeats
            // included.
            case 'W': o.flags.push_back(letter); break;
            default: return OptionFail(Format("%s: option [%c] not supported\n", prog.c_str(), letter));
            }
        }
    }

    // Checked after the loop because the options may come in either order. Bit 128 derives its
    // file names from the SVF file, so that name must exist before the outputs are opened.
    if ((o.advanced & 128) && o.svf == 0)
        return OptionFail("\n==> Use INTF_Tarkon write flag w/ SVF generation flag\n");
    if ((o.advanced & 256) && !o.haveResponse)
        return OptionFail("\n==> Use INTF_Tarkon read flag w/ RSP flag\n");
    return OpenOptionOutputs();
}

// The files named by options, once every option is read: the chain and
// response files are known by then, and no output may replace them.
bool Engine::OpenOptionOutputs()
{
    Options& o = *m_opt;
    // Must stay ahead of the first open below, so that the inputs are already known when output
    // names are judged.
    if (o.haveInput)
        NoteInput(o.inputFile, "chain");
    if (o.haveResponse)
        NoteInput(o.responseFile, "response");
    const char created = o.prompt ? 'c' : 'a';
    std::string why;
    auto open = [&](const std::string& path, char mode, const char* role, bool report, const std::string& failed) {
        // A reason given by OutputStream wins over the fallback text. The failure is already
        // reported when null comes back, so callers only return false.
        std::FILE* f = OutputStream(path, mode, role, report, &why);
        if (!f)
            OptionFail(why.empty() ? failed : why);
        return f;
    };
    const std::string missingStatus = Format("missing %s filename", "status file");
    if (m_logChannel &&
        !(m_logChannel->stream = open(o.logFile, created, "log", true, Format("missing %s filename", "output"))))
        return false;
    // A status file holds nothing: without questions one that is there is left as it is.
    if (!o.statusFile.empty()) {
        struct stat st {};
        const bool there = ::stat(o.statusFile.c_str(), &st) == 0;
        // Without questions, an existing status file is merely checked: it must be writable and no
        // folder. In the other cases it is opened like the other outputs.
        if (there && !o.prompt) {
            if (S_ISDIR(st.st_mode) || ::access(o.statusFile.c_str(), W_OK) != 0)
                return OptionFail(missingStatus);
        } else if (!open(o.statusFile, created, "status", true, missingStatus)) {
            return false;
        }
    }
    for (auto& ch : o.testerFiles)
        if (!(ch->stream = open(ch->name, created, "tester", false, Format("missing %s filename", "tester file"))))
            return false;
    if (o.advanced & 128) {
        for (auto* ch : {&m_tdi, &m_tdo, &m_msk}) {
            // The three names follow the SVF file: "a.svf" brings a.tdi, a.tdo and a.msk.
            const char* ext = ch == &m_tdi ? ".tdi" : ch == &m_tdo ? ".tdo" : ".msk";
            *ch = std::make_unique<FileChannel>(rt::ReplaceExtension(o.svfFile, ext));
            const std::string& name = (*ch)->name;
            // Files the SVF name brings with it: asked about as the named ones are.
            if (!((*ch)->stream = open(name, created, "scan data", false,
                                       Format("(%s) cannot open <%s>", ProgramName().c_str(), name.c_str()))))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- the run

int Engine::LoadJdf(const std::string& jdfPath)
{
    // Builds a chain of one device without a chain file and returns 0 or -1. Both engine
    // exceptions are caught here, so a caller only has to look at the result.
    try {
        auto map = std::make_unique<JdfMap>();
        map->jdfName = jdfPath;
        ReadJdf(*map);
        auto part = std::make_unique<ChainPart>();
        // "db/x.bsm" gives the name "x".
        part->jdfName = std::filesystem::path(jdfPath).stem().string();
        part->jdfPath = jdfPath;
        // The plain pointer survives the move below, because moving the owner into the list leaves
        // the map where it is.
        part->map = map.get();
        m_maps.push_back(std::move(map));
        m_parts.push_back(std::move(part));
        // A bad map stays in the list with its part, but the part gets no work record and
        // LoadJedec refuses it.
        if (m_parts.back()->map->bad)
            return -1;
        CreatePartWork(*m_parts.back());
        return 0;
    } catch (const RunStop&) {
    } catch (const UnitError&) {
    }
    return -1;
}

int Engine::LoadJedec(const std::string& jedecPath)
{
    ChainPart* part = LastPart();
    // Needs a part that LoadJdf completed: with a usable map and a work record.
    if (!part || !part->map || part->map->bad || !part->work)
        return -1;
    const int before = m_errorCount;
    try {
        part->jedecName = jedecPath;
        PreparePart(*part, 1);
    } catch (const RunStop&) {
        return -1;
    } catch (const UnitError&) {
        return -1;
    }
    // A problem that only raised the error count, without an exception, is a failure as well.
    return m_errorCount == before ? 0 : -1;
}

int Engine::Run(int argc, const char* const* argv)
{
    int rc = RunOnce(argc, argv);
    // A rejected run did nothing to report; a failed one keeps its products
    // only when told to keep going, holding the parts that could run.
    const bool keepProducts = rc == kRunOk || (rc == kRunPartFailed && m_opt->KeepGoing());
    // FinishOutputs stands first in the condition so that it runs whatever the result was. Its
    // failure turns a good run into a failed one but doesn't replace an earlier failure code.
    if (!FinishOutputs(rc != kRunRejected, keepProducts) && rc == kRunOk)
        rc = kRunPartFailed;
    return rc;
}

int Engine::RunOnce(int argc, const char* const* argv)
{
    if (argc < 1 || argv == nullptr)
        return kRunRejected;
    // Tells the handler below whether a UnitError came from the options, which rejects the run, or
    // from the work itself, which fails it.
    bool parsing = true;
    try {
        m_opt->argv0 = argv[0] ? argv[0] : "";
        if (!ParseOptions(argc, argv))
            return kRunRejected;
        parsing = false;
        if (m_opt->haveDb) {
            m_databaseDir = m_opt->dbDir;
        } else {
            // Without a setup path the database is looked for beside the program: "/opt/t/prog"
            // gives "/opt/t/database", and plain "prog" gives "./database".
            std::string dir = std::filesystem::path(m_opt->argv0).parent_path().string();
            m_databaseDir = (dir.empty() ? std::string(".") : dir) + "/database";
        }
        // Trailing slashes go because OpenInDatabase adds its own. The length test keeps the root
        // folder "/" from becoming empty.
        while (m_databaseDir.size() > 1 && m_databaseDir.back() == '/')
            m_databaseDir.pop_back();
        if (!m_opt->haveInput)
            return kRunRejected;
        // A chain file that never opened means nothing was started, so the run is rejected; one
        // with errors in it counts as failed.
        if (!ReadChain(m_opt->inputFile))
            return m_chainOpened ? kRunPartFailed : kRunRejected;
        return RunChain() ? kRunOk : kRunPartFailed;
    } catch (const RunStop& s) {
        return s.code;
    } catch (const UnitError&) {
        return parsing ? kRunRejected : kRunPartFailed;
    } catch (const std::bad_alloc&) {
        // Handled apart from the catch-all below so that the last error names the cause.
        m_lastError = Format("%s: Out of memory [%8lu]", ProgramName().c_str(), 1002UL);
        return kRunPartFailed;
    } catch (...) {
        // Stops whatever else is thrown, such as a filesystem error, so that Run still gets a code
        // and can finish the outputs.
        return kRunPartFailed;
    }
}

} // namespace fmap
