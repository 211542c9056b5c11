// Names, literals and expressions: lookups of signals, buses, data buffers
// and commands; hexadecimal and bit-string literals and their repeat
// expressions; INT32 declarations, assignments, SET_ROW, SET_MASK's
// operand and STATE; the integer evaluator with the built-in values; the
// counter component.

#include <climits>

#include <algorithm>

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

struct CommandRow {
    const char* name;
    uint8_t opcode;
    uint16_t flags;
};

const CommandRow kCommands[] = {
    {"RESET_ADDRESS", 0x62, 0x0100},  {"ADDRESS_INC", 0x72, 0x0340},
    {"WRITE_ADDRESS", 0x42, 0x0620},  {"READ_ADDRESS", 0x02, 0x0342},
    {"CLEAR_ALL", 0x70, 0x0100},      {"CLEAR", 0x60, 0x0100},
    {"WRITE", 0x40, 0x3038},          {"READ", 0x00, 0x015A},
    {"WRITE_INC", 0x41, 0x323D},      {"READ_INC", 0x01, 0x035F},
    {"WRITE_QELIO", 0x4A, 0x0018},    {"READ_QELIO", 0x0A, 0x011A},
    {"WRITE_USERCODE", 0x43, 0x0000}, {"READ_USERCODE", 0x03, 0x0142},
    {"WRITE_CTRL_0", 0x44, 0x0000},   {"WRITE_CTRL_1", 0x45, 0x0000},
    {"READ_CTRL_0", 0x04, 0x0102},    {"READ_CTRL_1", 0x05, 0x0102},
    {"RESET_CRC", 0xE6, 0x0180},      {"WRITE_CRC", 0x46, 0x0920},
    {"READ_CRC", 0x06, 0x0102},       {"PROGRAM_SECURITY", 0x73, 0x0000},
    {"PROGRAM_DONE", 0x7A, 0x0020},   {"ERASE_DONE", 0x6A, 0x0100},
    {"READ_IDCODE", 0x07, 0x0102},    {"VERIFY_IDCODE", 0x47, 0x0000},
    {"BYPASS", 0x7C, 0x0100},         {"READ_STATUS", 0x09, 0x0102},
    {"WRITE_ERR_MASK", 0x48, 0x0000}, {"READ_ERR_MASK", 0x08, 0x0102},
    {"RESET_ON_ERROR", 0x49, 0x0100}, {"FLOW_THROUGH", 0x7D, 0x0100},
    {"NOOP", 0xFF, 0x0100},
};

} // namespace

// ---- Lookups ----

bool ScriptEngine::fnIsSignalDeclared(const std::string& name)
{
    for (const ScriptSignal& s : m_signals)
        if (s.name == name)
            return true;
    m_error += "Undeclared Signal: '" + name + "'";
    return false;
}

ScriptSignal* ScriptEngine::fnFindSignal(const std::string& name)
{
    m_error.clear();
    for (ScriptSignal& s : m_signals)
        if (s.name == name)
            return &s;
    m_error += "Undeclared Signal: '" + name + "'";
    return nullptr;
}

bool ScriptEngine::fnIsBusDeclared(const std::string& name)
{
    m_error.clear();
    for (const ScriptBus& b : m_buses)
        if (b.name == name)
            return true;
    m_error += "Undeclared Bus: '" + name + "'";
    return false;
}

ScriptBus* ScriptEngine::fnFindBus(const std::string& name)
{
    m_error.clear();
    if (name.empty()) {
        m_error += "Invalid Bus Name: <BLANK>";
        return nullptr;
    }
    for (ScriptBus& b : m_buses)
        if (b.name == name)
            return &b;
    m_error += "Undeclared Bus: '" + name + "'";
    return nullptr;
}

ScriptDataBuffer* ScriptEngine::fnFindData(const std::string& name)
{
    m_error.clear();
    if (name.empty()) {
        m_error += "Invalid Data Name: <BLANK>";
        return nullptr;
    }
    for (ScriptDataBuffer& d : m_data)
        if (d.name == name)
            return &d;
    m_error += "UnDeclared Data Name: '" + name + "'";
    return nullptr;
}

