// The statements of a DATA block: each declares one data buffer and fills
// it with a literal, pseudo-random rows, the device's ID or vendor ID, or a
// bitstream file.

#include <algorithm>
#include <cctype>

#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"

namespace vecscript {

namespace {

const char* const kNoDataOperations[] = {
    "Read and Save",   "Blank Check",   "Erase Only", "Erase All",       "Erase Sector(s) Only",
    "Toggle_ProgramN", "Unlock Device", "Verify ID",  "Set POWER2 Mode",
};

// No DATA statement comes near these; they keep a wrong count from exhausting memory.
constexpr int kMaxRows = 1 << 20;
constexpr int64_t kMaxBufferBytes = int64_t{1} << 28;

int Argument(const std::string& text)
{
    return text == "--" ? 0 : ToInt(text);
}

} // namespace

bool ScriptEngine::fnDeclareData(const std::string& statement)
{
    const size_t open = statement.find('(');
    if (open == std::string::npos) {
        m_error += "Invalid Statement\n";
        return false;
    }
    const std::string name = TrimRight(std::string_view(statement).substr(0, open));
    std::string rest = TrimLeft(std::string_view(statement).substr(open + 1));
    const auto next = [&](std::string& arg) {
        const size_t end = rest.find_first_of(",)");
        if (end == std::string::npos) {
            m_error += "Syntax Error\n";
            return false;
        }
        arg = TrimRight(std::string_view(rest).substr(0, end));
        rest = TrimLeft(std::string_view(rest).substr(end + 1));
        return true;
    };
    std::string rowsText, widthText;
    if (!next(rowsText))
        return false;
    if (rest.empty()) {
        m_error += "Unknown statement.\n";
        return false;
    }
    if (!next(widthText))
        return false;
    if (rest.empty()) {
        m_error += "Unknown statement.\n";
        return false;
    }
    const int rows = Argument(rowsText);
    const int width = Argument(widthText);
    while (true) {
        std::string source;
        if (!next(source))
            return false;
        for (const ScriptDataBuffer& d : m_data) {
            if (d.name == name) {
                m_error += name + " Already declared.\n";
                return false;
            }
        }
        ScriptDataBuffer& buffer = *fnCreateData(name);
        if (!source.empty() && (source[0] == 'b' || source[0] == 'h')) {
            ScriptDataRow* row = width >= 0 && width <= kMaxBufferBytes / 8 ? AppendRow(buffer, 8 * width) : nullptr;
            if (!row) {
                m_error += "GetData() Memory Allocation Error\n";
                return false;
            }
            fnParseDataLiteral(row->bytes, width, source, false);
            fnRewindData(buffer);
            return true;
        }
        const bool bitRandom = Contains(source, "BITRANDOM");
        if (bitRandom || Contains(source, "RANDOM")) {
            const std::string whole = source + (rest.empty() ? "" : "," + rest);
            const size_t paren = whole.find('(');
            if (paren == std::string::npos) {
                m_error += "Syntax Error\n";
                return false;
            }
            m_random = static_cast<uint32_t>(ToInt(whole.substr(paren + 1)));
            const int64_t rowBytes = bitRandom ? (static_cast<int64_t>(width) + 7) / 8 : width;
            if (rows > kMaxRows || rowBytes < 0 || rowBytes * std::max(rows, 0) > kMaxBufferBytes) {
                m_error += "Memory Allocation Error\n";
                return false;
            }
            for (int r = 0; r < rows; ++r) {
                ScriptDataRow* row = AppendRow(buffer, static_cast<int>(bitRandom ? width : 8 * width));
                if (!row) {
                    m_error += "Memory Allocation Error\n";
                    return false;
                }
                for (uint8_t& b : row->bytes) {
                    m_random = m_random * 214013u + 2531011u;
                    b = static_cast<uint8_t>((m_random >> 16) & 0x7FFF);
                }
                if (bitRandom && width % 8 != 0 && !row->bytes.empty())
                    row->bytes[0] = static_cast<uint8_t>(row->bytes[0] | (0xFFu << (width % 8)));
            }
            fnRewindData(buffer);
            return true;
        }
        if (Contains(source, "FILE")) {
            std::string text = source + "," + rest;
            text.pop_back(); // the statement's closing ')'
            rest.clear();
            const size_t paren = text.find('(');
            if (paren == std::string::npos) {
                m_error += "Syntax Error : '(' Expected\n";
                return false;
            }
            std::string args = text.substr(paren + 1);
            const size_t comma = args.find(',');
            if (comma == std::string::npos) {
                m_error += "Syntax Error : ',' Expected\n";
                return false;
            }
            const std::string format = Trim(std::string_view(args).substr(0, comma));
            args = args.substr(comma + 1);
            const size_t end = args.find_first_of(",)");
            if (end == std::string::npos) {
                m_error += "Syntax Error : ')' or ',' Expected\n";
                return false;
            }
            std::string file = Trim(std::string_view(args).substr(0, end));
            const std::string tail = Trim(std::string_view(args).substr(end + 1));
            if (args[end] == ',' && !tail.empty() && tail.find(')') == std::string::npos) {
                m_error += "Syntax Error : ')' Expected\n";
                return false;
            }
            if (format != "ID" && format != "VENDOR") {
                for (const char* op : kNoDataOperations)
                    if (m_run.operation == op)
                        return true;
            }
            if (file.empty()) {
                m_error += "Missing Parameter: Bitstream file name required.\n";
                return false;
            }
            fnWriteComment("//$Data\t" + file + ";\n");
            if (file == "--")
                file = m_run.dataPath;
            if (format == "ID" || format == "VENDOR") {
                ScriptDataRow* row = AppendRow(buffer, 8);
                if (!row) {
                    m_error += "GetData() Memory Allocation Error\n";
                    return false;
                }
                const unsigned id = format == "ID" ? m_run.deviceId : m_run.vendorId;
                fnParseDataLiteral(row->bytes, 1, "h" + Format("%.2X", id), false);
                fnRewindData(buffer);
                return true;
            }
            bool loaded = false;
            if (format == "MRBT") {
                loaded = fnLoadMrbtFile(file, buffer, rows, width);
            } else if (format == "RBT") {
                loaded = fnLoadRbtFile(file, buffer, rows, width);
            } else if (format == "BIT") {
                loaded = fnLoadBitFile(file, buffer, rows, width);
            } else if (format == "--") {
                const size_t dot = m_run.dataPath.rfind('.');
                if (dot == std::string::npos) {
                    m_error += "Missing Parameter: Bitstream file name required.\n";
                    return false;
                }
                std::string ext = Trim(std::string_view(m_run.dataPath).substr(dot + 1));
                // An ASCII bitstream in any case of its extension: the binary
                // loader would take its characters for data.
                for (char& c : ext)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                loaded = ext == "rbt" ? fnLoadRbtFile(file, buffer, rows, width)
                                      : fnLoadBitFile(file, buffer, rows, width);
                if (loaded && static_cast<uint32_t>(fnGetCurrentRowSize(buffer)) < m_run.dataSize) {
                    m_error = "Number Of Processing Bytes is too big for the Data File.\n";
                    return false;
                }
            } else if (format == "BYTE_STREAM_FILE") {
                m_error += "Unknown statement.\n";
                return false;
            } else {
                m_error += format + " : Unsupported file format.\n";
                return false;
            }
            if (!loaded)
                return false;
            fnRewindData(buffer);
            return true;
        }
        // Not a source: the next argument is tried.
        if (rest.empty()) {
            m_error += "Unknown statement.\n";
            return false;
        }
    }
}

} // namespace vecscript
