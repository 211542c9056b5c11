#include "tools/tkehex/Tke2Hex.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "base/SameFile.h"
#include "base/TextFormat.h"
#include "base/WholeFile.h"
#include "platform/system/ConsoleKey.h"
#include "platform/filewriter/AtomicFileSet.h"
#include "tkprocessor/TkeDecoder.h"

namespace tkehex {
namespace {

// A TKE file larger than this is no embedded player's.
constexpr std::size_t kMaxInput = std::size_t{1} << 30;

// The files are text files of the embedded tool chains: CR LF line ends.
std::string Crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void Say(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

const char* Version(Dialect dialect)
{
    switch (dialect) {
    case Dialect::kTke12: return "12.1";
    case Dialect::kTke10: return "10.1";
    case Dialect::kTke8: return "8.00";
    }
    return "";
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name part of a path: dots in folder names are not extensions.
std::size_t NameStart(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

std::string Buffer(std::uint64_t size, const char* sized, const char* empty)
{
    return size ? base::FormatText(sized, static_cast<int>(size)) : std::string(empty);
}

std::uint64_t BitBuffer(std::uint64_t bits) { return bits ? bits / 8 + 1 : 0; }

std::string Header12(const Maxima& m)
{
    const std::uint64_t tdo = m.tdo ? m.tdo : m.dmask;
    std::string h = "\n/*Tarkon Embedded File for Tarkon*/";
    h += Buffer(BitBuffer(m.mask), "\nunsigned char MaskBuf[%d];\t\t/* Memory to hold MASK data. */\n",
                "\nunsigned char *MaskBuf=NULL;\t\t/* Memory to hold MASK data. */\n");
    h += Buffer(BitBuffer(m.tdi), "\nunsigned char TdiBuf[%d];\t\t\t/* Memory to hold TDI data. */\n",
                "\nunsigned char *TdiBuf=NULL;\t\t/* Memory to hold TDI data. */\n");
    h += Buffer(BitBuffer(tdo), "\nunsigned char TdoBuf[%d];\t\t\t/* Memory to hold TDO data. */\n",
                "\nunsigned char *TdoBuf=NULL;\t\t/* Memory to hold TDO data. */\n");
    h += Buffer(BitBuffer(m.hdr), "\nunsigned char HdrBuf[%d];\t\t\t/* Memory to hold HDR data. */\n",
                "\nunsigned char *HdrBuf=NULL;\t\t/* Memory to hold HDR data. */\n");
    h += Buffer(BitBuffer(m.tdr), "\nunsigned char TdrBuf[%d];\t\t\t/* Memory to hold TDR data. */\n",
                "\nunsigned char *TdrBuf=NULL;\t\t/* Memory to hold TDR data. */\n");
    h += Buffer(BitBuffer(m.hir), "\nunsigned char HirBuf[%d];\t\t\t/* Memory to hold HIR data. */\n",
                "\nunsigned char *HirBuf=NULL;\t\t/* Memory to hold HIR data. */\n");
    h += Buffer(BitBuffer(m.tir), "\nunsigned char TirBuf[%d];\t\t\t/* Memory to hold TIR data. */\n",
                "\nunsigned char *TirBuf=NULL;\t\t/* Memory to hold TIR data. */\n");
    h += Buffer(m.heap, "\nunsigned char HeapBuf[%d];\t\t/* Memory to hold HEAP data. */\n",
                "\nunsigned char *HeapBuf=NULL;\t\t/* Memory to hold HEAP data. */\n");
    h += Buffer(BitBuffer(m.dmask), "\nunsigned char DMASKBuf[%d];\t\t/* Memory to hold DMASK data. */\n",
                "\nunsigned char *DMASKBuf=NULL;\t\t/* Memory to hold DMASK data. */\n");
    h += Buffer(m.lcount ? m.lcount + 1 : 0, "\nunsigned char LCOUNTBuf[ %d ];\t/* Memory to hold LCOUNT data. */\n",
                "\nunsigned char * LCOUNTBuf = NULL;\t/* Memory to hold LCOUNT data. */\n");
    h += Buffer(m.lvds, "\nLVDSPair LVDSBuf[ %d ];\t/* Memory to hold LVDS pairs. */\n",
                "\nLVDSPair * LVDSBuf = NULL;\t/* Memory to hold LVDS Pair. */\n");
    return h;
}

std::string Header10(const Maxima& m)
{
    std::string h = "\n/*Tarkon Embedded File for Tarkon*/";
    const struct {
        std::uint64_t size;
        const char* name;
        const char* sized;
    } lines[] = {
        {BitBuffer(m.mask), "MaskBuf", "mask data"},   {BitBuffer(m.tdi), "TdiBuf", "input data"},
        {BitBuffer(m.tdo), "TdoBuf", "output data"},   {BitBuffer(m.hdr), "HdrBuf", "output data"},
        {BitBuffer(m.tdr), "TdrBuf", "output data"},   {BitBuffer(m.hir), "HirBuf", "output data"},
        {BitBuffer(m.tir), "TirBuf", "output data"},   {m.heap, "HeapBuf", "heap data"},
        {BitBuffer(m.crc), "CRCBuf", "CRC data"},      {BitBuffer(m.cmask), "CMASKBuf", "CMASK data"},
        {BitBuffer(m.dmask), "DMASKBuf", "DMASK data"},
    };
    for (const auto& line : lines) {
        const bool isTdi = std::strcmp(line.name, "TdiBuf") == 0;
        if (line.size)
            h += base::FormatText("\nunsigned char %s[%d];%s/*memory to hold %s*/\n", line.name,
                        static_cast<int>(line.size), isTdi ? "   " : " ", line.sized);
        else
            h += base::FormatText("\nunsigned char *%s=NULL; /*memory to hold %s*/\n", line.name,
                        isTdi ? "output data" : line.sized);
    }
    return h;
}

std::string Header8(const Maxima& m)
{
    const int b = static_cast<int>(m.buffer);
    std::string h = "\n/*Tarkon Embedded File for Tarkon*/";
    h += m.hasMask ? base::FormatText("\nunsigned char MaskBuf[%d]; /*memory to hold mask data*/\n", b)
                   : "\nunsigned char *MaskBuf=NULL; /*memory to hold mask data*/\n";
    if (m.hasTdi)
        h += base::FormatText("\nunsigned char TdiBuf[%d];   /*memory to hold input data*/\n", b);
    h += m.hasTdo ? base::FormatText("\nunsigned char TdoBuf[%d]; /*memory to hold output data*/\n", b)
                  : "\nunsigned char *TdoBuf=NULL; /*memory to hold output data*/\n";
    return h;
}

// The array declarations and tables that close every TKE header.
std::string Tables(Dialect dialect, std::size_t total)
{
    const std::size_t arrays = (total + kArrayBytes - 1) / kArrayBytes;
    auto count = [&](std::size_t i) { return i < arrays ? kArrayBytes : total - (arrays - 1) * kArrayBytes; };
    std::string h;
    for (std::size_t i = 1; i <= arrays; ++i)
        h += base::FormatText("\nextern unsigned char tke%zu[%zuL];\n", i, count(i));
    h += base::FormatText("\nshort int     tkearrays = %zu;\n", arrays);
    h += base::FormatText("unsigned char *tkeArray[%zu] = {", arrays);
    for (std::size_t i = 1; i <= arrays; ++i)
        h += base::FormatText(i < arrays ? "tke%zu, " : "tke%zu", i);
    h += "};\n";
    if (dialect != Dialect::kTke12)
        return h;
    h += base::FormatText("long g_pArraySizes[ %zu ] = { ", arrays);
    for (std::size_t i = 1; i <= arrays; ++i)
        h += base::FormatText(i < arrays ? "%zuL, " : "%zuL };", count(i));
    return h;
}

// The values of an array body, 15 a line.
void AppendValues(std::string& text, const unsigned char* data, std::size_t count)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        text += "0x";
        text += kHex[data[i] >> 4];
        text += kHex[data[i] & 0xF];
        if (i + 1 == count)
            break;
        text += ", ";
        if ((i + 1) % 15 == 0)
            text += "\r\n";
    }
}

bool WriteAll(std::FILE* file, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// The header, then each array.
std::vector<std::string> FilesOf(const OutputNames& names, std::size_t arrays)
{
    std::vector<std::string> files = {names.header};
    for (std::size_t i = 1; i <= arrays; ++i)
        files.push_back(names.Array(i));
    return files;
}

std::size_t ArrayCount(std::size_t bytes) { return (bytes + kArrayBytes - 1) / kArrayBytes; }

// Whether an older file of the run may be replaced: yes when there is none,
// else when the user says so. The answer is read from in, the terminal or
// what is piped in; at its end the answer is No.
bool MayReplace(const std::string& file, int in, std::FILE* out)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    Say(out, file + ": This file already exists\nOverwrite existing file(y/n)?");
    std::fflush(out);
    int key = -1;
    do
        key = platform::ReadAnswerKey(in);
    while (key >= 0 && !std::isprint(key));
    Say(out, "\n");
    if (key == 'y' || key == 'Y')
        return true;
    Say(out, base::FormatText("Failed to write file '%s'\n", file.c_str()));
    return false;
}

// The header and the numbered arrays come with the output without being
// named, so a file of their names may be anybody's: each older one is
// replaced only when the user says so. A file of the run that is in use (a
// settings file, a log ...) is refused first, without a question. False
// when the run must write nothing.
bool MayWriteOutputs(const OutputNames& names, std::size_t arrays, int in, std::FILE* out)
{
    const std::vector<std::string> files = FilesOf(names, arrays);
    for (const std::string& file : files) {
        if (const std::string refused = platform::AtomicFile::InUse(file); !refused.empty()) {
            Say(out, "Error: " + refused + ".\n\n");
            return false;
        }
    }
    for (const std::string& file : files)
        if (!MayReplace(file, in, out))
            return false;
    return true;
}

// Writes the header and, from `bytes`, the array files (none for a packed
// stream); false, with the path in `failed`, when a file cannot be written.
// The files go in place together once every one is written, or none does,
// a stop included.
bool WriteOutputs(const std::string& headerText, const std::string& bytes, std::size_t arrays,
                  const OutputNames& names, std::string& failed)
{
    platform::AtomicFileSet outputs;
    std::FILE* header = outputs.Open(names.header);
    failed = names.header;
    if (!header || !WriteAll(header, headerText) || !outputs.FinishLast())
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 1; i <= arrays; ++i) {
        failed = names.Array(i);
        std::FILE* file = outputs.Open(failed);
        const std::size_t offset = (i - 1) * kArrayBytes;
        const std::size_t count = std::min(kArrayBytes, bytes.size() - offset);
        if (!file || !WriteAll(file, ArrayText(i, data + offset, count)) || !outputs.FinishLast())
            return false;
    }
    failed = names.header;
    return outputs.Commit();
}

std::string Banner(Dialect dialect)
{
    return base::FormatText("\n                 Brenvok\n\nTarkon Embedded File to HEX String Converter V%s\n\n", Version(dialect));
}

void ReportFail(std::FILE* out, int code)
{
    Say(out, base::FormatText("Failed due to %s\n\n", ResultText(code)));
    Say(out, "+=======+\n| FAIL! |\n+=======+\n\n");
}

void ListGenerated(std::FILE* out, const OutputNames& names, std::size_t arrays, bool blankLine)
{
    Say(out, blankLine ? "\nTarkon Embedded Files Generated:\n\n" : "\nTarkon Embedded Files Generated:\n");
    for (std::size_t i = 1; i <= arrays; ++i)
        Say(out, base::FormatText("\t-%s%zu%s\n", names.stem.c_str(), i, names.extension.c_str()));
    Say(out, base::FormatText("\t-%s\n\n", names.header.c_str()));
}

// The sizing pass; a record it does not know, or a file cut short, is told
// with its place.
int Size(Dialect dialect, const std::string& bytes, std::size_t start, const std::string& input, std::FILE* out,
         Maxima& maxima)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    UnknownRecord unknown;
    tkedecode::Cut cut;
    const int result = SizeTke(dialect, Bytes(data, data + bytes.size()), start, maxima, &unknown, &cut);
    if (unknown.found)
        Say(out, base::FormatText("\n%s: record 0x%.2X at offset %zu is not known; no buffer can be sized past it.\n",
                                  input.c_str(), unknown.opcode, unknown.offset));
    if (cut.found)
        Say(out, "\n" + tkedecode::CutText(input, cut) + "\n");
    return result;
}

// The version check and sizing of tke2hex12.
int Check12(const std::string& bytes, const std::string& input, std::FILE* out, Maxima& maxima)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const tkedecode::Header header = tkedecode::ReadHeader(data, bytes.size());
    if (header.hasCrc && bytes.size() < 3)
        return kWrongType;
    if (!header.CrcMatches()) {
        Say(out, base::FormatText("Expected CRC:   0x%.4X\n", header.expectedCrc));
        Say(out, base::FormatText("Calculated CRC: 0x%.4X\n", header.computedCrc));
        return kCrcError;
    }
    if (header.version == tkedecode::Version::kNone || header.version == tkedecode::Version::k10)
        return kWrongType;
    return Size(Dialect::kTke12, bytes, header.body, input, out, maxima) == kSizingOk ? kPass : kFileError;
}

