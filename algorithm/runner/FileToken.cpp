#include "algorithm/runner/FileToken.h"

#include <string_view>

#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "fusedata/SvpDataCodec.h"
#include "platform/filewriter/AtomicFile.h"

namespace {
constexpr int kErrDeclaration = -504;
}

FileToken::FileToken() = default;

FileToken::~FileToken()
{
    CloseTextFile();
    if (m_codec)
        m_codec->CloseFile();
}

void FileToken::SetTokenName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    m_tokenName = name;
    m_hasTokenName = true;
}

void FileToken::SetFileName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return;
    m_fileName = name;
    m_hasFileName = true;
}

int FileToken::SetFileTokenDeclaration(BObjList* /*list*/, const char* text)
{
    if (text == nullptr)
        return kErrDeclaration;
    std::string_view rest = bkit::Trim(text);
    const std::size_t gap = rest.find_first_of(" \t");
    if (rest.empty() || gap == std::string_view::npos)
        return kErrDeclaration;
    rest = bkit::Trim(rest.substr(gap + 1));
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos)
        return kErrDeclaration;
    const std::string_view name = bkit::Trim(rest.substr(0, eq));
    std::string_view path = rest.substr(eq + 1);
    path = bkit::Trim(path.substr(0, path.find(';')));
    if (name.empty() || path.size() < 2 || path.front() != '"' || path.back() != '"')
        return kErrDeclaration;
    path = bkit::Trim(path.substr(1, path.size() - 2));
    if (path.empty())
        return kErrDeclaration;
    SetTokenName(std::string(name).c_str());
    SetFileName(std::string(path).c_str());
    return 0;
}

SvpDataCodec* FileToken::CreateDataFileHandler()
{
    if (!m_codec)
        m_codec = std::make_unique<SvpDataCodec>();
    return m_codec.get();
}

bool FileToken::OpenTextFile()
{
    CloseTextFile();
    if (!m_hasFileName)
        return false;
    // "wa" is an append: the C library would read it as "w" and truncate.
    if (!(access & kAccessWrite)) {
        m_file = std::fopen(m_fileName.c_str(), "r");
    } else if (access & kAccessNew) {
        m_atomic = std::make_unique<platform::AtomicFile>();
        if (m_atomic->Open(m_fileName))
            m_file = m_atomic->Stream();
        else
            m_atomic.reset();
    } else {
        m_file = bkit::OpenForWriting(m_fileName, "a", {});
    }
    return m_file != nullptr;
}

bool FileToken::CloseTextFile()
{
    if (m_file == nullptr)
        return true;
    std::FILE* const file = m_file;
    const bool ok = std::ferror(file) == 0;
    m_file = nullptr;
    if (m_atomic) {
        const std::unique_ptr<platform::AtomicFile> atomic = std::move(m_atomic);
        if (!ok) {
            atomic->Discard();
            return false;
        }
        return atomic->Commit();
    }
    const bool closed = std::fclose(file) == 0;
    return ok && closed;
}
