/*
 * Turns chain states into SVF statements and wraps long lines on the way out. The exporter methods
 * write raw text with tabs and newlines; the formatter collects it as a piece, and its next Stream
 * or Finish call sends that piece through Flush, which works out how a wrapped line goes on and
 * hands the characters to Put. The stream of an earlier piece is gone after the next Stream call,
 * so an exporter method fetches its stream once.
 */
#include "ieee1532/BsSvfExporter.h"

#include "base/NumberText.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsMessageLog.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A field on its own line: newline, tab, name, tab, "(" hex ")".
void Field(std::ostream& out, const char* name, const BsBitString& bits)
{
    out << "\n\t" << name << "\t(" << bits.Hex() << ")";
}

// Empty data and data of zeros alone leave out the READ or CRC line together with its mask.
bool Wanted(const BsBitString& data)
{
    return !data.IsEmpty() && data.Text().find_first_not_of('0') != std::string::npos;
}

} // namespace

BsLineFormatter::BsLineFormatter(std::ostream& target, uint16_t width)
    : m_target(target), m_width(width <= 40 ? 40 : width)
{
}

std::ostream& BsLineFormatter::Stream()
{
    Flush();
    m_pending = std::make_unique<std::ostringstream>();
    return *m_pending;
}

void BsLineFormatter::LineBreak()
{
    m_target << '\n' << m_prefix;
    m_column = static_cast<uint16_t>(m_prefix.size());
}

// Tabs become blanks up to the next stop: column 11 goes to 16. A stop at or past the width wraps
// first and is then counted from the prefix: at width 80, column 75 aims at 80, wraps with a
// prefix of 16 and goes to 24.
void BsLineFormatter::Put(char c)
{
    if (c == '\t') {
        int target = (m_column / 8 + 1) * 8;
        if (target >= m_width) {
            LineBreak();
            target = (m_column / 8 + 1) * 8;
        }
        m_target << std::string(static_cast<size_t>(target - m_column), ' ');
        m_column = static_cast<uint16_t>(target);
        return;
    }
    if (m_column >= m_width)
        LineBreak();
    m_target << c;
    ++m_column;
}

// Line state, prefix and column are members, so a line split over two pieces goes on as one.
void BsLineFormatter::Flush()
{
    if (!m_pending)
        return;
    const std::string text = m_pending->str();
    m_pending.reset();
    for (char c : text) {
        if (c == '\n') {
            m_state = 0;
            m_prefix.clear();
            LineBreak();
            continue;
        }
        const auto addBlank = [&] {
            if (c == '\t')
                m_prefix.append(static_cast<size_t>(8 - m_column % 8), ' ');
            else
                m_prefix += c;
        };
        switch (m_state) {
        case 0:
            if (IsBlank(c)) {
                addBlank();
            } else if (c == '!') {
                m_state = 2;
                m_prefix += '!';
            } else {
                m_state = 1;
                // Fixed before the character is put, from its own column: a statement at column 0
                // wraps to 8, a field at column 8 wraps to 16.
                m_prefix.append(static_cast<size_t>(8 - m_column % 8), ' ');
            }
            break;
        case 2:
            if (IsBlank(c))
                addBlank();
            else
                m_state = c == '[' ? 4 : 3;
            break;
        case 4:
            // The first "[" came in state 2 and stays on the line of the "!"; those met here start
            // a new one.
            if (c == '[')
                LineBreak();
            break;
        default: break;
        }
        Put(c);
    }
}

BsSvfExporter::BsSvfExporter(const std::string& fileName, bool extended, uint16_t lineWidth, char fillBit)
    : BsFileExporter(fileName), m_fill(fillBit), m_extended(extended), m_width(lineWidth)
{
    if (fillBit != '0' && fillBit != '1')
        throw BsErrorBadParameter();
}

BsSvfExporter::~BsSvfExporter()
{
    // Closing here, while the object is still a BsSvfExporter, lets virtual calls reach its
    // WriteTrailer, which the base destructor could not. An exception leaving a destructor would
    // end the program.
    try {
        EnsureClosed(); // the trailer goes out
    } catch (const std::exception&) {
        // the messages stay in the log for the entry point
    }
}

