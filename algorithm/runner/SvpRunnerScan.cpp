// The algorithm processor: the scan instructions.

#include <memory>
#include <string>
#include <string_view>

#include "algorithm/SVPFileStructure.h"
#include "algorithm/runner/RunnerText.h"
#include "algorithm/runner/SvpRunner.h"
#include "fusedata/RowDataStream.h"
#include "fusedata/SvpData.h"

using svprunner::AlignedByte;
using svprunner::npos;
using svprunner::PortScan;
using svprunner::Trim;

namespace {

using S = SVPFileStructure;

// The operations that program and verify, for which the embedded writers
// keep the verify data with the algorithm: the plain list, and each of the
// embedded endings behind "Slave SPI " and "I2C ".
constexpr const char* kProgramVerify[] = {
    "Erase,Program,Verify",
    "XEE Erase,Program,Verify",
    "SRAM Program,Verify",
    "XEE Erase,Program,Verify,Secure",
    "XEE Erase,Program,Verify,Refresh",
    "Erase,Program,Verify,Secure",
    "FLASH Erase,Program,Verify",
    "FLASH Program,Verify,skip Erase",
    "XFLASH Erase,Program,Verify",
    "XFLASH Program,Verify,skip Erase",
    "FLASH Erase,Program,Verify,Secure",
    "FLASH Erase,Program,Verify,Secure Plus",
    "FLASH Erase,Program,Verify,Refresh",
    "XFLASH Erase,Program,Verify,Secure",
    "XFLASH Erase,Program,Verify,Secure Plus",
    "XFLASH Erase,Program,Verify,Refresh",
};
constexpr const char* kEmbeddedEndings[] = {
    "Erase,Program,Verify",
    "Background Erase,Program",
    "Background Erase,Program,Verify",
    "Background Erase,Program,Secure",
    "Background Erase,Program,Refresh",
    "Erase,Program,Verify,Refresh",
    "Erase,Program,Verify,Secure",
    "Encryption Erase,Program,Verify",
    "Encryption Erase,Program,Verify,Secure",
    "EPV with Encryption",
    "EPVS with Encryption",
    "EPVS with Encryption,Refresh",
    "EPVS with Encryption and Flash Protect",
    "EPVS with Encryption and Flash Protect,Refresh",
    "EPV with Flash Protect",
    "Background EPV with Flash Protect",
    "EP with Flash Protect",
    "EPV with Flash Protect,Refresh",
    "EP with Flash Protect,Refresh",
    "EPVS with Flash Protect",
    "Background EPVS with Flash Protect",
    "EPS with Flash Protect",
    "EPVS with Flash Protect,Refresh",
    "EPS with Flash Protect,Refresh",
    "Background EPV with Encryption",
    "Background EPVS with Encryption",
};

// Folds only A to Z, so the result doesn't depend on the locale and any other character has to
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool IsProgramVerify(std::string_view operation)
{
    for (const char* name : kProgramVerify)
        if (EqualNoCase(operation, name))
            return true;
    return false;
}

// Accepts a name from the plain list, or a prefix followed by exactly one of the embedded endings.
// "I2C Erase,Program,Verify" misses the plain list, loses its four-character prefix and then
// matches the first ending.
bool IsEmbeddedProgramVerify(std::string_view operation)
{
    if (IsProgramVerify(operation))
        return true;
    for (const std::string_view prefix : {std::string_view("Slave SPI "), std::string_view("I2C ")}) {
        // A name that is nothing but the prefix is passed over, so the remainder compared below is
        // never empty.
        if (operation.size() <= prefix.size() || !EqualNoCase(operation.substr(0, prefix.size()), prefix))
            continue;
        for (const char* ending : kEmbeddedEndings)
            if (EqualNoCase(operation.substr(prefix.size()), ending))
                return true;
    }
    return false;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's end, so a text shorter than the prefix compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != npos;
}

// The name in a text's first brackets, trimmed; empty without brackets.
std::string BracketName(std::string_view text)
{
    const std::size_t open = text.find('[');
    if (open == npos)
        return "";
    // An opening bracket at the very end gives an empty view. Without a closing bracket, find
    // returns npos and the rest of the text is taken as the name.
    std::string_view inside = text.substr(open + 1);
    return std::string(Trim(inside.substr(0, inside.find(']'))));
}

// Appends the zero bytes, so the stream must come in empty for its bytes to agree with the bit
// length set at the end. 10 bits take 2 bytes; zero or fewer bits leave an empty stream.
void ZeroStream(RowDataStream& stream, int bits)
{
    // Widened before adding 7, because a length near the top of int would overflow.
    const long long bytes = bits > 0 ? (static_cast<long long>(bits) + 7) / 8 : 0;
    for (long long i = 0; i < bytes; ++i)
        svprunner::AppendByte(stream, 0);
    stream.m_nBitLength = bits > 0 ? bits : 0;
}

// Bit k (0: the least significant) of an n-byte right-aligned view.
bool BitAt(const BByteBuffer& buffer, int n, long long k)
{
    // Byte 0 is the most significant. With n = 2 and k = 9 the byte index is 2 - 1 - 1 = 0 and the
    // shift is 1.
    const int byte = AlignedByte(buffer, n, static_cast<int>(n - 1 - k / 8));
    return (byte >> (k % 8)) & 1;
}

// Numbers the bits as BitAt does. k must stay below eight times the vector's size, since the
// unsigned index would wrap otherwise.
void SetBit(std::vector<unsigned char>& bytes, long long k, bool on)
{
    unsigned char& b = bytes[bytes.size() - 1 - static_cast<std::size_t>(k / 8)];
    const auto bit = static_cast<unsigned char>(1u << (k % 8));
    b = on ? static_cast<unsigned char>(b | bit) : static_cast<unsigned char>(b & ~bit);
}

// For these opcodes the TDO operand names the row that receives the scanned bits; it is a
// destination and not a value to evaluate.
bool CapturesInto(uint16_t opcode)
{
    return opcode == S::kSIR || opcode == S::kSDR || opcode == S::kBSDR;
}

// Here the TDO operand is evaluated as expected data. For an opcode outside this list
// ShiftAndCapture supplies a zeroed stream of the scan's length instead.
bool ReadsExpected(uint16_t opcode)
{
    return opcode == S::kSIR_VERIFY || opcode == S::kSDR_VERIFY || opcode == S::kLSDR || opcode == S::kBSDR_VERIFY;
}

} // namespace

