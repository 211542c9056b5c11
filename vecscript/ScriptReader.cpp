// The script's outer structure: cutting the text into statements, the
// declaration blocks, and the declarations of signals, buses, functions,
// bitstreams and data buffers.

#include <memory>

#include <algorithm>

#include "bsdl/BScanParser.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

// The position of a word here is its number: fnLookupDeclarationKeyword returns the index, and the
// kw constants below count through the same words in the same order. A word added, removed or
// moved here needs the same change there, or the switch in fnProcessStatement takes the wrong
// case.
const char* const kDeclarationKeywords[] = {
    "DATA_END",    "DATA",          "PROTOCOL",     "CLOCK",         "END_SIGNAL",     "SIGNAL_DECL_END",
    "SIGNAL_DECL", "SIGNAL",        "BUS_DECL_END", "BUS_DECL",      "DEVICE_PADDING", "END_FUNCTION",
    "FUNCTION",    "END_BITSTREAM", "BITSTREAM",    "END_OPERATION", "OPERATION",
};

// Here too the position is the number fnLookupStatementKeyword returns, so a word put in the
// middle renumbers all that follow it. The comparison is exact, so the mixed case of "Call",
// "Build" and "try" is part of the script language.
const char* const kStatementKeywords[] = {
    "DELAY",
    "CYCLE",
    "SET_CRC",
    "SET_ROW",
    "Call",
    "READ_DATA_PADDING",
    "REPEAT",
    "END_REPEAT",
    "SDR",
    "SIR",
    "STATE",
    "RUNTEST",
    "OUTPUT_CRC",
    "JTAG_STEP",
    "STREAM_OUT",
    "STREAM_IN",
    "ENDIR",
    "ENDDR",
    "CURRENT_STATE",
    "try",
    "BURST",
    "RESET_BURST",
    "DATA_CLK",
    "SET2CPU_DATA",
    "SET2CPU_CTRL",
    "CPU_BYTE_SHIFT",
    "SEND_BYTE",
    "RECEIVE_BYTE",
    "CLOCK_HIGH",
    "CLOCK_LOW",
    "SET_MASK",
    "UNSET_MASK",
    "SET_PORT_READ",
    "SET_PORT_WRITE",
    "USE_COMPRESS_DATA",
    "CLK_PER_BYTE",
    "COM_SUSPEND",
    "OUTPUT_BUFFER",
    "STAY_IN_JTAG_SHIFT",
    "FLIP_SDR",
    "LOOP",
    "END_LOOP",
    "LDELAY",
    "SETPIN",
    "Build",
    "VERIFY_BURST",
    "GETPIN",
    "IF",
    "END_IF",
    "VERIFY_BSCAN_BURST",
    "BSCAN_BURST",
    "BSCAN_SEND_BYTE",
    "BSCAN_RECEIVE_BYTE",
    "HDR",
    "TDR",
    "HIR",
    "TIR",
    "DOTRY",
    "ENDTRY",
};

// Each value is the index of its word in kDeclarationKeywords, from 0 for "DATA_END" to 16 for
// "OPERATION".
enum : int {
    kwDataEnd = 0,
    kwData,
    kwProtocol,
    kwClock,
    kwEndSignal,
    kwSignalDeclEnd,
    kwSignalDecl,
    kwSignal,
    kwBusDeclEnd,
    kwBusDecl,
    kwDevicePadding,
    kwEndFunction,
    kwFunction,
    kwEndBitstream,
    kwBitstream,
    kwEndOperation,
    kwOperation,
};

// No row of a script comes near this; it keeps a wrong size from exhausting memory.
constexpr int64_t kMaxRowBits = int64_t{1} << 30;
// Bytes per row while a bitstream is being collected. fnCollectBitstream opens a new row each time
// this many bytes have been stored, and joins the rows when the block ends.
constexpr int kChunkBytes = 1024;
// Upper bound on the bytes one bitstream may collect, 268,435,456; the next byte after that ends
// the statement with an error.
constexpr int kMaxBitstreamBytes = 1 << 28;