int ScriptEngine::fnLookupCommandIndex(const std::string& name)
{
    for (int i = 0; i < static_cast<int>(std::size(kCommands)); ++i)
        if (name == kCommands[i].name)
            return i;
    return -1;
}

uint8_t ScriptEngine::fnLookupCommandOpcode(const std::string& name)
{
    return fnGetCommandOpcode(fnLookupCommandIndex(name));
}

uint8_t ScriptEngine::fnGetCommandOpcode(int position)
{
    return position >= 0 && position < static_cast<int>(std::size(kCommands)) ? kCommands[position].opcode : 0xFF;
}

uint16_t ScriptEngine::CommandFlags(int position)
{
    return position >= 0 && position < static_cast<int>(std::size(kCommands)) ? kCommands[position].flags : 0;
}

// ---- Literals ----

bool ScriptEngine::fnCheckHexChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
        return true;
    m_error += std::string("Invalid Hex character: '") + c + "'";
    return false;
}

int ScriptEngine::fnHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

char ScriptEngine::fnHexDigitChar(int value)
{
    if (value >= 0 && value <= 9)
        return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15)
        return static_cast<char>('A' + value - 10);
    return '0';
}

std::string ScriptEngine::fnExpandDataExpression(const std::string& text)
{
    if (text.empty() || (text[0] != 'h' && text[0] != 'b')) {
        m_error += "Undefined Identifier : " + text + "\n";
        return std::string();
    }
    std::string out(1, text[0]);
    std::string pattern;
    std::string count;
    int state = 1;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (state == 1) {
            if (c != '\\') {
                m_error += "Invalid Data Expression, '\\' expected \n" + text + "\n";
                return std::string();
            }
            state = 2;
        } else if (state == 2) {
            if (c == '\\') {
                out += pattern;
                pattern.clear();
            } else if (c == '@') {
                state = 3;
            } else {
                pattern += c;
            }
        } else if (c == '\\') {
            // A repeat count is capped so that a wrong count cannot exhaust memory.
            const int n = std::min(ToInt(count), 1 << 20);
            for (int k = 0; k < n && out.size() < (size_t{1} << 28); ++k)
                out += pattern;
            pattern.clear();
            count.clear();
            state = 2;
        } else {
            count += c;
        }
    }
    return out;
}

bool ScriptEngine::fnParseDataLiteral(std::vector<uint8_t>& row, int bytes, const std::string& given, bool flipped)
{
    std::string text = Trim(given);
    if (text.size() > 1 && text[1] == '\\') {
        text = fnExpandDataExpression(text);
        if (text.empty())
            return false;
    }
    if (text.empty() || (text[0] != 'b' && text[0] != 'h'))
        return false;
    const int n = std::max(0, bytes);
    if (row.size() < static_cast<size_t>(n))
        row.resize(static_cast<size_t>(n), 0);
    int at = flipped ? n - 1 : 0;
    const int step = flipped ? -1 : 1;
    unsigned acc = 0;
    int bits = 0;
    int inByte = 0;
    const auto store = [&]() {
        if (at >= 0 && at < n)
            row[static_cast<size_t>(at)] = static_cast<uint8_t>(acc);
        at += step;
        acc = 0;
        inByte = 0;
    };
    const auto push = [&](int bit) {
        acc = flipped ? (acc >> 1 | static_cast<unsigned>(bit) << 7) : (acc << 1 | static_cast<unsigned>(bit));
        acc &= 0xFF;
        ++bits;
        if (++inByte == 8)
            store();
    };
    if (text[0] == 'b') {
        for (size_t i = 1; i < text.size() && bits < 8 * n; ++i) {
            if (text[i] == ' ')
                continue;
            push(text[i] == '1' ? 1 : 0);
        }
        if (inByte > 0 && at >= 0 && at < n)
            row[static_cast<size_t>(at)] = static_cast<uint8_t>(acc);
        return true;
    }
    for (size_t i = 1; i < text.size() && bits <= 8 * n; ++i) {
        if (!fnCheckHexChar(text[i]))
            continue;
        const int d = fnHexValue(text[i]);
        for (int j = 3; j >= 0; --j)
            push((d >> j) & 1);
    }
    if (inByte > 0 && at >= 0 && at < n)
        row[static_cast<size_t>(at)] = static_cast<uint8_t>(acc);
    return true;
}

