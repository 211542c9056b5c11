/*
 * Parses the message catalogue into statements, picks one group or all groups from them as
 * definitions, and keeps the list of errors recorded during a run. Initialize builds the path,
 * stamps the file and loads it; LoadCatalogue takes the parsed form from a process-wide map when
 * the stamp matches and otherwise reads and parses the file. ListGroup then walks the statements
 * and appends definitions, which GetErrorElement searches by code. The default directory must be
 * set before the file name, because the path is joined at that moment. Recording uses a separate
 * list and needs no catalogue.
 */
#include "base/ErrorHandler.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>

#include "base/Blanks.h"
#include "base/FileStamp.h"
#include "base/WholeFile.h"

namespace {

std::string Trim(std::string_view s)
{
    return std::string(bkit::Trim(s));
}

// An optional sign and digits; reading stops at the first other character and
// no digits give 0. whole tells whether the text was exactly such a number.
long long ReadDecimal(const std::string& text, bool& whole)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t firstDigit = i;
    long long value = 0;
    // Once value reaches LLONG_MAX / 100 further digits are passed over, so neither the
    // multiplication nor the negation below can overflow; the text still counts as whole. "-12a"
    // gives -12 with whole false.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < LLONG_MAX / 100)
            value = value * 10 + (text[i] - '0');
    whole = i > firstDigit && i == text.size();
    return negative ? -value : value;
}

bool IsEnterableDirectory(const std::string& dir)
{
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), X_OK) == 0;
}

// Only a regular file is a catalogue: opening a FIFO would wait for a writer.
bool CanOpenForReading(const std::string& path)
{
    return bkit::IsRegularFile(path) && ::access(path.c_str(), R_OK) == 0;
}

const std::string kBlockTag = "<ErrorMessageDefinition>";
const std::string kSep = "<S/>";
const std::string kEnd = "<E/>";
const std::string kCommentOpen = "<!--";
const std::string kCommentClose = "-->";

} // namespace

// The catalogue file as parsed once: its statements in file order.
struct ErrorHandler::Catalogue {
    struct Statement {
        // Malformed is the default, so a Statement made without setting kind, as at the end of
        // Parse, gives no definition.
        enum Kind { Group, Entry, Malformed } kind = Malformed;
        int group = 0;        // Group: its number
        uint16_t number = 0;  // Entry: the error number's low 16 bits
        uint16_t flag = 1;
        std::string message;
        int line = 0;
        std::string problem;  // why the statement does not follow its form
    };

    std::string path;
    bool hasBlock = false;
    bool endsInComment = false;
    int commentLine = 0;
    std::vector<Statement> statements;

    void Parse(std::istream& in);
    void AddStatement(const std::string& text, int line);
};

// Takes one statement that ends with kEnd, as Parse cuts it, and appends exactly one Statement, so
// a problem in the text is kept with its line for ListGroup to report. For the text 12, kSep, Bad
// fuse, kSep, STOP, kEnd the separators are at 2 and 14 and the end at 22: number 12, message "Bad
// fuse", flag 0.
void ErrorHandler::Catalogue::AddStatement(const std::string& text, int line)
{
    Statement st;
    st.line = line;
    const size_t end = text.rfind(kEnd);
    const size_t s1 = text.find(kSep);
    if (text.find("Offset") != std::string::npos) {
        st.kind = Statement::Group;
        std::string number;
        if (s1 == std::string::npos || s1 > end)
            st.problem = "group statement without <S/>";
        else
            number = Trim(text.substr(s1 + kSep.size(), end - s1 - kSep.size()));
        bool whole = false;
        st.group = static_cast<int>(ReadDecimal(number, whole));
        if (!whole && st.problem.empty())
            st.problem = "group number \"" + number + "\" is not a decimal number";
        statements.push_back(st);
        return;
    }
    const size_t s2 = s1 == std::string::npos ? s1 : text.find(kSep, s1 + kSep.size());
    if (s2 == std::string::npos || s2 > end) {
        st.kind = Statement::Malformed;
        st.problem = "entry without two <S/> separators: " + Trim(text);
        statements.push_back(st);
        return;
    }
    st.kind = Statement::Entry;
    const std::string number = Trim(text.substr(0, s1));
    bool whole = false;
    // Only the low 16 bits are kept, since the high half of a code holds the group: 65537 becomes
    // 1 and -1 becomes 65535.
    st.number = static_cast<uint16_t>(static_cast<unsigned long long>(ReadDecimal(number, whole)) & 0xFFFFu);
    if (!whole)
        st.problem = "error number \"" + number + "\" is not a decimal number";
    st.message = Trim(text.substr(s1 + kSep.size(), s2 - s1 - kSep.size()));
    // Only the exact word STOP gives 0; other text, also an empty one or lower case, gives 1.
    st.flag = Trim(text.substr(s2 + kSep.size(), end - s2 - kSep.size())) == "STOP" ? 0 : 1;
    statements.push_back(st);
}

