#include "ieee1532/BsOutputFile.h"

#include "ieee1532/BsErrors.h"

BsOutputFile::BsOutputFile(const std::string& fileName) : m_stream(nullptr)
{
    if (!m_file.Open(fileName))
        throw BsErrorFileAccess();
    m_buffer = std::make_unique<CrlfBuffer>(m_file.Stream());
    m_stream.rdbuf(m_buffer.get());
}

BsOutputFile::~BsOutputFile()
{
    if (m_closed)
        return;
    try {
        Close();
    } catch (const BsErrorFileAccess&) {
        // nobody is left to tell; the target stays as it was
    }
}

void BsOutputFile::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_stream.flush();
    const bool written = !m_buffer->Failed() && !m_stream.bad();
    m_stream.rdbuf(nullptr);
    if (!written) {
        m_file.Discard();
        throw BsErrorFileAccess();
    }
    if (!m_file.Commit())
        throw BsErrorFileAccess();
}

BsOutputFile::CrlfBuffer::int_type BsOutputFile::CrlfBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize BsOutputFile::CrlfBuffer::xsputn(const char* s, std::streamsize n)
{
    if (m_failed)
        return 0;
    std::streamsize done = 0;
    while (done < n) {
        std::streamsize run = 0;
        while (done + run < n && s[done + run] != '\n')
            ++run;
        if (run > 0 && std::fwrite(s + done, 1, static_cast<size_t>(run), m_file) != static_cast<size_t>(run)) {
            m_failed = true;
            return done;
        }
        done += run;
        if (done < n) { // a line end
            if (std::fwrite("\r\n", 1, 2, m_file) != 2) {
                m_failed = true;
                return done;
            }
            ++done;
        }
    }
    return n;
}
