#pragma once

#include "widgets/models/SerialPorts.h"

// Lists the ports the serial cable can open (COM1 to COM3) whose devices
// are serial ports of this machine, without opening any. True when the
// listing ran to its end or the callback stopped it; false without a
// callback.
bool EnumSerialPorts(EnumPortsCallback callback, void* context);
