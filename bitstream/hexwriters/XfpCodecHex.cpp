// The PROM hex writers of XfpCodec: byte images, split images and the
// codec's own data image as Intel HEX, S-records and extended Tektronix.
#include <clocale>
#include <cstdint>
#include <ctime>
#include <locale.h>

#include "base/BLog.h"
#include "bitstream/XFPFileSet.h"
#include "bitstream/hexwriters/HexRecords.h"
#include "bitstream/scripts/XfpCodec.h"
#include "platform/system/Clock.h"
#include "platform/filewriter/AtomicFile.h"

namespace {

// The name of split file number k: "_k" before the last '.' of the file
// name (a '.' in a directory name does not count), or at its end.
std::string SplitFileName(const std::string& name, std::size_t k)
{
    if (k == 0)
        return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const std::string suffix = "_" + std::to_string(k);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// "\nDate: %a %x %X \n" for the platform clock's local time, in the "C"
// locale whatever the program's locale is.
std::string PromHeaderDateLine()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[96] = {};
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c != static_cast<locale_t>(nullptr)) {
        strftime_l(text, sizeof text, "\nDate: %a %x %X \n", &local, c);
        freelocale(c);
    } else {
        std::strftime(text, sizeof text, "\nDate: %a %m/%d/%y %H:%M:%S \n", &local);
    }
    return text;
}

template <typename Byte>
void AddPromHeader(const char* header, std::vector<Byte>* image)
{
    if (image == nullptr)
        return;
    const std::string text = std::string(header != nullptr ? header : "") + PromHeaderDateLine();
    const std::size_t former = image->size();
    image->assign(text.begin(), text.end());
    if (text.size() < former)
        image->resize(former, static_cast<Byte>(0xFF));
}

// Only the Intel writer counts its additional files.
int SuccessAsZero(int result)
{
    return result > 0 ? 0 : result;
}

