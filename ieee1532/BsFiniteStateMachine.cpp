/*
 * Walks one device through the steps of the selected action and yields a state for the position
 * reached. The order of calls is SelectAction, Reset, then Next and CurrentState in turn, with
 * Capture after a capture shift and TrackEnable after an instruction shift. Next moves the
 * position made of step, phase and repeat, and Step then prepares the bits that CurrentState
 * wraps. Data rows come from a sequence over the ISC data file, and captured or computed rows go
 * to an output object made on first use. The bypass methods supply the bits for a device that sits
 * a step out.
 */
#include "ieee1532/BsFiniteStateMachine.h"

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsNames.h"

// The model is copied, but the data object is only pointed to and is read again in Reset, so it
// must outlive the machine. Without data there is no sequence, and evaluating a field that reads
// data throws BsErrorNoContext.
BsFiniteStateMachine::BsFiniteStateMachine(const BsDevice& model, const BsIscData* data)
    : m_model(std::make_unique<BsDevice>(model)), m_data(data)
{
    if (data)
        m_sequence = std::make_unique<BsFsmDataSequence>(*data);
}

BsFiniteStateMachine::~BsFiniteStateMachine() = default;

void BsFiniteStateMachine::SelectAction(int index)
{
    BsIscExtension* isc = m_model->GetIscExtension();
    if (!isc || index < 0 || index >= static_cast<int>(isc->GetActions().size()))
        throw BsErrorBadParameter();
    // Points into the machine's own model copy, so it stays usable only while that action list is
    // left alone.
    m_action = isc->GetActions()[static_cast<size_t>(index)].get();
    m_actionIndex = index;
}

void BsFiniteStateMachine::SetPreload(int length, const std::string& hex)
{
    m_preload = BsBitString::FromHex(hex).Resize(length);
}

void BsFiniteStateMachine::SetUsercode(int length, const std::string& bits)
{
    m_usercode = BsBitString(bits, 2).Resize(length);
}

void BsFiniteStateMachine::SetProcedureOption(int position, int option)
{
    // Needs SelectAction first. The option takes effect at the next Reset, which builds the steps,
    // and an option from the data file may replace it there.
    if (!m_action || position < 0 || position >= static_cast<int>(m_action->procedures.size()))
        throw BsErrorBadParameter();
    m_action->procedures[static_cast<size_t>(position)].chosenOption = static_cast<uint8_t>(option);
}

void BsFiniteStateMachine::Reset()
{
    if (!m_action)
        throw BsErrorNotAnyMore();
    BsIscExtension& isc = *m_model->GetIscExtension();
    if (m_data) {
        // The options the ISC data file gives override the caller's.
        for (const auto& action : isc.GetActions())
            for (BsProcRef& ref : action->procedures) {
                std::string option;
                try {
                    option = m_data->GetProcedureOption(ref.name, ref.dataName, action->name);
                } catch (const BsErrorNotFound&) {
                    // The file gives no option for this procedure, so the one already chosen
                    // stays. An option word outside the four below has the same effect.
                    continue;
                }
                if (BsSameName(option, "ON"))
                    ref.chosenOption = 3;
                else if (BsSameName(option, "OFF"))
                    ref.chosenOption = 4;
                else if (BsSameName(option, "OPTIONAL"))
                    ref.chosenOption = 2;
                else if (BsSameName(option, "RECOMMENDED"))
                    ref.chosenOption = 1;
            }
    }
    // The options must be settled before the steps are built, and the loops further down need the
    // new steps.
    isc.BuildActionSteps(m_actionIndex);
    // Step -1 means before the first state: CurrentState answers with the initial state until Next
    // is called.
    m_step = -1;
    m_phase = -1;
    m_repeat = 1;
    m_selectPending = 1;
    m_trapPending = 0;
    m_output.reset();
    // The item belongs to the output object just released, so the pointer must go with it.
    m_outputItem = nullptr;
    m_iscMode = 0;
    m_bypassInstruction = 0;
    m_lastInstruction.clear();
    m_crcMismatch = false;
    for (const auto& step : m_action->steps) {
        step->done = 0;
        step->flow->dataCrc.Set(0);
        step->flow->crcFlag = 0;
    }
    if (m_action->steps.empty())
        throw BsErrorNotAnyMore();
}

// Walks back to the nearest step marked as the first of a block: from step 7 in a block that
// starts at 5 it passes 6 and stops at 5. m_selectPending is left alone, so a repeat goes on with
// the next data rows instead of selecting them anew.
void BsFiniteStateMachine::BackToBlockStart()
{
    int s = m_step;
    while (s > 0 && !m_action->steps[static_cast<size_t>(s)]->firstOfBlock)
        --s;
    m_step = s;
    m_phase = 0;
    ++m_repeat;
}

