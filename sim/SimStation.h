#pragma once

#include <memory>
#include <string>

namespace sim {

class SimFtdiBus;

// The simulated production station: while TARKON_SIM_STATION names a
// folder, the FTDI cables of the process are one channel per board file
// ("*.json", dumps left out) of that folder, in name order: FTUSB-0, FTUSB-1
// ..., each with the file's stem as its serial number and wired to its own
// board. When the process ends, every board it shifted data through is
// dumped beside its file as "<stem>.state.json"; the others are left alone,
// so that each of several processes dumps only the boards it drove.
//
// Null when the variable is not set. A folder that does not read gives a
// bus without channels (error says why), never the real cables.
std::shared_ptr<SimFtdiBus> StationBus(std::string& error);

} // namespace sim
