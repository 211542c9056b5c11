#include "algorithm/SvpTextFile.h"

#include <cerrno>
#include <cstring>

namespace svpport {

OutputFile::~OutputFile()
{
    Close();
}

void OutputFile::Fail(int error)
{
    m_good = false;
    if (m_error.empty())
        m_error = "cannot write \"" + m_path + "\": " + std::strerror(error != 0 ? error : EIO);
}

bool OutputFile::Create(const std::string& path)
{
    Close();
    m_path = path;
    m_error.clear();
    if (!m_atomic.Open(path)) {
        m_error = m_atomic.GetError();
        if (m_error.empty())
            Fail(errno);
        return false;
    }
    m_stream = m_atomic.Stream();
    m_appending = false;
    m_good = true;
    m_last = '\0';
    return true;
}

bool OutputFile::Append(const std::string& path)
{
    Close();
    m_path = path;
    m_error.clear();
    // Appending writes no temporary file, yet a file in use is refused all the same.
    std::string why;
    m_stream = bkit::OpenForWriting(path, "ab", {}, &why);
    if (!m_stream) {
        if (errno == EBUSY)
            m_error = why;
        Fail(errno);
        return false;
    }
    m_appending = true;
    m_good = true;
    m_last = '\0';
    return true;
}

void OutputFile::Put(const char* data, size_t size)
{
    if (size == 0 || !m_good || !m_stream)
        return;
    errno = 0;
    if (std::fwrite(data, 1, size, m_stream) != size)
        Fail(errno);
    m_last = data[size - 1];
}

bool OutputFile::Close()
{
    if (!m_stream)
        return false;
    bool ok = m_good;
    if (m_appending) {
        errno = 0;
        if (std::fclose(m_stream) != 0 && ok) {
            Fail(errno);
            ok = false;
        }
    } else if (ok) {
        ok = m_atomic.Commit();
        if (!ok && m_error.empty())
            m_error = m_atomic.GetError();
        if (!ok && m_error.empty())
            Fail(errno);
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
