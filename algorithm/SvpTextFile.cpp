#include "algorithm/SvpTextFile.h"

namespace svpport {

OutputFile::~OutputFile()
{
    Close();
}

bool OutputFile::Create(const std::string& path)
{
    Close();
    if (!m_atomic.Open(path))
        return false;
    m_stream = m_atomic.Stream();
    m_appending = false;
    m_good = true;
    m_last = '\0';
    return true;
}

bool OutputFile::Append(const std::string& path)
{
    Close();
    m_stream = std::fopen(path.c_str(), "ab");
    if (!m_stream)
        return false;
    m_appending = true;
    m_good = true;
    m_last = '\0';
    return true;
}

void OutputFile::Put(const char* data, size_t size)
{
    if (size == 0 || !m_good || !m_stream)
        return;
    if (std::fwrite(data, 1, size, m_stream) != size)
        m_good = false;
    m_last = data[size - 1];
}

bool OutputFile::Close()
{
    if (!m_stream)
        return false;
    bool ok = m_good;
    if (m_appending) {
        ok = std::fclose(m_stream) == 0 && ok;
    } else if (ok) {
        ok = m_atomic.Commit();
    } else {
        m_atomic.Discard();
    }
    m_stream = nullptr;
    m_appending = false;
    return ok;
}

void OutputFile::Discard()
{
    if (!m_stream)
        return;
    if (m_appending)
        std::fclose(m_stream);
    else
        m_atomic.Discard();
    m_stream = nullptr;
    m_appending = false;
}

void TextFile::Write(std::string_view text)
{
    if (!IsOpen() || !Good())
        return;
    size_t start = 0;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        const bool hasReturn = at > 0 ? text[at - 1] == '\r' : Last() == '\r';
        if (hasReturn)
            continue;
        Put(text.data() + start, at - start);
        Put("\r\n", 2);
        start = at + 1;
    }
    Put(text.data() + start, text.size() - start);
}

} // namespace svpport
