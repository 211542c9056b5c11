// The exported pin functions: pin writes, TCK pulses, TDO and DONE reads
// and the port access, on the cable the engine drives.

#include "cable/Engine.h"

using cablelink::Current;

namespace {

cablelink::CableDriver& Cable()
{
    return Current().Cable();
}

void Drive(unsigned char pin, eSignal level, int& recorded)
{
    recorded = level;
    if (level == LOW || level == HIGH)
        Cable().SetPin(pin, static_cast<unsigned char>(level));
}

} // namespace

void SetPin(unsigned char pin, unsigned char level)
{
    Cable().SetPin(pin, level);
}
void SetBit(unsigned char pin, unsigned char level)
{
    Cable().SetBit(pin, level);
}
void fnTClock()
{
    Cable().Clock();
}
void fnTClockHigh()
{
    Cable().ClockHigh();
}
void fnTClockLow()
{
    Cable().ClockLow();
}
unsigned char GetTDO()
{
    return Cable().GetTdo();
}
unsigned char GetTDOBit()
{
    return Cable().GetTdoBit();
}
unsigned char read_buff(int n)
{
    return Cable().ReadBack(n);
}
unsigned char GetDONEBit()
{
    return Cable().GetDone();
}
unsigned char GetINITBit()
{
    return Cable().GetInit();
}
int GetCEOPin()
{
    return Cable().GetCeo();
}

void jtagSetTRST(eSignal level)
{
    Drive(kPinTrst, level, Current().State().levelTrst);
}
void jtagSetTDI(eSignal level)
{
    Drive(kPinTdi, level, Current().State().levelTdi);
}
void jtagSetTMS(eSignal level)
{
    Drive(kPinTms, level, Current().State().levelTms);
}
void jtagSetTCK(eSignal level)
{
    Drive(kPinTck, level, Current().State().levelTck);
}
// The USB cables have no TDO-drive or cable-enable line: their pin tables
// leave these codes out.
void jtagSetTDO(eSignal level)
{
    Drive(kPinTdoDrive, level, Current().State().levelTdo);
}
void jtagSetCableEN(eSignal level)
{
    Drive(kPinCableEn, level, Current().State().levelCableEn);
}

void jtagSetQorEN(eSignal level)
{
    Drive(kPinQoren, level, Current().State().levelQoren);
    cablelink::EngineLog& log = Current().Log();
    if ((level == LOW || level == HIGH) && log.Tracing())
        log.Trace(level == HIGH ? "QOREN HIGH\n" : "QOREN LOW\n");
}

void jtagSetPROG(eSignal level)
{
    Drive(kPinQoren, level, Current().State().levelQoren);
}
void SetParallelPort2Write()
{
    Current().SetPortToWrite();
}
void fnSetBufferAcess()
{
    Current().Flush();
}
unsigned int fnGetUSBBufferIndex()
{
    return Cable().QueuedBytes();
}
void fnUSBShiftCommand(unsigned char pins)
{
    Cable().SendPinByte(pins);
}

void fnSetInitialPin()
{
    Current().State().pelmorControl = 0;
    Current().State().pelmorQoren = 0;
}

void fnReSetQORPin()
{
    Current().State().pinImage = 0;
}
void fnSetPelmorPin(unsigned char image)
{
    Current().State().pelmorControl = image;
}
unsigned short fnGetqorPin()
{
    return Current().State().pinImage;
}

void fnSetqorPin(bool apply, int qoren, int trst)
{
    if (apply)
        Cable().ApplyControlLevels(qoren, trst);
}

void outport(unsigned short port, unsigned short value)
{
    Cable().PortOut(port, value);
}
unsigned short inport(unsigned short port)
{
    return Cable().PortIn(port);
}
int fnDisableNTDriver()
{
    return Current().DisableNtDriver();
}
