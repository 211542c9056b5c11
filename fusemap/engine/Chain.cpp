/*
 * Reads the chain file into a list of parts and then carries out the action of each part.
 * ReadChain hands "+" statements to ReadOutputVector and the others to ReadPartStatement, which
 * finds the device map, checks or opens the files named and appends to m_parts. RunChain later
 * walks that list in file order, and RunPart picks the steps by the action letter. An error
 * reported on the way leaves by exception: UnitError is turned into a failed result here, while
 * RunStop passes through to the caller.
 */
#include <cctype>
#include <cstring>

#include "fusemap/engine/EngineInternal.h"

namespace fmap {

using rt::Format;

namespace {
bool AtEnd(const FileChannel& ch)
{
    // All conditions are needed: with a non-blank token still in hand, the last item before the
    // end of the file has yet to be handled.
    return ch.atEof && ch.eofDelivered && ch.kind == rt::kBlank;
}
} // namespace

char Engine::CheckAction(char c, FileChannel* ch)
{
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // strchr also finds the terminating zero, so a zero character needs its own test. The error
    // report throws, so only an accepted letter, in lower case, is returned.
    if (c == 0 || std::strchr("abcemnprstuvx", c) == nullptr)
        Report(rt::kError, Format("Unknown action code [%c]", c ? c : '?'), ch, true);
    return c;
}

bool Engine::ReadChain(const std::string& chainFile)
{
    FileChannel ch(chainFile);
    ch.stream = OpenInput(chainFile, "chain");
    if (!ch.stream) {
        // The run uses this flag to tell a chain file that couldn't be opened, which rejects the
        // run, from one with bad content, which fails it.
        m_chainOpened = false;
        return false;
    }
    m_chainOpened = true;
    // Counts errors without those from device files. With 5 errors of which 2 are from device
    // files this is 3, and one more device error raises both counters and leaves it at 3.
    const int errorsBefore = m_errorCount - m_jdfErrors;
    bool ok = true;
    try {
        for (;;) {
            m_scanner.NextToken(ch);
            if (AtEnd(ch))
                break;
            if (ch.token == ";")
                continue;
            if (ch.token == "+") {
                ReadOutputVector(ch);
                continue;
            }
            ReadPartStatement(ch);
        }
    } catch (const UnitError&) {
        ok = false;
    }
    // Reached after a UnitError as well as after a normal end.
    ch.Close();
    // Errors of the chain file itself (not of the device files it names) reject the chain.
    if (m_errorCount - m_jdfErrors != errorsBefore)
        ok = false;
    return ok;
}

void Engine::ReadOutputVector(FileChannel& ch)
{
    long index = m_scanner.ReadInteger(true, ch);
    m_scanner.ExpectToken("=", false, ch);
    long length = m_scanner.ReadInteger(true, ch);
    if (length <= 0)
        Report(rt::kError, "Output vector size must be > 0", &ch, false);
    // Both limits are checked before the length sizes the string below, and a failed check doesn't
    // return.
    if (length > kMaxList)
        Report(rt::kError, "Output vector size exceeds the limit", &ch, false);
    (void)index;
    std::string pins(static_cast<std::size_t>(length), 'N');
    long pos = 0;
    for (;;) {
        int c = m_scanner.NextChar(ch);
        if (c == '*')
            break;
        // A ";" inside a vector starts a comment that runs to the end of the line; only "*" ends
        // the vector.
        if (c == ';') {
            m_scanner.SkipLine(ch);
            continue;
        }
        if (ch.atEof && ch.eofDelivered)
            Report(rt::kError, "Unexpected EOF", &ch, false);
        int u = std::toupper(c);
        // strchr matches a zero character too, hence the extra test. Characters outside the set
        // are passed over, so a vector may span lines, and those beyond the declared length are
        // not stored.
        if (std::strchr("01CDFHKNUXZL", u) && c != 0) {
            if (pos < length)
                pins[static_cast<std::size_t>(pos)] = static_cast<char>(u);
            ++pos;
        }
    }
    ++m_outputVectors;
}

// Options begin at a "-" or "/" that follows a blank; a "/" that a name follows starts an
// absolute path instead.
bool Engine::OptionsStart(const FileChannel& ch) const
{
    if (ch.token == "-")
        return true;
    if (ch.pending >= 0)
        return true;
    if (ch.cursor >= ch.lineBuf.size())
        return true;
    // In "/ -f" a blank follows the slash, so options start. In "/tmp/a" a "t" follows, so the
    // slash belongs to a path.
    char next = ch.lineBuf[ch.cursor];
    return next == ' ' || next == '\t' || next == '-' || next == ';';
}

std::string Engine::ReadFileName(FileChannel& ch)
{
    // Joins tokens into one name until a closing quote, a ";", the start of the options or the end
    // of the file. The result is empty when no name is there. Quotes let a name hold " -" or " /",
    // but a ";" ends even a quoted name, which is then reported as unclosed.
    std::string name;
    m_scanner.NextToken(ch, true);
    while (ch.kind == rt::kBlank && !AtEnd(ch))
        m_scanner.NextToken(ch, true);
    // lastBlank starts true so that an option marker in first place gives an empty name instead of
    // becoming part of one.
    bool quoted = false, closed = false, lastBlank = true;
    if (ch.kind != rt::kBlank && ch.token == "\"") {
        quoted = true;
        m_scanner.NextToken(ch, true);
    }
    for (;;) {
        if (AtEnd(ch))
            break;
        if (ch.kind == rt::kBlank) {
            if (!name.empty())
                name += ' ';
            lastBlank = true;
        } else if (quoted && ch.token == "\"") {
            closed = true;
            break;
        } else if (ch.token == ";") {
            // The end marker is pushed back because the caller's own loop has to see it.
            ch.pushBack = true;
            break;
        } else if (!quoted && lastBlank && (ch.token == "-" || ch.token == "/") && OptionsStart(ch)) {
            ch.pushBack = true;
            break;
        } else {
            name += ch.token;
            lastBlank = false;
        }
        m_scanner.NextToken(ch, true);
    }
    // Blanks before the end marker were added as spaces, so "a.jed /" would otherwise give "a.jed
    // ".
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (quoted && !closed)
        Report(rt::kError, Format("Missing [\"] for filename [%s]", name.c_str()), &ch, false);
    return name;
}

void Engine::ReadPartStatement(FileChannel& ch)
{
    auto part = std::make_unique<ChainPart>();
    ChainPart& p = *part;
    // The part joins the list before it is parsed and stays there if an error is thrown. The
    // reference p remains valid, since the list holds pointers and growing it doesn't move the
    // part.
    m_parts.push_back(std::move(part));
    // 1. label
    if (ch.token == "'") {
        m_scanner.NextToken(ch);
        p.label = ch.token.substr(0, 79);
        m_scanner.ExpectToken("'", false, ch);
        m_scanner.NextToken(ch);
    }
    // 2. device file
    p.jdfName = ch.token;
    std::string found;
    // The .jdf file is opened only to learn where it is. If it is found as "db/x.jdf", the map
    // goes by the name "db/x.bsm".
    std::FILE* jdf = OpenInDatabase(rt::ReplaceExtension(p.jdfName, ".jdf"), &found);
    if (jdf) {
        std::fclose(jdf);
        p.jdfPath = rt::ReplaceExtension(found, ".bsm");
        // Parts with the same device path share one map, so ReadJdf isn't run again for them.
        for (auto& m : m_maps)
            if (m->jdfName == p.jdfPath)
                p.map = m.get();
        if (!p.map) {
            auto m = std::make_unique<JdfMap>();
            m->jdfName = p.jdfPath;
            // Errors raised by the device file go into m_jdfErrors as well, so that ReadChain can
            // leave them out of its verdict on the chain file.
            const int before = m_errorCount;
            ReadJdf(*m);
            m_jdfErrors += m_errorCount - before;
            p.map = m.get();
            // m_maps owns the map. Parts keep plain pointers, which outlast the insertion because
            // only the owning pointers move.
            m_maps.insert(m_maps.begin(), std::move(m));
        }
    }
    // 3. action
    m_scanner.NextToken(ch);
    // Only the first character counts, so "Program" means "p". letterRead keeps the letter as
    // written when the action is changed to "n" below.
    p.letterRead = CheckAction(ch.token.empty() ? 0 : ch.token[0], &ch);
    p.action = p.letterRead;
    if (!p.map && p.action != 'n') {
        if (p.jdfName.find('/') == std::string::npos)
            Report(rt::kNote,
                   Format("No JTAG Device File (JDF) for [%s/%s], part will be BYPASSed", m_databaseDir.c_str(),
                          p.jdfName.c_str()),
                   nullptr, false);
        else
            Report(rt::kNote, Format("No JTAG Device File (JDF) for [%s], part will be BYPASSed", p.jdfName.c_str()),
                   nullptr, false);
        // The part is treated as bypassed while reading, but this mark makes RunChain count it as
        // failed.
        p.missingJdf = true;
        p.action = 'n';
    }
    // 4. instruction width
    p.width = m_scanner.ReadInteger(false, ch);
    // 5-6. bypassed parts
    if (p.action == 'n') {
        // The rest of a bypassed statement is skipped unread up to its ";", yet the part still
        // gets its work record.
        while (ch.token != ";" && !AtEnd(ch))
            m_scanner.NextToken(ch);
        CreatePartWork(p);
        return;
    }
    // 7. data file
    std::string jedec = ReadFileName(ch);
    // The name in the statement is read first in any case, so that the scanner has moved past it
    // when the entry's name replaces it.
    if (m_hasEntry && !m_entry.jedecName.empty())
        jedec = m_entry.jedecName;
    if (jedec.empty() && p.action != 'e' && p.action != 'm' && p.action != 'u')
        Report(rt::kError, "JEDEC filename required", &ch, false);
    p.jedecName = jedec;
    CheckAction(p.action, &ch);
    if (!jedec.empty()) {
        // For "b" and "r" the file is written, so it is opened as an output. Actions "e", "m" and
        // "u" don't touch it, and for the others it is opened and closed again just to find
        // trouble early.
        if (p.action == 'b' || p.action == 'r') {
            OpenOutput(jedec, 'c', kReadBackRole, false);
        } else if (p.action != 'e' && p.action != 'm' && p.action != 'u') {
            if (std::FILE* f = OpenInput(jedec, "JEDEC"))
                std::fclose(f);
            else if (!NotAFileToRead(jedec).empty())
                CannotOpen(jedec, true, &ch);
        }
    }
    CreatePartWork(p);
    // 8. options
    m_scanner.ExpectToken("/", false, ch);
    for (;;) {
        m_scanner.NextToken(ch);
        if (ch.token == ";" || AtEnd(ch))
            break;
        if (ch.token != "-")
            continue;
        m_scanner.NextToken(ch);
        if (!ch.token.empty() && (ch.token[0] == 'f' || ch.token[0] == 'F')) {
            // A second results file is refused before its name is read.
            if (p.resultsSeen)
                Report(rt::kError, "Redeclaration of JTAG results file", &ch, false);
            p.resultsName = ReadFileName(ch);
            p.resultsSeen = true;
            OpenOutput(p.resultsName, m_opt->prompt ? 'c' : 'a', kResultsRole, true);
        } else {
            Report(rt::kError, Format("Unrecognized option [%c]", ch.token.empty() ? '?' : ch.token[0]), &ch, false);
        }
    }
    // Without an "f" option the results go beside the data file: "x.jed" gives "x.out". An erase
    // with neither name has nothing to derive from and is an error.
    if (!p.resultsSeen) {
        if (p.jedecName.empty())
            Report(rt::kError, "Filename for results required", &ch, false);
        p.resultsName = rt::ReplaceExtension(p.jedecName, ".out");
        OpenOutput(p.resultsName, m_opt->prompt ? 'c' : 'a', kResultsRole, true);
    }
}

bool Engine::RunChain()
{
    // The first failed part ends the loop unless the run is told to keep going. The result is true
    // only if no part failed.
    bool all = true;
    for (auto& partPtr : m_parts) {
        ChainPart& part = *partPtr;
        m_warningCount = 0;
        bool ok = false;
        const int before = m_errorCount;
        if (part.missingJdf) {
            m_lastError = Format("No JTAG Device File (JDF) for [%s]", part.jdfName.c_str());
        } else if (part.map && part.map->bad) {
            m_lastError = Format("Invalid JTAG Device File (JDF) [%s]", part.map->jdfName.c_str());
        } else {
            try {
                ok = RunPart(part);
            } catch (const UnitError&) {
                ok = false;
            }
        }
        // An error counted during the part outweighs a true result from RunPart.
        if (m_errorCount != before)
            ok = false;
        if (!ok) {
            all = false;
            if (!m_opt->KeepGoing())
                break;
        }
        bool convertSkip = m_opt->convert && (part.action == 'r' || part.action == 'm' || part.action == 'u');
        // Frees a part's buffers before the next one starts. Debug bit 256 keeps them, as does a
        // conversion run for "r", "m" and "u".
        if (!(m_opt->debug & 256) && !convertSkip && part.work)
            part.work->ReleaseBuffers();
    }
    return all;
}

bool Engine::RunPart(ChainPart& part)
{
    // This refers to the same object as m_opt, so the changes made to m_opt below show through it
    // at once.
    const Options& o = *m_opt;
    switch (part.action) {
    case 'n': return true;
    case 'p': {
        if (o.matrixOnly && !part.map->matrix)
            return true;
        if (o.rowFileMode)
            ReadRowFile(part, 0);
        else
            PreparePart(part, 1);
        if (o.convert) {
            WriteRowFile(part);
            return true;
        }
        ProgramPart(part, 0);
        // With SVF option "P" or verification switched off, programming alone decides, and the
        // rows aren't processed a second time.
        if (!o.noVerify && o.svf != 'P')
            return ProcessRows(part, 1) == 1;
        return true;
    }
    case 'e': {
        if (o.convert)
            return true;
        int r;
        if (part.map->eraseByProgram) {
            ProgramPart(part, 2);
            PreparePart(part, 0);
            r = ProcessRows(part, 2);
        } else {
            r = EraseFromInit(part);
        }
        // With an SVF option set, the result of the comparison is ignored and the erase counts as
        // done.
        return o.svf ? true : r == 1;
    }
    case 'r': {
        if (o.convert)
            return true;
        // Reading needs row file mode off. The old setting is put back on the normal path and
        // before the rethrow, because parts that follow use the same options.
        bool saved = m_opt->rowFileMode;
        m_opt->rowFileMode = false;
        int r = 1;
        try {
            PreparePart(part, 0);
            if (o.svf != 'P')
                r = ProcessRows(part, 0);
        } catch (...) {
            m_opt->rowFileMode = saved;
            throw;
        }
        m_opt->rowFileMode = saved;
        return o.svf ? true : r == 1;
    }
    case 'm':
    case 'u': {
        if (o.convert)
            return true;
        int r = CheckIdOrUsercode(part, part.action == 'm' ? 0 : 1, true);
        return o.svf ? true : r == 1;
    }
    default:
        // Accepted letters without an action of their own: bypassed.
        return true;
    }
}

int Engine::EraseFromInit(ChainPart& part)
{
    // Puts the shared state back on return and on an exception alike, so an erase that fails can't
    // leave later parts in row file mode or with erase output on.
    struct Restore {
        Engine& e;
        bool rowFile;
        ~Restore()
        {
            e.m_opt->rowFileMode = rowFile;
            e.m_eraseOutput = false;
        }
    } restore{*this, m_opt->rowFileMode};
    m_opt->rowFileMode = true;
    m_eraseOutput = true;
    ReadRowFile(part, 1);
    ProgramPart(part, 0);
    // Returns 1 for success, as ProcessRows does, since RunPart compares the result with 1.
    if (m_opt->svf == 'P')
        return 1;
    return ProcessRows(part, 1);
}

} // namespace fmap
