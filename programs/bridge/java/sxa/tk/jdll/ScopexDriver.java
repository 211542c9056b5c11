package sxa.tk.jdll;

/**
 * The native methods of libScopexDriver.so: a download cable, the device
 * list of a chain file and the TAP moves and shifts on it. The program
 * loads the library first (System.load or System.loadLibrary("ScopexDriver")).
 * Calls come from one thread at a time.
 */
public final class ScopexDriver {
    private ScopexDriver() {}

    public static native int SetCableType(String cable);
    public static native void SetUSBFirmwareDir(String directory);
    public static native void SetCablePort(short port);
    public static native void SetTRSTOption(int value);
    public static native void SetBSCANOption(int value);
    public static native void SetKeyAttached(boolean flag);
    public static native String GetCableType();
    public static native short GetCablePort();
    public static native int GetTRSTOption();
    public static native int GetBSCANOption();
    public static native boolean GetKeyAttached();
    public static native int CheckCable();
    public static native int AutoDetectCable();
    public static native int Close();
    public static native String GetErrorMessage();
    public static native void ResetHeaderTrailer();
    public static native int LoadXCFFile(String programDirectory, String chainFile);
    public static native int ScanChain();
    public static native int GetDeviceCount();
    public static native String GetDeviceArray();
    public static native void SetTargetDevice(int index);
    public static native String GetDevicePON(int index);
    public static native int GetDeviceID(int index);
    public static native int GetDeviceBypassInstructionLength(int index);
    public static native int GetDeviceBypassDataLength(int index);
    public static native String GetDeviceBypassInstruction(int index);
    public static native String GetDeviceBypassData(int index);
    public static native String GetDeviceDataFile(int index);
    /** 0, or the cable's failure (no cable open, a move that failed), with the error text. */
    public static native int Reset();
    public static native int RunTestIdle();
    public static native int DR_Pause();
    public static native int IR_Pause();
    /**
     * Null, with the error text, when tdi holds fewer than (bitCount+7)/8
     * bytes, no cable is open or the shift failed.
     */
    public static native byte[] ShiftIR(int bitCount, byte[] tdi);
    /**
     * Null, with the error text, when tdi holds fewer than (bitCount+7)/8
     * bytes, no cable is open or the shift failed.
     */
    public static native byte[] ShiftDR(int bitCount, byte[] tdi);
    public static native void ENDIR(int state);
    public static native void ENDDR(int state);
    public static native void SetHIR(int bitCount, byte[] bits);
    public static native void SetTIR(int bitCount, byte[] bits);
    public static native void SetHDR(int bitCount, byte[] bits);
    public static native void SetTDR(int bitCount, byte[] bits);
}