int Run12(const std::vector<std::string>& args, int in, std::FILE* out)
{
    const std::string& input = args[0];
    const OutputNames names = NamesFor(args[1]);
    Say(out, base::FormatText("Converting file (%s)......\n\n", input.c_str()));
    std::string bytes;
    Maxima maxima;
    int result = bkit::ReadRegularFile(input, bytes, kMaxInput) == bkit::WholeFile::kRead ? kPass : kCannotFind;
    if (result == kPass)
        result = Check12(bytes, input, out, maxima);
    if (result < 0) {
        ReportFail(out, result);
        return result;
    }
    const std::size_t arrays = ArrayCount(bytes.size());
    if (!MayWriteOutputs(names, arrays, in, out))
        return kFileError;
    std::string failed;
    if (!WriteOutputs(Crlf(Header12(maxima) + Tables(Dialect::kTke12, bytes.size())), bytes, arrays, names, failed)) {
        Say(out, base::FormatText("Failed to write file '%s'\n", failed.c_str()));
        return kFileError;
    }
    ListGenerated(out, names, arrays, true);
    return kPass;
}

// The kinds of input of tke2hex10 and tke2hex8, by their first byte.
struct Kind {
    int first;
    const char* comment;
};
const Kind kKinds[] = {
    {0x00, "\n/*SLIM qorSTREAM File on QOR programming.*/"},
    {0x01, "\n/*SLIM qorSTREAM File on qorJTAG programming.*/"},
    {0x02, "\n/*Super SLIM qorSTREAM File on QOR programming.*/"},
    {0x03, "\n/*Super SLIM qorSTREAM File on qorJTAG programming.*/"},
    {0x0A, "\n/*super qorSTREAM File on QOR programming.*/"},
    {0x0B, "\n/*super qorSTREAM File on qorJTAG programming.*/"},
    {0x0F, "\n/*qorSTREAM File on QOR programming.*/"},
    {0xF0, "\n/*qorSTREAM File on qorJTAG programming.*/"},
    {0xFF, "\n/*qorSTREAM File with Tokens for qorCODE V7.0.*/\n"},
};
constexpr int kTkeFirst = '_';
constexpr int kTokenStream = 0xFF;