const unsigned char* AsBytes(const std::vector<char>& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

void XfpCodec::AddPRWHeader(const char* header, std::vector<char>* image)
{
    AddPromHeader(header, image);
}

void XfpCodec::AddPRWHeader(const char* header, std::vector<unsigned char>* image)
{
    AddPromHeader(header, image);
}

void XfpCodec::Write8BitHex(std::string& out, unsigned value)
{
    xfp::AppendHex(out, value & 0xFF, 2);
}

void XfpCodec::Write32BitHex(std::string& out, unsigned long value)
{
    xfp::AppendHex(out, value & 0xFFFFFFFFul, 8);
}

bool XfpCodec::WriteHexText(const std::string& fileName, const std::string& text)
{
    platform::AtomicFile file;
    if (!file.Open(fileName) || std::fwrite(text.data(), 1, text.size(), file.Stream()) != text.size() ||
        !file.Commit()) {
        LogMessage("Cannot write file " + fileName + ": " + file.GetError() + ".\n");
        return false;
    }
    return true;
}

int XfpCodec::WriteHexImage(xfp::HexRecordWriter& writer, const HexImageJob& job)
{
    if (m_dataImage.empty())
        return WriteError(kErrMissingImage, nullptr);
    if (writer.CheckRecordLength() != xfp::HexRecordWriter::kOk) {
        LogMessage(writer.RecordLengthLimitText());
        return kErrFile;
    }
    if (job.splitSize < 0) {
        LogMessage("Split size " + std::to_string(job.splitSize) + " is negative.\n");
        return kErrFile;
    }
    if (job.padCount > 0)
        m_dataImage.insert(m_dataImage.begin(), static_cast<std::size_t>(job.padCount), 0xFF);

    const std::size_t total = m_dataImage.size();
    const uint64_t splitBytes = static_cast<uint64_t>(job.splitSize) * 1024;
    const std::size_t chunk = splitBytes == 0 || splitBytes >= total ? total : static_cast<std::size_t>(splitBytes);
    // The pieces of a split image are replaced as a set, all or none.
    const bool split = chunk < total;
    xfp::FileSet set;
    std::vector<std::string> written;
    std::size_t files = 0;
    for (std::size_t offset = 0; offset < total; offset += chunk, ++files) {
        const std::size_t count = std::min(chunk, total - offset);
        const bool last = offset + count == total;
        const std::string name = SplitFileName(job.fileName, files);
        const std::string shown = m_shownName.empty() ? name : SplitFileName(m_shownName, files);
        const uint64_t start = files == 0 ? job.startAddress : 0;

        std::string text;
        writer.StartFile();
        if (writer.AppendData(text, start, m_dataImage.data() + offset, count) != xfp::HexRecordWriter::kOk) {
            LogMessage("The image does not fit the addresses of the hex format of " + shown + ".\n");
            return kErrFile;
        }
        if (!last || job.endRecord)
            writer.AppendEnd(text, start + count);

        const std::string target = split ? set.Add(name) : name;
        if (target.empty()) {
            LogMessage("Cannot write file " + name + ": no folder for the pieces of the image.\n");
            return kErrFile;
        }
        if (!WriteHexText(target, text))
            return kErrFile;
        written.push_back(name);
        LogMessage("File " + shown + " is " + std::to_string(static_cast<uint64_t>(count) * 8) + " bits.\n");
    }
    if (split && !set.Commit()) {
        LogMessage("Cannot write file " + set.GetError() + ".\n");
        return kErrFile;
    }
    if (job.names != nullptr)
        job.names->insert(job.names->end(), written.begin(), written.end());
    return static_cast<int>(files) - 1;
}

int XfpCodec::GenerateFromBytes(xfp::HexRecordWriter& writer, const std::string& fileName,
                                const unsigned char* bytes, std::size_t count, int splitSize, BLog* log,
                                const char* header, std::vector<std::string>* names)
{
    ScopedLog scoped(*this, log);
    m_dataImage.clear();
    if (header != nullptr)
        AddPRWHeader(header, &m_dataImage);
    m_dataImage.insert(m_dataImage.end(), bytes, bytes + count);
    HexImageJob job;
    job.fileName = fileName;
    job.splitSize = splitSize;
    job.names = names;
    return WriteHexImage(writer, job);
}

// ---------------------------------------------------------------- Intel HEX

int XfpCodec::GenerateIntelHex(const BCString& fileName, int recordLength,
                               HexFileParameters::t_IntelAddressingFormat format,
                               const std::vector<unsigned char>& bytes, BLog* log, const char* header)
{
    xfp::IntelHexRecords writer(recordLength, format);
    return GenerateFromBytes(writer, fileName.c_str(), bytes.data(), bytes.size(), 0, log, header, nullptr);
}

int XfpCodec::GenerateIntelHex(const BCString& fileName, int recordLength,
                               HexFileParameters::t_IntelAddressingFormat format, const std::vector<char>& bytes,
                               BLog* log, const char* header)
{
    xfp::IntelHexRecords writer(recordLength, format);
    return GenerateFromBytes(writer, fileName.c_str(), AsBytes(bytes), bytes.size(), 0, log, header, nullptr);
}

int XfpCodec::GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                                    HexFileParameters::t_IntelAddressingFormat format,
                                    const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                    std::vector<std::string>* names)
{
    xfp::IntelHexRecords writer(recordLength, format);
    return GenerateFromBytes(writer, fileName.c_str(), bytes.data(), bytes.size(), splitSize, log, nullptr, names);
}

int XfpCodec::GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                                    HexFileParameters::t_IntelAddressingFormat format, const std::vector<char>& bytes,
                                    int splitSize, BLog* log, std::vector<std::string>* names)
{
    xfp::IntelHexRecords writer(recordLength, format);
    return GenerateFromBytes(writer, fileName.c_str(), AsBytes(bytes), bytes.size(), splitSize, log, nullptr, names);
}

int XfpCodec::GenerateIntelHex(const BCString& fileName, int recordLength,
                               HexFileParameters::t_IntelAddressingFormat format, int padCount, const char*)
{
    xfp::IntelHexRecords writer(recordLength, format);
    HexImageJob job;
    job.fileName = fileName.c_str();
    job.padCount = padCount;
    return WriteHexImage(writer, job);
}

// ---------------------------------------------------------------- S-records

