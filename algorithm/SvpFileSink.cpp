#include "algorithm/SvpFileSink.h"

namespace svpport {

void TextFileSink::SetFilename(const char* name)
{
    if (!name || !*name)
        return;
    m_name = name;
    m_hasName = true;
    m_nowhere = false;
}

int TextFileSink::Write(int mode)
{
    if (mode == 0) {
        const bool wasOpen = m_file.IsOpen();
        const bool closed = m_file.Close();
        m_enabled = false;
        return !wasOpen || closed ? kSvpOk : kSvpFailed;
    }
    if (m_nowhere && !m_file.IsOpen()) {
        Opening(mode == 2);
        m_file.CreateNowhere();
    } else if (m_hasName && !m_file.IsOpen()) {
        Opening(mode == 2);
        if (mode == 2)
            m_file.Append(m_name);
        else
            m_file.Create(m_name);
    }
    m_enabled = true;
    return m_file.IsOpen() ? kSvpOk : kSvpFailed;
}

int TextFileSink::Emit(std::string_view text)
{
    if (!m_file.IsOpen() || !m_file.Good())
        return kSvpFailed;
    Writing(text);
    if (m_tap)
        m_tap(text);
    m_file.Write(text);
    return m_file.Good() ? kSvpOk : kSvpFailed;
}

} // namespace svpport