// The descriptive header of a packed programming stream, closed by the
// stream's own bytes as the array `qorstream`.
std::string PackedHeader(const Kind& kind, const std::string& text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    auto at = [&](std::size_t i) -> unsigned { return i < text.size() ? b[i] : 0xFF; };
    auto word = [&](std::size_t i) { return (at(i) << 8) | at(i + 1); };
    std::string h = kind.comment;
    if (kind.first == kTokenStream) {
        const int s = static_cast<int>(word(2));
        h += base::FormatText("\nunsigned char MaskData[%d]; /*memory to hold mask data*/\n", s);
        h += base::FormatText("\nunsigned char InData[%d];   /*memory to hold input data*/\n", s);
        h += base::FormatText("\nunsigned char OutData[%d]; /*memory to hold output data*/\n", s);
    } else {
        const bool slim = kind.first <= 0x03;
        h += base::FormatText("\n/*The number of devices in the chain is %u.*/", at(1) + (slim ? 0 : 1));
        h += base::FormatText("\n/*The bulk erase time is %u mS.*/", word(2));
        h += base::FormatText("\n/*The row programming time is %u mS.*/", at(4));
        h += base::FormatText("\n/*The number of rows for programming is %u.*/", slim ? word(5) & 0xFFF : word(5));
        h += base::FormatText("\n/*The combined length of the data registers %u.*/", word(7));
        h += slim ? base::FormatText("\n/*The combined length of all the ID registers %u.*/", word(9))
                  : base::FormatText("\n/*The location where bulk erase verify end is %u.*/", word(9));
        if (!slim)
            h += base::FormatText("\nunsigned char buffer[%u]; /*allocate memory to process the data*/\n", word(7) / 8 + 1);
        h += "\n";
    }
    h += base::FormatText("unsigned char qorstream[%zu] = {\n", text.size());
    std::string body;
    AppendValues(body, b, text.size());
    return Crlf(h) + body + "};\r\n";
}

