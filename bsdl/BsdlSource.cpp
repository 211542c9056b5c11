#include "bsdl/BsdlSource.h"

#include "bsdl/BsdlText.h"

namespace bsdl {

bool BsdlSource::Open(const std::string& path)
{
    Close();
    m_in.open(path, std::ios::binary);
    return m_in.is_open();
}

void BsdlSource::Close()
{
    if (m_in.is_open())
        m_in.close();
    m_in.clear();
    m_pending.clear();
}

namespace {

// The offset of the line's comment ("--" outside a string); npos for none.
std::size_t CommentStart(const std::string& line)
{
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            inString = !inString;
        else if (!inString && line[i] == '-' && i + 1 < line.size() && line[i + 1] == '-')
            return i;
    }
    return std::string::npos;
}

} // namespace

int BsdlSource::GetLine(std::string& line, std::string* comment)
{
    while (true) {
        if (!m_in.is_open() || m_in.eof())
            return kAtEndOfFile;
        if (!std::getline(m_in, m_raw))
            return kLineReadFailed;
        ++m_line;
        if (!m_raw.empty() && m_raw.back() == '\r')
            m_raw.pop_back();
        const std::size_t cut = CommentStart(m_raw);
        if (comment != nullptr)
            comment->assign(cut == std::string::npos ? std::string_view() : Trim(std::string_view(m_raw).substr(cut + 2)));
        const std::string_view text = Trim(std::string_view(m_raw).substr(0, cut));
        if (!text.empty()) {
            line.assign(text);
            return 0;
        }
    }
}

int BsdlSource::NextStatement(Statement& statement)
{
    statement = Statement();
    int depth = 0;
    std::string line;
    std::string comment;
    bool first = true;
    while (true) {
        if (!m_pending.empty()) {
            line.swap(m_pending);
            m_pending.clear();
            comment.clear();
        } else {
            const int r = GetLine(line, &comment);
            if (r < 0)
                return Trim(statement.text).empty() ? r : 0;
        }
        if (!first)
            statement.text += ' ';
        first = false;
        bool inString = false;
        std::size_t end = line.size();
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                inString = !inString;
            } else if (inString) {
                continue;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == ';' && depth <= 0) {
                end = i;
                break;
            }
        }
        statement.text.append(line, 0, end);
        if (!comment.empty())
            statement.comments.emplace_back(statement.text.size(), comment);
        if (end < line.size()) {
            m_pending.assign(Trim(std::string_view(line).substr(end + 1)));
            statement.terminated = true;
            return 0;
        }
    }
}

std::string StringValue(const Statement& statement, std::size_t from,
                        std::vector<std::pair<std::size_t, std::string>>* comments)
{
    const std::string& text = statement.text;
    std::string value;
    auto nextComment = statement.comments.begin();
    while (nextComment != statement.comments.end() && nextComment->first <= from)
        ++nextComment;
    const auto placeComments = [&](std::size_t upTo) {
        for (; nextComment != statement.comments.end() && nextComment->first <= upTo; ++nextComment)
            if (comments != nullptr)
                comments->emplace_back(value.size(), nextComment->second);
    };
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t stop = close == std::string::npos ? text.size() : close;
            value.append(text, i + 1, stop - i - 1);
            i = stop + 1;
            placeComments(i);
        } else if (c == '&' || IsSpace(c)) {
            ++i;
            placeComments(i);
        } else {
            break;
        }
    }
    placeComments(text.size());
    return value;
}

std::string FirstWord(const std::string& text, std::size_t* end)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    const std::size_t start = i;
    while (i < text.size() && IsWordChar(text[i]))
        ++i;
    if (end != nullptr)
        *end = i;
    return text.substr(start, i - start);
}

std::size_t FindWord(const std::string& text, const char* word, std::size_t from)
{
    const std::string_view w(word);
    if (w.empty())
        return std::string::npos;
    const char first = UpperAscii(w[0]);
    for (std::size_t i = from; i + w.size() <= text.size(); ++i) {
        if (UpperAscii(text[i]) != first)
            continue;
        if (i > 0 && IsWordChar(text[i - 1]))
            continue;
        if (i + w.size() < text.size() && IsWordChar(text[i + w.size()]))
            continue;
        if (EqualsNoCase(std::string_view(text).substr(i, w.size()), w))
            return i;
    }
    return std::string::npos;
}

} // namespace bsdl
