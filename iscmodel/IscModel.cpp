#include "iscmodel/IscModel.h"

#include <cstdlib>
#include <strings.h>

#include "base/JtagLengths.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"

const char* IscAction::SetActionName(const char* name)
{
    if (!name)
        m_name.reset();
    else
        m_name = name;
    return GetActionName();
}

void IscAction::Initialize(int count)
{
    m_procedures.assign(count > 0 ? static_cast<size_t>(count) : 0, Procedure());
}

const IscAction::Procedure* IscAction::At(int index) const
{
    if (index < 0 || index >= GetNumberOfProcedure())
        return nullptr;
    return &m_procedures[static_cast<size_t>(index)];
}

const char* IscAction::SetProcedureName(int index, const char* name)
{
    if (!At(index))
        return nullptr;
    m_procedures[static_cast<size_t>(index)].name = name ? name : "";
    return m_procedures[static_cast<size_t>(index)].name.c_str();
}

const char* IscAction::GetProcedureName(int index) const
{
    const Procedure* p = At(index);
    return p ? p->name.c_str() : nullptr;
}

void IscAction::SetProcOption(int index, uint8_t flags)
{
    if (At(index))
        m_procedures[static_cast<size_t>(index)].flags = flags;
}

uint8_t IscAction::GetProcOption(int index) const
{
    const Procedure* p = At(index);
    return p ? p->flags : 0;
}

bool IscAction::IsExecute(int index) const
{
    const Procedure* p = At(index);
    if (!p)
        return false;
    return p->execute ? *p->execute : (p->flags & kOptional) == 0;
}

void IscAction::SetExecute(int index, bool execute)
{
    if (At(index))
        m_procedures[static_cast<size_t>(index)].execute = execute;
}

IscDeviceInfo::IscDeviceInfo(const IscDeviceInfo& other)
    : m_name(other.m_name), m_bsdl(other.m_bsdl), m_data(other.m_data), m_output(other.m_output), m_pos(other.m_pos),
      m_selected(other.m_selected), m_usercode(other.m_usercode), m_bypassInstruction(other.m_bypassInstruction),
      m_bypassData(other.m_bypassData), m_returnCrc(other.m_returnCrc)
{
    for (const auto& a : other.m_actions)
        m_actions.push_back(std::make_unique<IscAction>(*a));
    if (other.m_preload)
        m_preload = std::make_unique<jtagShiftBitStream>(*other.m_preload);
}

IscAction* IscDeviceInfo::NewAction()
{
    m_actions.push_back(std::make_unique<IscAction>());
    return m_actions.back().get();
}

IscAction* IscDeviceInfo::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

void IscDeviceInfo::SetPreloadData(const jtagShiftBitStream& bits)
{
    m_preload = std::make_unique<jtagShiftBitStream>(bits);
}

namespace {

// A text of '0' and '1' (most significant first; anything but '1' is 0) as
// a stream whose first bit shifted is the text's last character.
jtagShiftBitStream StreamOfBits(const char* bits)
{
    jtagShiftBitStream stream;
    const std::string text = bits ? bits : "";
    const int n = static_cast<int>(text.size());
    stream.InitBuffer(n);
    unsigned char byte = 0;
    for (int k = 0; k < n; ++k) {
        if (text[static_cast<size_t>(n - 1 - k)] == '1')
            byte = static_cast<unsigned char>(byte | (1u << (k % 8)));
        if (k % 8 == 7 || k == n - 1) {
            stream.SequentialWrite(byte);
            byte = 0;
        }
    }
    return stream;
}

void CopyActions(const IscActionList* from, IscDeviceInfo& to)
{
    if (!from)
        return;
    for (int i = 0; i < from->GetActionCount(); ++i) {
        const XcfAction* x = from->GetAction(i);
        IscAction* a = to.NewAction();
        a->SetActionName(x->GetActionName());
        if (x->IsActionProprietary())
            a->SetActionProprietary();
        a->Initialize(x->GetNumberOfProcedure());
        for (int j = 0; j < x->GetNumberOfProcedure(); ++j) {
            a->SetProcedureName(j, x->GetProcedureName(j));
            const uint8_t option = x->GetProcOption(j);
            if (option == XcfAction::kUnset)
                continue;
            a->SetProcOption(j, static_cast<uint8_t>(option & 0x07));
            a->SetExecute(j, (option & XcfAction::kExecute) != 0);
        }
    }
    to.SetSelectedAction(from->GetSelectedAction());
}

} // namespace