// The name check of tke2hex10 and tke2hex8: the name's only '.' begins the
// extension ".tke" (any case).
bool IsTkeName(const std::string& path)
{
    const std::size_t name = NameStart(path);
    const std::size_t dot = path.find('.', name);
    return dot != std::string::npos && Lower(path.substr(dot)) == ".tke";
}

int RunLegacy(Dialect dialect, const std::vector<std::string>& args, int in, std::FILE* out)
{
    const std::string& input = args[0];
    const OutputNames names = NamesFor(args[1]);
    std::string bytes;
    const bkit::WholeFile read = bkit::ReadRegularFile(input, bytes, kMaxInput);
    if (read == bkit::WholeFile::kCannotOpen || read == bkit::WholeFile::kNotRegular) {
        Say(out, base::FormatText("\n%s File not found!\n", input.c_str()));
        return kLegacyFailure;
    }
    if (!IsTkeName(input) || read != bkit::WholeFile::kRead) {
        Say(out, base::FormatText("\nFile %s Is Not An Tarkon Embedded File\n", input.c_str()));
        return kLegacyFailure;
    }
    const int first = bytes.empty() ? -1 : static_cast<unsigned char>(bytes[0]);
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        kind = k.first == first ? &k : kind;
    std::string failed;
    if (first == kTkeFirst) {
        Maxima maxima;
        if (Size(dialect, bytes, dialect == Dialect::kTke8 ? 0 : 8, input, out, maxima) != kSizingOk)
            return kLegacyFailure;
        const std::string header = Crlf((dialect == Dialect::kTke8 ? Header8(maxima) : Header10(maxima)) +
                                        Tables(dialect, bytes.size()));
        const std::size_t arrays = ArrayCount(bytes.size());
        if (!MayWriteOutputs(names, arrays, in, out))
            return kLegacyFailure;
        if (!WriteOutputs(header, bytes, arrays, names, failed)) {
            Say(out, failed == names.header ? base::FormatText("Failed to write file '%s'\n", failed.c_str())
                                            : base::FormatText("\n%s File not found!\n", failed.c_str()));
            return kLegacyFailure;
        }
        ListGenerated(out, names, arrays, false);
        return 0;
    }
    if (!kind) {
        Say(out, base::FormatText("nFailed: The File (%s) is not Valid for qorCODE or Tarkon.\n", input.c_str()));
        return kLegacyFailure;
    }
    if (!MayWriteOutputs(names, 0, in, out))
        return kLegacyFailure;
    if (!WriteOutputs(PackedHeader(*kind, bytes), bytes, 0, names, failed)) {
        Say(out, base::FormatText("Failed to write file '%s'\n", failed.c_str()));
        return kLegacyFailure;
    }
    const std::size_t dot = input.find('.', NameStart(input));
    Say(out, base::FormatText("\nqorHEX File (%s.tke) Generated.\n", input.substr(0, dot).c_str()));
    return 0;
}

} // namespace

