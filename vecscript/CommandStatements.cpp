// Command statements: a 32-bit command word (a command of the table, a
// literal or a data-buffer word) and its data bytes written to a signal or
// bus, with suspend handlers that run a function after a given byte; and
// the BUFFER output.

#include <algorithm>

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

constexpr uint16_t kFlagOnce = 0x001;
constexpr uint16_t kFlagRead = 0x002;
constexpr uint16_t kFlagCount = 0x200;
constexpr uint16_t kFlagMultiply = 0x400;

bool Field(std::string& text, std::string& field)
{
    const size_t end = text.find_first_of(",)");
    if (end == std::string::npos)
        return false;
    field = Trim(std::string_view(text).substr(0, end));
    text = TrimLeft(std::string_view(text).substr(end + 1));
    return true;
}

std::string WordHex(uint32_t word, int bytes)
{
    std::string out;
    for (int d = 2 * bytes - 1; d >= 0; --d)
        out += ScriptEngine::fnHexDigitChar(static_cast<int>((word >> (4 * d)) & 0xF));
    return out;
}

} // namespace

bool ScriptEngine::fnRunCommand(const std::string& text, int direction)
{
    const size_t open = text.find('(');
    if (open == std::string::npos)
        return false;
    // A text whose "(" stands first (a BUFFER statement's command) has no length prefix.
    const std::string prefix = open > 1 ? Trim(std::string_view(text).substr(1, open - 1)) : std::string();
    std::string first = prefix;
    std::string second = "0";
    if (const size_t dash = prefix.rfind('-'); dash != std::string::npos && dash > 0) {
        first = TrimRight(std::string_view(prefix).substr(0, dash));
        second = Trim(std::string_view(prefix).substr(dash + 1));
    }
    if (first.empty())
        first = "0";
    const int32_t l1 = fnEvaluateInt(first);
    const int32_t l2 = fnEvaluateInt(second);
    std::string rest = TrimLeft(std::string_view(text).substr(open + 1));
    std::string fields[7];
    for (std::string& f : fields)
        if (!Field(rest, f))
            return false;
    const std::string& target = fields[0];
    const int count = fields[1] == "--" ? 0 : ToInt(fields[1]);
    const bool bit31 = fields[2] == "--";
    const std::string& commandField = fields[4];
    const std::string& dataField = fields[5];

    int bytes = 0;
    uint32_t word = 0;
    int command = -1;
    std::string comment;
    ScriptDataBuffer* wordBuffer = nullptr;
    bool wordAdvance = false;
    if (commandField == "--") {
        // no command word
    } else if ((command = fnLookupCommandIndex(commandField)) >= 0) {
        if (commandField == "NOOP") {
            word = 0xFF;
            bytes = 1;
        } else {
            word = static_cast<uint32_t>(fnGetCommandOpcode(command)) << 24 | (bit31 ? 0x80000000u : 0);
            bytes = 4;
        }
        comment = std::string(CommandFlags(command) & kFlagRead ? "// Read Command: " : "// Write Command: ") +
                  commandField + "\n";
    } else if (commandField[0] == 'b' || commandField[0] == 'h') {
        std::vector<uint8_t> b(4, 0);
        if (!fnParseDataLiteral(b, 4, commandField, false))
            return false;
        word = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
               static_cast<uint32_t>(b[2]) << 8 | b[3];
        word |= 0x80000000u;
        bytes = 4;
    } else {
        const size_t plus = commandField.find("++");
        wordAdvance = plus != std::string::npos;
        const std::string name = wordAdvance ? TrimRight(std::string_view(commandField).substr(0, plus)) : commandField;
        wordBuffer = fnFindData(name);
        if (!wordBuffer)
            return false;
        const ScriptDataRow* row = wordBuffer->Current();
        if (!row) {
            m_error += name + ": Error Accessing Data Buffer.\n";
            return false;
        }
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (k < row->bytes.size() ? row->bytes[k] : 0);
        word |= 0x80000000u;
        bytes = 4;
        if (wordAdvance && wordBuffer->cursor + 1 < wordBuffer->rows.size())
            ++wordBuffer->cursor;
    }
    const bool custom = command < 0 && bytes > 0;

    ScriptDataBuffer* dataBuffer = nullptr;
    bool dataAdvance = false;
    ScriptDataBuffer temporary;
    if (count != 0 && dataField != "--") {
        const size_t plus = dataField.find("++");
        dataAdvance = plus != std::string::npos;
        const std::string name = dataAdvance ? TrimRight(std::string_view(dataField).substr(0, plus)) : dataField;
        dataBuffer = fnFindData(name);
        if (!dataBuffer) {
            const bool literal = !dataField.empty() && (dataField[0] == 'b' || dataField[0] == 'h');
            if (!literal && dataField != "?")
                return false;
            if (count < 0 || count > (1 << 24)) {
                m_error += "Memory Allocation Error\n";
                return false;
            }
            ScriptDataRow* row = AppendRow(temporary, 8 * count);
            if (!row) {
                m_error += "Memory Allocation Error\n";
                return false;
            }
            if (literal && !fnParseDataLiteral(row->bytes, count, dataField, false))
                return false;
            dataBuffer = &temporary;
            dataAdvance = false;
        }
    }
    // Literal and "?" data are one row of count bytes, written once.
    const int repetitions = dataBuffer == &temporary ? 1 : count;
    if (command >= 0 && (CommandFlags(command) & kFlagCount)) {
        uint32_t n = static_cast<uint32_t>(repetitions);
        if (CommandFlags(command) & kFlagMultiply)
            n *= static_cast<uint32_t>(dataBuffer ? fnGetCurrentRowSize(*dataBuffer) : 0);
        word = (word & ~0x3FFFFFu) | (n & 0x3FFFFFu);
    }
    const auto writeWord = [&]() {
        if (custom)
            fnWriteComment("// Custom Command: h" + WordHex(word, bytes) + "\n");
        else if (!comment.empty())
            fnWriteComment(comment);
        return fnWriteCommandWord(target, bytes, word);
    };
    if (!dataBuffer) {
        if (command >= 0)
            return writeWord();
        if (custom)
            return count >= 1 ? true : writeWord();
        return true;
    }
    if (command >= 0 && (CommandFlags(command) & kFlagOnce) && !writeWord())
        return false;
    if (direction == 1)
        fnSetReadFlag(target, true);
    for (int rep = 0; rep < repetitions; ++rep) {
        if ((command >= 0 && !(CommandFlags(command) & kFlagOnce)) || custom) {
            if (!writeWord())
                return false;
        }
        ScriptDataRow* row = dataBuffer->Current();
        if (!row) {
            m_error += dataBuffer->name + ": Error Accessing Data Buffer.\n";
            return false;
        }
        if (dataAdvance && dataBuffer->cursor + 1 < dataBuffer->rows.size())
            ++dataBuffer->cursor;
        const int skip = direction == 1 ? std::clamp(row->skip, 0, static_cast<int>(row->bytes.size())) : 0;
        const int size = static_cast<int>(row->bytes.size()) - skip;
        int offset = l1 < 0 ? -l1 : 0;
        int length = l1 > 0 ? l1 : l1 == 0 ? size : (l2 > 0 ? l2 : size - offset);
        // A length prefix reaches no further than the row.
        offset = std::clamp(offset, 0, size);
        length = std::clamp(length, 0, size - offset);
        if (!fnWriteRowToTarget(target, length, *row, m_mask, skip + offset))
            return false;
    }
    if (direction == 1)
        fnSetReadFlag(target, false);
    return true;
}

