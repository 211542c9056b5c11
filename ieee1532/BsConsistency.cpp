// The data consistency check of a device's action against its ISC data
// file, and the data CRC check after programming.

#include <cstdio>
#include <cstdlib>

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsFiniteStateMachine.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsNames.h"
#include "ieee1532/BsUnit.h"

namespace {

std::string Format(const char* pattern, const std::string& a, const std::string& b = std::string())
{
    char text[1024];
    std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str());
    return text;
}

bool Reads(const BsFieldValue& v)
{
    return v.op == kOpInput || v.op == kOpInputOutput;
}

// Fails: the message, one more error of the compilation.
bool Fail(int code, const std::string& text)
{
    BsMessageLog::Instance().Add(code, text);
    ++BsUnit::Get().CompileStatus().errors;
    return false;
}

// 0: the block passed; 1: it failed; the block's effective count may drop.
bool CheckBlock(const BsIscData* data, const BsAction& action, const BsFlow& flow, BsFlowBlock& block)
{
    const int n = block.CountDataInputs();
    if (block.declaredCount == -1 || n <= 0)
        return true;
    if (!data)
        return Fail(4187, action.dataName.empty()
                              ? Format("action '%s' need data file, but no data file is specified", action.name)
                              : Format("action '%s(%s)' need data file, but no data file is specified", action.name,
                                       action.dataName));
    const BsIscDataBlock* item = nullptr;
    try {
        item = &data->FindItem(flow.dataName);
    } catch (const BsErrorNotFound&) {
        return Fail(4186, Format("data name '%s' is not found in data file", flow.dataName));
    }
    const BsIscRowGroup* rows = item->PeekGroup(block.kind);
    const int count = rows ? rows->GetCount() : 0;
    if (count == 0)
        return Fail(4188, Format("data name '%s' doesn't have a matching '%s' data block in data file", flow.dataName,
                                 block.GetName()));
    if (count % n != 0)
        return Fail(
            4189, Format("data number mismatch in data block '%s' for data name '%s'", block.GetName(), flow.dataName));
    int row = 0;
    for (int m = 0; m < block.declaredCount; ++m)
        for (const auto& a : block.activities) {
            std::vector<int> widths;
            for (const BsUpdateField& u : a->updates)
                if (Reads(u.value))
                    widths.push_back(u.width);
            for (const BsCaptureField& c : a->captures) {
                if (Reads(c.expected))
                    widths.push_back(c.width);
                if (Reads(c.mask))
                    widths.push_back(c.width);
            }
            for (int width : widths) {
                if (row >= count) {
                    BsMessageLog::Instance().Add(
                        bscode::kNotEnoughData,
                        Format("data '%s' has not enough data to satisfy all iterations", flow.dataName));
                    ++BsUnit::Get().CompileStatus().warnings;
                    block.effectiveCount = m;
                    return true;
                }
                if (!BsHexFitsWidth(rows->GetAt(row)->GetText(), width)) {
                    char text[1024];
                    std::snprintf(text, sizeof text, "row %d of data '%s' is not compatiable with field width %d",
                                  row + 1, flow.dataName.c_str(), width);
                    return Fail(4190, text);
                }
                ++row;
            }
        }
    return true;
}

} // namespace

bool BsDevice::CheckDataConsistency(const BsIscData* data, int actionIndex, const std::string& prefix)
{
    BsLogContext context((prefix.empty() ? prefix : prefix + " : ") + "checking consistency");
    if (data) {
        try {
            data->CheckEntity(m_entity);
        } catch (const BsErrorNotFound&) {
            return Fail(4185, "BSDL and data file entity name mismatch");
        }
    }
    if (!m_isc)
        return true;
    const BsAction& action = *m_isc->GetActions()[static_cast<size_t>(actionIndex)];
    for (const BsProcRef& ref : action.procedures)
        for (const auto& proc : m_isc->GetProcedures()) {
            if (!BsSameName(proc->name, ref.name) || !BsSameName(proc->dataName, ref.dataName))
                continue;
            for (const BsFlowRef& fref : proc->flows)
                for (const auto& flow : m_isc->GetFlows()) {
                    if (flow->dataName.empty() || fref.dataName.empty() || !BsSameName(flow->name, fref.flow) ||
                        !BsSameName(flow->dataName, fref.dataName))
                        continue;
                    for (BsFlowBlock& block : flow->blocks)
                        if (!CheckBlock(data, action, *flow, block))
                            return false;
                }
        }
    return true;
}

uint32_t BsFiniteStateMachine::CheckDataCrc()
{
    if (!m_action)
        throw BsErrorNotFound();
    bool found = false;
    uint32_t result = 0;
    for (const auto& step : m_action->steps) {
        if (!step->firstOfFlow || !step->flow->crcFlag)
            continue;
        const BsFlow& flow = *step->flow;
        result = flow.dataCrc.Value();
        found = true;
        if (!m_sequence || flow.dataName.empty())
            continue;
        std::string text;
        try {
            text = m_data->FindItem(flow.dataName).GetDataCRC().GetText();
        } catch (const BsErrorNotFound&) {
            continue;
        }
        const uint32_t given = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
        if (given != result) {
            BsMessageLog& log = BsMessageLog::Instance();
            log.Add(bscode::kDataCrcMismatch, "mismatch data CRC in flow: " + flow.name + "(" + flow.dataName + ")");
            log.Add(bscode::kDataCrcMismatch, "data CRC in data file = 0x" + BsHex(given, 8));
            log.Add(bscode::kDataCrcMismatch, "data CRC calculated = 0x" + BsHex(result, 8));
            m_crcMismatch = true;
        }
    }
    if (!found)
        throw BsErrorNotFound();
    return result;
}
