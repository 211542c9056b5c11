#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "platform/xmlwalker/XmlWalker.h"

class BLog;

namespace xfp {
class HexRecordWriter;
}

// The scope of the addressing formats of the PROM hex writers.
class HexFileParameters {
public:
    enum t_IntelAddressingFormat : int {
        eIntelExtendedSegment = 2,   // record type 02
        eIntelExtendedLinear = 3,    // record type 04 (every value but 2)
    };
    enum t_MotorolaAddressingFormat : int {
        eMotorolaS1 = 1,   // 2 address bytes, S9 end record
        eMotorolaS2 = 2,   // 3 address bytes, S8 end record
        eMotorolaS3 = 3,   // 4 address bytes, S7 end record
    };

    BCString m_text;
    int m_first = 0;
    int m_second = 0;
    int m_third = 0;
};

// The configuration-script handler: reads REDO_Dare scripts, runs their
// operations into a byte image, and writes PROM hex files and embedded
// bitstreams. Every failure is reported once through WriteError and
// returned as a negative code.
class XfpCodec : public XmlWalker {
public:
    // Codes of the hex writers (messages in WriteError).
    enum : int {
        kErrFile = -1,                 // an output file that cannot be written
        kErrMotorolaFormat = -980,     // an S-record addressing format other than 1, 2, 3
        kErrMissingImage = -981,       // an empty image
    };

    XfpCodec();
    XfpCodec(const XfpCodec&) = delete;
    XfpCodec& operator=(const XfpCodec&) = delete;
    ~XfpCodec() override;

    // Messages: logs the catalogue text of the code (with the text at fault
    // when given) and returns the code unchanged.
    int WriteError(int code, const char* text);

    const std::vector<unsigned char>& GetDataImage() const { return m_dataImage; }

    // ------------------------------------------------------------ hex writers
    // Byte-image forms: the header text (with its date line) when given, then
    // the bytes, from address 0, with the end record. The Intel form returns
    // the number of additional files (0 here).
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         const std::vector<unsigned char>& bytes, BLog* log, const char* header);
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         const std::vector<char>& bytes, BLog* log, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format,
                            const std::vector<unsigned char>& bytes, BLog* log, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format, const std::vector<char>& bytes,
                            BLog* log, const char* header);
    int GenerateExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<unsigned char>& bytes,
                                     BLog* log, const char* header);
    int GenerateExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<char>& bytes,
                                     BLog* log, const char* header);

    // Split forms: a new file at every multiple of splitSize x 1024 bytes
    // (0: one file), named with "_1", "_2" ... before the name's last '.';
    // every name written is appended to names when given.
    int GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                              HexFileParameters::t_IntelAddressingFormat format,
                              const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                              std::vector<std::string>* names);
    int GenerateSplitIntelHex(const BCString& fileName, int recordLength,
                              HexFileParameters::t_IntelAddressingFormat format, const std::vector<char>& bytes,
                              int splitSize, BLog* log, std::vector<std::string>* names);
    int GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                 HexFileParameters::t_MotorolaAddressingFormat format,
                                 const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                 std::vector<std::string>* names);
    int GenerateSplitMotorolaHex(const BCString& fileName, int recordLength,
                                 HexFileParameters::t_MotorolaAddressingFormat format,
                                 const std::vector<char>& bytes, int splitSize, BLog* log,
                                 std::vector<std::string>* names);
    int GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength,
                                          const std::vector<unsigned char>& bytes, int splitSize, BLog* log,
                                          std::vector<std::string>* names);
    int GenerateSplitExtendedTektronixHex(const char* fileName, int recordLength, const std::vector<char>& bytes,
                                          int splitSize, BLog* log, std::vector<std::string>* names);

    // Data-image forms: the codec's data image as it stands, after padCount
    // bytes of 0xFF; the header text is not used.
    int GenerateIntelHex(const BCString& fileName, int recordLength, HexFileParameters::t_IntelAddressingFormat format,
                         int padCount, const char* header);
    int GenerateMotorolaHex(const BCString& fileName, int recordLength,
                            HexFileParameters::t_MotorolaAddressingFormat format, int padCount, const char* header);

    // Bitstream files whose own header comment goes into a PROM image
    // unchanged (devices the database does not describe).
    void SetUnknownDeviceVector(std::vector<std::string> names) { m_unknownDevices = std::move(names); }
    const std::vector<std::string>& GetUnknownDeviceVector() const { return m_unknownDevices; }

    // Replaces the image by the header text followed by its date line
    // ("\nDate: %a %x %X \n", local time, "C" locale), padded with 0xFF to
    // the image's former length when the text is shorter.
    static void AddPRWHeader(const char* header, std::vector<char>* image);
    static void AddPRWHeader(const char* header, std::vector<unsigned char>* image);

    // Static helpers of the hex writers, appending to a text.
    static void Write8BitHex(std::string& out, unsigned value);
    static void Write32BitHex(std::string& out, unsigned long value);

private:
    struct HexImageJob {
        std::string fileName;
        int padCount = 0;
        int splitSize = 0;
        std::vector<std::string>* names = nullptr;
        unsigned long startAddress = 0;
        bool endRecord = true;
    };

    // Attaches a log for one Generate call and restores the previous one.
    class ScopedLog {
    public:
        ScopedLog(XfpCodec& codec, BLog* log) : m_codec(codec), m_previous(codec.m_pLog) { codec.m_pLog = log; }
        ~ScopedLog() { m_codec.m_pLog = m_previous; }
        ScopedLog(const ScopedLog&) = delete;
        ScopedLog& operator=(const ScopedLog&) = delete;

    private:
        XfpCodec& m_codec;
        BLog* m_previous;
    };

    int GenerateFromBytes(xfp::HexRecordWriter& writer, const std::string& fileName, const unsigned char* bytes,
                          std::size_t count, int splitSize, BLog* log, const char* header,
                          std::vector<std::string>* names);
    // Writes the data image through the record writer; the number of
    // additional files or a negative code.
    int WriteHexImage(xfp::HexRecordWriter& writer, const HexImageJob& job);
    int GenerateMotorolaFromBytes(const BCString& fileName, int recordLength, int format, const unsigned char* bytes,
                                  std::size_t count, int splitSize, BLog* log, const char* header,
                                  std::vector<std::string>* names);
    int GenerateTektronixFromBytes(const char* fileName, int recordLength, const unsigned char* bytes,
                                   std::size_t count, int splitSize, BLog* log, const char* header,
                                   std::vector<std::string>* names);
    // A message of the writers to the attached log, else the message file.
    void LogMessage(const std::string& text);

    std::vector<unsigned char> m_dataImage;
    BLog* m_pLog = nullptr;               // borrowed, attached by a Generate call
    std::FILE* m_pMessageFile = nullptr;  // opened by InitXFPFile
    std::vector<std::string> m_unknownDevices;
};
