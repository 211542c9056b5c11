/*
 * Evaluates the fields of a programming flow and judges what a device returns. A step builds its
 * update or capture strings field by field through Evaluate, which reads data rows and changes
 * variables; Render later gives the stored values without doing so again. ProcessCapture cuts the
 * captured bits by the same field widths, compares them, writes output rows and feeds the flow's
 * CRC. The copy constructors keep a copied flow independent of its source, and the last two
 * functions convert between bit strings and cable streams.
 */
#include "ieee1532/BsFlow.h"

#include "cable/BitStream.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsNames.h"
#include "ieee1532/BsState.h"
#include "ieee1532/BsStateMachine.h"

// Sorts a value by what it needs: 0 nothing, 1 literal, 2 input, 3 input and output, 4 variable, 5
// variable set to a literal, 6 and 7 variable filled from input, without and with output, 8
// variable changed by arithmetic. A literal wins over the operator, so a variable with literal FF
// and kOpAdd is class 5.
int BsFieldValue::GetClass() const
{
    const bool text = !literal.empty();
    if (variable) {
        if (text)
            return 5;
        if (op == kOpNone)
            return 4;
        if (op == kOpInput)
            return 6;
        if (op == kOpInputOutput)
            return 7;
        // Relies on the arithmetic operators having consecutive values from kOpAdd to
        // kOpShiftLeft.
        if (op >= kOpAdd && op <= kOpShiftLeft)
            return 8;
        return 0;
    }
    if (text)
        return 1;
    if (op == kOpInput)
        return 2;
    if (op == kOpInputOutput)
        return 3;
    return 0;
}

namespace {

BsBitString VariableValue(const BsVariable& v)
{
    return BsBitString::FromHex(v.value).Resize(v.width);
}

} // namespace

// Has side effects: it moves the data sequence, stores variables and sets bitsRead. Calling it
// twice for one field would use up a second row or apply the arithmetic twice.
BsBitString BsFieldValue::Evaluate(const BsActionStep& step, int width, uint8_t& selectPending, BsFsmDataSequence* data)
{
    const int cls = GetClass();
    // Every reading class selects or advances, so that the rows go as the
    // consistency check counts them.
    if (cls == 2 || cls == 3 || cls == 6 || cls == 7) {
        if (!data)
            throw BsErrorNoContext();
        // The first read of a block selects the rows of its kind, later ones advance. Two reading
        // fields in a block of three passes make one Select and five calls of Next.
        if (selectPending) {
            data->Select(step.flow->dataName, width, step.block->kind);
            selectPending = 0;
        } else {
            try {
                data->Next();
            } catch (const BsErrorNotAnyMore&) {
                // the value is taken from wherever the sequence stands
            }
        }
    }
    BsBitString value;
    switch (cls) {
    case 1: value = BsBitString::FromHex(literal); break;
    case 2:
    case 3:
    case 6:
    case 7: {
        if (!data)
            throw BsErrorNoContext();
        // Set before each read because fields that share the sequence can differ in width.
        data->SetWidth(width);
        const std::unique_ptr<BsState> row(data->CurrentState());
        value = row->GetUpdateBits();
        // Render takes classes 2 and 3 from here, as they have no variable to keep the value.
        bitsRead = value;
        if (cls >= 6)
            variable->value = value.Hex();
        break;
    }
    case 4: value = VariableValue(*variable); break;
    case 5:
        variable->value = literal;
        value = VariableValue(*variable);
        break;
    case 8:
        // The arithmetic works at the variable's width and the result is stored, so it carries
        // over to the next pass: 0F plus 1 leaves 10 in an 8-bit variable. Only the returned value
        // is fitted to the field.
        value = VariableValue(*variable);
        switch (op) {
        case kOpAdd: value.Add(operand); break;
        case kOpSubtract: value.Subtract(operand); break;
        case kOpComplement: value.Invert(); break;
        case kOpShiftRight: value.ShiftRight(operand); break;
        case kOpShiftLeft: value.ShiftLeft(operand); break;
        default: break;
        }
        variable->value = value.Hex();
        break;
    default: break;
    }
    return value.Resize(width);
}