// Evaluates the length, runs the scan and reports a failure of either step through the one
// ProcessException call. A length of zero is let through; positive codes are returned without
// being reported.
int SvpRunner::ProcessShiftInstruction(uint16_t opcode, SVPFileStructure* node)
{
    int len = 0;
    int rc = m_calc.GetIntegerOperand(node->GetBitLength(), &len);
    // A length that comes out below zero (a sum past the integers) is no
    // scan, as on the turbo road.
    if (rc >= 0 && len < 0)
        rc = kErrMalformed;
    if (rc >= 0)
        rc = ShiftAndCapture(opcode, node, len);
    if (rc < 0)
        ProcessException(rc, kErrorGroup, node->GetInstruction());
    // The next instruction starts unsteered.
    m_port->EnableWriteData(0, false);
    // SteerStaplTdo raises this flag for a single read. It is lowered on the failure path too, so
    // that it can't carry over into the next instruction.
    if (Stapl())
        m_port->StaplFlags().capture = false;
    return rc;
}

// Picks the write-data mode from how the operand's text begins, not from its value. A null operand
// counts as empty text, and a text that matches no branch leaves the mode as it was.
// "EFuseArray_TDI" needs its own test because it doesn't begin with "FuseArray_TDI".
void SvpRunner::SteerTdi(const char* tdiText)
{
    const std::string_view tdi = tdiText != nullptr ? tdiText : "";
    if (StartsWith(tdi, "FuseArray_TDI") || StartsWith(tdi, "TDIArray"))
        m_port->EnableWriteData(1, true);
    else if (StartsWith(tdi, "EFuseArray_TDI") &&
             (m_port->IsWriteSSPITKE() || m_port->IsWriteI2CTKE() || m_port->IsWriteSlimTKE()))
        m_port->EnableWriteData(1, true);
    else if (StartsWith(tdi, "Address[") && ((m_port->IsWriteTKE() && m_port->IsTKEExecuteRepeat()) ||
                                             m_port->IsWriteSlimTKE() || m_port->IsWriteI2CTKE()))
        m_port->EnableWriteData(3, true);
}