// Moves to the next step, or back to the block's start while passes remain. With steps 3 to 5 in a
// block of count 2, leaving step 5 at repeat 1 leads to step 3 at repeat 2; leaving it again leads
// to step 6 at repeat 1. A count of 0 still gives one pass, since the steps are entered before the
// count is looked at.
void BsFiniteStateMachine::AdvanceStep()
{
    const int n = static_cast<int>(m_action->steps.size());
    const int loop = CurrentStep().block->effectiveCount;
    if (m_step == n - 1) {
        // Thrown before a member changes, so the machine stays on its last position.
        if (m_repeat >= loop)
            throw BsErrorNotAnyMore();
        BackToBlockStart();
        return;
    }
    const bool nextStartsBlock = m_action->steps[static_cast<size_t>(m_step + 1)]->firstOfBlock != 0;
    if (m_repeat >= loop) {
        if (nextStartsBlock) {
            m_repeat = 1;
            // A new block reads its own group of rows, so its first reading field has to select
            // instead of advance.
            m_selectPending = 1;
        }
        ++m_step;
        m_phase = 0;
        return;
    }
    if (nextStartsBlock) {
        BackToBlockStart();
        return;
    }
    ++m_step;
    m_phase = 0;
}

void BsFiniteStateMachine::Next()
{
    if (!m_action || m_action->steps.empty())
        throw BsErrorNotAnyMore();
    // Kept so that a trap can undo the move. The next call then makes the same move again and
    // passes the trap.
    const int32_t savedStep = m_step, savedPhase = m_phase, savedRepeat = m_repeat;
    const std::string savedLast = m_lastInstruction;
    const uint8_t savedSelect = m_selectPending;
    // The step index must be valid before CurrentStep is used below. Phase -1 then leads to the
    // instruction phase of step 0.
    if (m_step == -1) {
        m_phase = -1;
        m_step = 0;
    }
    const BsActivity& a = *CurrentStep().activity;
    try {
        switch (m_phase) {
        case -1:
            m_phase = 0;
            m_lastInstruction.clear();
            break;
        case 0:
            // A step without update fields skips the update phase, just as one without capture
            // fields goes from wait straight to the next step.
            m_phase = a.updates.empty() ? 2 : 1;
            m_lastInstruction.clear();
            break;
        case 1: m_phase = 2; break;
        case 2:
            if (!a.captures.empty()) {
                m_phase = 3;
                m_lastInstruction.clear();
            } else {
                AdvanceStep();
                // The reference still names the activity just left, whose instruction the device
                // holds until a new one is shifted. BypassUpdateBits needs it to size the
                // register.
                m_lastInstruction = a.instruction;
            }
            break;
        default:
            AdvanceStep();
            m_lastInstruction.clear();
            break;
        }
    } catch (const BsErrorNotAnyMore&) {
        m_step = savedStep;
        m_phase = savedPhase;
        throw;
    }
    try {
        Step();
    } catch (const Trap&) {
        m_step = savedStep;
        m_phase = savedPhase;
        // The repeat count and the select flag are restored too, because AdvanceStep may have
        // changed them on entering a new block.
        m_repeat = savedRepeat;
        m_lastInstruction = savedLast;
        m_selectPending = savedSelect;
        throw;
    }
}

// Runs after the position has moved. It first decides whether to pause at the start of a flow,
// then prepares the data of the phase.
void BsFiniteStateMachine::Step()
{
    BsActionStep& s = CurrentStep();
    const BsActivity& a = *s.activity;
    const BsFlow& f = *s.flow;
    if (m_trapPending) {
        // This is the second arrival at the same position, so the phase is prepared without a new
        // pause.
        m_trapPending = 0; // announced already
    } else {
        bool marked = false;
        if (m_sequence && !s.done && s.firstOfFlow && !f.dataName.empty() && m_phase == 0) {
            try {
                marked = m_sequence->IsMarked(f.dataName);
            } catch (const BsErrorNotFound&) {
                marked = false;
            }
        }
        const bool due = marked || (f.unprocessed == 1 && !s.done && s.firstOfFlow);
        // The done mark lasts until Reset, so repeats of the block do not pause at this step
        // again.
        if (f.unprocessed == 1 || marked)
            s.done = 1;
        if (due) {
            m_trapPending = 1;
            Trap trap;
            // Line() sees the new position here; Next moves back only after it catches the trap.
            trap.line = Line();
            throw trap;
        }
    }
    switch (m_phase) {
    case 0:
        m_update = BsBitString();
        m_expected = m_mask = m_outSelect = m_outMask = m_crcSelect = m_crcMask = BsBitString();
        m_captured.clear();
        m_usercodeInstruction = BsSameName(a.instruction, "USERCODE") ? 1 : 0;
        m_sampleInstruction = BsSameName(a.instruction, "SAMPLE") ? 1 : 0;
        break;
    case 1:
        m_update = BsBitString();
        // The fields are evaluated even when the usercode or preload replaces the result below, so
        // the data sequence still advances.
        s.BuildUpdateData(m_update, m_selectPending, m_sequence.get());
        if (m_usercodeInstruction && !m_update.IsEmpty() && !m_usercode.IsEmpty())
            m_update = m_usercode;
        // Unlike the usercode, the preload is also used when the step gave no update bits.
        if (m_sampleInstruction && !m_preload.IsEmpty())
            m_update = m_preload;
        // The item must be found before the rows are written to it.
        if (s.block->ProducesOutput())
            FindOutputItem();
        s.WriteUpdateOutputs(m_output.get(), m_outputItem);
        break;
    case 3:
        // BuildCaptureData appends to these strings, so they must start empty.
        m_expected = m_mask = m_outSelect = m_outMask = m_crcSelect = m_crcMask = BsBitString();
        s.BuildCaptureData(m_expected, m_mask, m_outSelect, m_outMask, m_crcSelect, m_crcMask, m_selectPending,
                           m_sequence.get());
        if (m_usercodeInstruction && !m_expected.IsEmpty() && !m_usercode.IsEmpty())
            m_expected = m_usercode;
        if (m_sampleInstruction && !m_expected.IsEmpty() && !m_preload.IsEmpty())
            m_expected = m_preload;
        break;
    default: break;
    }
}