BsBitString BsFieldValue::Render(int width) const
{
    BsBitString value;
    switch (GetClass()) {
    case 1: value = BsBitString::FromHex(literal); break;
    case 2:
    case 3: value = bitsRead; break;
    case 4:
    case 5:
    case 6:
    case 7:
    // The variable already holds the outcome of Evaluate, so neither the literal nor the operator
    // is applied again.
    case 8: value = VariableValue(*variable); break;
    default: break;
    }
    return value.Resize(width);
}

// True for output through an operator or through mode 2. The state machine looks up an output item
// only for blocks where this holds for some activity.
bool BsActivity::ProducesOutput() const
{
    for (const BsUpdateField& u : updates)
        if (u.value.op == kOpOutput || u.value.op == kOpInputOutput)
            return true;
    for (const BsCaptureField& c : captures)
        if (c.expected.op == kOpOutput || c.expected.op == kOpInputOutput || c.mask.op == kOpOutput ||
            c.mask.op == kOpInputOutput || c.expectedMode == 2 || c.maskMode == 2)
            return true;
    return false;
}

bool BsActivity::HasCrcCapture() const
{
    // The link serves as a mark here; the CRC itself is updated through the flow.
    for (const BsCaptureField& c : captures)
        if (c.crcLink)
            return true;
    return false;
}

BsFlowBlock::BsFlowBlock(const BsFlowBlock& other)
    : kind(other.kind), effectiveCount(other.effectiveCount), declaredCount(other.declaredCount),
      activities(BsCopyList(other.activities))
{
}

const char* BsFlowBlock::GetName() const
{
    return kind == 0 ? "INITIALIZE" : kind == 1 ? "REPEAT" : "TERMINATE";
}

int BsFlowBlock::CountDataInputs() const
{
    // Counts the reads of one pass. An update field adds one if it reads; a capture field adds one
    // whether its expected value, its mask or both read.
    const auto reads = [](const BsFieldValue& v) { return v.op == kOpInput || v.op == kOpInputOutput; };
    int n = 0;
    for (const auto& a : activities) {
        for (const BsUpdateField& u : a->updates)
            n += reads(u.value) ? 1 : 0;
        for (const BsCaptureField& c : a->captures)
            n += (reads(c.expected) || reads(c.mask)) ? 1 : 0;
    }
    return n;
}

bool BsFlowBlock::ProducesOutput() const
{
    for (const auto& a : activities)
        if (a->ProducesOutput())
            return true;
    return false;
}

BsFlow::BsFlow(std::string name, std::string dataName, int32_t unprocessed, int32_t exitOnError)
    : name(std::move(name)), dataName(std::move(dataName)), unprocessed(unprocessed), exitOnError(exitOnError)
{
}

BsFlow::BsFlow(const BsFlow& other)
    : BObject(other), name(other.name), dataName(other.dataName), unprocessed(other.unprocessed),
      exitOnError(other.exitOnError),
      variables(BsCopyList(other.variables)), blocks{BsFlowBlock(other.blocks[0]), BsFlowBlock(other.blocks[1]),
                                                     BsFlowBlock(other.blocks[2])},
      crcFlag(other.crcFlag), dataCrc(other.dataCrc)
{
    // The copied fields point at the source's variables and CRC word; move
    // them to this flow's own.
    const auto relink = [this](BsFieldValue& v) {
        // Looked up by name in this flow's list, which the initializers have already copied.
        // Without this, evaluating the copy would change the source's variables.
        if (v.variable)
            v.variable = FindVariable(v.variable->name);
    };
    for (BsFlowBlock& b : blocks)
        for (auto& a : b.activities) {
            for (BsUpdateField& u : a->updates)
                relink(u.value);
            for (BsCaptureField& c : a->captures) {
                relink(c.expected);
                relink(c.mask);
                // Fields without a link must stay without one, since a set link is what marks a
                // CRC field.
                if (c.crcLink)
                    c.crcLink = &dataCrc;
            }
        }
}

