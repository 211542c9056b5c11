#include "bitstream/scripts/XfpCodec.h"

#include "bitstream/scripts/ScriptText.h"

XfpCodec::XfpCodec()
    : m_typeTable{{"BYTE", eBYTE},           {"WORD", eWORD},   {"DWORD", eDWORD}, {"DWORDLONG", eDWORDLONG},
                  {"DATASTREAM", eDATASTREAM}, {"INT32", eINT32}, {"FLOAT", eFLOAT}},
      m_instructionTable{{"call", eCall},
                         {"command", eCommand},
                         {"repeat", eRepeat},
                         {"if", eIf},
                         {"flip", eFlip},
                         {"else", eElse},
                         {"elseif", eElseIf},
                         {"while", eWhile},
                         {"cpu_set_pin", eCpuSetPin},
                         {"cpu_send_register", eCpuSendRegister},
                         {"cpu_bitstream_data", eCpuBitstreamData},
                         {"cpu_check_pin", eCpuCheckPin},
                         {"embedded_bitstream_frame", eEmbeddedBitstreamFrame},
                         {"add_embedded_bitstream_frame", eAddEmbeddedBitstreamFrame},
                         {"cpu_read_register", eCpuReadRegister},
                         {"skip_embedded_bitstream_frame", eSkipEmbeddedBitstreamFrame},
                         {"add_embedded_bitstream_high_speed_clk", eAddEmbeddedBitstreamHighSpeedClk},
                         {"cpu_serial_bitstream_data", eCpuSerialBitstreamData},
                         {"add_serial_bitstream_frame", eAddSerialBitstreamFrame}},
      m_registerTable{{"crc16", eCrc16}},
      m_logicalFunctionTable{{"check_bit", eCheckBit}, {"data_exists", eDataExists}}
{
}

XfpCodec::~XfpCodec()
{
    m_tdoData.clear();
    m_unknownDevices.clear();
    ClearAllMemory();
    if (m_pMessageFile != nullptr)
        std::fclose(m_pMessageFile);
}

void XfpCodec::ClearAllMemory()
{
    m_functions.clear();
    m_parameters.clear();
    m_operations.clear();
    m_data.clear();
    m_logicalData.clear();
    m_pLastData = nullptr;
    m_rowBytes = 0;
}

bool XfpCodec::InsertParameter(XFPParameterTable& table, std::unique_ptr<BVariable> variable)
{
    if (!variable)
        return false;
    const std::string name = xfp::AsString(variable->GetName());
    return table.emplace(name, std::move(variable)).second;
}

bool XfpCodec::InsertData(const std::string& name, std::unique_ptr<XFPBuffer> buffer)
{
    XFPBuffer* raw = buffer.get();
    if (!m_data.emplace(name, std::move(buffer)).second)
        return false;   // the refused buffer is freed; the last one created stays
    m_pLastData = raw;
    return true;
}

bool XfpCodec::InsertOperation(const std::string& name, std::unique_ptr<XFPBuffer> buffer)
{
    return m_operations.emplace(name, std::move(buffer)).second;
}

bool XfpCodec::InsertFunction(std::unique_ptr<XFPScriptNode> node)
{
    const std::string name = xfp::AsString(node->GetStatement());
    return m_functions.emplace(name, std::move(node)).second;
}

bool XfpCodec::InsertLogicalData(const std::string& name, bool value)
{
    return m_logicalData.emplace(name, value).second;
}

BVariable* XfpCodec::GetParameter(const XFPParameterTable& table, const std::string& name)
{
    const auto it = table.find(name);
    return it != table.end() ? it->second.get() : nullptr;
}

XFPBuffer* XfpCodec::GetDataBuffer(const std::string& name) const
{
    const auto it = m_data.find(name);
    return it != m_data.end() ? it->second.get() : nullptr;
}

const bool* XfpCodec::GetLogicalData(const std::string& name) const
{
    const auto it = m_logicalData.find(name);
    return it != m_logicalData.end() ? &it->second : nullptr;
}

namespace {

template <typename Map>
int Lookup(const Map& table, const std::string& key, int missing)
{
    const auto it = table.find(key);
    return it != table.end() ? static_cast<int>(it->second) : missing;
}

} // namespace

int XfpCodec::GetParameterType(const std::string& keyword) const
{
    return Lookup(m_typeTable, keyword, eNoParameterType);
}

int XfpCodec::GetInstruction(const std::string& keyword) const
{
    const int kind = Lookup(m_instructionTable, keyword, eNoInstruction);
    if (kind != eNoInstruction)
        return kind;
    return GetParameter(m_parameters, keyword) != nullptr ? eAssignment : eNoInstruction;
}

int XfpCodec::GetRegister(const std::string& name) const
{
    return Lookup(m_registerTable, name, eNoRegister);
}

int XfpCodec::GetLogicalFunction(const std::string& name) const
{
    return Lookup(m_logicalFunctionTable, name, eNoLogicalFunction);
}

unsigned char XfpCodec::GetEmbeddedBitstreamPinOpcode(const std::string& name) const
{
    return static_cast<unsigned char>(Lookup(m_pinOpcodes, name, 0));
}

unsigned char XfpCodec::GetEmbeddedBitstreamPinValueOpcode(const std::string& name) const
{
    return static_cast<unsigned char>(Lookup(m_pinValues, name, 0));
}

bool XfpCodec::IsParameterDeclaration(const std::string& text) const
{
    const std::string trimmed = xfp::Trim(text);
    for (const auto& entry : m_typeTable)
        if (trimmed.compare(0, entry.first.size(), entry.first) == 0)
            return true;
    return false;
}