void ErrorHandler::Catalogue::Parse(std::istream& in)
{
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find(kBlockTag) != std::string::npos) {
            hasBlock = true;
            break;
        }
    }
    if (!hasBlock)
        return;

    // Statements may run over several lines; their trimmed pieces are joined
    // with nothing between them.
    std::string collected;
    int statementLine = 0;
    bool inComment = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (inComment) {
            const size_t close = line.find(kCommentClose);
            if (close == std::string::npos)
                continue;
            inComment = false;
            // collected was emptied when the comment opened, so only the text after its end
            // counts; that rest may open another comment, which the loop below handles.
            collected = Trim(line.substr(close + kCommentClose.size()));
            statementLine = lineNo;
        } else {
            if (Trim(collected).empty())
                statementLine = lineNo;
            collected += Trim(line);
        }

        // Everything collected up to the end of a comment is discarded.
        size_t open;
        while ((open = collected.find(kCommentOpen)) != std::string::npos) {
            // The search starts behind the opening mark so that its own dashes cannot count as
            // part of the closing one.
            const size_t close = collected.find(kCommentClose, open + kCommentOpen.size());
            if (close == std::string::npos) {
                inComment = true;
                commentLine = lineNo;
                collected.clear();
                break;
            }
            collected.erase(0, close + kCommentClose.size());
        }
        if (inComment || collected.find(kEnd) == std::string::npos)
            continue;

        collected = Trim(collected);
        size_t end;
        while ((end = collected.find(kEnd)) != std::string::npos) {
            AddStatement(collected.substr(0, end + kEnd.size()), statementLine);
            collected.erase(0, end + kEnd.size());
            statementLine = lineNo;
        }
    }
    endsInComment = inComment;
    // Left-over text counts as an unfinished statement only when it has a separator; other text,
    // such as a closing tag, is passed over.
    if (!inComment && collected.find(kSep) != std::string::npos) {
        Statement st;
        st.line = statementLine;
        st.problem = "statement without <E/> at the end of the file: " + Trim(collected);
        statements.push_back(st);
    }
}

ErrorElement::~ErrorElement() = default;

void ErrorElement::SetErrorMessage(const char* text)
{
    if (text == nullptr)
        return;
    m_message = text;
    m_hasMessage = true;
}

// The message is mutable because this const method hands out a writable pointer. It points into
// the element and holds until the message is set again or the element is destroyed.
char* ErrorElement::GetErrorMessage() const
{
    return m_hasMessage ? m_message.data() : nullptr;
}

ErrorHandler::ErrorHandler() = default;

ErrorHandler::~ErrorHandler() = default;

void ErrorHandler::SetDefaultDir(const char* dir)
{
    // Null becomes an empty text but still counts as set: SetErrorFilename then puts "/" before
    // the name, and IsEnterableDirectory refuses the directory.
    m_defaultDir = dir != nullptr ? dir : "";
    m_hasDefaultDir = true;
}