// The statement's first word: up to the first space, tab or line feed.
size_t WordEnd(const std::string& s)
{
    // Gives npos for a one-word statement, so callers have to clamp the result before using it as
    // a length.
    return s.find_first_of(" \t\n");
}

} // namespace

int ScriptEngine::fnLookupDeclarationKeyword(const std::string& word)
{
    for (int i = 0; i < static_cast<int>(std::size(kDeclarationKeywords)); ++i)
        if (word == kDeclarationKeywords[i])
            return i;
    return -1;
}

// Returns -1 for a word that is not in the table. The search compares whole words, so "BURST" does
// not match "RESET_BURST" and the order of the table does not affect which word is found.
int ScriptEngine::fnLookupStatementKeyword(const std::string& word)
{
    for (int i = 0; i < static_cast<int>(std::size(kStatementKeywords)); ++i)
        if (word == kStatementKeywords[i])
            return i;
    return -1;
}

// ---- Reading the text ----

void ScriptEngine::MessageLine(const std::string& text)
{
    // Works on a copy because a message about sectors gets the address range of the run added. The
    // range has at least six hex digits, so 0x1F000 shows as 01F000, with an "h" after it in a
    // live run only. Without a live run the message also goes into the vector file as a comment,
    // and with no vector file open it is dropped.
    std::string message = text;
    if (m_run.live) {
        if (Contains(message, "Sector(s)"))
            message += Format("from %.6Xh to %.6Xh", m_run.startAddress, m_run.endAddress);
        Message(message);
    } else if (VectorOpen()) {
        if (Contains(message, "Sector(s)"))
            message += Format("from %.6X to %.6X", m_run.startAddress, m_run.endAddress);
        Message(message);
        WriteVector("// " + message + "\n");
    }
}

