#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bitstream/CSectorCommand.h"
#include "bitstream/XFPTypes.h"

class BLog;
class XFPBitstreamModel;
class XFPHeader;

// The writers of bitstream output files: PROM hex files (Intel HEX,
// Motorola S-records, extended Tektronix) from a model, a byte image or a
// list of sector commands, and bitstream files with their header. The
// writer flag keeps the bit order of every byte (true) or reverses it
// (false) in the hex writers; in the bitstream writer true writes the PROM
// form (header as 0xFF bytes, data bits reversed).
class XFPGenerateFile {
public:
    enum : int {
        kErrHexConversion = -963, // a hex conversion failed
        kErrWrite = -1,           // the output file could not be written
    };

    XFPGenerateFile() = default;
    XFPGenerateFile(const XFPGenerateFile&) = delete;
    XFPGenerateFile& operator=(const XFPGenerateFile&) = delete;
    virtual ~XFPGenerateFile();

    virtual const char* GetGenerateType() const = 0;
    virtual int Generate(const char* fileName, const std::vector<CSectorCommand>& commands, bool flag, BLog& log,
                         const char* header);
    virtual int Generate(const char* fileName, const XFPBitstreamModel& model, bool flag, BLog& log,
                         const char* header) = 0;
    virtual int Generate(const char* fileName, std::vector<char>& bytes, bool flag, BLog& log, int splitSize,
                         std::vector<std::string>* names, const char* header);

    // The header is borrowed; it must outlive the writer's use.
    void SetHeader(const XFPHeader* header) { m_header = header; }
    // The name the log gives the file written, when that is a staging file
    // for it; empty: the file's own name.
    void SetShownName(std::string name) { m_shownName = std::move(name); }

    static void FlipBytesInVector(std::vector<char>& bytes);
    static void FlipBytesInVector(std::vector<unsigned char>& bytes);
    static void FillCommentFF(std::vector<char>& bytes);
    static void FillCommentFF(std::vector<unsigned char>& bytes);

protected:
    const XFPHeader* m_header = nullptr;
    std::string m_shownName;
};

// The bitstream file writer: binary, hex text or ASCII '0'/'1' form.
class XFPGenerateBitstream : public XFPGenerateFile {
public:
    explicit XFPGenerateBitstream(eBitstreamFormat format) : m_format(format) {}
    ~XFPGenerateBitstream() override;

    using XFPGenerateFile::Generate;
    const char* GetGenerateType() const override;
    // 0, or -1 after "Error writing to file location ..." when the file
    // cannot be written (an existing file stays as it was).
    int Generate(const char* fileName, const XFPBitstreamModel& model, bool flag, BLog& log,
                 const char* header) override;

private:
    eBitstreamFormat m_format;
};

// The PROM hex writers, over the hex codecs of the configuration-script
// handler. Files named in the kept-header list keep their own header when
// they are placed by sector commands.
class XFPGenerateHexFile : public XFPGenerateFile {
public:
    void SetUnknownDeviceVector(std::vector<std::string> names) { m_keptHeaders = std::move(names); }
    const std::vector<std::string>& GetUnknownDeviceVector() const { return m_keptHeaders; }

    int Generate(const char* fileName, const std::vector<CSectorCommand>& commands, bool flag, BLog& log,
                 const char* header) override;
    int Generate(const char* fileName, const XFPBitstreamModel& model, bool flag, BLog& log,
                 const char* header) override;
    int Generate(const char* fileName, std::vector<char>& bytes, bool flag, BLog& log, int splitSize,
                 std::vector<std::string>* names, const char* header) override;

protected:
    enum class Records { Intel, Motorola, Tektronix };
    explicit XFPGenerateHexFile(Records records) : m_records(records) {}

private:
    // The codec calls: the image (with the header text in front) as one
    // file, split into files, or placed by sector commands.
    int WriteImage(const char* fileName, const std::vector<char>& bytes, BLog& log, const char* header);
    int WriteSplit(const char* fileName, const std::vector<char>& bytes, BLog& log, int splitSize,
                   std::vector<std::string>* names);
    int WriteSectors(const char* fileName, const std::vector<CSectorCommand>& commands, bool flag, BLog& log,
                     const char* header);
    const char* FailureText() const;

    Records m_records;
    std::vector<std::string> m_keptHeaders;
};

class XFPGenerateIntelHex : public XFPGenerateHexFile {
public:
    XFPGenerateIntelHex() : XFPGenerateHexFile(Records::Intel) {}
    const char* GetGenerateType() const override { return "Intel Hex"; }
};

class XFPGenerateMotorolaHex : public XFPGenerateHexFile {
public:
    XFPGenerateMotorolaHex() : XFPGenerateHexFile(Records::Motorola) {}
    const char* GetGenerateType() const override { return "Motorola Hex"; }
};

class XFPGenerateExtendedTektronixHex : public XFPGenerateHexFile {
public:
    XFPGenerateExtendedTektronixHex() : XFPGenerateHexFile(Records::Tektronix) {}
    const char* GetGenerateType() const override { return "Extended Tektronix Hex"; }
};

namespace xfp {

// The PROM header text in front of an image: the text and its date line,
// padded with 0xFF to the image's former length (the hex codecs' own form).
void AddPROMHeader(const char* header, std::vector<unsigned char>& image);

} // namespace xfp