bool ScriptEngine::fnDeclareSuspendHandlers(const std::string& argument)
{
    std::string a = TrimLeft(argument);
    if (a.empty())
        return true;
    while (a.find_first_of(" \t") != std::string::npos) {
        const size_t sep = a.find_first_of(" \t");
        const std::string indexText = TrimRight(std::string_view(a).substr(0, sep));
        a = TrimLeft(std::string_view(a).substr(sep));
        const int index = ToInt(indexText);
        if (index < 1) {
            m_error += "Invalid Byte Index " + indexText + "\n";
            return false;
        }
        std::string name;
        const size_t sep2 = a.find_first_of(" \t");
        if (sep2 == std::string::npos) {
            name = a;
            a.clear();
        } else {
            name = a.substr(0, sep2);
            a = Trim(std::string_view(a).substr(sep2));
        }
        if (name.empty()) {
            m_error += "Handler Function Expected.\n";
            return false;
        }
        m_suspend.emplace(index, name);
        if (a.empty())
            return true;
    }
    return false;
}

bool ScriptEngine::WriteBytesPlain(const std::string& target, const std::vector<uint8_t>& bytes, size_t from, size_t to,
                                   bool buffer)
{
    if (from >= to)
        return true;
    // A command word's bytes go out one by one as the word writer sends them.
    if (!buffer) {
        for (size_t k = from; k < to; ++k)
            if (!fnWriteWordToTarget(target, 1, bytes[k]))
                return false;
        return true;
    }
    ScriptDataRow row;
    row.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(to));
    row.bits = static_cast<int>(8 * row.bytes.size());
    return fnWriteRowToTarget(target, static_cast<int>(row.bytes.size()), row, nullptr, 0);
}

bool ScriptEngine::WriteSuspended(const std::string& target, const std::vector<uint8_t>& bytes, bool buffer)
{
    size_t b = 0;
    const size_t n = bytes.size();
    while (true) {
        if (m_suspend.empty()) {
            if (!WriteBytesPlain(target, bytes, b, n, buffer)) {
                if (buffer)
                    m_error += "Error Finalize Write Command.\n";
                return false;
            }
            return true;
        }
        const auto first = m_suspend.begin();
        const size_t d = static_cast<size_t>(first->first);
        if (d == b) {
            m_error += "Duplicated Index.\n";
            return false;
        }
        if (n == 0 || d > n - 1) {
            m_error += "Index out of range.\n";
            return false;
        }
        if (!WriteBytesPlain(target, bytes, b, d, buffer)) {
            m_error += "Error Writing Command.\n";
            return false;
        }
        const std::string function = first->second;
        if (!fnRunScriptFunction(function)) {
            m_error += "Suspend Handler undefined\n";
            return false;
        }
        m_suspend.erase(static_cast<int>(d));
        b = d;
    }
}

bool ScriptEngine::fnWriteCommandWord(const std::string& target, int bytes, uint32_t word)
{
    std::vector<uint8_t> out;
    for (int k = bytes - 1; k >= 0; --k)
        out.push_back(static_cast<uint8_t>(word >> (8 * k)));
    return WriteSuspended(target, out, false);
}

bool ScriptEngine::fnWriteBufferBytes(const std::string& target, const std::vector<uint8_t>& bytes)
{
    return WriteSuspended(target, bytes, true);
}

bool ScriptEngine::fnOutputBuffer(const std::string& argument)
{
    std::string target = argument.size() >= 2 ? argument.substr(1, argument.size() - 2) : std::string();
    target = Trim(target);
    const bool isSignal = fnFindSignal(target) != nullptr;
    if (isSignal || fnFindBus(target)) {
        m_error.clear();
        const std::vector<uint8_t> bytes = m_bufferBytes;
        return fnWriteBufferBytes(target, bytes);
    }
    m_error += "Undefined Signal name : " + target + "\n";
    return false;
}

} // namespace vecscript