// Cuts the text at separators and hands each trimmed piece to fnProcessStatement, one at a time,
// so a statement may span several lines. Returns 0 once the requested operation has ended, or when
// the text runs out after that operation was met; a user stop, a failed statement or a missing
// operation gives kVecScriptFailed.
int ScriptEngine::ReadStatements(const std::string& text)
{
    const std::string pending = Trim(text) + " ";
    size_t pos = 0;
    while (true) {
        // Set by fnProcessStatement at the END_OPERATION of the requested operation. It is tested
        // before the stop flag, so a stop that arrives after the operation has finished no longer
        // turns the run into a failure.
        if (m_endOfData)
            return 0; // the rest of the file is not read
        // Looked at once per piece of text, so a stop takes effect between statements. The disable
        // step runs before returning, as it does after a failed statement.
        if (g_bstop) {
            m_error += "Process aborted by user.\n";
            RunDisableAfterFailure();
            return kVecScriptFailed;
        }
        // ':' ends a statement just as ';' does. '#' and '$' also end whatever stands before them,
        // and that text is still processed as a statement below.
        const size_t sep = pending.find_first_of("#$;:", pos);
        if (sep == std::string::npos) {
            const std::string rest = Trim(std::string_view(pending).substr(pos));
            // A statement must end with its separator: one without is not
            // run, and the run does not pretend it was.
            if (!rest.empty() && !m_skippingBusy) {
                m_error += "Statement without ';' at the end of the script: '" + rest + "'\n";
                return kVecScriptFailed;
            }
            break;
        }
        const std::string token = Trim(std::string_view(pending).substr(pos, sep - pos));
        size_t next = sep + 1;
        if (pending[sep] == '#') {
            // The comment is the line that holds the '#'.
            const size_t lf = pending.find('\n', sep);
            const size_t lineStart = pending.rfind('\n', sep);
            // The comment starts at the beginning of its line, but never before pos, so a
            // statement already handled on that line is not copied into it. For "DELAY 5; # wait"
            // pos is just after the ';' and the line written is "// # wait".
            const size_t start = lineStart == std::string::npos || lineStart < pos ? pos : lineStart + 1;
            const size_t end = lf == std::string::npos ? pending.size() : lf;
            fnWriteComment("//" + TrimRight(std::string_view(pending).substr(start, end - start)) + "\n");
            // Continues after the line feed, so a ';' or ':' inside the comment does not cut a
            // statement out of it.
            next = lf == std::string::npos ? pending.size() : lf + 1;
        } else if (pending[sep] == '$' && !m_currentOperation.empty() && m_currentOperation == m_run.operation) {
            // A message runs to the end of its line, whatever separators it holds. This applies
            // only inside the requested operation; anywhere else '$' is a plain separator and
            // reading goes on right behind it.
            const size_t lf = pending.find('\n', sep);
            const size_t end = lf == std::string::npos ? pending.size() : lf;
            MessageLine(Trim(std::string_view(pending).substr(sep + 1, end - sep - 1)));
            next = lf == std::string::npos ? pending.size() : lf + 1;
        }
        pos = next;
        // While the block is being skipped its statements do not reach fnProcessStatement at all,
        // so they are neither run nor collected. The first END_IF ends the skipping and is itself
        // consumed here.
        if (m_skippingBusy) {
            if (token == "END_IF")
                m_skippingBusy = false;
            continue;
        }
        // This condition is settled while reading, and only when the setting is "false". Otherwise
        // the IF goes to fnProcessStatement like any other statement.
        if (token == "IF BUSYCONNECTED" && m_run.busyConnected == "false") {
            m_skippingBusy = true;
            continue;
        }
        if (token.empty())
            continue;
        if (fnProcessStatement(token) < 0) {
            RunDisableAfterFailure();
            return kVecScriptFailed;
        }
    }
    // Reading to the end without meeting the requested OPERATION would have run nothing, so it
    // counts as a failure and not as an empty success.
    if (!m_operationSeen) {
        m_error += "The script has no operation \"" + m_run.operation + "\".\n";
        return kVecScriptFailed;
    }
    return 0;
}

// ---- Statements ----

bool ScriptEngine::CollectIntoBlock(const std::string& statement)
{
    // In a function body a block's end is known by its keyword.
    const std::string keyword = statement.substr(0, std::min(statement.size(), WordEnd(statement)));
    // Returns true when the statement was stored in the body of an open block, and false when no
    // block is collecting or the statement is the end word, which the caller then has to handle
    // itself. The first open block in this order takes the statement, so an IF inside a REPEAT is
    // stored as text in the repeat body.
    if (m_repeatCount > 0) {
        if (keyword == "END_REPEAT")
            return false;
        m_repeatBody += statement + "; ";
        return true;
    }
    // While the loop body is being run the count is still above zero; without the running flag the
    // statements of the body would be collected again instead of executed.
    if (m_loopCount > 0 && !m_loopRunning) {
        if (keyword == "END_LOOP")
            return false;
        m_loopBody += statement + "; ";
        return true;
    }
    if (m_ifFlag) {
        if (keyword == "END_IF")
            return false;
        m_ifBody += statement + "; ";
        return true;
    }
    if (m_tryFlag && !m_tryRunning) {
        if (keyword == "ENDTRY")
            return false;
        m_tryBody += statement + "; ";
        return true;
    }
    return false;
}