void SvpRunner::SteerTdo(const char* tdoText)
{
    // The name may stand anywhere in the text, so "EFuseArray_TDI" passes this test as well.
    if (tdoText == nullptr || std::string_view(tdoText).find("FuseArray_TDI") == npos)
        return;
    const char* operation = m_port->GetOperationName();
    const bool listed = IsEmbeddedProgramVerify(operation != nullptr ? operation : "");
    const bool tke = m_port->IsWriteTKE();
    const bool repeat = tke && m_port->IsTKEExecuteRepeat();
    // A listed operation gets mode 2 on when repeating under TKE, mode 0 off under TKE without
    // repeat, and mode 2 off without TKE. For other operations the on and off cases of mode 2
    // swap, and TKE without repeat changes nothing.
    if (listed) {
        if (repeat)
            m_port->EnableWriteData(2, true);
        else
            m_port->EnableWriteData(tke ? 0 : 2, false);
    } else if (repeat) {
        m_port->EnableWriteData(2, false);
    } else if (!tke) {
        m_port->EnableWriteData(2, true);
    }
}

// Returns true when the address block has been written in place of the scan, and the caller must
// then shift nothing more. On false the flags are set and the scan goes on as usual.
bool SvpRunner::SteerStaplTdi(const char* tdiText, int len)
{
    const std::string_view tdi = tdiText != nullptr ? tdiText : "";
    svpport::StaplFlags& flags = m_port->StaplFlags();
    const std::string name = BracketName(tdi);
    const bool local = !name.empty() && searchSTAPLLocalVariableList(name);
    // "EFuseArray_TDI" contains "FuseArray_TDI", so it has to be excluded explicitly in this
    // substring search.
    if ((Contains(tdi, "FuseArray_TDI") && !Contains(tdi, "EFuseArray_TDI")) || Contains(tdi, "TDIArray")) {
        m_port->EnableWriteData(1, true);
        if (local) {
            m_port->SetSTAPLFuseOutputType(true, name.c_str());
            flags.isTDI = true;
        }
        // Inside a repeat the operand counts as a variable even if no declared name was found in
        // its brackets.
        if (flags.repeat)
            flags.isTDI = true;
    } else if (Contains(tdi, "Address[")) {
        // The program picks the address of its row itself, from the array
        // the row-pointer setting declared.
        if (searchSTAPLLocalVariableList("Address")) {
            WriteStaplAddressBlock(len);
            return true;
        }
        flags.isTDI = false;
    } else if (Contains(tdi, "Address_CFG[")) {
        if (local) {
            m_port->SetSTAPLFuseOutputType(true, name.c_str());
            flags.isTDI = true;
        }
    } else {
        // Assigned in both directions, so an ordinary operand also clears what an earlier scan
        // left in the flag.
        flags.isTDI = StartsWith(tdi, "Saved");
    }
    return false;
}

