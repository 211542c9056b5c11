/*
 * Joins the shared port scan under /sys with the cable's name-to-device mapping.
 */
#include "cable/ports/SerialPortList.h"

#include "cable/ports/SerialPort.h"

bool EnumSerialPorts(EnumPortsCallback callback, void* context)
{
    return widgets::EnumSerialPortsIn("/sys", narv::SerialDevice, callback, context);
}
