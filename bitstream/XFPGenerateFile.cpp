/*
 * Writes a bitstream model, a byte image or a list of sector commands to output files. The
 * bitstream writer renders the header and the data itself and puts the file in place with a final
 * commit. The hex writers only settle the bit order, pass the bytes to the private Write methods
 * and turn negative results into this class's error codes.
 */
#include "bitstream/XFPGenerateFile.h"

#include <cstdio>
#include <string>

#include "base/BCString.h"
#include "base/BLog.h"
#include "base/BObject.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPNames.h"
#include "platform/filewriter/AtomicFile.h"

XFPGenerateFile::~XFPGenerateFile() = default;

// The base versions of the sector and byte image calls write nothing and report 0;
// XFPGenerateHexFile overrides both.
int XFPGenerateFile::Generate(const char*, const std::vector<CSectorCommand>&, bool, BLog&, const char*)
{
    return 0;
}

int XFPGenerateFile::Generate(const char*, std::vector<char>&, bool, BLog&, int, std::vector<std::string>*, const char*)
{
    return 0;
}

void XFPGenerateFile::FlipBytesInVector(std::vector<char>& bytes)
{
    for (char& b : bytes)
        b = static_cast<char>(BObject::Flip(static_cast<unsigned char>(b)));
}

void XFPGenerateFile::FlipBytesInVector(std::vector<unsigned char>& bytes)
{
    for (unsigned char& b : bytes)
        b = BObject::Flip(b);
}

void XFPGenerateFile::FillCommentFF(std::vector<char>& bytes)
{
    // The length is kept and only the contents change, so whatever follows these bytes in an image
    // keeps its offset.
    bytes.assign(bytes.size(), static_cast<char>(0xFF));
}

void XFPGenerateFile::FillCommentFF(std::vector<unsigned char>& bytes)
{
    bytes.assign(bytes.size(), 0xFF);
}

// ------------------------------------------------------- bitstream writer

XFPGenerateBitstream::~XFPGenerateBitstream() = default;

const char* XFPGenerateBitstream::GetGenerateType() const
{
    // Every format other than binary is reported as ASCII, hex text included.
    return m_format == eBitstreamBinary ? "Bitstream Binary" : "Bitstream ASCII";
}

namespace {

// Text lines end with CR LF in the files the suite writes.
std::string WithCrLf(const std::string& text)
{
    // Expects bare line feeds, as each one gains a carriage return: "a\nb" grows from 3 to 4
    // characters. The reserve is only an estimate, and the string still grows when lines are
    // short.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace

int XFPGenerateBitstream::Generate(const char* fileName, const XFPBitstreamModel& model, bool flag, BLog& log,
                                   const char*)
{
    // Stands in when no header was set, so that the code below has one to render in either case.
    XFPHeader empty;
    empty.SetBitstreamFormat(m_format);
    const XFPHeader& header = m_header != nullptr ? *m_header : empty;
    BCString rendered;
    header.GetHeader(rendered);
    // The explicit length keeps the whole rendered header, even if it holds zero bytes.
    const std::string head(rendered.c_str(), static_cast<std::size_t>(rendered.GetLength()));

    platform::AtomicFile out;
    // The null test comes first, so Open is not called without a name; the message then shows an
    // empty one.
    if (fileName == nullptr || !out.Open(fileName)) {
        log.WriteMessage((std::string("Error writing to file location ") + (fileName != nullptr ? fileName : "") + ".\n").c_str());
        return kErrWrite;
    }
    std::FILE* f = out.Stream();
    if (m_format == eBitstreamBinary) {
        // The filler is as long as the header, so the data starts at the same offset with either
        // flag value.
        if (flag)
            fwrite(std::string(head.size(), static_cast<char>(0xFF)).data(), 1, head.size(), f);
        else
            fwrite(head.data(), 1, head.size(), f);
        std::vector<unsigned char> bytes;
        // Conversion fills a local vector, so the reversal below leaves the model as it was.
        model.ConvertModelToVector(bytes, false);
        if (flag)
            FlipBytesInVector(bytes);
        fwrite(bytes.data(), 1, bytes.size(), f);
    } else {
        // In the text forms the header stays readable whatever the flag; it affects only the data
        // bytes.
        const std::string text = WithCrLf(head) + "\r\n";
        fwrite(text.data(), 1, text.size(), f);
        static const char kHex[] = "0123456789ABCDEF";
        std::string line;
        // One output line per frame, with its components run together in list order. A frame
        // without data still gives an empty line.
        for (const auto& frame : model.GetFrameModel()) {
            line.clear();
            for (const auto& c : frame->GetComponentModel()) {
                for (unsigned char b : c->GetData()) {
                    if (flag)
                        b = BObject::Flip(b);
                    // The byte 0xA5 becomes "A5" here and "10100101" in the other branch, high
                    // bits first in both.
                    if (m_format == eBitstreamHexText) {
                        line.push_back(kHex[b >> 4]);
                        line.push_back(kHex[b & 0xF]);
                    } else {
                        for (int k = 7; k >= 0; --k)
                            line.push_back(((b >> k) & 1) ? '1' : '0');
                    }
                }
            }
            line += "\r\n";
            fwrite(line.data(), 1, line.size(), f);
        }
    }
    // The output counts as written only once this succeeds, so it has to follow the last write.
    if (!out.Commit()) {
        log.WriteMessage((std::string("Error writing to file location ") + fileName + ".\n").c_str());
        return kErrWrite;
    }
    return 0;
}

// ------------------------------------------------------------ hex writers

const char* XFPGenerateHexFile::FailureText() const
{
    switch (m_records) {
    case Records::Intel: return "Error: failed to convert bitstream to Intel Hex.\n";
    case Records::Motorola: return "Error: failed to convert bitstream to Motorola Hex.\n";
    // Covers Tektronix and also gives the function a return value on every path.
    default: return "Error: failed to convert bitstream to Tektronix Hex.\n";
    }
}

int XFPGenerateHexFile::Generate(const char* fileName, const XFPBitstreamModel& model, bool flag, BLog& log,
                                 const char* header)
{
    std::vector<char> bytes;
    model.ConvertModelToVector(bytes, true);
    if (!flag)
        FlipBytesInVector(bytes);
    // Any negative result is logged and reported as the one code kErrHexConversion, so callers
    // cannot tell the causes apart.
    if (WriteImage(fileName, bytes, log, header) < 0) {
        log.WriteMessage(FailureText());
        return kErrHexConversion;
    }
    return 0;
}

int XFPGenerateHexFile::Generate(const char* fileName, std::vector<char>& bytes, bool flag, BLog& log, int splitSize,
                                 std::vector<std::string>* names, const char* header)
{
    // This reverses the caller's own vector, and it stays reversed after the call, even on
    // failure. A second call with the same vector would turn the bits back.
    if (!flag)
        FlipBytesInVector(bytes);
    // Any non-zero split size selects the split form, which takes names but not the header text; a
    // single file takes the header and leaves names untouched.
    const int rc = splitSize != 0 ? WriteSplit(fileName, bytes, log, splitSize, names)
                                  : WriteImage(fileName, bytes, log, header);
    if (rc < 0) {
        log.WriteMessage(FailureText());
        return kErrHexConversion;
    }
    return 0;
}

int XFPGenerateHexFile::Generate(const char* fileName, const std::vector<CSectorCommand>& commands, bool flag,
                                 BLog& log, const char* header)
{
    // The flag is passed on because there is no byte image here to reverse. A failure gives
    // kErrWrite, and FailureText is not logged at this level.
    return WriteSectors(fileName, commands, flag, log, header) < 0 ? kErrWrite : 0;
}
