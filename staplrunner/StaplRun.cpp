// The run's frame: its start, the statement loop, procedure entry and exit,
// the action list, and the texts of results and exit codes.

#include "staplrunner/StaplRun.h"

#include <algorithm>
#include <new>
#include <cctype>

#include "staplrunner/StaplRunImpl.h"

namespace stapl {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

const char* ErrorText(int code)
{
    static const char* const texts[] = {"success",
                                        "out of memory",
                                        "file access error",
                                        "syntax error",
                                        "unexpected end of file",
                                        "undefined symbol",
                                        "redefined symbol",
                                        "integer overflow",
                                        "divide by zero",
                                        "CRC mismatch",
                                        "internal error",
                                        "bounds error",
                                        "type mismatch",
                                        "assignment to constant object",
                                        "NEXT statement unexpected",
                                        "POP statement unexpected",
                                        "RETURN statement unexpected",
                                        "illegal symbolic name",
                                        "vector signal name not found",
                                        "unexpected statement type (phase error)",
                                        "illegal symbol reference (scope error)",
                                        "action name not found",
                                        "the run was stopped"};
    return code >= 0 && code < static_cast<int>(std::size(texts)) ? texts[code] : "";
}

const char* ExitText(int exitCode, bool jam1)
{
    static const char* const stapl[] = {"Success",
                                        "Checking chain failure",
                                        "Reading IDCODE failure",
                                        "Reading USERCODE failure",
                                        "Reading UESCODE failure",
                                        "Entering ISP failure",
                                        "Unrecognized device",
                                        "Device revision is not supported",
                                        "Erase failure",
                                        "Device is not blank",
                                        "Device programming failure",
                                        "Device verify failure",
                                        "Read failure",
                                        "Calculating checksum failure",
                                        "Setting security bit failure",
                                        "Querying security bit failure",
                                        "Exiting ISP failure",
                                        "Performing system test failure"};
    static const char* const jam[] = {"Success",
                                      "Illegal initialization values",
                                      "Unrecognized device",
                                      "Device revision is not supported",
                                      "Device programming failure",
                                      "Device is not blank",
                                      "Device verify failure",
                                      "SRAM configuration failure"};
    if (jam1)
        return exitCode >= 0 && exitCode < static_cast<int>(std::size(jam)) ? jam[exitCode] : "";
    return exitCode >= 0 && exitCode < static_cast<int>(std::size(stapl)) ? stapl[exitCode] : "";
}

StaplRun::StaplRun(const StaplProgram& program, TapBackend& backend, Output& output)
    : m_program(program), m_impl(std::make_unique<Impl>(program, backend, output))
{
}

StaplRun::~StaplRun() = default;

namespace {

// The value an initialisation list gives a name: false when it gives none.
bool InitValue(const std::vector<std::string>& list, const std::string& name, long& value)
{
    for (const std::string& entry : list) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = entry.substr(0, eq);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        if (Upper(key) != Upper(name))
            continue;
        value = std::strtol(entry.c_str() + eq + 1, nullptr, 10);
        return true;
    }
    return false;
}

} // namespace

