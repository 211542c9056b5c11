// Stand-in for the cable engine's cable object until it is there: the
// checks pass for the simulated board and the pins go to the cable engine.

#include "cable/CableLink.h"
#include "vecscript/PlayerCable.h"

namespace vecscript {

namespace {

class EngineCable final : public PlayerCable {
public:
    void SetPorts(uint16_t, uint16_t, const std::string&) override {}
    int CheckOperatingSystem() override { return 1; }
    int CheckCablePower() override { return kCableOk; }
    int PelmorCheckPort() override { return kCableOk; }
    void SetPin(unsigned char pin, unsigned char level) override { ::SetPin(pin, level); }
    void PulseWidth(float ms) override { fnDelay(ms); }
    void QueueTdoSample() override { GetTDO(); }
    unsigned char ReadSample(int index) override { return read_buff(index); }
};

} // namespace

std::unique_ptr<PlayerCable> MakePlayerCable()
{
    return std::make_unique<EngineCable>();
}

} // namespace vecscript