// Handles one statement of the script text: collects it when a control block is open, else
// switches the declaration block when it starts with a declaration keyword, else passes it to the
// handler of the current block. Returns 0 or -1. The error text is cleared first, so after a
// failure it belongs to this statement only.
int ScriptEngine::fnProcessStatement(const std::string& statement)
{
    m_error.clear();
    // Collected statements return here, before they are logged or kept in m_statement. Each is
    // stored with "; " after it, so the body is again script text that can be cut at its
    // separators. The end word must be the whole statement, and it falls through to the block
    // handling below.
    if (m_repeatCount > 0) {
        if (statement != "END_REPEAT") {
            m_repeatBody += statement + "; ";
            return 0;
        }
    } else if (m_loopCount > 0 && !m_loopRunning) {
        if (statement != "END_LOOP") {
            m_loopBody += statement + "; ";
            return 0;
        }
    } else if (m_ifFlag) {
        if (statement != "END_IF") {
            m_ifBody += statement + "; ";
            return 0;
        }
    } else if (m_tryFlag && !m_tryRunning) {
        if (statement != "ENDTRY") {
            m_tryBody += statement + "; ";
            return 0;
        }
    }
    m_statement = statement;
    if (m_block == kBlockSignalDecl)
        fnWriteComment("//$ signal\t" + statement + ";\n");
    else
        fnWriteComment("// Process Statement\t" + statement + "\n");

    // "RUNTEST 5 TCK" gives the keyword "RUNTEST" and the rest "5 TCK". For a single word such as
    // "BUS_DECL" the end is npos; the clamp makes the whole statement the keyword, and the rest
    // stays empty.
    const size_t end = WordEnd(statement);
    const std::string keyword = statement.substr(0, std::min(statement.size(), end));
    const bool blank = end != std::string::npos;
    const std::string rest = blank ? TrimLeft(std::string_view(statement).substr(end)) : std::string();
    bool ok = true;
    // Declaration keywords are tried before the current block is looked at, so they are recognised
    // inside every block, function bodies included.
    switch (fnLookupDeclarationKeyword(keyword)) {
    case kwData:
    case kwProtocol:
    case kwClock:
    case kwSignalDecl:
    case kwSignal:
    case kwBusDecl:
    // The index of the keyword is itself stored as the block, so the kBlock constants of these
    // seven blocks must have the same values as their kw constants; the switch on m_block further
    // down relies on it.
    case kwDevicePadding: m_block = fnLookupDeclarationKeyword(keyword); return 0;
    case kwFunction:
        if (!blank || rest.empty())
            return -1;
        m_currentFunction = rest;
        if (!fnDeclareFunction(rest))
            return -1;
        m_block = kBlockFunction;
        return 0;
    case kwOperation:
        if (!blank)
            return -1;
        // Every operation is entered, also those not requested, so that its END_OPERATION finds a
        // matching block. Its statements are then passed over without being evaluated.
        m_currentOperation = rest;
        if (m_currentOperation == m_run.operation)
            m_operationSeen = true;
        m_block = kBlockOperation;
        return 0;
    case kwBitstream: {
        if (!blank)
            return -1;
        // The form is "BITSTREAM name, bus": "BITSTREAM cfg, D" creates the buffer "cfg", filled
        // from the bus "D". The bus must have been declared by then.
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            m_error = "',' Expected.";
            return -1;
        }
        m_bitstreamName = TrimRight(std::string_view(rest).substr(0, comma));
        if (!fnDeclareBitstream(m_bitstreamName, TrimLeft(std::string_view(rest).substr(comma + 1))))
            return -1;
        m_block = kBlockBitstream;
        return 0;
    }
    case kwEndSignal:
    case kwSignalDeclEnd:
    case kwBusDeclEnd:
    case kwDataEnd: {
        const int kw = fnLookupDeclarationKeyword(keyword);
        // An end word is accepted only in the block it belongs to; BUS_DECL_END inside a DATA
        // block fails the statement.
        const int needed = kw == kwEndSignal       ? kBlockSignal
                           : kw == kwSignalDeclEnd ? kBlockSignalDecl
                           : kw == kwBusDeclEnd    ? kBlockBusDecl
                                                   : kBlockData;
        if (m_block != needed)
            return -1;
        m_block = kBlockNone;
        return 0;
    }
    case kwEndFunction:
        if (m_block != kBlockFunction)
            return -1;
        m_block = kBlockNone;
        m_currentFunction.clear();
        return 0;
    case kwEndOperation:
        // Makes ReadStatements stop before the next statement, so whatever follows the requested
        // operation is not even checked for syntax.
        if (m_currentOperation == m_run.operation)
            m_endOfData = true;
        if (m_block != kBlockOperation)
            return -1;
        m_block = kBlockNone;
        m_currentOperation.clear();
        return 0;
    case kwEndBitstream:
        if (m_block != kBlockBitstream)
            return -1;
        m_block = kBlockNone;
        // Has to come before the pointers are cleared, since the final step merges the collected
        // rows in m_bitstreamBuffer and does nothing once that is null.
        fnCollectBitstream(true);
        m_bitstreamName.clear();
        m_bitstreamBus = nullptr;
        m_bitstreamBuffer = nullptr;
        return 0;
    default: break;
    }

    switch (m_block) {
    case kBlockData: ok = fnDeclareData(statement); break;
    case kBlockProtocol:
        // PROTOCOL and CLOCK have no end word: the block closes by itself after one valid
        // statement.
        ok = fnSetScriptProtocol(statement);
        if (ok)
            m_block = kBlockNone;
        break;
    case kBlockClock:
        ok = fnSetClockSignal(statement);
        if (ok)
            m_block = kBlockNone;
        break;
    case kBlockSignalDecl:
        ok = fnDeclareSignal(statement);
        if (!ok)
            m_error = "Signal Declaration Error: '" + statement + "'\n";
        break;
    case kBlockSignal: ok = fnEvaluateStatement(statement); break;
    case kBlockBitstream: ok = fnEvaluateBitstreamStatement(statement); break;
    case kBlockBusDecl:
        ok = fnDeclareBus(statement);
        if (!ok)
            m_error += "Bus Declaration Error: '" + statement + "'\n";
        break;
    case kBlockDevicePadding: break;
    case kBlockFunction: ok = fnAppendToFunction(m_currentFunction, statement); break;
    case kBlockOperation:
        // Statements of other operations are accepted unseen, so a mistake in them does not fail
        // this run.
        if (m_currentOperation == m_run.operation) {
            if (m_run.live)
                Report(0);
            ok = fnEvaluateStatement(statement);
        }
        break;
    // Reached when a statement that is no declaration keyword stands outside every block.
    default:
        m_error = "Fatal Error: Function: " + m_currentFunction + "Statement: " + m_statement + "\n";
        ok = false;
        break;
    }
    return ok ? 0 : -1;
}