int XfpCodec::GenerateMotorolaFromBytes(const BCString& fileName, int recordLength, int format,
                                        const unsigned char* bytes, std::size_t count, int splitSize, BLog* log,
                                        const char* header, std::vector<std::string>* names)
{
    if (!xfp::MotorolaRecords::IsValidFormat(format)) {
        ScopedLog scoped(*this, log);
        return WriteError(kErrMotorolaFormat, nullptr);
    }
    xfp::MotorolaRecords writer(recordLength, format);
    return SuccessAsZero(GenerateFromBytes(writer, fileName.c_str(), bytes, count, splitSize, log, header, names));
}

int XfpCodec::GenerateMotorolaHex(const BCString& fileName, int recordLength,
                                  HexFileParameters::t_MotorolaAddressingFormat format,
                                  const std::vector<unsigned char>& bytes, BLog* log, const char* header)
{
    return GenerateMotorolaFromBytes(fileName, recordLength, format, bytes.data(), bytes.size(), 0, log, header,
                                     nullptr);
}

int XfpCodec::GenerateMotorolaHex(const BCString& fileName, int recordLength,
                                  HexFileParameters::t_MotorolaAddressingFormat format,
                                  const std::vector<char>& bytes, BLog* log, const char* header)
{
    return GenerateMotorolaFromBytes(fileName, recordLength, format, AsBytes(bytes), bytes.size(), 0, log, header,
                                     nullptr);
}

int XfpCodec::GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                       HexFileParameters::t_MotorolaAddressingFormat format,
                                       const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                       std::vector<std::string>* names)
{
    return GenerateMotorolaFromBytes(fileName, recordLength, format, bytes.data(), bytes.size(), splitSize, log,
                                     nullptr, names);
}

int XfpCodec::GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                       HexFileParameters::t_MotorolaAddressingFormat format,
                                       const std::vector<char>& bytes, int splitSize, BLog* log,
                                       std::vector<std::string>* names)
{
    return GenerateMotorolaFromBytes(fileName, recordLength, format, AsBytes(bytes), bytes.size(), splitSize, log,
                                     nullptr, names);
}

int XfpCodec::GenerateMotorolaHex(const BCString& fileName, int recordLength,
                                  HexFileParameters::t_MotorolaAddressingFormat format, int padCount, const char*)
{
    if (!xfp::MotorolaRecords::IsValidFormat(format))
        return WriteError(kErrMotorolaFormat, nullptr);
    xfp::MotorolaRecords writer(recordLength, format);
    HexImageJob job;
    job.fileName = fileName.c_str();
    job.padCount = padCount;
    return SuccessAsZero(WriteHexImage(writer, job));
}

// ---------------------------------------------------------------- Extended Tektronix

int XfpCodec::GenerateTektronixFromBytes(const char* fileName, int recordLength, const unsigned char* bytes,
                                         std::size_t count, int splitSize, BLog* log, const char* header,
                                         std::vector<std::string>* names)
{
    xfp::TektronixRecords writer(recordLength);
    return SuccessAsZero(GenerateFromBytes(writer, fileName != nullptr ? fileName : "", bytes, count, splitSize, log,
                                           header, names));
}

int XfpCodec::GenerateExtendedTektronixHex(const char* fileName, int recordLength,
                                           const std::vector<unsigned char>& bytes, BLog* log, const char* header)
{
    return GenerateTektronixFromBytes(fileName, recordLength, bytes.data(), bytes.size(), 0, log, header, nullptr);
}

int XfpCodec::GenerateExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<char>& bytes,
                                           BLog* log, const char* header)
{
    return GenerateTektronixFromBytes(fileName, recordLength, AsBytes(bytes), bytes.size(), 0, log, header, nullptr);
}

int XfpCodec::GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength,
                                                const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                                std::vector<std::string>* names)
{
    return GenerateTektronixFromBytes(fileName, recordLength, bytes.data(), bytes.size(), splitSize, log, nullptr,
                                      names);
}

int XfpCodec::GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength,
                                                const std::vector<char>& bytes, int splitSize, BLog* log,
                                                std::vector<std::string>* names)
{
    return GenerateTektronixFromBytes(fileName, recordLength, AsBytes(bytes), bytes.size(), splitSize, log, nullptr,
                                      names);
}
