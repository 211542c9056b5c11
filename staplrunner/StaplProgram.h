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
enum class WholeFile;
}

namespace stapl {

// The longest name of a label, variable, procedure or data block.
inline constexpr size_t kMaxNameLength = 32;

// A statement as a run reads it from the program text.
struct StatementRead {
    // Blanks folded, ';' included, upper-cased outside strings and data; the
    // initial data of a BOOLEAN array is left out (see `hasData`).
    std::string text;
    std::string label; // "" when none
    int line = 0;      // 1-based line of its first stored character
    int keyword = 0;   // Keyword code, 0 for none
    // A BOOLEAN array's initial data: its text lies between `dataFrom` (just
    // behind the '=') and `dataTo` (the ';'), read with InitialBits.
    bool hasData = false;
    size_t dataFrom = 0, dataTo = 0;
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
    StaplProgram();
    ~StaplProgram();
    StaplProgram(StaplProgram&&) noexcept;
    StaplProgram& operator=(StaplProgram&&) noexcept;

    // Reads the text: 0, or an error code with the line it arose on.
    int Load(std::string text);
    // Reads a file that stays open: its statements are read again from it
    // as they run, through a small window, so a program costs little beyond
    // a sparse index whatever its size. `opened` tells whether the file
    // could be opened (kFileAccess when not).
    int LoadFile(const std::string& path, size_t limit, bkit::WholeFile& opened);
    int ErrorLine() const { return m_errorLine; }

    size_t StatementCount() const { return m_count; }
    // Reads a statement for a run: 0, or kFileAccess when the file can no
    // longer be read there (cut short by another program meanwhile).
    int ReadStatement(size_t index, StatementRead& out) const;
    // The 1-based line of a statement, 0 when it cannot be read.
    int StatementLine(size_t index) const;
    // A statement's whole text as ReadStatement folds it, with an array's
    // initial data in it (its label and the comments before it left out).
    std::string StatementText(size_t index, std::string* label = nullptr) const;
    // Decodes a BOOLEAN array's initial data ('#' binary, '$' hexadecimal,
    // '@' ACA; the last digit holds element 0) into `bits`, sized for
    // `count` elements: the data's elements beyond them are dropped, those
    // it lacks are 0. kSyntax for malformed data (or ACA data that would
    // give more than `limit` bytes), kFileAccess as above.
    int InitialBits(const StatementRead& statement, int64_t count, size_t limit, std::vector<uint8_t>& bits) const;
    // A BOOLEAN array's initial data as written, comments left out and
    // every blank or line end one blank (Jam 1's keyword forms and lists
    // are read from it). kFileAccess as above.
    int InitialText(const StatementRead& statement, std::string& text) const;
    // The initial values of an integer array of `count` elements that a
    // statement declares with data naming nothing: the same in every run, so
    // a run keeps them here for the next (a bounded number of elements in
    // all). False when none of that count are kept for the statement.
    bool KeptIntegers(size_t statement, size_t count, std::vector<int32_t>& values) const;
    void KeepIntegers(size_t statement, const std::vector<int32_t>& values) const;
    // After a failed Load: the well-formed actions read before the fault.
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

    // The CRC check: 0 when the CRC statement's value equals the CRC of the
    // text before it (carriage returns left out), 9 when it differs, 4 when
    // the text has none, 3 when it is malformed, 2 when the file cannot be
    // read to its end, -1 when the text is empty.
    int CheckCrc(uint16_t& expected, uint16_t& actual) const;

private:
    struct Reader;
    struct Fold;
    // A statement read from `pos` on (pos and line move behind it).
    int FoldStatement(size_t& pos, int& line, Fold& out, bool keepData) const;
    // For the index: the end, first line and keyword of the statement at
    // pos, found without folding it (pos and line move behind it). False,
    // with pos and line as they were, for a statement the index needs
    // folded or that the fold would find at fault.
    bool SkimStatement(size_t& pos, int& line, Fold& out) const;
    // Reads statement `index` through the index and the last read's place.
    int ReadAt(size_t index, Fold& out, bool keepData) const;
    int Start();
    int StartText();
    int ReadAll();
    int IndexStatement(size_t n, const Fold& read, int& block, bool& sawProcedure, int& blockLine);

    // Where statements start, for every 64th statement and wherever the
    // text has moved on by 4 KB: a statement is read from the one before it.
    struct Checkpoint {
        uint32_t statement = 0;
        uint32_t pos = 0;
        int line = 1; // the line `pos` stands on
    };
    std::unique_ptr<Reader> m_reader;
    std::vector<Checkpoint> m_checkpoints;
    size_t m_count = 0;
    std::vector<Action> m_actions;
    std::vector<Block> m_blocks;
    std::map<std::string, int> m_blockByName;
    std::map<std::pair<int, std::string>, int> m_labels;
    std::vector<std::pair<std::string, std::string>> m_notes;
    bool m_jam1 = false;
    int m_errorLine = 0;
};

// The length of the run at p, within the n characters before a NUL at
// p[n], of characters none of which is in `stops` (a NUL in the text is an
// ordinary character). The C string functions look through a run far
// faster than a loop of ours.
size_t RunBefore(const char* p, size_t n, const char* stops);

// Decompresses ACA data (the stream after its base-64 text is decoded):
// false when the stream is malformed or would produce more than `limit` bytes.
bool AcaDecompress(const std::vector<uint8_t>& stream, int version, size_t limit, std::vector<uint8_t>& out);
// Base-64 text of ACA and RLC data ('0'-'9', 'A'-'Z', 'a'-'z', '_', '@')
// into bytes of 6-bit groups, blanks skipped: false at another character.
bool AcaTextToStream(const std::string& text, std::vector<uint8_t>& stream);
// Jam 1's run-length data into the `count` elements of `bits` (element 0
// first): false for a wrong block letter or digit, or for blocks that
// describe more or fewer elements than `count`.
bool RlcBits(std::string_view text, int64_t count, std::vector<uint8_t>& bits);

} // namespace stapl