bool ScriptEngine::fnAssignDataValue(std::vector<uint8_t>& row, int bytes, const std::string& text)
{
    if (row.size() < static_cast<size_t>(std::max(0, bytes)))
        row.resize(static_cast<size_t>(std::max(0, bytes)), 0);
    if (ScriptDataBuffer* d = fnFindData(text)) {
        const ScriptDataRow* src = d->Current();
        const size_t n = static_cast<size_t>(std::max(0, bytes));
        const size_t have = src ? src->bytes.size() : 0;
        for (size_t k = 0; k < n; ++k) {
            // Right-aligned: the last byte from the source's last byte.
            const size_t fromEnd = n - 1 - k;
            row[k] = fromEnd < have ? src->bytes[have - 1 - fromEnd] : 0;
        }
        return true;
    }
    if (!text.empty() && (text[0] == 'h' || text[0] == 'b'))
        return fnParseDataLiteral(row, bytes, text, false);
    m_error += "Undefined Identifier : " + text;
    return false;
}

void ScriptEngine::fnShiftRowRight(std::vector<uint8_t>& row, int bytes, int k)
{
    const int n = std::min(bytes, static_cast<int>(row.size()));
    if (k <= 0 || n <= 0)
        return;
    if (k >= 8 * n) {
        std::fill(row.begin(), row.begin() + n, 0);
        return;
    }
    const int q = k / 8;
    const int r = k % 8;
    for (int i = n - 1; i >= q; --i) {
        unsigned v = static_cast<unsigned>(row[static_cast<size_t>(i - q)]) >> r;
        if (r > 0 && i - q - 1 >= 0)
            v |= static_cast<unsigned>(row[static_cast<size_t>(i - q - 1)]) << (8 - r);
        row[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    for (int i = 0; i < q; ++i)
        row[static_cast<size_t>(i)] = 0;
}

void ScriptEngine::fnShiftRowLeft(std::vector<uint8_t>& row, int bytes, int k)
{
    const int n = std::min(bytes, static_cast<int>(row.size()));
    if (k <= 0 || n <= 0)
        return;
    if (k >= 8 * n) {
        std::fill(row.begin(), row.begin() + n, 0);
        return;
    }
    const int q = k / 8;
    const int r = k % 8;
    for (int i = 0; i <= n - q - 1; ++i) {
        unsigned v = static_cast<unsigned>(row[static_cast<size_t>(i + q)]) << r;
        if (r > 0 && i + q + 1 < n)
            v |= static_cast<unsigned>(row[static_cast<size_t>(i + q + 1)]) >> (8 - r);
        row[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    for (int i = n - q; i < n; ++i)
        row[static_cast<size_t>(i)] = 0;
}

// ---- Small statements ----

bool ScriptEngine::fnDeclareInt(const std::string& statement)
{
    if (!Contains(statement, "INT32")) {
        m_error += "Invalid Integer Declaration Statement : ";
        return false;
    }
    const std::string declaration = TrimLeft(statement.size() > 6 ? statement.substr(6) : std::string());
    const size_t eq = declaration.find('=');
    if (eq == std::string::npos) {
        fnAddIntVar(declaration, 0);
        return true;
    }
    fnAddIntVar(TrimRight(std::string_view(declaration).substr(0, eq)),
                ToInt(TrimLeft(std::string_view(declaration).substr(eq + 1))));
    return true;
}

bool ScriptEngine::fnAssignStatement(const std::string& statement)
{
    const size_t eq = statement.find('=', 1);
    if (statement.empty() || eq == std::string::npos) {
        m_error += "Invalid Assignment Statement : ";
        return false;
    }
    const std::string target = TrimRight(std::string_view(statement).substr(0, eq));
    const std::string expression = TrimLeft(std::string_view(statement).substr(eq + 1));
    if (ScriptIntVar* v = fnFindIntVar(target)) {
        v->value = fnEvaluateInt(expression);
        return true;
    }
    ScriptDataBuffer* d = fnFindData(target);
    if (!d) {
        m_error += "Undefined Identifier : " + target;
        return false;
    }
    ScriptDataRow* row = d->Current();
    if (!row) {
        m_error += target + ": Error Accessing Data Buffer.\n";
        return false;
    }
    const int size = static_cast<int>(row->bytes.size());
    const size_t op = expression.find_first_of("<>", 1);
    if (op == std::string::npos)
        return fnAssignDataValue(row->bytes, size, expression);
    const std::string value = TrimRight(std::string_view(expression).substr(0, op));
    const int count =
        ToInt(TrimLeft(op + 2 <= expression.size() ? std::string_view(expression).substr(op + 2) : std::string_view()));
    if (!fnAssignDataValue(row->bytes, size, value))
        return false;
    if (expression[op] == '>')
        fnShiftRowRight(row->bytes, size, count);
    else
        fnShiftRowLeft(row->bytes, size, count);
    return true;
}

bool ScriptEngine::fnSetRowStatement(const std::string& operand)
{
    const std::string text = TrimLeft(operand);
    const size_t open = text.find('(');
    if (text.empty() || open == std::string::npos)
        return false;
    const size_t comma = text.find(',', open);
    if (comma == std::string::npos)
        return false;
    const size_t close = text.find(')', comma);
    if (close == std::string::npos)
        return false;
    const std::string name = Trim(std::string_view(text).substr(open + 1, comma - open - 1));
    const int row = ToInt(std::string_view(text).substr(comma + 1, close - comma - 1));
    ScriptDataBuffer* d = fnFindData(name);
    if (!d)
        return false;
    fnSeekRow(*d, row);
    return true;
}

ScriptDataRow* ScriptEngine::fnSelectDataRow(const std::string& operand)
{
    const size_t plus = operand.find("++");
    const bool advance = plus != std::string::npos;
    const std::string name = advance ? TrimRight(std::string_view(operand).substr(0, plus)) : Trim(operand);
    ScriptDataBuffer* d = fnFindData(name);
    if (!d)
        return nullptr;
    ScriptDataRow* row = d->Current();
    if (advance && d->cursor < d->rows.size())
        ++d->cursor;
    return row;
}

bool ScriptEngine::fnStateStatement(const std::string& name)
{
    if (fnMoveToState(fnFindTapState(name)))
        return true;
    m_error += name + "\n";
    return false;
}

// ---- Integers ----

ScriptIntVar* ScriptEngine::fnFindIntVar(const std::string& name)
{
    auto it = m_intVars.find(name);
    return it == m_intVars.end() ? nullptr : &it->second;
}

void ScriptEngine::fnAddIntVar(const std::string& name, int32_t value)
{
    if (m_intVars.count(name))
        return;
    m_intVars[name] = ScriptIntVar{name, value, std::string(), 1};
}

int32_t ScriptEngine::fnTermValue(const std::string& text)
{
    if (const ScriptIntVar* v = fnFindIntVar(text))
        return v->value;
    return ToInt(text);
}

namespace {

int32_t DeviceSizeValue(uint16_t code)
{
    if (code == 512)
        return 1;
    if (code == 513)
        return 1024;
    return 2 * static_cast<int32_t>(code);
}

int32_t Wrap(int64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

} // namespace

int32_t ScriptEngine::fnBuiltinOrTerm(const std::string& text)
{
    if (text == "IP_ID")
        return m_run.ipId ? 1 : 0;
    if (text == "START_ADDRESS")
        return static_cast<int32_t>(m_run.startAddress);
    if (text == "R_START_ADDRESS")
        return static_cast<int32_t>(Reverse24(m_run.startAddress));
    if (text == "END_ADDRESS")
        return static_cast<int32_t>(m_run.endAddress);
    if (text == "DEVICE_SIZE")
        return DeviceSizeValue(m_run.deviceSize);
    if (text == "DATA_SIZE")
        return static_cast<int32_t>(m_run.dataSize);
    if (text == "SPI_PROGRAM")
        return m_run.vondraDevice;
    if (text == "Reverse(Addr)")
        return static_cast<int32_t>(Reverse24(static_cast<uint32_t>(fnTermValue("Addr"))));
    if (text == "_SECURE_")
        return m_run.sectorProtection ? 1 : 0;
    if (text == "_SPLIT_VERIFY_")
        return m_run.splitSvf ? 1 : 0;
    return fnTermValue(text);
}

int32_t ScriptEngine::fnApplyIntOperator(char op, int64_t a, int64_t b)
{
    switch (op) {
    case '+': return Wrap(a + b);
    case '-': return Wrap(a - b);
    case '*': return Wrap(a * b);
    default:
        // A division by 0 has no value: it counts as 0, and the run is told.
        if (b == 0) {
            m_divisionByZero = true;
            return 0;
        }
        if (a == INT32_MIN && b == -1)
            return INT32_MIN;
        return static_cast<int32_t>(a / b);
    }
}

// The operators bind to the right: "a - b - c" is a - (b - c), each left
// operand a plain term and the last one a term or a built-in value. The
// operators are found in one pass and folded from the right, so a long
// statement costs time and memory in proportion to its length.
int32_t ScriptEngine::fnEvaluateInt(const std::string& text)
{
    static constexpr const char* kOperators = "+-/*";
    std::vector<size_t> ops;
    for (size_t at = text.find_first_of(kOperators); at != std::string::npos;
         at = text.find_first_of(kOperators, at + 1))
        ops.push_back(at);
    if (ops.empty())
        return fnBuiltinOrTerm(text);
    const std::string_view view(text);
    int64_t value = fnBuiltinOrTerm(TrimLeft(view.substr(ops.back() + 1)));
    for (size_t i = ops.size(); i-- > 0;) {
        const size_t from = i == 0 ? 0 : ops[i - 1] + 1;
        const std::string left = i == 0 ? TrimRight(view.substr(0, ops[0])) : Trim(view.substr(from, ops[i] - from));
        const char op = text[ops[i]];
        const int64_t a = op == '-' && left == "DEVICE_SIZE" ? DeviceSizeValue(m_run.deviceSize) : fnTermValue(left);
        value = fnApplyIntOperator(op, a, value);
    }
    return static_cast<int32_t>(value);
}

// ---- Counters ----

void CounterComponent::Step()
{
    if (!control)
        return;
    if (control->value == kValHigh && bus) {
        const size_t n = bus->members.size();
        for (size_t i = 0; i < n; ++i) {
            const size_t bit = n - 1 - i;
            const bool set = bit < 32 && ((static_cast<uint32_t>(count) >> bit) & 1u);
            bus->members[i]->value = set ? kValHigh : kValLow;
        }
        ++count;
    }
    lastControl = control->value;
}

CounterComponent* ScriptEngine::fnAttachCounter(const std::vector<std::string>& args)
{
    if (args.size() < 3) {
        m_error += "Fatal Error : not function arguments specified\n";
        return nullptr;
    }
    if (args[0] != "counter") {
        m_error += "Fatal Error : component not supported\n";
        return nullptr;
    }
    CounterComponent* c = nullptr;
    auto it = m_components.find(args[1]);
    if (it != m_components.end()) {
        c = it->second.get();
        if (args.back() == "true")
            c->Reset();
    } else {
        auto made = std::make_unique<CounterComponent>();
        made->instanceName = args[1];
        made->typeName = args[0];
        c = made.get();
        m_components[args[1]] = std::move(made);
    }
    // Bind: type, name, start value, control signal, reset flag, bus.
    bool bound = args.size() >= 6;
    if (bound) {
        c->start = fnEvaluateInt(args[2]);
        c->control = nullptr;
        for (ScriptSignal& s : m_signals)
            if (s.name == args[3])
                c->control = &s;
        if (args[4] == "true")
            c->count = c->start;
        c->bus = nullptr;
        for (ScriptBus& b : m_buses)
            if (b.name == args[5])
                c->bus = &b;
        bound = c->bus != nullptr;
        if (bound)
            c->bus->counter = c;
    }
    if (!bound) {
        m_error += "Error : Argument less they expected.\n";
        return nullptr;
    }
    return c;
}

void ScriptEngine::StepCounters()
{
    for (ScriptBus& b : m_buses)
        if (b.counter)
            b.counter->Step();
}

} // namespace vecscript
