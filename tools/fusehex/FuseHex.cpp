/*
 * Turns the fuse lists of a JEDEC text into an image of device rows, as raw bytes or hex text, and
 * replaces the output file only after the written data has been read back and compared. Run checks
 * arguments and file names, loads the text and calls BuildImage, where Reader walks the fields,
 * settles the device and feeds fuses to RowPacker. Reader also keeps the fuse characters as text,
 * which Verify packs a second time as its reference. The device must be known, from a note or from
 * the fuse count, before the first fuse list.
 */
#include "tools/fusehex/FuseHex.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "base/SameFile.h"
#include "fusemap/jesd3/Jesd3.h"
#include "platform/filewriter/AtomicFile.h"

namespace fusehex {
namespace {

constexpr const char* kBanner = "\n      Brenvok\nJEDEC to HEX Converter V1.10\n\n";

void Say(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(std::FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The last extension of the file name, dot included ("" when none).
std::string Extension(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: out.d/top has no extension.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return "";
    return path.substr(dot);
}

const char kHex[] = "0123456789ABCDEF";

// Packs rows of fuses as they come, filler bits in front or behind.
class RowPacker {
public:
    RowPacker(const Device& device, const Options& options, std::string& image)
        : m_bits(device.bitsPerRow), m_options(options), m_image(image)
    {
        // Bits needed to bring a row up to whole bytes: 13 bits give (8 - 5) % 8 = 3, and the
        // outer % 8 makes 128 bits give 0 and not 8.
        m_filler = (8 - m_bits % 8) % 8;
        StartRow();
    }

    void Bit(int bit)
    {
        Push(bit);
        if (++m_inRow < m_bits)
            return;
        // Filler behind goes through Push so that it completes the last byte: 13 bits and 3 zeros
        // make 2 bytes. Without it the last 5 bits would still be in m_acc when StartRow clears
        // it.
        if (m_options.padAtEnd)
            for (int i = 0; i < m_filler; ++i)
                Push(0);
        EndLine();
        ++m_rows;
        StartRow();
    }
    // The '*' that closes the fuse list: an unfinished row does not count
    // and its unfinished byte is dropped.
    void Close()
    {
        if (m_inRow > 0)
            EndLine();
        StartRow();
    }
    int Rows() const { return m_rows; }

private:
    void StartRow()
    {
        m_inRow = 0;
        m_acc = 0;
        // Filler in front needs no pushes: m_acc is zero, so counting the filler as already taken
        // leaves zeros at the top of the first byte. A 13-bit row starts at 3 and its first byte
        // is out after 5 fuses.
        m_accBits = m_options.padAtEnd ? 0 : m_filler;
    }
    void Push(int bit)
    {
        // The first fuse ends up in the highest bit: 1,0,1,0,0,0,0,1 gives 0xA1, stored as one
        // byte or as the characters A1.
        m_acc = static_cast<unsigned char>((m_acc << 1) | bit);
        if (++m_accBits < 8)
            return;
        if (m_options.hexText) {
            m_image += kHex[m_acc >> 4];
            m_image += kHex[m_acc & 0xF];
        } else {
            m_image += static_cast<char>(m_acc);
        }
        m_acc = 0;
        m_accBits = 0;
    }
    void EndLine()
    {
        if (m_options.hexText)
            m_image += "\r\n";
    }

    int m_bits;
    int m_filler;
    const Options& m_options;
    std::string& m_image;
    int m_inRow = 0;
    unsigned char m_acc = 0;
    int m_accBits = 0;
    int m_rows = 0;
};

// One line's worth of the reader: the field letters decide.
class Reader {
public:
    Reader(const std::string& text, const Options& options, std::FILE* out, std::string& image, std::string& fuses)
        : m_in(text), m_options(options), m_out(out), m_image(image), m_fuses(fuses)
    {
    }

    int Read(const Device*& device);

private:
    void SkipLine()
    {
        for (int c = m_in.Get(); c != jesd3::kEnd && c != '\n'; c = m_in.Get()) {
        }
    }
    void Note();
    int FuseCount();
    int FuseList();
    void Rows();
    void Usercode();

    jesd3::Cursor m_in;
    const Options& m_options;
    std::FILE* m_out;
    std::string& m_image;
    std::string& m_fuses;
    // Points into the table of Devices(); null until a note or the fuse count settles the part.
    const Device* m_device = nullptr;
    // Null until a fuse list at address 0 arrives; then kept, so later lists go on counting in the
    // same packer.
    std::unique_ptr<RowPacker> m_packer;
    long long m_qf = -1;
};

void Reader::Note()
{
    std::string note;
    for (int c = m_in.Get(); c != jesd3::kEnd && c != '*' && c != '\n'; c = m_in.Get())
        note += static_cast<char>(c);
    // After a '*' the rest of its line is still unread. After a newline nothing is left, and
    // skipping would swallow the next field.
    if (m_in.Text()[m_in.Pos() - 1] == '*')
        SkipLine();
    std::size_t at = note.find("DEVICE");
    if (at != std::string::npos) {
        std::istringstream words(note.substr(at));
        std::string word, part;
        // The part is the third word counted from DEVICE: "DEVICE NAME: Frelk2-5E-X" gives
        // Frelk2-5E-X. With fewer words it stays empty and matches nothing.
        for (int i = 0; i < 3 && words >> word; ++i)
            part = i == 2 ? word : part;
        // The table name need only occur inside the word, so a suffix after it is accepted; the
        // first entry that fits wins.
        for (const Device& d : Devices()) {
            if (!part.empty() && part.find(d.name) != std::string::npos) {
                m_device = &d;
                return;
            }
        }
        if (!m_device)
            Say(m_out, "Unable to find device.\n");
        return;
    }
    at = note.find("SED_CRC");
    if (at == std::string::npos)
        return;
    std::string rest = note.substr(at + 7);
    for (char& c : rest)
        c = c == '=' ? ' ' : c;
    std::istringstream words(rest);
    std::string value;
    // Ten characters: two that are not looked at, then eight that must be hex digits. Other
    // lengths are passed over without a message.
    if (!(words >> value) || value.size() != 10)
        return;
    for (std::size_t i = 2; i < value.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(value[i]))) {
            Say(m_out, "SED_CRC invalid, discarded.\n");
            return;
        }
    }
}

int Reader::FuseCount()
{
    if (m_in.Peek() != 'F') {
        SkipLine();
        return kOk;
    }
    m_in.Get();
    std::uint64_t count = 0;
    if (jesd3::ReadDecimal(m_in, 1ull << 40, count) != jesd3::Status::kOk) {
        SkipLine();
        return kOk;
    }
    m_qf = static_cast<long long>(count);
    SkipLine();
    // A device named by a note must agree with the count; without one the count has to identify
    // the part.
    if (m_device) {
        if (m_device->FuseCount() != m_qf) {
            Say(m_out, "Error: Device fuse number mismatch.\n");
            return kFuseCountMismatch;
        }
    } else {
        // Parts with exactCount false are tried first, those with it true second. The !m_device
        // test keeps the first hit, so where counts are equal the table order decides.
        for (const Device& d : Devices())
            if (!m_device && !d.exactCount && d.FuseCount() == m_qf)
                m_device = &d;
        for (const Device& d : Devices())
            if (!m_device && d.exactCount && d.FuseCount() == m_qf)
                m_device = &d;
        if (!m_device) {
            Say(m_out, "Error: Unable to identify device of the JEDEC file.\n");
            return kUnknownDevice;
        }
    }
    Say(m_out, "Device selected is: %s\n", m_device->name);
    return kOk;
}

void Reader::Rows()
{
    for (int c = m_in.Get(); c != jesd3::kEnd; c = m_in.Get()) {
        m_fuses += static_cast<char>(c);
        if (c == '*') {
            m_packer->Close();
            return;
        }
        // Line breaks and other characters between fuses do not count, so a row may span lines or
        // end in the middle of one.
        if (c == '0' || c == '1')
            m_packer->Bit(c - '0');
    }
}

int Reader::FuseList()
{
    std::uint64_t address = 0;
    const bool number = jesd3::ReadDecimal(m_in, 1ull << 40, address) == jesd3::Status::kOk;
    SkipLine();
    if (!number)
        return kOk;
    if (!m_device) {
        // Rows cannot be laid out before the part is known.
        Say(m_out, "Error: Unable to identify device of the JEDEC file.\n");
        return kUnknownDevice;
    }
    if (address == 0 && !m_packer)
        m_packer = std::make_unique<RowPacker>(*m_device, m_options, m_image);
    // For these parts a list that starts 32 fuses before the end of the count is not treated as
    // rows: it is consumed and reaches neither the image nor m_fuses. With a count of 1000 that is
    // the list at address 968.
    if (!m_device->exactCount && static_cast<long long>(address) == m_device->FuseCount() - 32) {
        for (int i = 0; i < 32 && m_in.Get() != jesd3::kEnd; ++i) {
        }
        SkipLine();
        return kOk;
    }
    if (!m_packer) {
        // A fuse list that does not start at address 0 has no row 0.
        Say(m_out, "Error: Jedec row count does not match device row count.\n");
        return kRowCountMismatch;
    }
    Rows();
    return kOk;
}

// Only prints the user code; the image does not depend on it. Takes 32 binary digits, or H and 8
// hex digits: UH0000000A prints 0x0000000a.
void Reader::Usercode()
{
    const int first = m_in.Peek();
    if (first == '0' || first == '1') {
        std::uint32_t value = 0;
        bool valid = true;
        for (int i = 0; i < 32; ++i) {
            const int c = m_in.Get();
            valid = valid && (c == '0' || c == '1');
            value = (value << 1) | (c == '1' ? 1u : 0u);
        }
        if (!valid)
            Say(m_out, "Invalid USERCODE\n");
        Say(m_out, "Usercode: 0x%.8x\n", valid ? value : 0u);
    } else if (first == 'H') {
        m_in.Get();
        std::uint32_t value = 0;
        bool valid = true;
        for (int i = 0; i < 8; ++i) {
            const int digit = jesd3::HexValue(m_in.Get());
            valid = valid && digit >= 0;
            value = (value << 4) | static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
        }
        if (!valid)
            Say(m_out, "Invalid USERCODE\n");
        Say(m_out, "Usercode: 0x%.8x\n", valid ? value : 0u);
    } else {
        Say(m_out, "Usercode unavailable\n");
    }
    SkipLine();
}

// Chooses a handler by the first character of a field and relies on it to consume the rest, so
// that the next Get starts a new line. The first result other than kOk ends the reading.
int Reader::Read(const Device*& device)
{
    while (!m_in.Eof()) {
        int rc = kOk;
        switch (m_in.Get()) {
        case 'E':
            m_in.SkipPast('*');
            SkipLine();
            break;
        case 'N': Note(); break;
        case 'Q': rc = FuseCount(); break;
        case 'L': rc = FuseList(); break;
        case 'U': Usercode(); break;
        // An empty line is complete already; SkipLine would take the line after it.
        case '\n': break;
        default: SkipLine(); break;
        }
        if (rc != kOk)
            return rc;
    }
    device = m_device;
    if (!m_device) {
        Say(m_out, "Error: Unable to identify device of the JEDEC file.\n");
        return kUnknownDevice;
    }
    const int rows = m_packer ? m_packer->Rows() : 0;
    if (rows != m_device->rows) {
        Say(m_out, "Error: Jedec row count does not match device row count.\n");
        Say(m_out, "Jedec row count: %d\n", rows);
        Say(m_out, "Device row count: %d\n", m_device->rows);
        return kRowCountMismatch;
    }
    return kOk;
}

// Compares the written image with the rows packed again from the fuses.
int Verify(const std::string& fuses, const std::string& written, const Device& device, const Options& options,
           std::FILE* out)
{
    std::string expected;
    Options raw = options;
    // The comparison is made in bytes, so the reference is packed raw even for hex text; padAtEnd
    // is kept, as it decides where the bits sit in a row.
    raw.hexText = false;
    RowPacker packer(device, raw, expected);
    for (const char c : fuses)
        if (c == '0' || c == '1')
            packer.Bit(c - '0');
    const std::size_t rowBytes = static_cast<std::size_t>(device.bitsPerRow + 7) / 8;
    std::size_t at = 0;
    // Delivers the next byte of the output. For hex text it joins two digits and skips characters
    // that are not hex digits, such as the line ends: 4 and F give 0x4F. False means the output
    // ran out.
    auto next = [&](int& byte) {
        if (!options.hexText) {
            if (at >= written.size())
                return false;
            byte = static_cast<unsigned char>(written[at++]);
            return true;
        }
        int digits[2];
        for (int& d : digits) {
            d = -1;
            while (at < written.size() && (d = jesd3::HexValue(static_cast<unsigned char>(written[at++]))) < 0) {
            }
            if (d < 0)
                return false;
        }
        byte = digits[0] << 4 | digits[1];
        return true;
    };
    bool differs = false;
    for (int row = 0; row < device.rows; ++row) {
        if ((static_cast<std::size_t>(row) + 1) * rowBytes > expected.size()) {
            Say(out, "Error: Temperary file ends unexpectedly at row %d.\n", row);
            return kImageShort;
        }
        bool rowDiffers = false;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            int byte = 0;
            if (!next(byte)) {
                Say(out, "Error: Output file ends unexpectedly at row %d.\n", row);
                return kOutputShort;
            }
            rowDiffers = rowDiffers || byte != static_cast<unsigned char>(expected[row * rowBytes + i]);
        }
        // A differing row does not end the loop, so further ones are reported as well; kMismatch
        // is returned after the last row.
        if (rowDiffers)
            Say(out, "Mismatch occurs in row %d\n", row);
        differs = differs || rowDiffers;
    }
    return differs ? kMismatch : kOk;
}

// Writes the image, reads it back from the file before it replaces the
// output, and verifies it.
int WriteAndVerify(const std::string& path, const std::string& image, const std::string& fuses,
                   const Device& device, const Options& options, std::FILE* out)
{
    platform::AtomicFile file;
    // The flush matters as much as the write: the file is read back through a second stream, which
    // would miss bytes still in this one's buffer.
    if (!file.Open(path) || std::fwrite(image.data(), 1, image.size(), file.Stream()) != image.size() ||
        std::fflush(file.Stream()) != 0) {
        Say(out, "Error: Unable to write output file %s.\n", path.c_str());
        return kCannotWrite;
    }
    std::ifstream in(file.GetTempName(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    const int rc = Verify(fuses, written, device, options, out);
    if (rc != kOk)
        return rc;
    if (!file.Commit()) {
        Say(out, "Error: Unable to write output file %s.\n", path.c_str());
        return kCannotWrite;
    }
    return kOk;
}

void Usage(std::FILE* out)
{
    Say(out, "Usage: fusehex infile%s [-of outfile<%s|%s>] [-padatend]\n\n", ".jed", ".bin", ".txt");
    Say(out, "If outfile%s does not exist, the output will be \n", ".bin");
    Say(out, "in the same folder as input file\n\n");
}

} // namespace

const std::vector<Device>& Devices()
{
    // Built once and never changed: Reader and the callers of BuildImage hold pointers to its
    // elements.
    static const std::vector<Device> devices = {
        {"Frelk2-5E", 638, 1938, false},      {"Frelk2-8E", 772, 2532, false},
        {"Frelk2-17E", 2188, 1658, false},    {"Frelk2-30E", 2644, 2252, false},
        {"Frelk2-40E", 3384, 2454, false},    {"Quivo2-256ZE", 128, 575, true},
        {"Quivo2-256HC", 128, 575, true},     {"Quivo2-640ZE", 128, 1343, true},
        {"Quivo2-640HC", 128, 1343, true},    {"Quivo2-1200ZE", 128, 2687, true},
        {"Quivo2-1200HC", 128, 2687, true},   {"Quivo2-2000ZE", 128, 3838, true},
        {"Quivo2-2000HC", 128, 3838, true},   {"Quivo2-4000ZE", 128, 6526, true},
        {"Quivo2-4000HC", 128, 6526, true},   {"Quivo2-7000ZE", 128, 11260, true},
        {"Quivo2-7000HC", 128, 11260, true},
    };
    return devices;
}

int BuildImage(const std::string& jedec, const Options& options, std::FILE* out, std::string& image,
               std::string& fuses, const Device*& device)
{
    // image and fuses are only appended to, so the caller passes them empty; after an error they
    // may hold part of the rows.
    Reader reader(jedec, options, out, image, fuses);
    return reader.Read(device);
}

int Run(const std::vector<std::string>& args, std::FILE* out)
{
    Say(out, "%s", kBanner);
    if (args.empty() || args.size() > 4) {
        Usage(out);
        return kUsage;
    }
    const std::string& input = args[0];
    std::string output;
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-of" && i + 1 < args.size())
            output = args[++i];
        else if (args[i] == "-padatend")
            options.padAtEnd = true;
        else
            return kUsage;
    }
    if (output.empty()) {
        if (Lower(Extension(input)) != ".jed") {
            Say(out, "Error: Input file is not a .jed file.\n");
            return kNotJedName;
        }
        // The extension was just checked to be four characters long, so the cut is exact:
        // dir/top.JED becomes dir/top.bin.
        output = input.substr(0, input.size() - 4) + ".bin";
    }
    // The output name alone picks the format: .txt in upper or lower case gives hex text, any
    // other extension raw bytes.
    options.hexText = Lower(Extension(output)) == ".txt";
    // Refused as an input that cannot be opened: the image would replace it.
    if (bkit::IsSameFile(input, output)) {
        Say(out, "Error: %s.\n\n", bkit::OutputIsInputText(output, input).c_str());
        return kCannotOpen;
    }
    // A settings file, a log or another file in use is never written.
    if (const std::string refused = platform::AtomicFile::InUse(output); !refused.empty()) {
        Say(out, "Error: %s.\n\n", refused.c_str());
        return kCannotWrite;
    }

    std::string text;
    bool noMemory = false;
    if (!jesd3::ReadFile(input, text, &noMemory)) {
        if (noMemory)
            Say(out, "Out of memory: the input file cannot be held:\n%s\n\n", input.c_str());
        else
            Say(out, "Unable to open input file:\n%s\n\n", input.c_str());
        return kCannotOpen;
    }
    std::string image, fuses;
    const Device* device = nullptr;
    int rc = BuildImage(text, options, out, image, fuses, device);
    // Read sets device before it returns kOk, so it can be dereferenced here.
    if (rc == kOk)
        rc = WriteAndVerify(output, image, fuses, *device, options, out);
    if (rc != kOk) {
        Say(out, "File %s failed to generate.\n", output.c_str());
        return rc;
    }
    Say(out, "File %s generated successfully.\n", output.c_str());
    return kOk;
}

} // namespace fusehex
