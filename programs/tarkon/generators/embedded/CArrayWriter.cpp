#include "programs/tarkon/generators/embedded/CArrayWriter.h"

#include <ctime>
#include <fstream>
#include <vector>

#include "base/BString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "platform/system/Clock.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace tarkon::embedded {
namespace {

const std::string kStars(87, '*');

const char* Text(const char* s)
{
    return s != nullptr ? s : "";
}

// Collects the text in a buffer and hands it on in large pieces: a 10 MB
// file becomes some 60 MB of text.
class Emitter {
public:
    explicit Emitter(std::FILE* out) : m_out(out) { m_buffer.reserve(kChunk + 64); }
    explicit Emitter(std::string* text) : m_text(text) {}

    void Put(char c)
    {
        m_buffer.push_back(c);
        if (m_buffer.size() >= kChunk)
            Flush();
    }
    void Put(const std::string& s)
    {
        m_buffer += s;
        if (m_buffer.size() >= kChunk)
            Flush();
    }
    // Text with "\n" line ends, written with "\r\n".
    void Lines(const std::string& s)
    {
        for (char c : s) {
            if (c == '\n')
                m_buffer.push_back('\r');
            m_buffer.push_back(c);
        }
        if (m_buffer.size() >= kChunk)
            Flush();
    }
    bool Flush()
    {
        if (m_text != nullptr)
            *m_text += m_buffer;
        else if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
            m_ok = false;
        m_buffer.clear();
        return m_ok;
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::FILE* m_out = nullptr;
    std::string* m_text = nullptr;
    std::string m_buffer;
    bool m_ok = true;
};

// A "*/" in a part number or a path would close the comment early; a "/*"
// inside it draws compiler warnings.
std::string Harmless(const std::string& comment)
{
    std::string out;
    out.reserve(comment.size());
    for (size_t i = 0; i < comment.size(); ++i) {
        out += comment[i];
        const bool pair = i + 1 < comment.size() && ((comment[i] == '*' && comment[i + 1] == '/') ||
                                                     (comment[i] == '/' && comment[i + 1] == '*'));
        if (pair)
            out += ' ';
    }
    return out;
}

void Emit(Emitter& e, const std::uint8_t* bytes, std::size_t size, const std::string& name,
          const std::string& comment)
{
    e.Lines("/" + kStars + "\n\n");
    e.Lines(Harmless(comment));
    e.Lines(kStars + "/\n\n");
    const std::string count = std::to_string(size);
    e.Lines("xdata const int g_i" + name + "Size = " + count + ";\n");
    e.Lines("xdata const unsigned char g_puc" + name + "Array[ " + count + " ] = {\n");
    static const char kHex[] = "0123456789ABCDEF";
    char value[6] = {'0', 'x', 0, 0, ',', ' '};
    if (size == 0)
        e.Put(std::string("};\r\n")); // no bytes: an empty initialiser keeps the text compilable
    for (std::size_t i = 0; i < size; ++i) {
        value[2] = kHex[bytes[i] >> 4];
        value[3] = kHex[bytes[i] & 0xF];
        if (i + 1 == size) {
            e.Put(std::string(value, 4) + " };\r\n");
            break;
        }
        for (char c : value)
            e.Put(c);
        if ((i + 1) % 15 == 0) {
            e.Put('\r');
            e.Put('\n');
        }
    }
}

} // namespace

std::string CArrayComment(const std::string& title, const XcfProject* project)
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    std::string text = "\tBrenvok\n";
    text += "\t" + title + "\n\n";
    text += std::string("\tCREATED BY:    Tarkon System Version ") + kProgramVersion + "\n";
    text += "\tCREATION DATE: " + base::AscTimeStamp(local).substr(0, 24) + "\n\n";
    text += "\tCHAIN DESCRIPTION:\n";
    const XcfChain* chain = project != nullptr ? project->GetChain(0) : nullptr;
    if (chain != nullptr) {
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            const XcfChainDev* dev = chain->GetDevice(i);
            if (dev == nullptr)
                continue;
            text += "\t" + std::to_string(dev->GetPos()) + "\t" + Text(dev->GetPON()) + "\t" +
                    Text(dev->GetOperation()) + "\t" + Text(dev->GetFile()) + "\n";
        }
    }
    text += "\n";
    text += "\tThe following constant variables should be stored in external data.\n\n";
    return text;
}

std::string FormatCArray(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                         const std::string& comment)
{
    std::string text;
    text.reserve(size * 6 + size / 15 * 2 + comment.size() + 512);
    Emitter e(&text);
    Emit(e, bytes, size, name, comment);
    e.Flush();
    return text;
}

bool WriteCArray(std::FILE* out, const std::uint8_t* bytes, std::size_t size, const std::string& name,
                 const std::string& comment)
{
    Emitter e(out);
    Emit(e, bytes, size, name, comment);
    return e.Flush();
}

int ConvertFileToCArray(const std::string& path, const std::string& name, const std::string& comment)
{
    if (path.empty())
        return -1;
    std::vector<std::uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return -1;
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        if (length < 0)
            return -1;
        in.seekg(0);
        bytes.resize(static_cast<std::size_t>(length));
        if (length > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), length))
            return -1;
    }
    platform::AtomicFile file;
    if (!file.Open(path))
        return -1;
    if (!WriteCArray(file.Stream(), bytes.data(), bytes.size(), name, comment)) {
        file.Discard();
        return -1;
    }
    return file.Commit() ? 0 : -1;
}

} // namespace tarkon::embedded