void ErrorHandler::SetErrorFilename(const char* fileName)
{
    if (fileName == nullptr || *fileName == '\0')
        return;
    // With directory /a and name b the path is /a/b; an absolute name replaces the directory, as
    // the path operator does.
    if (!m_hasDefaultDir)
        m_path = fileName;
    else if (m_defaultDir.empty())
        m_path = std::string("/") + fileName;
    else
        m_path = (std::filesystem::path(m_defaultDir) / fileName).string();
    m_hasPath = true;
}

namespace {

// The catalogues this process has parsed, by path, with the stamp of the
// file they were read from; only a settled file's catalogue is kept.
struct SharedCatalogues {
    static constexpr std::size_t kMaxKept = 16;
    // Guards kept only; a handler's own members have no lock, so one handler must not be used by
    // two threads at once.
    std::mutex lock;
    // Catalogue is a private type of ErrorHandler and cannot be named here, so it is held as const
    // void and cast back in LoadCatalogue.
    std::map<std::string, std::pair<bkit::FileStamp, std::shared_ptr<const void>>> kept;
    std::atomic<unsigned long> reads {0};
};

SharedCatalogues& Shared()
{
    static SharedCatalogues* shared = new SharedCatalogues; // used until the process ends
    return *shared;
}

// Whether the catalogue of this state of the file is kept.
bool KeptCatalogue(const std::string& path, const bkit::FileStamp& stamp)
{
    SharedCatalogues& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    const auto it = shared.kept.find(path);
    return it != shared.kept.end() && it->second.first.Same(stamp);
}

} // namespace

unsigned long ErrorHandler::CatalogueFileReads()
{
    return Shared().reads.load();
}

int ErrorHandler::LoadCatalogue(bool reload)
{
    // The file is not looked at here: a catalogue this handler already holds for the path stays in
    // use even when the file has changed since, until Initialize loads anew.
    if (!reload && m_catalogue && m_catalogue->path == m_path)
        return 0;
    // Taken before the read: a change during it shows as another stamp later.
    return LoadCatalogue(true, bkit::FileStamp::Of(m_path));
}

int ErrorHandler::LoadCatalogue(bool reload, const bkit::FileStamp& stamp)
{
    if (!reload && m_catalogue && m_catalogue->path == m_path)
        return 0;
    // Dropped first, so a failed read leaves no catalogue and the next LoadCatalogue call tries
    // the file again.
    m_catalogue.reset();
    SharedCatalogues& shared = Shared();
    {
        std::lock_guard<std::mutex> hold(shared.lock);
        if (auto it = shared.kept.find(m_path); it != shared.kept.end() && it->second.first.Same(stamp)) {
            m_catalogue = std::static_pointer_cast<const Catalogue>(it->second.second);
            return 0;
        }
    }
    std::string text;
    if (const bkit::WholeFile r = bkit::ReadRegularFile(m_path, text, bkit::kMaxTextFile); r != bkit::WholeFile::kRead) {
        m_problem = "The message catalogue \"" + m_path + "\" " +
                    (r == bkit::WholeFile::kCannotOpen ? std::string("cannot be opened")
                                                       : bkit::WholeFileProblem(r, bkit::kMaxTextFile)) +
                    ".";
        return -2;
    }
    ++shared.reads;
    std::istringstream in(text);
    auto catalogue = std::make_shared<Catalogue>();
    catalogue->path = m_path;
    catalogue->Parse(in);
    m_catalogue = catalogue;
    if (stamp.Settled()) {
        std::lock_guard<std::mutex> hold(shared.lock);
        // A full map is emptied as a whole instead of picking an entry to drop; handlers keep
        // their catalogues through their own shared_ptr.
        if (shared.kept.size() >= SharedCatalogues::kMaxKept)
            shared.kept.clear();
        shared.kept[m_path] = {stamp, m_catalogue};
    }
    return 0;
}

