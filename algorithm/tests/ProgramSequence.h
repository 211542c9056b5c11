#pragma once

// The calls an algorithm run makes on the default simulated board: read the
// chain's IDCODEs, then enable, erase, program, verify and secure the fuse
// array of U3 (the device next to TDO), and leave the TAPs in Run-Test/Idle.

#include <string>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/tests/SvpTestUtil.h"

namespace svptest {

inline const std::vector<std::string>& FuseRows()
{
    static const std::vector<std::string> rows = {"01234567", "89ABCDEF", "FFFF0000", "0000FFFF",
                                                  "DEADBEEF", "00000000", "FFFFFFFF", "5A5AA5A5"};
    return rows;
}

// Runs the sequence; the first result that is not 0 (0 when all succeeded).
inline int ProgramU3(SvpPort& port)
{
    int first = 0;
    auto check = [&first](int r) {
        if (r != 0 && first == 0)
            first = r;
    };
    auto sir = [&](const char* opcode) { check(port.SIR(8, Row(opcode).get(), nullptr, nullptr)); };
    auto address0 = [&] {
        sir("E1");
        check(port.SDR(3, Row("0").get(), nullptr, nullptr));
    };

    check(port.InitInterface(JTAG_1149_1));
    check(port.SetPin(PIN_TRST, LOW));
    check(port.SetPin(PIN_TMS, HIGH));
    check(port.SetFrequency(1.0e6f));
    check(port.SetENDIR(IDLE));
    check(port.SetENDDR(IDLE));
    check(port.SetHIR(0, nullptr));
    check(port.SetTIR(0, nullptr));
    check(port.SetHDR(0, nullptr));
    check(port.SetTDR(0, nullptr));
    check(port.InitState(STATE_UNDEFINED));
    check(port.State(IDLE));

    port.WriteSVFComment("! Read the IDCODEs of the chain.");
    check(port.SDRVerify(96, Filled(12, 0).get(), Row("1A5C0EFB2B6D1EFB3C7E2EFB").get(),
                         Filled(12, 0xFF).get()));

    port.WriteSVFComment("! U3 sits next to TDO: U1 and U2 are in BYPASS behind it.");
    check(port.SetTIR(14, Row("00003FFF").get())); // the row's last bytes count
    check(port.SetTDR(2, Row("0").get()));
    sir("E8"); // ENABLE
    sir("ED"); // ERASE
    check(port.RunTest(IDLE, 100, 1.0f));
    sir("E5"); // STATUS: ready
    check(port.SDRVerify(8, Row("00").get(), Row("00").get(), Row("FF").get()));

    port.WriteSVFComment("! Program the fuse rows.");
    address0();
    sir("E2");
    for (const std::string& row : FuseRows()) {
        check(port.SDR(32, Row(row).get(), nullptr, nullptr));
        check(port.RunTest(IDLE, 100, 0.0f));
    }

    port.WriteSVFComment("! Verify the fuse rows.");
    address0();
    sir("E3");
    for (const std::string& row : FuseRows())
        check(port.SDRVerify(32, Row("00000000").get(), Row(row).get(), Row("FFFFFFFF").get()));

    sir("E4"); // SECURE
    check(port.RunTest(IDLE, 10, 0.0f));
    sir("EF"); // DISABLE
    check(port.RunTest(STATE_UNDEFINED, 0, 0.0f)); // a move to IDLE alone
    check(port.WrapState(STATE_UNDEFINED));
    return first;
}

} // namespace svptest