const char* ResultText(int code)
{
    switch (code) {
    case kPass: return "pass";
    case kVerifyFail: return "verification fail";
    case kCannotFind: return "can't find the file";
    case kWrongType: return "wrong file type";
    case kFileError: return "file error";
    case kOptionError: return "option error";
    case kCrcError: return "crc verification error";
    }
    return "unknown error";
}

unsigned short TkeCrc(const unsigned char* data, std::size_t count)
{
    return tkedecode::FileCrc(data, count);
}

OutputNames NamesFor(const std::string& outputPath)
{
    OutputNames names;
    const std::size_t name = NameStart(outputPath);
    names.header = outputPath.substr(0, name) + "tke_file.h";
    const std::size_t dot = outputPath.rfind('.');
    if (dot == std::string::npos || dot < name) {
        names.stem = outputPath;
    } else {
        names.stem = outputPath.substr(0, dot);
        names.extension = outputPath.substr(dot);
    }
    return names;
}

std::vector<std::string> OutputFiles(const std::string& outputPath, std::size_t inputBytes)
{
    return FilesOf(NamesFor(outputPath), ArrayCount(inputBytes));
}

std::string ArrayText(std::size_t number, const unsigned char* data, std::size_t count)
{
    std::string text = base::FormatText("\r\nunsigned char tke%zu[%zuL] = {\r\n", number, count);
    text.reserve(text.size() + count * 6 + count / 15 * 2 + 8);
    AppendValues(text, data, count);
    text += "};\r\n";
    return text;
}

