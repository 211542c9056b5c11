import sxa.tk.jdll.ScopexDriver;

/**
 * Drives libScopexDriver.so from Java on the simulated board: the example
 * chain loaded, each device's IDCODE read with the others bypassed, and the
 * bridge's refusals. Arguments: the library, the program folder, the chain
 * file. Exits 0 when every check holds.
 */
public final class BridgeCheck {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        }
    }

    private static void same(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + ">, got <" + actual + ">");
    }

    private static int idcode(int index, int irLength) {
        ScopexDriver.ResetHeaderTrailer();
        ScopexDriver.SetTargetDevice(index);
        same(0, ScopexDriver.Reset(), "Reset");
        same(0, ScopexDriver.RunTestIdle(), "RunTestIdle");
        ScopexDriver.ShiftIR(irLength, new byte[] {0x01});
        byte[] tdo = ScopexDriver.ShiftDR(32, new byte[4]);
        if (tdo == null || tdo.length != 4) {
            check(false, "ShiftDR(32) gave " + (tdo == null ? "null" : tdo.length + " bytes"));
            return 0;
        }
        return (tdo[0] & 0xFF) << 24 | (tdo[1] & 0xFF) << 16 | (tdo[2] & 0xFF) << 8 | (tdo[3] & 0xFF);
    }

    // While no cable is open the TAP calls give the cable's failure and a
    // shift gives no data, each with its text.
    private static void noCable(int code, String when) {
        same(code, ScopexDriver.Reset(), "Reset " + when);
        same(code, ScopexDriver.RunTestIdle(), "RunTestIdle " + when);
        same(code, ScopexDriver.DR_Pause(), "DR_Pause " + when);
        same(code, ScopexDriver.IR_Pause(), "IR_Pause " + when);
        same(null, ScopexDriver.ShiftDR(32, new byte[4]), "ShiftDR " + when);
        String text = ScopexDriver.GetErrorMessage();
        check(text.startsWith("ShiftDR: no cable is open: "), "ShiftDR's text " + when + ": " + text);
        same(null, ScopexDriver.ShiftIR(8, new byte[] {0x01}), "ShiftIR " + when);
    }

    public static void main(String[] args) {
        System.load(args[0]);
        String programDir = args[1];
        String chain = args[2];

        same(20481, ScopexDriver.LoadXCFFile(null, chain), "LoadXCFFile(null)");
        same("Invalid jstring parameter: null", ScopexDriver.GetErrorMessage(), "null argument text");

        ScopexDriver.SetCablePort((short) 0x378);
        int cable = ScopexDriver.SetCableType("SIM");
        check(cable >= 0, "SetCableType(SIM) = " + cable + ": " + ScopexDriver.GetErrorMessage());
        same("SIM", ScopexDriver.GetCableType(), "GetCableType");
        same((short) 0x378, ScopexDriver.GetCablePort(), "GetCablePort");
        ScopexDriver.SetKeyAttached(true);
        same(true, ScopexDriver.GetKeyAttached(), "GetKeyAttached");
        ScopexDriver.SetKeyAttached(false);

        same(0, ScopexDriver.LoadXCFFile(programDir, chain), "LoadXCFFile: " + ScopexDriver.GetErrorMessage());
        same(3, ScopexDriver.GetDeviceCount(), "GetDeviceCount");
        same(", , SF256-SIM8;", ScopexDriver.GetDeviceArray(), "GetDeviceArray");
        same("SF256-SIM8", ScopexDriver.GetDevicePON(2), "GetDevicePON(2)");
        same("Device Missing", ScopexDriver.GetDevicePON(3), "GetDevicePON(count)");
        same("Invalid Index", ScopexDriver.GetDevicePON(4), "GetDevicePON(count+1)");
        same("Invalid Index", ScopexDriver.GetDevicePON(-1), "GetDevicePON(-1)");
        same(0, ScopexDriver.GetDeviceID(3), "GetDeviceID(count)");
        same(0x3C7E2EFB, ScopexDriver.GetDeviceID(2), "GetDeviceID(2)");
        same("11111111", ScopexDriver.GetDeviceBypassInstruction(1), "GetDeviceBypassInstruction(1)");
        same(6, ScopexDriver.GetDeviceBypassInstructionLength(0), "GetDeviceBypassInstructionLength(0)");
        same("u3.jed", ScopexDriver.GetDeviceDataFile(2), "GetDeviceDataFile(2)");

        ScopexDriver.ENDIR(2);
        ScopexDriver.ENDDR(2);
        same(0x3C7E2EFB, idcode(2, 8), "U3's IDCODE through bypassed U1, U2");
        same(0x2B6D1EFB, idcode(1, 8), "U2's IDCODE");
        same(0x1A5C0EFB, idcode(0, 6), "U1's IDCODE");

        byte[] none = ScopexDriver.ShiftDR(0, null);
        check(none != null && none.length == 0, "ShiftDR(0) gives an empty array");
        same(null, ScopexDriver.ShiftDR(16, new byte[1]), "ShiftDR with a short array");
        same("ShiftDR: 16 bits need 2 TDI bytes, the array holds 1.", ScopexDriver.GetErrorMessage(),
             "short array text");
        same(null, ScopexDriver.ShiftIR(8, null), "ShiftIR with a null array");
        ScopexDriver.SetTargetDevice(-2);
        same("Invalid Index", ScopexDriver.GetErrorMessage(), "SetTargetDevice(-2)");

        same(0, ScopexDriver.DR_Pause(), "DR_Pause");
        same(0, ScopexDriver.IR_Pause(), "IR_Pause");
        same(0, ScopexDriver.ScanChain(), "ScanChain");
        check(ScopexDriver.Close() >= 0, "Close");
        noCable(-5, "after Close");

        // A parallel cable whose port this machine lacks opens nothing.
        int brenvok = ScopexDriver.SetCableType("BRENVOK");
        if (brenvok < 0)
            noCable(brenvok, "after SetCableType(BRENVOK) = " + brenvok);
        ScopexDriver.Close();
        System.exit(failures == 0 ? 0 : 1);
    }
}
