/*
 * Looks up entries in the description records by index and orders instructions by name; the
 * pointers returned lead into the record's own vectors, so a later add can leave them dangling.
 */
#include "bsdl/BsdlRecords.h"

#include "bsdl/BsdlText.h"

namespace {

template <typename T>
const T* At(const std::vector<T>& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace

const char* CInstrOpcode::GetOpcode(int index) const
{
    const std::string* opcode = At(m_opcodes, index);
    return opcode != nullptr ? opcode->c_str() : nullptr;
}

bool CInstrOpcode::operator<(const CInstrOpcode& other) const
{
    // Sorting with this operator puts the names in descending order: SAMPLE counts as less than
    // BYPASS.
    return bsdl::UpperCopy(m_name) > bsdl::UpperCopy(other.m_name);
}

const CInstrOpcode* CInstrRegisterDesc::GetInstructionOpcode(int index) const
{
    return At(m_opcodes, index);
}

const char* CRegister::GetRegisterAssocName(int index) const
{
    const std::string* name = At(m_associations, index);
    return name != nullptr ? name->c_str() : nullptr;
}

const CRegister* CRegisterAccessDesc::GetRegister(int index) const
{
    return At(m_registers, index);
}