// Returns a negative code on error, 1 when the address block has already stood in for the scan,
// and 0 when the scan is still to be written. The text must not be null, as a string_view is built
// from it directly.
int SvpRunner::SteerStaplTdo(uint16_t opcode, const char* tdoText, int len)
{
    const std::string_view tdo = tdoText;
    svpport::StaplFlags& flags = m_port->StaplFlags();
    if (!StartsWith(tdo, "FuseArray_TDI")) {
        if (Contains(tdo, "Address[") && searchSTAPLLocalVariableList("Address")) {
            WriteStaplAddressBlock(len);
            return 1;
        }
        flags.isTDO = opcode == S::kSDR && StartsWith(tdo, "Saved");
        // A read keeps what it shifts out, as a live run does: into the
        // array the program declared for it (one row of the scan's length),
        // never compared with zeros. Without such an array the program
        // cannot hold the read.
        if (!flags.isTDO && CapturesInto(opcode) && !StartsWith(tdo, "Usercode_TDI")) {
            const std::string name(Trim(tdo.substr(0, tdo.find('['))));
            const StaplVariable* v = FindStaplVariable(name);
            // A BSDR length counts groups of eight bits: a length of 16 needs an array of 128. The
            // product is formed in long long so it can't overflow.
            const long long bits = opcode == S::kBSDR ? 8LL * len : len;
            // The array must be a stream, carry the current suffix and have exactly this many
            // bits; a longer array is refused too.
            if (v == nullptr || v->kind != StaplVariable::Stream || v->suffix != VarSuffix() || bits != v->length)
                return kErrStaplCapture;
            flags.capture = true;
        }
        return 0;
    }
    const char* operation = m_port->GetOperationName();
    // Only the plain list is consulted here, so a name with an "I2C " or "Slave SPI " prefix
    // counts as not listed and enables the mode.
    m_port->EnableWriteData(2, !IsProgramVerify(operation != nullptr ? operation : ""));
    const std::string name = BracketName(tdo);
    if (!name.empty() && searchSTAPLLocalVariableList(name)) {
        m_port->SetSTAPLFuseOutputType(true, name.c_str());
        flags.isTDO = true;
    }
    if (flags.repeat)
        flags.isTDO = true;
    return 0;
}