namespace {

// The file of a run, the output path named or one the run writes, that is
// the input; empty when none.
std::string OutputOverInput(const std::string& input, const std::string& outputPath)
{
    const OutputNames names = NamesFor(outputPath);
    for (const std::string& output : {outputPath, names.header})
        if (bkit::IsSameFile(output, input))
            return output;
    struct stat st {};
    const std::size_t arrays = ::stat(input.c_str(), &st) == 0 ? ArrayCount(static_cast<std::size_t>(st.st_size)) : 0;
    for (std::size_t i = 1; i <= arrays; ++i)
        if (bkit::IsSameFile(names.Array(i), input))
            return names.Array(i);
    return "";
}

} // namespace

int Run(Dialect dialect, const std::vector<std::string>& args, std::FILE* out, int in)
{
    Say(out, Banner(dialect));
    if (args.size() != 2) {
        Say(out, "Usage: tke2hex < tke_file > < hex_file >\n\n");
        return dialect == Dialect::kTke12 ? kOptionError : kLegacyFailure;
    }
    // Refused as an input that cannot be read: the run would replace it.
    if (const std::string output = OutputOverInput(args[0], args[1]); !output.empty()) {
        Say(out, "Error: " + bkit::OutputIsInputText(output, args[0]) + ".\n\n");
        return dialect == Dialect::kTke12 ? kCannotFind : kLegacyFailure;
    }
    return dialect == Dialect::kTke12 ? Run12(args, in, out) : RunLegacy(dialect, args, in, out);
}

} // namespace tkehex