void BsFiniteStateMachine::FindOutputItem()
{
    const BsFlow& f = *CurrentStep().flow;
    if (!m_output)
        m_output = std::make_unique<BsIscData>(m_model->GetEntityName());
    // A flow without a data name gets one from its own name: flow_read leads to flow_read_data.
    const std::string name = f.dataName.empty() ? f.name + "_data" : f.dataName;
    try {
        m_outputItem = &m_output->FindItem(name);
    } catch (const BsErrorNotFound&) {
        m_outputItem = &m_output->AddItem(name);
    }
}

std::unique_ptr<BsState> BsFiniteStateMachine::CurrentState()
{
    if (m_step == -1 || !m_action) {
        auto init = std::make_unique<BsDeviceState>();
        init->SetPriority(10);
        return init;
    }
    const BsActionStep& s = CurrentStep();
    const BsActivity& a = *s.activity;
    std::unique_ptr<BsDeviceState> state;
    switch (m_phase) {
    case 0:
        if (a.opcode.empty())
            throw BsErrorInternal("instruction '" + a.instruction + "' has no opcode");
        state = std::make_unique<BsDeviceState>(BsBitString(a.opcode, 2), true);
        state->SetComment(a.instruction);
        state->SetPriority(s.priority);
        break;
    case 1:
        state = std::make_unique<BsDeviceState>(m_update, false);
        state->SetPriority(20);
        break;
    case 2:
        // Negative counts and times become 0, so the wait state never carries them.
        state = std::make_unique<BsDeviceState>(a.wait.count > 0 ? a.wait.count : 0,
                                                a.wait.seconds > 0.0 ? a.wait.seconds : 0.0);
        state->SetPriority(30);
        break;
    default:
        state = std::make_unique<BsDeviceState>(m_expected, m_mask);
        // The masks hold ones outside the selected fields as well. Combining them clears those
        // bits: mask 1111 with select 0011 leaves 0011.
        state->SetOutputPair(m_outSelect, m_outMask.Anded(m_outSelect));
        state->SetCrcPair(m_crcSelect, m_crcMask.Anded(m_crcSelect));
        state->SetPriority(40);
        break;
    }
    if (s.procedureProprietary || s.actionProprietary)
        state->SetPriority(0); // exclusive: runs with no other device
    return state;
}

bool BsFiniteStateMachine::Capture(const BsBitString& bits)
{
    // Kept as text for Describe, which reports it after a mismatch.
    m_captured = bits.Hex();
    BsActionStep& s = CurrentStep();
    if (s.block->ProducesOutput())
        FindOutputItem();
    // The CRC is gathered over the passes of a flow, so it restarts only on the first pass of the
    // flow's first step.
    if (s.firstOfFlow && m_repeat == 1) {
        s.flow->dataCrc.Set(0);
        s.flow->crcFlag = 0;
    }
    return s.ProcessCapture(bits, m_output.get(), m_outputItem);
}

void BsFiniteStateMachine::Describe(BsFailureContext* context)
{
    if (m_step == -1 || !context || !m_action)
        return;
    const BsActionStep& s = CurrentStep();
    context->action = m_action->name;
    context->procedure = s.procedure->name;
    context->flow = s.flow->name;
    context->block = s.block->GetName();
    context->line = Line();
    context->repeat = m_repeat;
    context->data = s.flow->dataName;
    context->expected = m_expected.Hex();
    context->captured = m_captured;
}

