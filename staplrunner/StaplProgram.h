#pragma once

// A STAPL program read into statements, without running it: the statement
// reader (comments, strings, labels, blanks folded, names upper-cased), the
// program's NOTEs, ACTIONs, procedures, data blocks and labels, and the
// checks made before a run (the CRC statement, the list of actions).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bkit {
class MappedFile;
}

namespace stapl {

// A statement as an index into the program text: its folded text is read
// again from there when it runs, so a program costs little beyond its text.
struct Statement {
    uint32_t end = 0;  // position behind the ';' (the next statement is read from here)
    int line = 0;      // 1-based line of its first stored character
    int keyword = 0;   // Keyword code, 0 for none
    int block = -1;    // index of the PROCEDURE or DATA statement it belongs to, -1 at top level
};

// Keyword codes (the statement's leading identifier).
enum Keyword : int {
    kwNone = 0, kwAction, kwBoolean, kwCall, kwCrc, kwData, kwDrscan, kwDrstop, kwEnddata, kwEndproc, kwExit,
    kwExport, kwFor, kwFrequency, kwGoto, kwIf, kwInteger, kwIrscan, kwIrstop, kwLet, kwNext, kwNote,
    kwPadding, kwPop, kwPostdr, kwPostir, kwPredr, kwPreir, kwPrint, kwProcedure, kwPush, kwRem, kwReturn,
    kwState, kwTrst, kwVector, kwVmap, kwWait,
};
// The code of a statement's leading identifier: a keyword only as a whole
// identifier, so WAIT_TIME and WAIT2 are names.
int LookupKeyword(const std::string& statementText);

struct ActionItem {
    std::string procedure;
    enum Kind { Always, Optional, Recommended } kind = Always;
};
struct Action {
    std::string name;
    std::string description; // without its quotes
    std::vector<ActionItem> items;
    int statement = 0;
};
struct Block {
    std::string name;
    bool data = false;     // a DATA block, else a PROCEDURE
    int first = 0;         // index of its PROCEDURE/DATA statement
    int last = 0;          // index of its ENDPROC/ENDDATA statement
    std::vector<std::string> uses;
};

class StaplProgram {
public:
    // Reads the text: 0, or an error code with the line it arose on.
    int Load(std::string text);
    // Reads a mapped file in place, keeping the mapping.
    int Load(std::shared_ptr<const bkit::MappedFile> file);
    int ErrorLine() const { return m_errorLine; }

    std::string_view Text() const { return m_text; }
    const std::vector<Statement>& Statements() const { return m_statements; }
    // A statement's text: blanks folded, ';' included, upper-cased outside
    // strings and data (its label and the comments before it left out).
    std::string StatementText(size_t index, std::string* label = nullptr) const;
    const std::vector<Action>& Actions() const { return m_actions; }
    const std::vector<Block>& Blocks() const { return m_blocks; }
    // NOTE key and value pairs in file order.
    const std::vector<std::pair<std::string, std::string>>& Notes() const { return m_notes; }
    // The value of the first NOTE with the key (case-insensitive), "" when none.
    std::string Note(const std::string& key) const;
    bool Jam1() const { return m_jam1; }

    // The index of the block with the name, -1 when none.
    int FindBlock(const std::string& name) const;
    // The statement a label names inside a block (-1: top level), -1 when none.
    int FindLabel(int block, const std::string& name) const;
    // The 1-based line of a text position.
    int LineOf(size_t position) const;

    // The CRC check: 0 when the CRC statement's value equals the CRC of the
    // text before it (carriage returns left out), 9 when it differs, 4 when
    // the text has none, 3 when it is malformed.
    int CheckCrc(uint16_t& expected, uint16_t& actual) const;

private:
    struct Read {
        std::string text;
        std::string label; // "" when none
        size_t start = 0;  // position of the first stored character
    };
    int Start();
    int StartText();
    int ReadAll();
    int ReadStatement(size_t& pos, Read& out) const;
    int Index();

    std::string m_own;
    std::shared_ptr<const bkit::MappedFile> m_file;
    std::string_view m_text;
    std::vector<Statement> m_statements;
    std::vector<Action> m_actions;
    std::vector<Block> m_blocks;
    std::map<std::string, int> m_blockByName;
    std::map<std::pair<int, std::string>, int> m_labels;
    std::vector<std::pair<std::string, std::string>> m_notes;
    bool m_jam1 = false;
    int m_errorLine = 0;
};

// Decompresses ACA data (the stream after its base-64 text is decoded):
// false when the stream is malformed or would produce more than `limit` bytes.
bool AcaDecompress(const std::vector<uint8_t>& stream, int version, size_t limit, std::vector<uint8_t>& out);
// Base-64 text of ACA and RLC data ('0'-'9', 'A'-'Z', 'a'-'z', '_', '@')
// into bytes of 6-bit groups, blanks skipped: false at another character.
bool AcaTextToStream(const std::string& text, std::vector<uint8_t>& stream);

} // namespace stapl