// Steers the port from the operand texts, evaluates the operands into streams, issues the scan for
// the opcode, and then either stores the bits read or, with a DMASK, writes the merged row in a
// second scan. MASK and CMASK are looked at only when there is a TDO operand.
int SvpRunner::ShiftAndCapture(uint16_t opcode, SVPFileStructure* node, int len)
{
    const char* tdiText = node->GetTDI();
    const char* tdoText = node->GetTDO();
    const bool stapl = Stapl();
    if (stapl && SteerStaplTdi(tdiText, len))
        return 0;
    if (!stapl)
        SteerTdi(tdiText);
    RowDataStream tdi;
    if (const int rc = m_calc.GetBitStream(tdiText, &tdi); rc < 0)
        return rc;

    std::unique_ptr<RowDataStream> tdo;
    std::unique_ptr<RowDataStream> mask;
    std::unique_ptr<RowDataStream> cmask;
    if (tdoText != nullptr) {
        if (stapl) {
            // A result of 1 means the work is done, so it becomes success for the caller; only
            // negative codes travel on.
            if (const int steered = SteerStaplTdo(opcode, tdoText, len); steered != 0)
                return steered < 0 ? steered : 0;
        }
        if (!stapl)
            SteerTdo(tdoText);
        tdo = std::make_unique<RowDataStream>();
        if (ReadsExpected(opcode)) {
            if (const int rc = m_calc.GetBitStream(tdoText, tdo.get()); rc < 0)
                return rc;
        } else {
            ZeroStream(*tdo, len);
        }
        if (const char* maskText = node->GetMASK()) {
            mask = std::make_unique<RowDataStream>();
            if (const int rc = m_calc.GetBitStream(maskText, mask.get()); rc < 0)
                return rc;
            // The empty mask is tested first, which keeps a zero length from becoming the length
            // IsAllOneMASKField remembers. Dropping the mask makes the scan run as if none was
            // given.
            if (mask->m_nBitLength == 0 || IsAllOneMASKField(mask.get()))
                mask.reset();
        }
        if (const char* cmaskText = node->GetCMASK()) {
            cmask = std::make_unique<RowDataStream>();
            if (const int rc = m_calc.GetBitStream(cmaskText, cmask.get()); rc < 0)
                return rc;
        }
    }
    std::unique_ptr<RowDataStream> dmask;
    if (const char* dmaskText = node->GetDMASK()) {
        dmask = std::make_unique<RowDataStream>();
        if (const int rc = m_calc.GetBitStream(dmaskText, dmask.get()); rc < 0)
            return rc;
        // The scan reads what the masked write is to keep.
        tdo = std::make_unique<RowDataStream>();
        // Replaces any stream made for a TDO operand, so the first pass has a full-length buffer
        // to read into.
        ZeroStream(*tdo, len);
    }

    // An exclusive scan keeps none of its bits: in a program it compares
    // nothing either (its zeros are no expected value).
    if (stapl && (opcode == S::kESIR || opcode == S::kESDR))
        tdo.reset();
    int rc = 0;
    // A verify inside a TRY being written jumps to the TRY's failure label.
    if (stapl && opcode == S::kSDR_VERIFY && !m_staplTryLabels.empty())
        ++m_staplTryVerifies;
    const int label = StaplScanLabel();
    const auto scan = [&](PortScan kind, RowDataStream* m) {
        return m_port->Scan(kind, len, &tdi, tdo.get(), m, tdiText, tdoText, label);
    };
    switch (opcode) {
    case S::kSIR: rc = scan(PortScan::SIR, mask.get()); break;
    case S::kSDR:
        rc = dmask ? m_port->SDRwDMASK(len, &tdi, tdo.get(), dmask.get()) : scan(PortScan::SDR, mask.get());
        break;
    case S::kSIR_VERIFY: rc = scan(PortScan::SIRVerify, mask.get()); break;
    case S::kSDR_VERIFY:
        // CMASK takes the place of MASK when both are given. The port's flag is raised around this
        // one scan only, so a later verify isn't handled as a CMASK one.
        if (cmask) {
            m_port->SetSDRVerifywCMASK(true);
            rc = scan(PortScan::SDRVerify, cmask.get());
            m_port->SetSDRVerifywCMASK(false);
        } else {
            rc = scan(PortScan::SDRVerify, mask.get());
        }
        break;
    case S::kESIR: rc = scan(PortScan::SIRExclusive, mask.get()); break;
    case S::kESDR: rc = scan(PortScan::SDRExclusive, mask.get()); break;
    case S::kESIR_VERIFY: rc = scan(PortScan::SIRExclusiveVerify, mask.get()); break;
    case S::kESDR_VERIFY: rc = scan(PortScan::SDRExclusiveVerify, mask.get()); break;
    case S::kLSDR: rc = scan(PortScan::SDRLoopVerify, mask.get()); break;
    case S::kBSDR: rc = scan(PortScan::BSDR, mask.get()); break;
    case S::kBSDR_VERIFY: rc = scan(PortScan::BSDRVerify, mask.get()); break;
    default: return kErrSyntax;
    }

    // The second pass merges from what the first one read, so any nonzero code from the first,
    // positive ones included, ends the instruction before anything is merged.
    if (dmask && opcode == S::kSDR) {
        if (rc != 0)
            return rc;
        return SecondDmaskScan(len, tdi, *dmask, *tdo, mask.get());
    }
    // tdo can't be null here: it was created with the TDO operand, and only the exclusive opcodes,
    // which CapturesInto excludes, drop it again.
    if (CapturesInto(opcode) && tdoText != nullptr) {
        if (const int captured = CaptureIntoRow(tdoText, *tdo); captured < 0)
            return captured;
    }
    return rc;
}

// Splits an operand such as "Name[5]" into a field name and an index expression, then copies the
// scanned bits into that row.
int SvpRunner::CaptureIntoRow(const char* tdoText, const RowDataStream& captured)
{
    const std::string_view text = tdoText;
    const std::size_t open = text.find('[');
    std::string name(Trim(text.substr(0, open)));
    int index = -1;
    if (open != npos) {
        const std::size_t close = text.find(']', open);
        const std::string indexText(Trim(text.substr(open + 1, close == npos ? npos : close - open - 1)));
        if (const int rc = m_calc.GetIntegerOperand(indexText.c_str(), &index); rc < 0)
            return rc;
    }
    SVFDataField* field = SearchDataField(name);
    if (field == nullptr)
        return kErrName;
    // Only an index above zero selects a row by number. Zero, a negative index and an operand
    // without brackets all mean the field's current row.
    BByteBuffer* row = index > 0 ? field->GetRow(index) : field->GetCurrentRow();
    if (row == nullptr)
        return kErrNoRow;
    // Right-aligned: bit 0 of the scan lands on bit 0 of the row.
    const int rowBytes = svprunner::ByteCount(*row);
    const int bytes = svprunner::ByteCount(captured);
    // Copies from the low end and stops at the shorter side. With a 3-byte row and a 2-byte scan,
    // row bytes 2 and 1 are written and byte 0 keeps its old content; a longer scan loses its
    // upper bytes.
    for (int i = 0; i < rowBytes && i < bytes; ++i)
        row->WriteData(rowBytes - 1 - i, captured.ReadData(bytes - 1 - i));
    return 0;
}