int ErrorHandler::Initialize(const char* fileName, int group)
{
    m_problem.clear();
    if (fileName == nullptr || *fileName == '\0') {
        m_problem = "No message catalogue file name was given.";
        return -1;
    }
    SetErrorFilename(fileName);
    // Every reader and processor binds the catalogue anew: the file is
    // looked at once, and a catalogue kept from that very state of it was
    // readable when it was read.
    const bkit::FileStamp stamp = bkit::FileStamp::Of(m_path);
    // The access check is skipped for a kept state. Another thread may empty the map before
    // LoadCatalogue looks again; the file is then read, and a failure gives -2 there.
    if (!KeptCatalogue(m_path, stamp) && !CanOpenForReading(m_path)) {
        m_problem = "The message catalogue \"" + m_path + "\" cannot be opened.";
        return -2;
    }
    // The returns above leave definitions and records as they were; from here on they are gone,
    // even when -3 or a failed load follows.
    m_definitions.clear();
    m_occurred.clear();
    if (m_hasDefaultDir && !IsEnterableDirectory(m_defaultDir)) {
        m_problem = "The directory \"" + m_defaultDir + "\" of the message catalogue cannot be entered.";
        return -3;
    }
    if (const int rc = LoadCatalogue(true, stamp); rc < 0)
        return rc;
    // A catalogue without the wanted definitions still binds the handler;
    // GetCatalogueProblem tells what was wrong with it.
    m_problem.clear();
    ListGroup(group);
    return 0;
}

int ErrorHandler::GetErrorList(int group)
{
    m_problem.clear();
    if (!m_hasPath) {
        m_problem = "No message catalogue is set.";
        return -2;
    }
    if (m_hasDefaultDir && !IsEnterableDirectory(m_defaultDir)) {
        m_problem = "The directory \"" + m_defaultDir + "\" of the message catalogue cannot be entered.";
        return -3;
    }
    return ListGroup(group);
}

int ErrorHandler::ListGroup(int group)
{
    if (const int rc = LoadCatalogue(false); rc < 0)
        return rc;
    if (group < -1)
        return 0;
    const Catalogue& cat = *m_catalogue;
    if (!cat.hasBlock) {
        m_problem = "The message catalogue \"" + m_path + "\" has no line with " + kBlockTag + ".";
        return -1;
    }

    std::string firstProblem;
    int problemLine = 0;
    int problems = 0;
    auto note = [&](const Catalogue::Statement& st) {
        if (st.problem.empty())
            return;
        if (problems++ == 0) {
            firstProblem = st.problem;
            problemLine = st.line;
        }
    };

    // Taken as unsigned and shifted, -2 gives the high half 0xFFFE, so with group -1 an entry
    // numbered 5 ahead of the first group statement gets the code 0xFFFE0005.
    int current = -2; // the group of entries before the first group statement
    bool inSection = group == -1;
    bool sectionEnded = false;
    for (const auto& st : cat.statements) {
        if (st.kind == Catalogue::Statement::Group) {
            if (group == -1) {
                current = st.group;
                note(st);
                continue;
            }
            if (inSection) {
                sectionEnded = true; // a later section of the same group is not read
                break;
            }
            if (st.group == group) {
                inSection = true;
                current = group;
                note(st);
            }
            continue;
        }
        // Outside the wanted section nothing is noted, so problems in other groups do not change
        // this call's result.
        if (!inSection)
            continue;
        note(st);
        if (st.kind != Catalogue::Statement::Entry)
            continue;
        auto element = std::make_unique<ErrorElement>();
        element->code = static_cast<uint32_t>(st.number) | (static_cast<uint32_t>(current) << 16);
        element->flag = st.flag;
        element->SetErrorMessage(st.message.c_str());
        // Definitions are appended without a check for duplicates: listing a group twice holds it
        // twice, and GetErrorElement finds the first.
        m_definitions.push_back(std::move(element));
    }

    // An open comment matters only when the walk reached the end of the statements; behind the
    // wanted section it hides nothing of it. The definitions added so far stay, and this result
    // goes before -4.
    if (!sectionEnded && cat.endsInComment) {
        m_problem = m_path + ", line " + std::to_string(cat.commentLine) +
                    ": the comment that begins here is not closed with -->.";
        return -1;
    }
    if (problems > 0) {
        m_problem = m_path + ", line " + std::to_string(problemLine) + ": " + firstProblem;
        if (problems > 1)
            m_problem += " (and " + std::to_string(problems - 1) + " more)";
        return -4;
    }
    // A group that the catalogue does not have also ends here, with 0 and nothing added.
    return 0;
}

