#include "tools/jedbuild/JedBuild.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <filesystem>
#include <memory>

#include "algorithm/SvfLint.h"
#include "base/FileDoor.h"
#include "base/PrivateTempDir.h"
#include "base/SameFile.h"
#include "base/WholeFile.h"
#include "dataconv/jedec/ConvertTDOToJEDEC.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "fusedata/SvpDataCodec.h"

namespace jedbuild {
namespace {

namespace fs = std::filesystem;

// A read-back SVF file of any device fits well below this.
constexpr std::size_t kMaxSvf = std::size_t{1} << 30;
constexpr const char* kProcessError = "Process Error.";

void Say(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(std::FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool SameWord(const std::string& a, const char* b) { return Upper(a) == b; }

// The words of an SVF text, line by line: '(', ')' and ';' stand apart, and
// a word that begins with '!' or '/' ends its line.
class Words {
public:
    explicit Words(const std::string& text) : m_text(text) {}

    bool Next(std::string& word)
    {
        for (;;) {
            while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) {
                if (m_text[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (m_pos >= m_text.size())
                return false;
            const char c = m_text[m_pos];
            if (c == '!' || c == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
                continue;
            }
            if (c == '(' || c == ')' || c == ';') {
                word.assign(1, c);
                ++m_pos;
                return true;
            }
            const std::size_t start = m_pos;
            while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) && !IsMark(m_text[m_pos]))
                ++m_pos;
            word.assign(m_text, start, m_pos - start);
            return true;
        }
    }
    int Line() const { return m_line; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsMark(char c) { return c == '(' || c == ')' || c == ';'; }

    const std::string& m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// A length operand: decimal digits only.
bool Length(const std::string& word, long long& value)
{
    if (word.empty() || word.size() > 12)
        return false;
    value = 0;
    std::size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size())
        return false;
    for (; i < word.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(word[i])))
            return false;
        value = value * 10 + (word[i] - '0');
    }
    if (word[0] == '-')
        value = -value;
    return true;
}

class Capturer {
public:
    Capturer(const std::string& svf, const DeviceList& db, SvpData& data) : m_words(svf), m_db(db), m_data(data) {}

    Capture Run();

private:
    int Scan(bool dataScan);
    int SkipStatement();
    int Operand(std::string& digits);
    int Take(long long width, const std::string& digits);
    int Identify(long long width, const std::string& digits);
    bool AddRow(SVFDataField* field, long long width, const std::string& digits);

    Words m_words;
    const DeviceList& m_db;
    SvpData& m_data;
    DeviceInfo* m_device = nullptr;
    SVFDataField* m_current = nullptr;
    long long m_rows = 0;    // R: the rows the device reads back
    long long m_counter = -1;
    long long m_capturedBits = 0; // of every row taken so far
};

int Capturer::SkipStatement()
{
    std::string word;
    while (m_words.Next(word))
        if (word == ";")
            return kCaptureOk;
    return kCaptureOk;
}

// The hexadecimal digits of an operand "( ... )"; other characters are
// ignored.
int Capturer::Operand(std::string& digits)
{
    std::string word;
    digits.clear();
    if (!m_words.Next(word) || word != "(")
        return kCaptureOk;
    while (m_words.Next(word) && word != ")")
        for (const char c : word)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
    return kCaptureOk;
}

// No device row comes near these; they keep a small file from asking for
// gigabytes of rows.
constexpr long long kMaxRowBits = 1LL << 20;
constexpr long long kMaxCapturedBits = 1LL << 24;

int HexDigit(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

int Capturer::Scan(bool dataScan)
{
    std::string word;
    long long width = 0;
    if (!m_words.Next(word) || !Length(word, width) || width <= 0)
        return kZeroLength;
    std::string tdo;
    bool hasTdo = false;
    while (m_words.Next(word) && word != ";") {
        std::string digits;
        Operand(digits);
        if (SameWord(word, "TDO")) {
            tdo = digits;
            hasTdo = true;
        }
    }
    if (!dataScan || !hasTdo)
        return kCaptureOk;
    m_capturedBits += width;
    if (width > kMaxRowBits || m_capturedBits > kMaxCapturedBits)
        return kScanTooLong;
    return Take(width, tdo);
}

// A row as the SVF file writes its value: ceil(width / 4) digits, two a
// byte, the last digit in the low half of the last byte; missing leading
// digits are F.
bool Capturer::AddRow(SVFDataField* field, long long width, const std::string& digits)
{
    BByteBuffer* row = field->AddRow(static_cast<int>(width));
    if (!row)
        return false;
    const std::size_t count = static_cast<std::size_t>((width + 3) / 4);
    std::string text(count, 'F');
    const std::size_t take = std::min(count, digits.size());
    text.replace(count - take, take, digits, digits.size() - take, take);
    if (count % 2)
        text.insert(text.begin(), 'F');
    for (std::size_t i = 0; i < text.size(); i += 2)
        row->WriteData(HexDigit(text[i]) << 4 | HexDigit(text[i + 1]));
    return true;
}

std::uint32_t Value(const std::string& digits, int bits)
{
    std::uint32_t value = 0;
    const std::size_t from = digits.size() > static_cast<std::size_t>(bits / 4) ? digits.size() - bits / 4 : 0;
    for (std::size_t i = from; i < digits.size(); ++i)
        value = value << 4 | static_cast<std::uint32_t>(std::stoi(digits.substr(i, 1), nullptr, 16));
    return value;
}

int Capturer::Identify(long long width, const std::string& digits)
{
    if (width != 32 && width != 8)
        return kUnrecognizable;
    m_device = m_db.GetDeviceWithCommAndIDNoMask(width == 32 ? "JTAG" : "DUAL", Value(digits, static_cast<int>(width)));
    if (!m_device)
        return kUnrecognizable;
    SVFDataField* id = m_data.AddDataField();
    if (!id)
        return kNoMemory;
    id->SetFieldName("ID");
    if (!AddRow(id, width, digits))
        return kNoMemory;
    m_current = m_data.AddDataField();
    if (!m_current)
        return kNoMemory;
    m_current->SetFieldName("FuseArray_TDI");
    m_rows = m_device->GetAddressLength();
    if (m_device->GetBitMapTransformation() & 4)
        m_rows *= 2;
    return kCaptureOk;
}

int Capturer::Take(long long width, const std::string& digits)
{
    ++m_counter;
    if (!m_device)
        return Identify(width, digits);
    const bool beyond = m_rows != 0 && m_counter > m_rows;
    const bool anvo = std::string(m_device->GetCodeName() ? m_device->GetCodeName() : "") == "Anvo80";
    const char* mark = nullptr;
    if (width == 32 && beyond) {
        mark = "Usercode_TDI";
    } else if (width == 32 && m_rows != 0 && m_counter < m_rows) {
        return kUnrecognizable;
    } else if (width == 20 || width == 6212) {
        mark = "ArchArray_TDI";
    } else if (anvo && m_counter == 1) {
        return kCaptureOk;
    } else if (!(anvo && m_counter == 3) && beyond) {
        const std::string vendor = m_device->GetVendor() ? m_device->GetVendor() : "";
        if (vendor == "Brenvok" && m_device->GetjtagLogicalUESLength() == 0)
            return kCaptureOk;
        mark = vendor == "Brenvok" ? "Usercode_TDI" : "EFuseArray_TDI";
    }
    if (mark) {
        m_current = m_data.AddDataField();
        if (!m_current)
            return kNoMemory;
        m_current->SetFieldName(mark);
    }
    if (!m_current)
        return kUnrecognizable;
    return AddRow(m_current, width, digits) ? kCaptureOk : kNoMemory;
}

Capture Capturer::Run()
{
    Capture capture;
    std::string word;
    int rc = kCaptureOk;
    while (rc == kCaptureOk && m_words.Next(word)) {
        const std::string key = Upper(word);
        if (key == "SIR" || key == "SDR") {
            rc = Scan(key == "SDR");
        } else if (key == "HIR" || key == "TIR" || key == "HDR" || key == "TDR") {
            long long n = 0;
            rc = m_words.Next(word) && Length(word, n) && n >= 0 ? SkipStatement() : kNegativeLength;
        } else if (key == "STATE") {
            while (rc == kCaptureOk && m_words.Next(word) && word != ";") {
                const std::string s = Upper(word);
                if (s != "RESET" && s != "IDLE" && s != "DRPAUSE" && s != "IRPAUSE")
                    rc = kBadState;
            }
        } else if (key == "QOREN") {
            std::string last;
            while (m_words.Next(word) && word != ";")
                last = Upper(word);
            if (last != "ON" && last != "HIGH" && last != "OFF" && last != "LOW")
                rc = kQorenValue;
        } else if (key == "ENDDR" || key == "ENDIR" || key == "FREQUENCY" || key == "TRST" || key == "RUNTEST") {
            // Nothing of these reaches the fuse data; no time passes.
            rc = SkipStatement();
        }
    }
    capture.line = m_words.Line();
    // A file without any read-back has identified no device.
    capture.result = rc == kCaptureOk && !m_device ? kUnrecognizable : rc;
    capture.device = m_device;
    return capture;
}

using TempDir = bkit::PrivateTempDir;

const char* FirstPackage(DeviceInfo& device)
{
    const Package* p = device.GetDevicePackage()->GetPackage(0);
    return p && p->GetType() ? p->GetType() : "";
}

struct Conversion {
    const Environment& env;
    const DeviceList& db;
    std::string input;
    std::string jedec;      // the JEDEC file to write
    std::string dbDir;

    int Svf();
    int Composite();
};

int Conversion::Svf()
{
    int line = 0;
    if (fnSvfLint(input.c_str(), nullptr, &line) != 0) {
        Say(env.out, "%s File: syntax error at line %d.\r\n", input.c_str(), line);
        return kFail;
    }
    std::string text;
    if (bkit::ReadRegularFile(input, text, kMaxSvf) != bkit::WholeFile::kRead) {
        Say(env.out, "\n%s: File not found!\n", input.c_str());
        return kFail;
    }
    SvpData data;
    const Capture capture = CaptureReadBack(text, db, data);
    if (capture.result != kCaptureOk) {
        if (capture.result == kUnrecognizable)
            Say(env.out, "File %s: \r\nDevice is unrecognizable. Cannot continued.\r\n", input.c_str());
        else if (capture.result == kNoMemory)
            Say(env.out, "File %s:\r\nOUT OF MEMORY.\r\n", input.c_str());
        else
            Say(env.out, "File %s: fail at line#:%d(Check the log file for further details)\r\n", input.c_str(),
                capture.line);
        return kFail;
    }
    TempDir work("jedbuild");
    // The set goes through its data file and back, as every fuse data set
    // that reaches the JEDEC writers; a file that does not read back leaves
    // the set of the pass.
    const std::string bjd = (fs::path(work.Path()) / (fs::path(input).stem().string() + ".bjd")).string();
    SvpDataCodec writer;
    writer.WriteExpression(false);
    int written = writer.InitSvpDataFile(bjd.c_str(), env.programDir.c_str(), "WRITE");
    if (written >= 0) {
        writer.SetSvpData(&data);
        written = writer.Write();
    }
    if (written < 0 || work.Path().empty()) {
        Say(env.out, "Error building .bjd file from %s.\r\n", input.c_str());
        return kFail;
    }
    SvpDataCodec reader;
    SvpData* set = &data;
    if (reader.InitSvpDataFile(bjd.c_str(), env.programDir.c_str(), "READ") >= 0 && reader.Read() == 0 &&
        reader.GetSvpData())
        set = reader.GetSvpData();
    if (SVFPlus2JEDEC(jedec.c_str(), capture.device, 1, set, env.programDir.c_str(), work.Path().c_str(),
                      FirstPackage(*capture.device), dbDir.c_str(), nullptr, nullptr, false) != 0) {
        Say(env.out, "Error Writing JEDEC File.\r\n");
        Say(env.out, "Error building .jedec file from %s.\r\n", input.c_str());
        return kFail;
    }
    return kOk;
}

int Conversion::Composite()
{
    TempDir work("jedbuild");
    if (work.Path().empty())
        return kFail;
    jedcodec::CompositeTexts texts;
    texts.mismatch = "File %s \r\nSVF Device ID : \t0x%08X\t(%s) \r\nActual Device ID :\t0x%08X\t(%s) \r\n"
                     "doesn't match. Cannot continued.\r\n";
    texts.unknownId = "File %s: \r\nDevice is unknown. Cannot continued.\r\n";
    std::FILE* out = env.out;
    const auto sink = [out](const std::string& text) { std::fputs(text.c_str(), out); };
    return jedcodec::ConvertTDOToJEDEC(input, jedec, db, env.programDir, work.Path(), dbDir, sink, texts) == 1
               ? kOk
               : kFail;
}

// The overwrite question: anything printable but y or Y says no.
bool MayOverwrite(const std::string& path, const Environment& env)
{
    if (!fs::exists(path))
        return true;
    Say(env.out, "%s: This file already exists\r\nOverwrite existing file(y/n)?", path.c_str());
    std::fflush(env.out);
    const int c = std::fgetc(env.in);
    return !(c != EOF && std::isprint(c) && c != 'y' && c != 'Y');
}

void Usage(std::FILE* out)
{
    Say(out, "\nUsage: jedbuild [drive:][path]input_file [option] [drive:][path]jedec_file\n");
    Say(out, "Example: jedbuild my_file.svf -r my_file.jed\n");
    Say(out, "\n");
    Say(out, "input_filename\t\t: input svf file (.svf) or composite files (.cmp)\n");
    Say(out, "jedec_filename\t\t: output jedec file. If the jedec filename \n");
    Say(out, "\t\t\tis not enter, default will use the input filename\n");
    Say(out, "option           -r: for convert input file to a jedec file,\n");
    Say(out, "                     and calculate the jedec file checksum.\n");
    Say(out, "            default: calculate the jedec file checksum only.\n");
    Say(out, "\n");
}

int StartUp(const Environment& env, std::unique_ptr<DeviceList>& db)
{
    static const char* const kSupport[] = {"QorXCF.dtd",        "QorXDF.dtd",    "SVF_Plus.dtd",
                                           "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"};
    for (const char* name : kSupport) {
        if (!fs::exists(fs::path(env.programDir) / name)) {
            Say(env.out, "File: %s cannot be opened or cannot be found in the same directory as jedbuild.EXE.\r\n"
                         " This file is necessary to run jedbuild.EXE.\r\n",
                name);
            return kFail;
        }
    }
    devicedb::DatabaseLoadFailure failure;
    const std::string dbDir = (fs::path(env.programDir) / "DataBase").string();
    if (devicedb::LoadDeviceDatabase(env.programDir, dbDir, "", db, failure) == 0 && db)
        return kOk;
    using Step = devicedb::DatabaseLoadFailure::Step;
    if (failure.step == Step::kMissing) {
        Say(env.out, "File: Tarkon.xdf cannot be opened or cannot be found in the same directory as jedbuild.EXE.\r\n"
                     " This file is necessary to run jedbuild.EXE.\r\n");
        return kFail;
    }
    const bool main = failure.file == devicedb::DatabaseLoadFailure::File::kMain;
    if (failure.step == Step::kOpen) {
        if (main)
            Say(env.out, "Device XDF File Read Failed.\r\n");
        else
            Say(env.out, "Device File: %s failed to load.\r\n", failure.path.c_str());
        return kFail;
    }
    for (const std::string& t : failure.texts)
        Say(env.out, "%s\n", t.c_str());
    Say(env.out, main ? "\r\nDevice XDF File Read Failed.\r\n" : "\r\nDevice XDF File Read failed.\r\n");
    return kFail;
}

// The default JEDEC name: the input's name with its last extension
// replaced (a dot in a folder name is no extension).
std::string DefaultJedec(const std::string& input)
{
    const fs::path p(input);
    return p.has_extension() ? fs::path(p).replace_extension(".jed").string() : input + ".jed";
}

} // namespace

Capture CaptureReadBack(const std::string& svf, const DeviceList& db, SvpData& data)
{
    Capturer capturer(svf, db, data);
    return capturer.Run();
}

int Run(const std::vector<std::string>& args, const Environment& env)
{
    Say(env.out, "\n           Brenvok\n");
    Say(env.out, "    Convert to JEDEC File Command line Version %s \n", "1.0");
    Say(env.out, "\nInitialize....\n");
    std::unique_ptr<DeviceList> db;
    if (StartUp(env, db) != kOk)
        return kFail;
    if (args.empty() || args.size() > 3) {
        Usage(env.out);
        return kFail;
    }
    const std::string& input = args[0];
    // Not opened as it stands: a FIFO would wait for a writer that may never come.
    if (!bkit::CanReadRegularFile(input)) {
        Say(env.out, "\n%s: File not found!\n", input.c_str());
        return kFail;
    }
    Say(env.out, "\nBeginning Process. Please Wait...\n");
    const bool keep = args.size() > 1 && (args[1] == "-r" || args[1] == "-R");
    const std::string ext = Upper(fs::path(input).extension().string());
    const bool composite = ext == ".CMP";
    TempDir scratch("jedbuild");
    Conversion run{env, *db, input, "", (fs::path(env.programDir) / "DataBase").string()};
    if (keep) {
        run.jedec = args.size() > 2 ? args[2] : DefaultJedec(input);
        // Refused as an input that cannot be opened: the JEDEC file would replace it.
        if (bkit::IsSameFile(input, run.jedec)) {
            Say(env.out, "\nError: %s.\n", bkit::OutputIsInputText(run.jedec, input).c_str());
            Say(env.out, "%s File:%s\r\n", input.c_str(), kProcessError);
            return kFail;
        }
        // A file in use is refused, not asked about.
        if (const std::string refused = bkit::FilesInUse::Check(run.jedec); !refused.empty()) {
            Say(env.out, "\nError: %s.\n", refused.c_str());
            Say(env.out, "%s File:%s\r\n", input.c_str(), kProcessError);
            return kFail;
        }
        if (!MayOverwrite(run.jedec, env)) {
            Say(env.out, "%s File:%s\r\n", input.c_str(), kProcessError);
            return kFail;
        }
    } else if (!scratch.Path().empty()) {
        run.jedec = (fs::path(scratch.Path()) / "$$$.jed").string();
    } else {
        Say(env.out, "%s File:%s\r\n", input.c_str(), kProcessError);
        return kFail;
    }
    if ((composite ? run.Composite() : run.Svf()) != kOk) {
        Say(env.out, "%s File:%s\r\n", input.c_str(), kProcessError);
        return kFail;
    }
    unsigned long checksum = 0;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04lX", Jedec_read_Checksum(run.jedec.c_str(), checksum) == 0 ? checksum & 0xFFFF : 0ul);
    if (keep)
        Say(env.out, composite ? "Convert Composite to JEDEC file: Successful.\r\n%s file created.\r\nFile Checksum: %s\r\n"
                               : "Convert SVF to JEDEC file: Successful.\r\n%s file created.\r\nFile Checksum: %s\r\n",
            run.jedec.c_str(), text);
    else
        Say(env.out, composite ? "Calculate JEDEC Checksum: Successful.\r\nFile Checksum: %s\r\n"
                               : "Calculate Jedec file Checksum: Successful.\r\nFile Checksum: %s\r\n",
            text);
    return kOk;
}

} // namespace jedbuild