// ---- Functions ----

bool ScriptEngine::fnDeclareFunction(const std::string& name)
{
    if (fnFindFunctionQuiet(name))
        return false;
    ScriptFunction f;
    f.name = name;
    m_functions.push_back(std::move(f));
    return true;
}

// Leaves the error text alone, for callers that only ask whether a function exists, such as Has
// and the duplicate check in fnDeclareFunction.
ScriptFunction* ScriptEngine::fnFindFunctionQuiet(const std::string& name)
{
    for (ScriptFunction& f : m_functions)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Same search, but a miss adds the name and the list of all declared functions to the error text,
// so use it where a missing function is an error.
ScriptFunction* ScriptEngine::fnFindFunction(const std::string& name)
{
    if (ScriptFunction* f = fnFindFunctionQuiet(name))
        return f;
    m_error += "Undeclared Function: '" + name + "'\nDeclared Funtions:\n";
    for (const ScriptFunction& f : m_functions)
        m_error += "\t" + f.name + ";\n";
    m_error += "\n";
    return nullptr;
}

bool ScriptEngine::fnAppendToFunction(const std::string& function, const std::string& statement)
{
    ScriptFunction* f = fnFindFunction(function);
    if (!f)
        return false;
    // The body is kept as text, not as parsed statements: after "A" and "B" it holds "A; B; ".
    // Nothing is checked at this point, so a wrong statement shows up only when the function is
    // used.
    f->body += statement + "; ";
    return true;
}

// ---- Signals, buses, protocol, clock ----

bool ScriptEngine::fnDeclareSignal(const std::string& statement)
{
    // The form that names a BSDL file takes what stands between the first and the last quote, and
    // declares all pins of that file at once. The other form is a direction word and one name.
    if (Contains(statement, "BSDL")) {
        const std::string quoteMessage = "Syntax Error : '\"' Expected.\n";
        const size_t q = statement.find('"');
        if (q == std::string::npos) {
            m_error += quoteMessage;
            return false;
        }
        const std::string rest = TrimLeft(std::string_view(statement).substr(q + 1));
        const size_t q2 = rest.rfind('"');
        if (q2 == std::string::npos) {
            m_error += quoteMessage;
            return false;
        }
        return fnLoadBsdlSignals(rest.substr(0, q2), "");
    }
    const size_t end = WordEnd(statement);
    if (end == std::string::npos)
        return false;
    const std::string word = statement.substr(0, end);
    const std::string name = TrimLeft(std::string_view(statement).substr(end));
    // A first word other than the four below is not refused; the signal is declared with its
    // direction unspecified.
    int direction = kDirUnspecified;
    if (word == "in")
        direction = kDirIn;
    else if (word == "out")
        direction = kDirOut;
    else if (word == "inout")
        direction = kDirInout;
    else if (word == "buffer")
        direction = kDirBuffer;
    if (name.empty())
        return false;
    for (const ScriptSignal& s : m_signals)
        if (s.name == name)
            return false;
    // Without a pin map the index is the position in m_signals: the first signal gets 0, the
    // second 1. With a map it is replaced by the pin number, or by -1 when the map does not know
    // the name.
    ScriptSignal signal{name, direction, kValZ, static_cast<int>(m_signals.size()), false};
    if (BScanPinMap* map = m_run.Map(0)) {
        const int pin = map->GetPinNumberwPortName(name.c_str());
        signal.index = pin < 0 ? -1 : pin;
        // Signals with these name parts also need a boundary-scan cell. A second record, whose
        // index is the cell and not the pin, goes to m_bsdlSignals; a missing cell fails the
        // declaration before either list has changed.
        if (Contains(name, "_data") || Contains(name, "B_spi_q")) {
            const int cell = map->GetPinIndexwPortName(name.c_str());
            if (cell < 0) {
                m_error += "Error Matching BSDL Signal and Declared Signal: " + name + "\n";
                return false;
            }
            m_bsdlSignals.push_back(ScriptSignal{name, direction, kValX, cell, false});
        }
    }
    m_signals.push_back(signal);
    return true;
}

bool ScriptEngine::fnLoadBsdlSignals(const std::string& file, const std::string& directory)
{
    auto parser = std::make_unique<BScanParser>();
    if (parser->Initialize(file.c_str(), directory.c_str()) < 0) {
        m_error += "Error initialising BSDL file.\n";
        return false;
    }
    if (parser->Read() < 0) {
        m_error += "Error Reading BSDL file.\n";
        return false;
    }
    BScanPinMap* map = parser->GetPinMap();
    const int pins = map ? map->GetNumberOfPins() : 0;
    // Pins are counted from 1. A parser without a pin map yields no signals, yet the call still
    // succeeds.
    for (int i = 1; i <= pins; ++i) {
        const char* name = map->GetPortName(i);
        int direction = kDirUnspecified;
        switch (map->GetPortType(i)) {
        case ePortIn: direction = kDirIn; break;
        case ePortOut: direction = kDirOut; break;
        case ePortInout: direction = kDirInout; break;
        default: break;
        }
        m_signals.push_back(
            ScriptSignal{name ? name : "", direction, kValZ, static_cast<int>(m_signals.size()), false});
    }
    // The engine takes ownership only after the file was read; on the failures above the parser is
    // destroyed on return and no signal has been added.
    m_parsers.push_back(std::move(parser));
    return true;
}

bool ScriptEngine::fnDeclareBus(const std::string& statement)
{
    m_buses.push_back(ScriptBus{});
    ScriptBus& bus = m_buses.back();
    const size_t eq = statement.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string name = TrimRight(std::string_view(statement).substr(0, eq));
    std::string list = TrimLeft(std::string_view(statement).substr(eq + 1));
    if (name.empty() || fnIsBusDeclared(name))
        return false;
    // The new bus is already in m_buses, so it gets its name only after the duplicate check, which
    // must not find the bus itself.
    bus.name = name;
    // A comma always announces one more member: "A," names an empty one.
    bool more = !list.empty();
    while (more) {
        const size_t comma = list.find(',');
        const std::string item = TrimRight(std::string_view(list).substr(0, comma));
        more = comma != std::string::npos;
        list = more ? TrimLeft(std::string_view(list).substr(comma + 1)) : std::string();
        if (!fnIsSignalDeclared(item))
            return false;
        ScriptSignal* s = fnFindSignal(item);
        // All members must have one direction, taken from the first member that has a specified
        // one. Once it is set, a member with another or an unspecified direction fails the
        // declaration.
        if (bus.direction == kDirUnspecified)
            bus.direction = s->direction;
        else if (s->direction != bus.direction)
            return false;
        // The bus stores pointers into m_signals. That list is a deque, so signals appended later
        // do not move the ones pointed to. The order matters: fnCollectBitstream puts the first
        // member in the highest bit.
        bus.members.push_back(s);
    }
    m_error.clear();
    return !bus.members.empty();
}

bool ScriptEngine::fnSetScriptProtocol(const std::string& statement)
{
    if (statement == "PCM") {
        m_serial = false;
        return true;
    }
    if (statement == "SERIAL") {
        m_serial = true;
        return true;
    }
    m_error += "Invalid Protocol\n";
    return false;
}

bool ScriptEngine::fnSetClockSignal(const std::string& statement)
{
    if (!fnIsSignalDeclared(statement))
        return false;
    m_clockSignal = statement;
    return true;
}

// ---- Bitstreams ----

bool ScriptEngine::fnDeclareBitstream(const std::string& name, const std::string& bus)
{
    ScriptBus* b = fnFindBus(bus);
    if (!b) {
        m_error += "Undeclared Bus : " + bus + "\n";
        return false;
    }
    m_bitstreamBus = b;
    // Bitstreams are kept among the data buffers, so their names must differ from those of DATA
    // buffers as well.
    for (const ScriptDataBuffer& d : m_data) {
        if (d.name == name) {
            m_error += "Bitstream already declared : " + name + "\n";
            return false;
        }
    }
    m_error.clear();
    m_bitstreamBuffer = fnCreateData(name);
    return true;
}

// With finish false, samples the bus once and stores the levels as one byte; with finish true,
// joins all chunks into a single row of the exact length and resets the chunk state for the next
// bitstream.
bool ScriptEngine::fnCollectBitstream(bool finish)
{
    ScriptDataBuffer* buffer = m_bitstreamBuffer;
    if (!buffer)
        return false;
    if (!finish) {
        if (m_chunkBytes >= kMaxBitstreamBytes) {
            m_error += "Error Allocating Memory";
            return false;
        }
        uint8_t byte = 0;
        // Members shift in from the right and only a high level counts as 1. Four members at high,
        // low, high, high give binary 1011, 0x0B. With more than eight members only the last eight
        // remain in the byte.
        for (const ScriptSignal* s : m_bitstreamBus->members)
            byte = static_cast<uint8_t>(byte << 1 | (s->value == kValHigh ? 1 : 0));
        if (m_chunkIndex == 0) {
            buffer->rows.push_back(
                ScriptDataRow{std::vector<uint8_t>(kChunkBytes, buffer->fill), 8 * kChunkBytes, kChunkBytes, 0});
            buffer->width = 8 * kChunkBytes;
            m_chunkRow = &buffer->rows.back();
        }
        m_chunkRow->bytes[static_cast<size_t>(m_chunkIndex)] = byte;
        // Wraps to 0 after a full chunk, which makes the next byte open a new row. m_chunkBytes
        // keeps the running total.
        m_chunkIndex = (m_chunkIndex + 1) % kChunkBytes;
        ++m_chunkBytes;
        return true;
    }
    ScriptDataRow merged;
    merged.bits = 8 * m_chunkBytes;
    merged.bytes.reserve(static_cast<size_t>(m_chunkBytes));
    // The last chunk is usually only partly used, and the total cuts off its unused fill bytes.
    // After 1500 bytes there are two chunks of 1024; 1500 bytes are copied and the merged row has
    // 12000 bits.
    for (const ScriptDataRow& r : buffer->rows)
        for (uint8_t b : r.bytes)
            if (static_cast<int>(merged.bytes.size()) < m_chunkBytes)
                merged.bytes.push_back(b);
    merged.readPosition = merged.bytes.size();
    buffer->rows.clear();
    buffer->rows.push_back(std::move(merged));
    buffer->width = 8 * m_chunkBytes;
    fnRewindData(*buffer);
    m_chunkIndex = 0;
    m_chunkBytes = 0;
    m_chunkRow = nullptr;
    return true;
}

// ---- Data buffers ----

ScriptDataBuffer* ScriptEngine::fnCreateData(const std::string& name)
{
    ScriptDataBuffer b;
    b.name = name;
    m_data.push_back(std::move(b));
    // The pointer stays valid while further buffers are appended, because m_data is a deque;
    // fnDeclareBitstream keeps it for the length of the block.
    return &m_data.back();
}

ScriptDataRow* ScriptEngine::AppendRow(ScriptDataBuffer& buffer, int bits)
{
    if (bits < 0 || bits > kMaxRowBits)
        return nullptr;
    // The first row sets the width and all later rows must match it, so one width describes the
    // whole buffer.
    if (!buffer.rows.empty() && buffer.width != bits)
        return nullptr;
    ScriptDataRow row;
    row.bits = bits;
    // Bits are rounded up to whole bytes: a row of 12 bits takes 2 bytes, a row of 0 bits none.
    row.bytes.assign(static_cast<size_t>((bits + 7) / 8), buffer.fill);
    row.readPosition = row.bytes.size();
    buffer.rows.push_back(std::move(row));
    buffer.width = bits;
    return &buffer.rows.back();
}

void ScriptEngine::fnRewindData(ScriptDataBuffer& buffer)
{
    // A read position equal to the row size is the rewound state, the same one a new row starts
    // in.
    buffer.cursor = 0;
    for (ScriptDataRow& r : buffer.rows)
        r.readPosition = r.bytes.size();
}

void ScriptEngine::fnSeekRow(ScriptDataBuffer& buffer, int row)
{
    const int cursor = static_cast<int>(buffer.cursor);
    if (row == cursor)
        return;
    // Moving forward past the end stops at the last row: with 4 rows and the cursor at 1, row 9
    // selects row 3. The read positions of the rows stay as they are.
    if (row > cursor) {
        const int count = static_cast<int>(buffer.rows.size());
        buffer.cursor = static_cast<size_t>(row >= count ? std::max(0, count - 1) : row);
        return;
    }
    if (row > 0) {
        buffer.cursor = static_cast<size_t>(row);
        return;
    }
    // Going back to row 0, or to a negative row, rewinds the read positions of all rows, unlike a
    // move to any other row.
    fnRewindData(buffer);
}

int ScriptEngine::fnGetCurrentRowSize(const ScriptDataBuffer& buffer)
{
    // The size is in bytes, not bits, and is 0 for a buffer without rows.
    return buffer.cursor < buffer.rows.size() ? static_cast<int>(buffer.rows[buffer.cursor].bytes.size()) : 0;
}

} // namespace vecscript