ErrorElement* ErrorHandler::GetErrorElement(unsigned short number, unsigned short group)
{
    // The sum cannot wrap: 65535 + 65535 * 65536 is the largest 32-bit value.
    const uint32_t code = static_cast<uint32_t>(number) + static_cast<uint32_t>(group) * 65536u;
    for (const auto& element : m_definitions)
        if (element->code == code)
            return element.get();
    return nullptr;
}

// The four setters and AppendErrorOccured all record through here. A null text is stored as an
// empty one, so each record has a message and GetErrorOccured returns null only for an index out
// of range.
void ErrorHandler::Record(const char* text, uint32_t code, bool replaceLast)
{
    if (replaceLast && !m_occurred.empty())
        m_occurred.pop_back();
    auto element = std::make_unique<ErrorElement>();
    element->SetErrorMessage(text != nullptr ? text : "");
    element->code = code;
    m_occurred.push_back(std::move(element));
}

void ErrorHandler::SetErrorOccured(const char* text)
{
    Record(text, 0, false);
}

void ErrorHandler::SetLastErrorOccured(const char* text)
{
    Record(text, 0, true);
}

void ErrorHandler::SetErrorOccured(const char* text, unsigned short number, unsigned short group)
{
    Record(text, static_cast<uint32_t>(number) | (static_cast<uint32_t>(group) << 16), false);
}

void ErrorHandler::SetLastErrorOccured(const char* text, unsigned short number, unsigned short group)
{
    Record(text, static_cast<uint32_t>(number) | (static_cast<uint32_t>(group) << 16), true);
}

char* ErrorHandler::GetErrorOccured(int index)
{
    if (index < 0 || index >= GetNumberOfErrorOccured())
        return nullptr;
    return m_occurred[static_cast<size_t>(index)]->GetErrorMessage();
}

uint32_t ErrorHandler::GetErrorOccuredCode(int index) const
{
    if (index < 0 || index >= GetNumberOfErrorOccured())
        return 0;
    return m_occurred[static_cast<size_t>(index)]->code;
}

int ErrorHandler::GetNumberOfErrorOccured() const
{
    return static_cast<int>(m_occurred.size());
}

// Indexes decide, not contents: with 2 records here and 5 in other, records 2, 3 and 4 of other
// are added. Appending a handler to itself adds nothing, as both counts are equal.
void ErrorHandler::AppendErrorOccured(ErrorHandler* other)
{
    if (other == nullptr)
        return;
    const int start = GetNumberOfErrorOccured();
    const int end = other->GetNumberOfErrorOccured();
    for (int i = start; i < end; ++i) {
        const ErrorElement& record = *other->m_occurred[static_cast<size_t>(i)];
        Record(record.GetErrorMessage(), record.code, false);
    }
}

const char* ErrorHandler::GetDefaultDir() const
{
    return m_hasDefaultDir ? m_defaultDir.c_str() : nullptr;
}

const char* ErrorHandler::GetErrorFilename() const
{
    return m_hasPath ? m_path.c_str() : nullptr;
}

// Not null, and good only until the next call that changes m_problem, such as Initialize or
// GetErrorList.
const char* ErrorHandler::GetCatalogueProblem() const
{
    return m_problem.c_str();
}