int StaplRun::Init(const RunRequest& request)
{
    try {
        return InitRun(request);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

void StaplRun::UpdateOptions(const RunRequest& options)
{
    Impl& r = *m_impl;
    r.request.continueOnError = options.continueOnError;
    r.trace = options.continueOnError;
    r.request.ignoreHeaderTrailer = options.ignoreHeaderTrailer;
    r.request.hir = options.hir;
    r.request.tir = options.tir;
    r.request.hdr = options.hdr;
    r.request.tdr = options.tdr;
    const int counts[4] = {options.hir, options.tir, options.hdr, options.tdr};
    r.tap.UsePadding(options.ignoreHeaderTrailer, counts);
}

int StaplRun::InitRun(const RunRequest& request)
{
    Impl& r = *m_impl;
    r.request = request;
    r.trace = request.continueOnError;
    m_done = false;
    m_exitCode = 0;
    m_errorLine = 0;
    if (m_program.StatementCount() == 0) {
        // An empty file, or one of comments alone (one cut short or saved
        // blank), holds nothing to run: ended before its first statement,
        // not run to its end.
        m_errorLine = 1;
        return kUnexpectedEnd;
    }
    if (m_program.Jam1()) {
        r.pc = 0;
    } else {
        const Action* action = nullptr;
        for (const Action& a : m_program.Actions())
            if (Upper(a.name) == Upper(request.action))
                action = &a;
        r.actionStatement = action ? action->statement : -1;
        if (!action) {
            // Told where the program's blocks begin, which a run that found
            // no ACTION of the name would reach next.
            if (!m_program.Blocks().empty())
                m_errorLine = m_program.StatementLine(static_cast<size_t>(m_program.Blocks().front().first));
            return kActionNotFound;
        }
        // Before the chosen ACTION a run meets the NOTEs, which come before
        // every ACTION, and the other ACTIONs: any other statement there, or
        // a NOTE behind an ACTION, is out of place.
        r.topFault = -1;
        bool sawAction = false;
        for (int i = 0; i < action->statement && r.topFault < 0; ++i) {
            StatementRead read;
            if (const int rc = m_program.ReadStatement(static_cast<size_t>(i), read); rc != kOk) {
                m_errorLine = read.line;
                return rc;
            }
            if (read.keyword == kwAction)
                sawAction = true;
            else if ((read.keyword == kwNote && sawAction) || (read.keyword != kwNote && read.keyword != kwRem))
                r.topFault = i;
        }
        if (r.topFault >= 0 && !request.stepTopLevel) {
            m_errorLine = m_program.StatementLine(static_cast<size_t>(r.topFault));
            return kPhase;
        }
        for (const ActionItem& item : action->items) {
            long value = 0;
            const bool given = InitValue(request.initList, item.procedure, value);
            if (item.kind == ActionItem::Optional && !(given && value != 0))
                continue;
            if (item.kind == ActionItem::Recommended && given && value == 0)
                continue;
            r.actionList.push_back(item.procedure);
        }
        r.topSteps.clear();
        r.topPos = 0;
        if (request.stepTopLevel) {
            const auto& blocks = m_program.Blocks();
            for (int i = 0; i < action->statement; ++i)
                if (std::none_of(blocks.begin(), blocks.end(),
                                 [i](const Block& b) { return b.first <= i && i <= b.last; }))
                    r.topSteps.push_back(i);
            r.topSteps.push_back(action->statement);
        }
    }
    return r.tap.Start(request);
}

bool StaplRun::StatementPending() const
{
    return !m_done && !m_impl->pending.empty();
}

int StaplRun::CurrentLine() const
{
    const Impl& r = *m_impl;
    if (m_done)
        return 0;
    if (r.pending.empty() && r.topPos < r.topSteps.size())
        return m_program.StatementLine(static_cast<size_t>(r.topSteps[r.topPos]));
    int index = !r.pending.empty() ? r.pendingStatement : r.pc;
    if (index < 0 && r.actionPos < r.actionList.size()) {
        const int b = m_program.FindBlock(r.actionList[r.actionPos]);
        index = b < 0 ? -1 : m_program.Blocks()[b].first + 1;
    }
    if (index < 0 || static_cast<size_t>(index) >= m_program.StatementCount())
        return 0;
    return m_program.StatementLine(static_cast<size_t>(index));
}

TapState StaplRun::CurrentState() const { return m_impl->tap.State(); }

void StaplRun::MirrorTapState(std::atomic<int>* mirror) { m_impl->tap.MirrorState(mirror); }

StaplRun::ScanPadding StaplRun::Padding() const
{
    const TapEngine& t = m_impl->tap;
    return {t.HeaderBits(false), t.HeaderBits(true), t.TrailerBits(false), t.TrailerBits(true), t.Stop(false), t.Stop(true)};
}

int StaplRun::Step()
{
    Impl& r = *m_impl;
    if (m_done)
        return kOk;
    auto end = [&](int rc) {
        const int tapRc = r.request.resetAtEnd ? r.tap.End() : r.tap.Flush();
        m_done = true;
        m_exitCode = r.exitCode;
        m_compareFailed = r.compareFailed;
        if (rc == kOk && tapRc != kTapOk)
            rc = kInternal;
        return rc;
    };
    if (r.request.statementBudget > 0 && m_executed >= r.request.statementBudget)
        return end(kInternal);
    if (m_stopCheck && m_stopCheck())
        return end(kStopped);
    // A statement outside the procedures was read with the program: its
    // Step runs nothing. The chosen ACTION's Step ends the program when its
    // list leaves nothing to run.
    if (r.pending.empty() && r.topPos < r.topSteps.size()) {
        if (r.topSteps[r.topPos] == r.topFault) {
            m_errorLine = m_program.StatementLine(static_cast<size_t>(r.topFault));
            return end(kPhase);
        }
        ++r.topPos;
        if (r.topPos == r.topSteps.size() && r.actionList.empty())
            return end(kOk);
        return kStepDone;
    }
    StatementRead read;
    int line = 0;
    if (!r.pending.empty()) {
        read.text.swap(r.pending);
        r.current = r.pendingStatement;
        read.keyword = LookupKeyword(read.text);
        line = m_program.StatementLine(static_cast<size_t>(r.current));
    } else {
        while (r.pc < 0) {
            if (r.actionPos >= r.actionList.size())
                return end(kOk);
            const int b = m_program.FindBlock(r.actionList[r.actionPos++]);
            const auto failed = [&](int rc) {
                m_errorLine = m_program.StatementLine(static_cast<size_t>(r.actionStatement));
                return end(rc);
            };
            if (b < 0 || m_program.Blocks()[b].data)
                return failed(b < 0 ? kUndefined : kTypeMismatch);
            int rc = kOk;
            try {
                rc = r.EnterProcedure(b, -1);
            } catch (const std::bad_alloc&) {
                rc = kOutOfMemory;
            }
            if (rc != kOk)
                return failed(rc);
        }
        if (static_cast<size_t>(r.pc) >= m_program.StatementCount()) {
            if (m_program.Jam1())
                return end(kOk);
            return end(kUnexpectedEnd);
        }
        r.current = r.pc++;
        if (const int rc = m_program.ReadStatement(static_cast<size_t>(r.current), read); rc != kOk) {
            // The file changed under the run (cut short by another program).
            m_errorLine = read.line;
            return end(rc);
        }
        line = read.line;
        if (!read.label.empty())
            r.Show(read.label, "0");
    }
    int rc = kOk;
    r.read = &read;
    try {
        rc = r.Execute(read.text, read.keyword);
    } catch (const std::bad_alloc&) {
        // The statement could not get the memory it asks for: the run ends
        // on it, as on any other failed statement.
        rc = kOutOfMemory;
    }
    r.read = nullptr;
    ++m_executed;
    m_compareFailed = r.compareFailed;
    if (rc != kOk) {
        m_errorLine = line;
        return end(rc);
    }
    if (r.done)
        return end(kOk);
    // The last procedure of the action's list has returned: the program
    // ends with this statement, not with a further step that runs nothing.
    if (r.pc < 0 && r.pending.empty() && r.actionPos >= r.actionList.size())
        return end(kOk);
    return kStepDone;
}

int StaplRun::MiniStep(ManualTap& manual)
{
    m_impl->manual = &manual;
    const int rc = Step();
    m_impl->manual = nullptr;
    return rc;
}

int StaplRun::Go() { return GoTo({}, 0); }

int StaplRun::GoTo(const std::vector<int>& breakLines, int leaveLine)
{
    // Quiet while it runs; the values are shown again by the next step.
    struct Quiet {
        bool& live;
        ~Quiet() { live = true; }
    } quiet{m_impl->live};
    m_impl->live = false;
    bool first = true;
    for (;;) {
        if (!m_done && (!breakLines.empty() || m_stopRequest)) {
            const int line = breakLines.empty() ? 0 : CurrentLine();
            const bool isBreak = std::find(breakLines.begin(), breakLines.end(), line) != breakLines.end();
            if (isBreak && !(first && line == leaveLine))
                return kBreakpoint;
            if (m_stopRequest && *m_stopRequest)
                return kPaused;
        }
        first = false;
        const int rc = Step();
        if (rc != kStepDone)
            return rc;
    }
}

bool StaplRun::Scalar(const std::string& name, int32_t& value) const
{
    auto it = m_impl->symbols.find(Upper(name));
    if (it == m_impl->symbols.end() || it->second.IsArray())
        return false;
    value = it->second.value;
    return true;
}

std::string StaplRun::BooleanArray(const std::string& name) const
{
    auto it = m_impl->symbols.find(Upper(name));
    if (it == m_impl->symbols.end() || !it->second.IsBoolArray())
        return "";
    std::string out;
    for (int64_t i = it->second.count - 1; i >= 0; --i)
        out += GetBit(it->second.bits, i) ? '1' : '0';
    return out;
}

int StaplRun::Evaluate(const std::string& text, int32_t& value, ValueType& type)
{
    Value v;
    int rc = kOk;
    try {
        rc = m_impl->Eval(Upper(text), v);
    } catch (const std::bad_alloc&) {
        rc = kOutOfMemory;
    }
    if (rc == kOk) {
        value = v.v;
        type = v.type;
    }
    return rc;
}

// ---- Procedures, data blocks, calls ----

Symbol* StaplRun::Impl::Find(const std::string& name)
{
    auto it = symbols.find(name);
    if (it == symbols.end())
        return nullptr;
    Show(name, it->second);
    return &it->second;
}

void StaplRun::Impl::Show(const std::string& name, const Symbol& sym)
{
    if (live && !sym.IsArray())
        out.Variable(name, std::to_string(sym.value));
}

void StaplRun::Impl::Show(const std::string& name, const std::string& value)
{
    if (live)
        out.Variable(name, value);
}

int StaplRun::Impl::EnterProcedure(int b, int returnTo)
{
    if (StackFull())
        return kOutOfMemory;
    if (live)
        out.ClearVariables();
    StackRecord call;
    call.returnTo = returnTo;
    call.callerBlock = block;
    stack.push_back(call);
    const Block& proc = program.Blocks()[b];
    pc = proc.first + 1;
    block = b;
    // Data blocks the procedure uses run first, each once per run, in the
    // order of the USES list: pushed last to first.
    for (auto it = proc.uses.rbegin(); it != proc.uses.rend(); ++it) {
        const int d = program.FindBlock(*it);
        if (d < 0)
            return kUndefined;
        const Block& data = program.Blocks()[d];
        if (!data.data || std::find(initialised.begin(), initialised.end(), d) != initialised.end())
            continue;
        if (StackFull())
            return kOutOfMemory;
        initialised.push_back(d);
        Show(data.name, "0");
        StackRecord enter;
        enter.returnTo = pc;
        enter.callerBlock = block;
        enter.data = true;
        stack.push_back(enter);
        pc = data.first + 1;
        block = d;
    }
    return kOk;
}

int StaplRun::Impl::EndBlock(bool data)
{
    if (stack.empty() || stack.back().kind != StackRecord::Call)
        return kReturnUnexpected;
    // A DATA name stands for 1 once its block has run.
    if (data && block >= 0)
        Show(program.Blocks()[block].name, "1");
    const StackRecord call = stack.back();
    stack.pop_back();
    pc = call.returnTo;
    block = call.callerBlock;
    return kOk;
}

namespace {

bool ReadName(const std::string& t, size_t& i, std::string& name)
{
    while (i < t.size() && t[i] == ' ')
        ++i;
    const size_t b = i;
    if (i >= t.size() || !std::isalpha(static_cast<unsigned char>(t[i])))
        return false;
    while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_'))
        ++i;
    name = t.substr(b, i - b);
    return true;
}

// "KEYWORD name ;": the name, or false.
bool NameStatement(const std::string& t, std::string& name)
{
    size_t i = 0;
    std::string keyword;
    if (!ReadName(t, i, keyword) || !ReadName(t, i, name))
        return false;
    while (i < t.size() && t[i] == ' ')
        ++i;
    return i + 1 == t.size() && t[i] == ';';
}

} // namespace

int StaplRun::Impl::Call(const std::string& text)
{
    std::string name;
    if (!NameStatement(text, name))
        return kSyntax;
    if (program.Jam1()) {
        const int target = program.FindLabel(-1, name);
        if (target < 0)
            return kUndefined;
        Show(name, "0");
        if (StackFull())
            return kOutOfMemory;
        StackRecord call;
        call.returnTo = pc;
        call.callerBlock = block;
        stack.push_back(call);
        pc = target;
        return kOk;
    }
    const int target = program.FindBlock(name);
    if (target < 0 || program.Blocks()[target].data)
        return kUndefined;
    // A procedure calls itself or what its USES list names.
    const Block& self = program.Blocks()[block];
    if (self.data)
        return kScope;
    if (self.name != name && std::find(self.uses.begin(), self.uses.end(), name) == self.uses.end())
        return kScope;
    return EnterProcedure(target, pc);
}

int StaplRun::Impl::Goto(const std::string& text)
{
    std::string name;
    if (!NameStatement(text, name))
        return kSyntax;
    const int target = program.FindLabel(block, name);
    if (target < 0)
        return kUndefined;
    Show(name, "0");
    pc = target;
    return kOk;
}

int StaplRun::Impl::Exit(const std::string& text)
{
    int32_t code = 0;
    const size_t semi = text.rfind(';');
    int rc = EvalInteger(text.substr(4, semi - 4), code);
    if (rc != kOk)
        return rc;
    if (code < -32767 || code > 32767)
        return kOverflow;
    done = true;
    exitCode = code;
    return kOk;
}

} // namespace stapl