int32_t BsFiniteStateMachine::Line() const
{
    if (m_step < 0 || !m_action)
        return 0;
    const BsActivity& a = *CurrentStep().activity;
    // The index is twice the phase plus 2, so the wait phase, 2, reads lines[6].
    switch (m_phase) {
    case 0: return a.lines[2];
    case 1: return a.lines[4];
    case 2: return a.lines[6];
    case 3: return a.lines[8];
    default: return 0;
    }
}

// Does nothing outside the instruction phase. The ISC mode changes only when procedure, flow and
// instruction names all match; other instructions leave it as it was.
void BsFiniteStateMachine::TrackEnable()
{
    if (m_phase != 0 || m_step < 0 || !m_action)
        return;
    // The device's own instruction is in its instruction register now.
    m_bypassInstruction = 0;
    m_lastInstruction.clear();
    const BsActionStep& s = CurrentStep();
    const std::string& instr = s.activity->instruction;
    if (BsSameName(s.procedure->name, "PROC_ENABLE") && BsSameName(s.flow->name, "FLOW_ENABLE") &&
        BsSameName(instr, "ISC_ENABLE"))
        m_iscMode = 1;
    else if (BsSameName(s.procedure->name, "PROC_DISABLE") && BsSameName(s.flow->name, "FLOW_DISABLE") &&
             BsSameName(instr, "ISC_DISABLE"))
        m_iscMode = 0;
}

// A length of 0 or less counts as unknown. The assumed length is asked for only on request, and
// the last resort is 1 so that the device still takes up a bit in the chain.
int BsFiniteStateMachine::RegisterLength(const std::string& instruction, bool assumed) const
{
    if (const BsRegister* r = m_model->FindRegisterOfInstruction(instruction); r && r->length > 0)
        return r->length;
    if (assumed) {
        const int n = m_model->GetAssumedRegisterLength(instruction);
        if (n > 0)
            return n;
    }
    return 1;
}

BsBitString BsFiniteStateMachine::BypassInstructionBits()
{
    // Remembered because the data shifts that follow must fit the bypass register until
    // TrackEnable reports an instruction of the device's own.
    m_bypassInstruction = 1;
    const BsInstructionRegister& ir = m_model->GetInstructionRegister();
    if (m_iscMode) {
        const std::string* noop = ir.FindOpcode("ISC_NOOP");
        if (!noop)
            throw BsErrorInternal("instruction 'ISC_NOOP' has no opcode");
        return BsBitString(*noop, 2);
    }
    if (const std::string* bypass = ir.FindOpcode("BYPASS"))
        return BsBitString(*bypass, 2);
    // All ones is the bypass code that IEEE 1149.1 defines; a register of length 8 gets 11111111.
    return BsBitString(ir.length, '1');
}

// The length has to fit the register the device has selected, or the bits of the other devices in
// the chain would shift out of place.
BsBitString BsFiniteStateMachine::BypassUpdateBits() const
{
    if (m_bypassInstruction) {
        if (m_iscMode)
            return BsBitString(RegisterLength("ISC_NOOP", false), '0');
        if (BsSameName(m_model->GetEntityName(), "JTAG-NOP"))
            return BsBitString(m_bypassData, 2);
        return BsBitString(RegisterLength("BYPASS", false), '1');
    }
    std::string instruction = m_lastInstruction;
    // With no remembered instruction the current step's is taken, and before the first step
    // BYPASS.
    if (instruction.empty())
        instruction = m_step >= 0 && m_action ? CurrentStep().activity->instruction : std::string("BYPASS");
    return BsBitString(RegisterLength(instruction, true), '0');
}

BsBitString BsFiniteStateMachine::BypassCaptureBits() const
{
    if (BsSameName(m_model->GetEntityName(), "JTAG-NOP"))
        return BsBitString(m_bypassData, 2);
    // Takes only the length from the update bits, so both directions agree on the size of the
    // device's segment.
    return BsBitString(BypassUpdateBits().Length(), '0');
}

BsIscData* BsFiniteStateMachine::GetOutputData()
{
    if (!m_output)
        return nullptr;
    // An item made ready for output that received no row (a run written to
    // SVF captures nothing) is no output.
    bool rows = false;
    // The three slots match the block kinds 0 to 2 under which BsActionStep appends rows.
    for (const auto& item : m_output->Blocks())
        for (int slot = 0; slot < 3; ++slot)
            rows = rows || (item->PeekGroup(slot) && item->PeekGroup(slot)->GetCount() > 0);
    if (!rows)
        return nullptr;
    m_output->StampCreationDate();
    // The machine keeps ownership, and Reset releases the object, so the pointer must not be held
    // across a new run.
    return m_output.get();
}
