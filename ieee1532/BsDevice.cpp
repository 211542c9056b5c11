#include "ieee1532/BsDevice.h"

#include "ieee1532/BsNames.h"

const std::string* BsInstructionRegister::FindOpcode(const std::string& name) const
{
    for (const BsInstruction& i : instructions)
        if (BsSameName(i.name, name))
            return i.opcodes.empty() ? nullptr : &i.opcodes.front();
    return nullptr;
}

bool BsInstructionRegister::IsPublic(const std::string& name) const
{
    for (const std::string& p : privates)
        if (BsSameName(p, name))
            return false;
    return true;
}

BsIscExtension::BsIscExtension(const BsIscExtension& other)
    : BObject(other), m_pinBehavior(other.m_pinBehavior), m_status(other.m_status),
      m_blankUsercode(other.m_blankUsercode), m_flows(BsCopyList(other.m_flows)),
      m_procedures(BsCopyList(other.m_procedures)), m_actions(BsCopyList(other.m_actions)),
      m_illegalExits(other.m_illegalExits), m_fixedPins(other.m_fixedPins), m_designWarning(other.m_designWarning),
      m_hasDesignWarning(other.m_hasDesignWarning)
{
    if (other.m_security)
        m_security = std::make_unique<BsIscSecurity>(*other.m_security);
}

namespace {

bool SameDataName(const std::string& a, const std::string& b)
{
    return BsSameName(a, b); // both absent (empty) or both present and equal
}

bool Is(const std::string& name, const char* expected)
{
    return BsSameName(name, expected);
}

int32_t StepPriority(const BsProcedure& p, const BsFlow& f, const BsActivity& a, bool& enabled, bool& disabled)
{
    const int U = a.updateWidth;
    const int C = a.captureWidth;
    const double W = a.wait.seconds;
    if (!enabled && Is(p.name, "PROC_ENABLE") && Is(f.name, "FLOW_ENABLE") && Is(a.instruction, "ISC_ENABLE")) {
        enabled = true;
        return 200000;
    }
    if (!disabled && Is(p.name, "PROC_DISABLE") && Is(f.name, "FLOW_DISABLE") && Is(a.instruction, "ISC_DISABLE")) {
        disabled = true;
        enabled = false;
        return 100000;
    }
    const int32_t timed = W >= 0.001 ? 30 : 0;
    if (enabled && C <= 0 && (Is(f.name, "FLOW_ERASE") || Is(f.name, "FLOW_PROGRAM")))
        return 10050 + timed + 400;
    return 50 + timed + (C <= 0 ? 400 : U <= 0 ? 500 : 600);
}

} // namespace

bool BsIscExtension::BuildActionSteps(int actionIndex)
{
    BsAction& action = *m_actions[static_cast<size_t>(actionIndex)];
    action.steps.clear();
    bool enabled = false;
    bool disabled = false;
    for (const BsProcRef& ref : action.procedures) {
        if (ref.chosenOption == 4 || ref.chosenOption == 2)
            continue; // off, or optional and not turned on
        for (const auto& proc : m_procedures) {
            if (!BsSameName(proc->name, ref.name) || !SameDataName(proc->dataName, ref.dataName))
                continue;
            bool firstProc = true;
            for (const BsFlowRef& fref : proc->flows)
                for (const auto& flow : m_flows) {
                    if (!BsSameName(flow->name, fref.flow) || !SameDataName(flow->dataName, fref.dataName))
                        continue;
                    bool firstFlow = true;
                    for (BsFlowBlock& block : flow->blocks) {
                        if (block.effectiveCount < 1)
                            continue;
                        bool firstBlock = true;
                        for (const auto& activity : block.activities) {
                            auto step = std::make_unique<BsActionStep>();
                            step->procedure = proc.get();
                            step->flow = flow.get();
                            step->block = &block;
                            step->activity = activity.get();
                            step->procedureProprietary = ref.proprietary;
                            step->actionProprietary = action.proprietary;
                            step->firstOfProcedure = firstProc ? 1 : 0;
                            step->firstOfFlow = firstFlow ? 1 : 0;
                            step->firstOfBlock = firstBlock ? 1 : 0;
                            firstProc = firstFlow = firstBlock = false;
                            step->priority = StepPriority(*proc, *flow, *activity, enabled, disabled);
                            action.steps.push_back(std::move(step));
                        }
                    }
                }
        }
    }
    return true;
}

BsDevice::BsDevice(const BsDevice& other)
    : BObject(other), m_entity(other.m_entity), m_package(other.m_package), m_ports(other.m_ports),
      m_uses(other.m_uses), m_conformance(other.m_conformance),
      m_packages(other.m_packages), m_groupings{other.m_groupings[0], other.m_groupings[1]}, m_tap(other.m_tap),
      m_compliancePorts(other.m_compliancePorts), m_compliancePatterns(other.m_compliancePatterns), m_ir(other.m_ir),
      m_idcodes(other.m_idcodes), m_usercodes(other.m_usercodes), m_registers(other.m_registers),
      m_boundary(other.m_boundary), m_runbist(other.m_runbist), m_intest(other.m_intest),
      m_designWarning(other.m_designWarning), m_assumed(other.m_assumed)
{
    if (other.m_isc)
        m_isc = std::make_unique<BsIscExtension>(*other.m_isc);
}

const BsRegister* BsDevice::FindRegisterOfInstruction(const std::string& instruction) const
{
    for (const BsRegister& r : m_registers)
        for (const BsRegisterUse& u : r.uses)
            if (BsSameName(u.instruction, instruction))
                return &r;
    return nullptr;
}

BsRegister* BsDevice::FindRegister(const std::string& name)
{
    for (BsRegister& r : m_registers)
        if (BsSameName(r.name, name))
            return &r;
    return nullptr;
}

const BsRegister* BsDevice::FindRegister(const std::string& name) const
{
    return const_cast<BsDevice*>(this)->FindRegister(name);
}

int32_t BsDevice::GetAssumedRegisterLength(const std::string& instruction) const
{
    const auto it = m_assumed.find(instruction);
    return it == m_assumed.end() ? 0 : it->second;
}

std::unique_ptr<BsDevice> BsBuildPassThroughDevice(int instructionLength, const std::string& opcode, int registerLength)
{
    auto d = std::make_unique<BsDevice>();
    d->SetEntityName("JTAG-NOP");
    d->GetInstructionRegister().length = instructionLength;
    BsInstruction bypass;
    bypass.name = "BYPASS";
    bypass.opcodes.push_back(opcode);
    d->GetInstructionRegister().instructions.push_back(bypass);
    BsRegister reg;
    reg.name = "BYPASS";
    reg.length = registerLength > 0 ? registerLength : 1;
    BsRegisterUse use;
    use.instruction = "BYPASS";
    reg.uses.push_back(use);
    d->GetRegisters().push_back(reg);
    return d;
}