IscChain::IscChain(const XcfProject* project)
{
    if (!project || project->GetChainCount() == 0)
        return;
    const XcfChain* chain = project->GetChain(0);
    const XcfProjectOption* options = project->GetOptions();
    const char* process = options->GetProcessType();
    const bool selected = process && strcasecmp(process, "SELECTED DEVICE") == 0;
    m_ignoreError = options->IsContinueOnError() != 0;
    m_tckDelay = options->GetTCKDelay();
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        const XcfChainDev* d = chain->GetDevice(i);
        auto info = std::make_unique<IscDeviceInfo>();
        info->SetDeviceName(d->GetName());
        info->SetBSDLFilename(d->GetBSDLFile());
        info->SetISCDataFilename(d->GetISCDataFile());
        info->SetISCOutputDataFilename(d->GetISCOutputDataFile());
        info->SetPos(d->GetPos());
        CopyActions(d->GetActionList(), *info);
        if (const char* usercode = d->GetDeviceOption()->GetUSERCODE(); usercode && *usercode)
            info->SetUsercodeData(static_cast<uint32_t>(std::strtoul(usercode, nullptr, 16)));
        // BYPASS is all ones where the record gives fewer bits than its
        // instruction length (or none), as the SVF writer pads it.
        std::string instruction = d->GetByPass()->GetInstr() ? d->GetByPass()->GetInstr() : "";
        // A length no device has is refused by the run's checks, not grown here.
        if (const int length = d->GetByPass()->GetInstrLen();
            bkit::IsInstructionLength(length) && length > static_cast<int>(instruction.size()))
            instruction.resize(static_cast<std::size_t>(length), '1');
        info->SetBypassInstruction(StreamOfBits(instruction.c_str()));
        info->SetBypassData(StreamOfBits(d->GetByPass()->GetBypassVal()));
        if (selected && d->GetPos() == options->GetDeviceSelectPos())
            m_selectedPos = i;
        m_devices.push_back(std::move(info));
    }
}

IscChain::IscChain(const IscChain* source)
{
    if (!source)
        return;
    for (const auto& d : source->m_devices)
        m_devices.push_back(std::make_unique<IscDeviceInfo>(*d));
    m_svf = source->m_svf;
    m_concurrent = source->m_concurrent;
    m_ignoreError = source->m_ignoreError;
    m_selectedPos = source->m_selectedPos;
    m_tckDelay = source->m_tckDelay;
    m_release = source->m_release;
    m_comment = source->m_comment;
}

IscDeviceInfo* IscChain::GetDevice(int index) const
{
    if (index < 0 || index >= GetDeviceCount())
        return nullptr;
    return m_devices[static_cast<size_t>(index)].get();
}

IscDeviceInfo* IscChain::PasteDevice(int pos, const IscDeviceInfo* device)
{
    if (!device)
        return nullptr;
    auto copy = std::make_unique<IscDeviceInfo>(*device);
    IscDeviceInfo* kept = copy.get();
    if (pos < 0 || pos >= GetDeviceCount())
        m_devices.push_back(std::move(copy));
    else
        m_devices[static_cast<size_t>(pos)] = std::move(copy);
    return kept;
}

void IscChain::SetSVFFile(const char* name)
{
    if (!name)
        m_svf.reset();
    else
        m_svf = name;
}

const char* IscChain::SetComment(const char* text)
{
    m_comment = text ? text : "";
    return m_comment.c_str();
}

void IscUserInterface::InitializeInstruction(int count, int maxOpcodes)
{
    m_instructions.assign(count > 0 ? static_cast<size_t>(count) : 0, Instruction());
    for (Instruction& i : m_instructions)
        i.opcodes.assign(maxOpcodes > 0 ? static_cast<size_t>(maxOpcodes) : 0, 0);
}

const char* IscUserInterface::SetInstructionName(int index, const char* name)
{
    if (index < 0 || index >= GetInstructionCount())
        return nullptr;
    m_instructions[static_cast<size_t>(index)].name = name ? name : "";
    return m_instructions[static_cast<size_t>(index)].name.c_str();
}

const char* IscUserInterface::GetInstructionName(int index) const
{
    if (index < 0 || index >= GetInstructionCount())
        return nullptr;
    return m_instructions[static_cast<size_t>(index)].name.c_str();
}

void IscUserInterface::SetInstructionOpcode(int index, int opcode, uint32_t value)
{
    if (index < 0 || index >= GetInstructionCount())
        return;
    Instruction& i = m_instructions[static_cast<size_t>(index)];
    if (opcode < 0 || opcode >= static_cast<int>(i.opcodes.size()))
        return;
    i.opcodes[static_cast<size_t>(opcode)] = value;
    i.used = std::max(i.used, opcode + 1);
}

uint32_t IscUserInterface::GetInstructionOpcode(const char* name, int opcode) const
{
    if (!name)
        return 0xFFFFFFFFu;
    for (const Instruction& i : m_instructions)
        if (strcasecmp(i.name.c_str(), name) == 0)
            return opcode >= 0 && opcode < i.used ? i.opcodes[static_cast<size_t>(opcode)] : 0xFFFFFFFFu;
    return 0xFFFFFFFFu;
}

int IscUserInterface::GetOpcodeCount(int index) const
{
    if (index < 0 || index >= GetInstructionCount())
        return 0;
    return m_instructions[static_cast<size_t>(index)].used;
}

IscAction* IscUserInterface::NewAction()
{
    m_actions.push_back(std::make_unique<IscAction>());
    return m_actions.back().get();
}

IscAction* IscUserInterface::GetAction(int index) const
{
    if (index < 0 || index >= GetActionCount())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}