std::unique_ptr<BsOutputWriter> BsSvfExporter::CreateWriter(std::ostream& stream)
{
    if (m_width == 0)
        return nullptr;
    return std::make_unique<BsLineFormatter>(stream, m_width);
}

std::ostream& BsSvfExporter::Begin(const BsState& state)
{
    std::ostream& out = Stream();
    if (!state.GetComment().empty())
        out << "! " << state.GetComment() << "\n";
    return out;
}

void BsSvfExporter::WriteHeader()
{
    Stream() << "! " << BsProductName() << " Release " << BsProductVersion() << "\n\n";
}

void BsSvfExporter::WriteTrailer()
{
    Stream() << "\n\n! This is the end of SVF file \n";
}

void BsSvfExporter::Initialize(const BsState& state)
{
    // Headers and trailers of length 0 add no bits around later scans, so SIR and SDR shift just
    // what they list.
    Begin(state) << "\n\n! Initialize\n\nHDR\t0;\nHIR\t0;\nTDR\t0;\nTIR\t0;\nENDDR\tDRPAUSE;\nENDIR\tIRPAUSE;\n"
                 << "FREQUENCY\t" << base::FormatExponent(1.0e6, 2, true) << " HZ;\nSTATE\tIDLE;\n\n";
}

void BsSvfExporter::ShiftInstruction(const BsBitString& bits, const BsState& state)
{
    std::ostream& out = Stream();
    out << "\n";
    if (!state.GetComment().empty())
        out << "! " << state.GetComment() << "\n";
    out << "SIR\t" << bits.Length();
    Field(out, "TDI", bits);
    out << ";\n";
}

void BsSvfExporter::ShiftData(const BsBitString& bits, const BsState& state)
{
    std::ostream& out = Begin(state);
    out << "SDR\t" << bits.Length();
    Field(out, "TDI", bits);
    out << ";\n";
}

void BsSvfExporter::ShiftDataCompare(const BsBitString& expected, const BsBitString& mask, const BsState& state)
{
    std::ostream& out = Begin(state);
    // The captured bits matter here, not those shifted in, so TDI is the fill bit at the length of
    // the mask; expected may be empty.
    const BsBitString tdi(mask.Length(), m_fill);
    out << "SDR\t" << tdi.Length();
    Field(out, "TDI", tdi);
    const bool maskWanted = !(!mask.IsEmpty() && mask.AllEqual(-1));
    const auto read = state.GetOutputPair();
    const auto crc = state.GetCrcPair();
    const bool readWanted = Wanted(read.first);
    const bool crcWanted = Wanted(crc.first);
    // The standard dialect ends the statement after the compared data and
    // writes the rest as comment lines.
    const std::string note = m_extended ? "" : "!";
    if (!expected.IsEmpty()) {
        // MASK stays in force in a player until the next one: a compare of
        // every bit writes its all-ones mask too.
        Field(out, "TDO", expected);
        Field(out, "MASK", mask);
    }
    // In the standard dialect the statement ends here, and the names below begin with "!", which
    // makes their lines comments.
    if (!m_extended) {
        out << ";";
        if (expected.IsEmpty() && maskWanted)
            Field(out, "!MASK", mask);
    }
    if (crcWanted) {
        Field(out, (note + "CRC").c_str(), crc.first);
        Field(out, (note + "CMASK").c_str(), crc.second);
    }
    if (readWanted) {
        Field(out, (note + "READ").c_str(), read.first);
        Field(out, (note + "RMASK").c_str(), read.second);
    }
    if (m_extended)
        out << ";";
    out << "\n";
}

void BsSvfExporter::Wait(const BsWaitTime& wait, const BsState& state)
{
    std::ostream& out = Begin(state);
    out << "RUNTEST\tIDLE";
    if (wait.tck != 0)
        out << "\t" << wait.tck << " TCK";
    if (wait.seconds != 0.0)
        out << "\t" << base::FormatExponent(wait.seconds, 6, true) << " SEC";
    out << ";\n";
}

void BsSvfExporter::IllegalState(const BsState& state)
{
    Begin(state) << "! ILLEGAL STATE\n";
    BsMessageLog::Instance().Add(bscode::kGeneral, "illegle state");
    BsMessageLog::Instance().Check();
}
