// The player's cable object: the cable engine's CInterface.

#include "vecscript/PlayerCable.h"

#include "cable/CInterface.h"

namespace vecscript {

namespace {

// A plain adapter: calls go straight to the one CInterface held here, and results come back
// unchanged.
class EngineCable final : public PlayerCable {
public:
    void SetPorts(uint16_t outputPort, uint16_t inputPort, const std::string& programDir) override
    {
        m_cable.SetPortAddresses(outputPort, inputPort);
        m_cable.SetFirmwareDirectory(programDir);
    }
    int CheckOperatingSystem() override { return m_cable.Check_Operating_System(); }
    int CheckCablePower() override { return m_cable.Check_Cable_Power(); }
    int PelmorCheckPort() override { return m_cable.PelmorCheckPort(); }
    void SetPin(unsigned char pin, unsigned char level) override { m_cable.qor_setpin(pin, level); }
    void PulseWidth(float ms) override { m_cable.pulse_width(ms); }
    void QueueTdoSample() override { m_cable.qor_SDO(); }
    unsigned char ReadSample(int index) override { return m_cable.ReadBuff(index); }
    // The reference points into this object, so it must not be used after the PlayerCable is
    // destroyed.
    CInterface& Interface() override { return m_cable; }

private:
    CInterface m_cable;
};

} // namespace

// Each call builds a new cable object that belongs to the caller; nothing is shared between two of
// them.
std::unique_ptr<PlayerCable> MakePlayerCable()
{
    return std::make_unique<EngineCable>();
}

} // namespace vecscript