// Builds the row to write from both sources: where a DMASK bit is 1 the new TDI bit is used, where
// it is 0 the bit just read is kept. Pending LVDS pairs need the bitwise route, since one cell's
// value then depends on another's.
int SvpRunner::SecondDmaskScan(int len, const RowDataStream& tdi, const RowDataStream& dmask,
                               const RowDataStream& captured, RowDataStream* mask)
{
    const int n = static_cast<int>((static_cast<long long>(len) + 7) / 8);
    std::vector<unsigned char> merged(static_cast<std::size_t>(n), 0);
    if (m_lvdsPairs.empty()) {
        for (int i = 0; i < n; ++i) {
            const unsigned char d = AlignedByte(dmask, n, i);
            // With TDI A5, DMASK 0F and 3C read back, the byte becomes 05 | 30 = 35 in hex.
            merged[static_cast<std::size_t>(i)] =
                static_cast<unsigned char>((AlignedByte(tdi, n, i) & d) | (AlignedByte(captured, n, i) & ~d));
        }
    } else {
        const long long bits = 8LL * n;
        for (long long k = 0; k < bits; ++k) {
            if (BitAt(dmask, n, k)) {
                SetBit(merged, k, BitAt(tdi, n, k));
                continue;
            }
            const bool read = BitAt(captured, n, k);
            SetBit(merged, k, read);
            for (CLVDS& pair : m_lvdsPairs) {
                if (pair.positiveCell == k) {
                    // Only a positive cell that is kept updates its pair here; one selected by the
                    // DMASK leaves the pair's value as it was on entry.
                    pair.value = !read;
                    break;
                }
            }
        }
        // The negative cell of each pair drives the opposite of its positive cell.
        std::vector<unsigned char> result = merged;
        // Needs its own pass, because a negative cell may lie at a lower bit than its positive
        // cell, whose value would not be known yet. It overrides the merged bit whatever the DMASK
        // says.
        for (long long k = 0; k < bits; ++k) {
            for (const CLVDS& pair : m_lvdsPairs) {
                if (pair.negativeCell == k) {
                    SetBit(result, k, pair.value);
                    break;
                }
            }
        }
        merged = std::move(result);
        // The pairs serve one masked scan; left in place, they would alter the next one.
        m_lvdsPairs.clear();
    }
    RowDataStream next;
    next.AppendBytes(merged.data(), merged.size());
    // The merged bytes are rounded up to whole bytes, so the exact scan length is set apart from
    // them.
    next.m_nBitLength = len;
    return m_port->SDRwDMASK(len, &next, nullptr, mask);
}

// Answers true only for an all-ones mask whose length equals that of the mask checked before it.
// The first mask of a new length is therefore kept even if it is all ones, and the result depends
// on the order of calls.
bool SvpRunner::IsAllOneMASKField(const RowDataStream* mask)
{
    // SVF keeps every MASK.
    if (m_port->IsWriteSVF())
        return false;
    const int n = mask->m_nBitLength;
    if (n != m_lastMaskLength) {
        m_lastMaskLength = n;
        return false;
    }
    const int bytes = static_cast<int>((static_cast<long long>(n) + 7) / 8);
    for (int i = 0; i < bytes; ++i) {
        unsigned need = 0xFF;
        // The top byte may be only partly used, and its spare bits must not count. For 10 bits
        // there are 2 bytes, and byte 0 needs just (1 << 2) - 1 = 3.
        if (i == 0 && n % 8 != 0)
            need = (1u << (n % 8)) - 1;
        if ((AlignedByte(*mask, bytes, i) & need) != need)
            return false;
    }
    return true;
}