BsVariable* BsFlow::FindVariable(const std::string& variable) const
{
    for (const auto& v : variables)
        if (BsSameName(v->name, variable))
            return v.get();
    return nullptr;
}

// The steps are left out, so a copied action has none until they are built for it; the state
// machine does that in Reset.
BsAction::BsAction(const BsAction& other)
    : BObject(other), name(other.name), dataName(other.dataName), proprietary(other.proprietary),
      procedures(other.procedures)
{
}

bool BsActionStep::BuildUpdateData(BsBitString& update, uint8_t& selectPending, BsFsmDataSequence* data) const
{
    // Appends, so the caller passes an empty string. The field order is also the order in which
    // data rows are used up.
    for (BsUpdateField& f : activity->updates)
        update.Append(f.value.Evaluate(*this, f.width, selectPending, data));
    return true;
}

// Builds six parallel strings with one stretch of bits per field. A 4-bit field expecting A, with
// no mask, output or CRC, adds 1010 to expected, 1111 to mask, 0000 to outSelect, outMask and
// crcSelect, and 1111 to crcMask.
bool BsActionStep::BuildCaptureData(BsBitString& expected, BsBitString& mask, BsBitString& outSelect,
                                    BsBitString& outMask, BsBitString& crcSelect, BsBitString& crcMask,
                                    uint8_t& selectPending, BsFsmDataSequence* data) const
{
    bool anyExpected = false;
    for (BsCaptureField& f : activity->captures) {
        const int w = f.width;
        const BsBitString ones(w, '1');
        const BsBitString zeros(w, '0');
        const bool hasExpected = !f.expected.IsEmpty();
        anyExpected = anyExpected || hasExpected;
        // Evaluated before the mask because both may read data, and the rows must be taken in this
        // order.
        expected.Append(hasExpected ? f.expected.Evaluate(*this, w, selectPending, data) : zeros);
        const bool toOutput = f.expectedMode == 2 || f.maskMode == 2;
        if (f.mask.IsEmpty()) {
            mask.Append(hasExpected ? ones : zeros);
            outSelect.Append(toOutput ? ones : zeros);
            outMask.Append(toOutput ? ones : zeros);
            crcSelect.Append(f.crcLink ? ones : zeros);
            crcMask.Append(ones);
        } else {
            const BsBitString m = f.mask.Evaluate(*this, w, selectPending, data);
            // A field without an expected value gets a zero mask, so its bits are not compared,
            // while the mask's own data read has still taken place.
            mask.Append(hasExpected ? m : zeros);
            if (f.maskMode == 2) {
                outSelect.Append(ones);
                outMask.Append(m);
            } else {
                outSelect.Append(f.expectedMode == 2 ? ones : zeros);
                outMask.Append(f.expectedMode == 2 ? ones : zeros);
            }
            crcSelect.Append(f.crcLink ? ones : zeros);
            crcMask.Append(f.crcLink ? m : zeros);
        }
    }
    // An empty string tells the state machine that nothing is expected, so it leaves out the
    // usercode and preload. The other five keep their full length.
    if (!anyExpected)
        expected = BsBitString();
    return true;
}

void BsActionStep::AppendOutputRow(BsIscDataBlock* item, const BsBitString& bits) const
{
    // The block kind doubles as the group number, so rows go to the same three groups that
    // GetOutputData looks through. Without an item the row is dropped.
    if (item && block->kind >= 0 && block->kind <= 2)
        item->AppendRow(block->kind, bits.Hex());
}

void BsActionStep::WriteUpdateOutputs(BsIscData*, BsIscDataBlock* item) const
{
    for (const BsUpdateField& f : activity->updates) {
        const int cls = f.value.GetClass();
        // Only values that are both read and output are written here. Render returns what Evaluate
        // stored, so BuildUpdateData must have run first.
        if (cls == 3 || cls == 7)
            AppendOutputRow(item, f.value.Render(f.width));
    }
}

