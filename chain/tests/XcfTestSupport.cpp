#include "XcfTestSupport.h"

#include <fstream>
#include <random>
#include <sstream>

namespace xcftest {

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TempDir::TempDir()
{
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() / ("xcftest-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

namespace {
std::vector<std::string> Errors(XcfCodec& codec)
{
    std::vector<std::string> out;
    ErrorHandler* handler = codec.GetErrorHandler();
    for (int i = 0; i < handler->GetNumberOfErrorOccured(); ++i)
        out.emplace_back(handler->GetErrorOccured(i) ? handler->GetErrorOccured(i) : "");
    return out;
}
} // namespace

ReadResult ReadChainFile(const std::string& path)
{
    ReadResult result;
    XcfCodec codec;
    result.rc = codec.InitXCFFile(path.c_str(), ProgramDir(), "READ");
    if (result.rc >= 0) {
        codec.UseDOM(0);
        result.rc = codec.Read();
        codec.CloseFile();
    }
    if (result.rc == 0 && codec.GetXCF())
        result.project = std::make_unique<XcfProject>(codec.GetXCF());
    result.errors = Errors(codec);
    return result;
}

int WriteChainFile(const XcfProject* project, const std::string& path, std::vector<std::string>* errors)
{
    XcfCodec codec;
    int rc = codec.InitXCFFile(path.c_str(), ProgramDir(), "WRITE");
    if (rc >= 0) {
        codec.UseDOM(0);
        codec.SetXCF(project);
        codec.SetEncrypted(0);
        rc = codec.Write();
    }
    if (errors)
        *errors = Errors(codec);
    return rc;
}

} // namespace xcftest
