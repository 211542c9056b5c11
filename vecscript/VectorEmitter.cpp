// The vector emitter: vector cycles (counter steps, clock pulses,
// bitstream collection), the boundary-scan cell rules of the three pin
// maps, the live back end that shifts each vector through the FPGA's
// boundary register, and the byte writers to a signal, a bus or the BUFFER.

#include <algorithm>

#include "bsdl/BScanPinMap.h"
#include "cable/CableLink.h"
#include "vecscript/ScriptEngine.h"
#include "vecscript/ScriptText.h"
#include "vecscript/VecScript.h"

namespace vecscript {

namespace {

constexpr unsigned kUsbQueueLimit = 60000;
constexpr int kCompareFailed = -100;

eSignal Level(int value)
{
    if (value == kValHigh || value == kValExpectHigh)
        return HIGH;
    if (value == kValLow || value == kValExpectLow)
        return LOW;
    return DONTCARE;
}

ShiftBits ArrayOf(BScanPinMap* map)
{
    const int n = map->GetBScanLength();
    const unsigned char* bits = map->GetBScanBitArray();
    ShiftBits out(static_cast<size_t>((n + 7) / 8) + 1, 0);
    for (size_t k = 0; bits && k < static_cast<size_t>((n + 7) / 8); ++k)
        out[k] = bits[k];
    return out;
}

} // namespace

void ScriptEngine::EmitOne()
{
    switch (Mode()) {
    case Output::Live: fnDriveLiveVectors(1); break;
    case Output::Tke: fnWriteTkeVectors(1); break;
    default: fnWriteVectorLines(1); break;
    }
}

void ScriptEngine::fnEmitVectors(int count)
{
    ScriptSignal* clock = nullptr;
    if (!m_clockSignal.empty())
        clock = fnFindSignal(m_clockSignal);
    if (count <= 0)
        return;
    // A long CYCLE stops at the vector where the host asks.
    const auto stopped = [this] { return g_bstop && Stopped(); };
    if (m_clockSignal.empty() || !m_clockPulse || !clock) {
        for (int i = 0; i < count && !stopped(); ++i) {
            StepCounters();
            EmitOne();
        }
        return;
    }
    for (int i = 0; i < count && !stopped(); ++i) {
        if (m_bitstreamBuffer) {
            fnCollectBitstream(false);
            continue;
        }
        clock->value = kValHigh;
        StepCounters();
        EmitOne();
        clock->value = kValLow;
        StepCounters();
        EmitOne();
    }
}

void ScriptEngine::ApplyCellRules(bool live, bool& compare, bool& read)
{
    BScanPinMap* m1 = m_run.Map(0);
    if (!m1)
        return;
    BScanPinMap* m2 = m_run.Map(1);
    BScanPinMap* m3 = m_run.Map(2);
    for (ScriptSignal& s : m_signals) {
        if (s.direction == kDirBuffer || s.index < 0)
            continue;
        const int port = s.index;
        const eSignal level = Level(s.value);
        if (s.direction != kDirInout) {
            if (m1->GetPortValue(port) != level)
                m1->setPort(port, static_cast<PortType>(m1->GetPortDirection(port)), level);
            continue;
        }
        if (level != DONTCARE && s.read) {
            compare = true;
            if (m2)
                m2->setPort(port, ePortIn, level);
            if (m3)
                m3->setPort(port, ePortIn, HIGH);
        } else if (level != DONTCARE) {
            if (m1->GetPortValue(port) != level) {
                m1->setPort(port, ePortIn, level);
                m1->setPort(port, ePortOut, level);
            }
        } else if (s.value == kValX && s.read) {
            read = true;
            if (live) {
                if (m3)
                    m3->setPort(port, ePortIn, HIGH);
            } else {
                if (m2)
                    m2->ResetAllPort();
                if (m3)
                    m3->ResetAllPort();
            }
        } else if (m1->GetPortValue(port) != DONTCARE) {
            m1->setPort(port, ePortIn, DONTCARE);
        }
    }
}

int ScriptEngine::fnDriveLiveVectors(int count)
{
    m_error.clear();
    if (count < 1)
        return 0;
    int r = 0;
    for (int v = 0; v < count; ++v) {
        bool compare = false;
        bool read = false;
        ApplyCellRules(true, compare, read);
        BScanPinMap* m1 = m_run.Map(0);
        if (!m1)
            continue;
        BScanPinMap* m2 = m_run.Map(1);
        BScanPinMap* m3 = m_run.Map(2);
        const int length = m1->GetBScanLength();
        const ShiftBits tdi = ArrayOf(m1);
        const bool given = (compare || read) && m2 && m3;
        const ShiftBits tdo = given ? ArrayOf(m2) : ShiftBits();
        const ShiftBits mask = given ? ArrayOf(m3) : ShiftBits();
        if (m_loopCount > 0) {
            // Inside a LOOP the vector is polled; a retry limit of 0 still compares once.
            const int attempts = std::max(1, m_player.RetryLimit());
            m_attrs.retryPending = true;
            for (int i = 0; i < attempts; ++i) {
                if (i == attempts - 1)
                    m_attrs.retryPending = false;
                r = m_player.SvfShiftDR(length, tdi, tdo, mask, given, given);
                if (r == 0)
                    break;
                m_player.SvfMoveToState(m_player.PollState());
                if (m_player.PollClocks() > 0)
                    RunTCK(m_player.PollClocks());
                if (m_player.PollDelay() > 0)
                    fnDelay(static_cast<float>(m_player.PollDelay()));
            }
            m_attrs.retryPending = false;
            if (r != 0) {
                LoopFailureReport();
                return r;
            }
        } else if (read) {
            OpenReadBack();
            r = m_player.SvfShiftDRCapturePins(length, m_bsdlSignals, tdi, mask, given, given);
            if (r != 0)
                return r;
            fnCaptureBusToReadBack();
        } else {
            if (m_recording)
                m_recordingText += SdrLine(compare);
            if (compare)
                for (ScriptSignal& s : m_bsdlSignals)
                    s.value = kValX;
            r = m_player.SvfShiftDRVerifyPins(length, m_bsdlSignals, tdi, tdo, mask, given, given, m_progress);
            if (r != 0) {
                if ((compare || read) && m2 && m3) {
                    m2->ResetAllPort();
                    m3->ResetAllPort();
                }
                CompareFailureReport();
                return kCompareFailed;
            }
            if (fnGetUSBSupport() && fnGetUSBBufferIndex() > kUsbQueueLimit)
                fnSetBufferAcess();
        }
        if ((compare || read) && m2 && m3) {
            m2->ResetAllPort();
            m3->ResetAllPort();
        }
    }
    return r;
}

void ScriptEngine::CompareFailureReport()
{
    uint32_t address = 0;
    for (ScriptBus& b : m_buses) {
        if (b.name != "Address")
            continue;
        for (const ScriptSignal* s : b.members)
            address = address << 1 | (s->value == kValHigh ? 1u : 0u);
        break;
    }
    if (address > 0)
        --address;
    ScriptBus* data = nullptr;
    for (ScriptBus& b : m_buses)
        if (b.name == "D[7..0]")
            data = &b;
    if (!data)
        for (ScriptBus& b : m_buses)
            if (b.name == "/Q")
                data = &b;
    if (data)
        for (ScriptSignal* s : data->members) {
            s->value = kValX;
            s->read = false;
        }
    m_error.clear();
    if (!m_currentFunction.empty())
        m_error += "Function:" + Trim(m_currentFunction);
    m_error += "\r\nVerified at Address " + Format("h%.8X\n", address);
}

void ScriptEngine::LoopFailureReport()
{
    m_error.clear();
    if (!m_currentFunction.empty())
        m_error += "Function:" + Trim(m_currentFunction);
    m_error += "\r\nVerified at Address " + Format("h%.8X\n", m_progress);
}

// ---- Byte writers ----

bool ScriptEngine::Cycles()
{
    fnEmitVectors(m_clocksPerBit < 2 ? 1 : m_clocksPerBit);
    return true;
}

bool ScriptEngine::fnWriteWordToTarget(const std::string& target, int bytes, uint32_t value)
{
    const int n = std::clamp(bytes, 1, 4);
    ScriptSignal* signal = m_bufferCollect ? nullptr : fnFindSignal(target);
    ScriptBus* bus = m_bufferCollect || signal ? nullptr : fnFindBus(target);
    if (!m_bufferCollect && !signal && !bus)
        return false;
    const uint32_t word = n == 4 ? value : value << (32 - 8 * n);
    for (int k = 0; k < n; ++k) {
        const uint8_t byte = static_cast<uint8_t>(word >> (24 - 8 * k));
        if (m_bufferCollect) {
            m_bufferBytes.push_back(byte);
            fnWriteComment("// Write Buffer: h" + Hex2(byte) + "\n");
            continue;
        }
        if (signal) {
            for (int b = 7; b >= 0; --b) {
                signal->value = (byte >> b) & 1 ? kValHigh : kValLow;
                Cycles();
            }
            continue;
        }
        // The shared index starts the bus again once it has passed its last member.
        if (m_busIndex >= static_cast<int>(bus->members.size()))
            m_busIndex = 0;
        for (int b = 7; b >= 0; --b) {
            ScriptSignal* m = bus->GetMember(static_cast<size_t>(m_busIndex));
            if (!m)
                return false;
            m->value = (byte >> b) & 1 ? kValHigh : kValLow;
            ++m_busIndex;
            if (m_serial) {
                Cycles();
                if (!m_error.empty())
                    return false;
            }
            if (m_busIndex >= static_cast<int>(bus->members.size())) {
                m_busIndex = 0;
                break;
            }
        }
        if (!m_serial) {
            Cycles();
            if (!m_error.empty())
                return false;
        }
    }
    return true;
}

bool ScriptEngine::fnWriteRowToTarget(const std::string& target, int count, const ScriptDataRow& data,
                                      const ScriptDataRow* mask, int offset)
{
    ScriptSignal* signal = m_bufferCollect ? nullptr : fnFindSignal(target);
    ScriptBus* bus = m_bufferCollect || signal ? nullptr : fnFindBus(target);
    if (!m_bufferCollect && !signal && !bus)
        return false;
    for (int k = 0; k < count; ++k) {
        const size_t at = static_cast<size_t>(offset + k);
        const uint8_t d = at < data.bytes.size() ? data.bytes[at] : 0;
        const uint8_t m = mask ? (at < mask->bytes.size() ? mask->bytes[at] : 0) : 0xFF;
        if (m_bufferCollect) {
            m_bufferBytes.push_back(d);
            continue;
        }
        const auto value = [&](int b) {
            if (!((m >> b) & 1))
                return static_cast<int>(kValX);
            return (d >> b) & 1 ? static_cast<int>(kValHigh) : static_cast<int>(kValLow);
        };
        if (signal) {
            for (int b = 7; b >= 0; --b) {
                signal->value = value(b);
                Cycles();
            }
            continue;
        }
        // The shared index starts the bus again once it has passed its last member.
        if (m_busIndex >= static_cast<int>(bus->members.size()))
            m_busIndex = 0;
        for (int b = 7; b >= 0; --b) {
            ScriptSignal* member = bus->GetMember(static_cast<size_t>(m_busIndex));
            if (!member)
                return false;
            member->value = value(b);
            ++m_busIndex;
            if (m_serial)
                Cycles();
            if (m_busIndex >= static_cast<int>(bus->members.size())) {
                if (!m_serial)
                    Cycles();
                // The index restarts at the member count: the next byte begins the bus anew.
                m_busIndex = 0;
                if (m_clocksPerBit < 2 && !m_error.empty())
                    return false;
                break;
            }
        }
    }
    return true;
}

} // namespace vecscript
