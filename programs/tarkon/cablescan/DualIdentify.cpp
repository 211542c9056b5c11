/*
 * Finds DUAL devices among the "JTAG-NOP" placeholders of a counted chain and fills their records
 * from the 8-bit IDs they return. Two instruction scans give the total instruction length, and a
 * walk back over the captures splits it into registers and marks the candidates. A third scan
 * loads the instructions, then the data scan is read device by device. The entries table carries
 * the result of the walk to both later loops.
 */
#include <string>
#include <vector>

#include "cable/CInterface.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/cablescan/CChainScanner.h"

namespace {

bool IsPlaceholder(const XcfChainDev* device)
{
    return device && device->GetName() && std::string(device->GetName()) == "JTAG-NOP";
}

// The capture of a DUAL candidate's 5-bit instruction register, 11001.
constexpr int kDualCapture = 19;
constexpr int kDualIrLength = 5;

} // namespace

int CChainScanner::IdentifyDualDevices(XcfChain* chain)
{
    if (!m_pInterface || !chain)
        return kScanChainFailed;
    const int n = m_nDeviceCount;
    // Indexed 1 to n from the TDI end, so n must not exceed kMaxChainDevices. Zero stands for a
    // candidate or a listed device, told apart by name; other values are measured lengths.
    std::vector<int> entries(kMaxChainDevices + 1, 0);
    auto device = [chain](int index) { return index >= 0 ? chain->GetDevice(index) : nullptr; };

    m_bJtagChain = 0;
    m_pInterface->jsclock();
    m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    ResetCounters();

    // The total instruction length: the captures followed once by zeros and
    // once by ones differ first where the zeros begin.
    const int m = (n + 1) * 15;
    // Room for 15 bits per device and 15 more, so two devices give 45 samples. The boundary shows
    // only if the registers together are shorter than that.
    SampledClocks(m, [](int) { return false; });
    Pump(1, 1, 0);
    Collect();
    std::vector<int> first(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        first[static_cast<size_t>(i)] = Sample(i);
    Clocks(m, true);
    Pump(0, 0, 0);
    ResetCounters();
    for (int i = 0; i < 4; ++i)
        m_pInterface->jsclock();
    m_pInterface->sclock();
    m_pInterface->sclock();
    ResetCounters();
    // The registers must capture the same bits as in the first pass, or the first difference would
    // not mark the chain's end.
    SampledClocks(m, [](int) { return true; });
    Pump(1, 1, 0);
    Collect();
    std::vector<int> second(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        second[static_cast<size_t>(i)] = Sample(i);
    int total = m;
    for (int i = 0; i < m; ++i) {
        if (first[static_cast<size_t>(i)] != second[static_cast<size_t>(i)]) {
            total = i;
            break;
        }
    }

    // The registers from the TDI end: listed devices by their stored
    // lengths, placeholders by the "01" every capture ends in.
    auto at = [&first](int s) { return s >= 0 && s < static_cast<int>(first.size()) ? first[static_cast<size_t>(s)] : 0; };
    int s = total - 1;
    int j = 0;
    int r = 0;
    int a = 0;
    while (s >= 0 && j < n) {
        XcfChainDev* current = device(n - 1 - j);
        if (current && !IsPlaceholder(current)) {
            s -= current->GetByPass()->GetInstrLen();
            r = 0;
            a = 0;
            ++j;
        } else if (at(s) == 0 && at(s - 1) == 1) {
            a += 1 << (r + 1);
            const int length = r + 2;
            // Bits are weighed from the TDI end, so 11001 adds 1 and 2, then 16 for the closing
            // pair: a is 19, and r is 3, which makes the length 5.
            const bool candidate = length == kDualIrLength && a == kDualCapture && IsPlaceholder(current);
            entries[static_cast<size_t>(j + 1)] = candidate ? 0 : length;
            ++j;
            r = 0;
            a = 0;
            s -= 2;
        } else {
            if (at(s) == 1 && r < 30)
                a += 1 << r;
            ++r;
            --s;
        }
    }
    // The samples ran out before every device had its register; the pass stops here and leaves the
    // records as they were.
    if (j != n) {
        m_bJtagChain = 1;
        return kScanOk;
    }

    // Instructions in scan order: 0x15 for candidates, BYPASS for the others.
    for (int index = 0; index < n; ++index) {
        if (index == n - 1)
            m_bJtagChain = 1;
        const bool flag = m_bJtagChain != 0;
        XcfChainDev* current = device(index);
        const int entry = entries[static_cast<size_t>(n - index)];
        if (IsPlaceholder(current) && entry == 0)
            m_pInterface->verify_bscan_id(flag);
        else if (entry > 0)
            m_pInterface->asic_flowthru(entry, flag);
        else
            m_pInterface->init(flag, current ? current->GetByPass()->GetInstrLen() : 0);
    }
    ResetCounters();
    if (m_flavour.dualPauseIr) {
        Pump(1, 1, 1);
        ResetCounters();
        m_pInterface->qor_setpin(kPinTms, 0);
        m_pInterface->sclock();
        m_pInterface->jsclock();
        m_pInterface->jsclock();
        m_pInterface->jsclock();
        m_pInterface->sclock();
        m_pInterface->sclock();
    } else {
        // Update-IR, Select-DR, Capture-DR, Shift-DR.
        m_pInterface->execute(true);
    }
    m_pInterface->SetProtocolState(2);
    m_pInterface->qor_setpin(kPinTdi, 1);
    ResetCounters();
    // A bypassed device counts as one bit and a candidate as eight, so the last eight samples and
    // more lie behind the chain. With three devices, one a candidate, the chain fills 10 of 32
    // bits.
    SampledClocks(8 * n + 8, [](int) { return true; });
    Pump(1, 1, 0);
    Collect();

    DeviceList* database = Database();
    int read = 0;
    // Index n reads the eight bits behind the last device, and every path there returns, which is
    // what ends the loop.
    for (int index = 0;; ++index) {
        uint32_t v = 0;
        XcfChainDev* current = index < n ? device(index) : nullptr;
        const bool candidate = current && IsPlaceholder(current) && entries[static_cast<size_t>(n - index)] == 0;
        if (candidate || index == n)
            v = ReadBits(read, 8);
        else
            ++read;
        if (v == 0xFF) {
            if (!m_flavour.dualPauseIr)
                m_pInterface->move_to_id_state(true, 0);
            return kScanOk;
        }
        // Bypassed devices leave v at zero and are passed over here, as is a candidate that
        // answers zero.
        if (v == 0) {
            if (index >= n) {
                m_nDeviceCount = 0;
                return kScanChainFailed;
            }
            continue;
        }
        if (index > kMaxChainDevices) {
            m_nDeviceCount = 0;
            return kScanTooManyDevices;
        }
        // The ID belongs to the candidate it was read from.
        const DeviceInfo* record = database ? database->GetDeviceWithCommAndID("DUAL", v) : nullptr;
        // One unknown ID fails the whole chain, yet candidates filled earlier in the loop keep
        // their new records.
        if (!record || !candidate) {
            m_nDeviceCount = 0;
            m_bJtagChain = 0;
            return kScanChainFailed;
        }
        FillDualDevice(current, record, v);
    }
}
