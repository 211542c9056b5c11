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
    m_pending.clear();
    m_appending = false;
    m_good = true;
    m_last = '\0';
    return true;
}

void OutputFile::CreateNowhere()
{
    Close();
    m_path.clear();
    m_error.clear();
    m_pending.clear();
    m_nowhere = true;
    m_appending = false;
    m_good = true;
    m_last = '\0';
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
    m_pending.clear();
    m_appending = true;
    m_good = true;
    m_last = '\0';
    return true;
}

namespace {

// Puts into a new file are gathered up to this many bytes, no more than its
// stream holds back anyway: a statement's text is short, and a write of
// each costs more than the copy. An appended file, whose stream may hold
// back nothing (a device), is written at once.
constexpr size_t kGathered = 1 << 16;

} // namespace

void OutputFile::Put(const char* data, size_t size)
{
    if (size == 0 || !m_good || !IsOpen())
        return;
    m_last = data[size - 1];
    if (m_nowhere)
        return;
    if (m_appending) {
        errno = 0;
        if (std::fwrite(data, 1, size, m_stream) != size)
            Fail(errno);
        return;
    }
    m_pending.append(data, size);
    if (m_pending.size() >= kGathered)
        Flush();
}

void OutputFile::Flush()
{
    if (m_pending.empty() || !m_good || !m_stream)
        return;
    errno = 0;
    if (std::fwrite(m_pending.data(), 1, m_pending.size(), m_stream) != m_pending.size())
        Fail(errno);
    m_pending.clear();
}

bool OutputFile::Close()
{
    if (m_nowhere) {
        m_nowhere = false;
        return true;
    }
    if (!m_stream)
        return false;
    Flush();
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
    m_nowhere = false;
    if (!m_stream)
        return;
    m_pending.clear();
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