// Returns whether the compared bits match. A mismatch does not end the loop, so the remaining
// fields still deliver their output rows and CRC bits.
bool BsActionStep::ProcessCapture(const BsBitString& captured, BsIscData*, BsIscDataBlock* item) const
{
    int offset = 0;
    bool match = true;
    const bool crc = activity->HasCrcCapture();
    BsBitString crcMask, crcSelect;
    for (const BsCaptureField& f : activity->captures) {
        const int w = f.width;
        // A capture shorter than the fields is clamped and resized, so the operations below work
        // on strings of equal width.
        const BsBitString r = captured.Substring(std::min(offset, captured.Length()), w).Resize(w);
        const bool hasExpected = !f.expected.IsEmpty();
        const BsBitString s = hasExpected ? f.expected.Render(w) : BsBitString(w, '0');
        const int sClass = f.expected.GetClass();
        if (hasExpected && (sClass == 3 || sClass == 7))
            AppendOutputRow(item, s);
        if (f.expectedMode == 2)
            AppendOutputRow(item, r);
        const BsBitString k = f.mask.IsEmpty() ? BsBitString(w, '1') : f.mask.Render(w);
        const int kClass = f.mask.GetClass();
        if (!f.mask.IsEmpty() && (kClass == 3 || kClass == 7))
            AppendOutputRow(item, k);
        if (crc)
            crcMask.Append(k);
        // Keeps the differing bits that the mask lets through: captured 1010 against 1000 differs
        // in 0010, and mask 1101 clears that, so the field matches. Without an expected value s is
        // zero, and d is the masked capture.
        const BsBitString d = r.Xored(s).And(k);
        if (d.NotAllEqual(0) && !d.IsEmpty() && hasExpected)
            match = false;
        if (f.maskMode == 2)
            AppendOutputRow(item, d);
        if (crc)
            crcSelect.Append(BsBitString(w, f.crcLink ? '1' : '0'));
        offset += w;
    }
    if (crc) {
        const BsBitString b = captured.Anded(crcMask);
        const int n = b.Length();
        const int sel = crcSelect.Length();
        // Bit 0 is the last character. With crcSelect 0011 and masked bits 1010 the CRC takes 0,
        // then 1, and the two upper bits are passed over.
        for (int k = 0; k < n && k < sel; ++k) { // from bit 0 upward
            if (crcSelect.At(sel - 1 - k) == '1')
                flow->dataCrc.Shift(b.At(n - 1 - k) == '1' ? 1u : 0u);
        }
        flow->crcFlag = 1;
    }
    return match;
}

// Stream bit k becomes character n-1-k, so the bit shifted first ends up last in the text. Ten
// bits held in the bytes 01 and 02 give 1000000001.
BsBitString BsBitStringFromStream(jtagShiftBitStream& stream)
{
    const int n = stream.GetBufferBitSize();
    std::string text(static_cast<size_t>(n > 0 ? n : 0), '0');
    // Reading must start at the first byte, wherever earlier use of the stream left its index.
    stream.ResetIndex();
    unsigned char byte = 0;
    for (int k = 0; k < n; ++k) {
        if (k % 8 == 0)
            byte = stream.SequentialRead();
        if ((byte >> (k % 8)) & 1)
            text[static_cast<size_t>(n - 1 - k)] = '1';
    }
    return BsBitString(text, 2);
}

// The reverse of BsBitStringFromStream: 1000000001 becomes the bytes 01 and 02. The caller owns
// the stream.
std::unique_ptr<jtagShiftBitStream> BsStreamFromBitString(const BsBitString& bits)
{
    auto stream = std::make_unique<jtagShiftBitStream>();
    const int n = bits.Length();
    stream->InitBuffer(n);
    stream->ResetIndex();
    unsigned char byte = 0;
    for (int k = 0; k < n; ++k) {
        if (bits.At(n - 1 - k) == '1')
            byte = static_cast<unsigned char>(byte | (1u << (k % 8)));
        // A byte is written when full or at the last bit, so a length that is no multiple of 8
        // ends in a byte with zero upper bits. An empty string writes nothing.
        if (k % 8 == 7 || k == n - 1) {
            stream->SequentialWrite(byte);
            byte = 0;
        }
    }
    return stream;
}
