#pragma once

#include <string>

namespace tarkon {

// The job a command line asks for, as the parser leaves it and the run
// reads it. The run mode itself (command-line and message mode, which kind
// of chain file, the log file) lives in ShellContext. The keys are secrets:
// nothing prints or logs them.
struct CommandLineSettings {
    std::string g_strCmdInputFile;
    int g_nCmdProcessType = 0; // 1 turbo, 2 sequential
    std::string g_strCmdCableType;  // "BRENVOK", "PELMOR", "USB", "USB2", "SIM"
    std::string g_strCmdPortAddress;// a parallel-port address or a USB cable name
    bool g_bCmdUsbPortGiven = false;
    int g_nCmdSvfKind = 0;      // 1 -svf, 2 -svf_rev_c, 3 -svf_rev_d, 4 -svf_rev_c_d
    int g_nCmdSvfMaxRowBits = 0;// -maxsize times 1000
    int g_nCmdTkeVersion = 0;   // 1 to 5: TKE 8 to 12
    bool g_bCmdTke12Compact = false;
    bool g_bCmdTke12Header = true;
    bool g_bCmdSlimOutput = false;
    std::string g_strCmdSlimVersion;
    bool g_bCmdSlimHex = false;
    bool g_bCmdCompress = true;
    bool g_bCmdCpuOutput = false;
    bool g_bCmdStaplOutput = false;
    bool g_bCmdStaplPrint = false;
    bool g_bCmdStaplVerify = true;
    std::string g_strCmdOutputFile;
    std::string g_strCmdSlimDataFile;
    std::string g_strCmdEncryptionKey; // 32 hexadecimal digits
    std::string g_strCmdProtectKey;
    std::string g_strCmdMfgValue;

    // The run: the chain file worked on, what the chain view does when its
    // document opens, and the result that becomes the exit code.
    std::string g_strChainFile;
    int g_nViewAction = 0;
    int g_nExitCode = 0;

    bool OutputKindSet() const
    {
        return g_nCmdSvfKind != 0 || g_nCmdTkeVersion != 0 || g_bCmdSlimOutput || g_bCmdCpuOutput ||
               g_bCmdStaplOutput;
    }
};

// Exit codes of the process. Linux keeps eight bits of them: -N arrives as
// 256 - N, which a caller decodes as (int8_t)WEXITSTATUS.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitSystem = -1,             // "Error Log File." (the system query failed)
    kExitChainMismatch = -2,      // "Chain and Configuration File Do Not Match."
    kExitFileMissing = -8,        // "Can't Find the File."
    kExitFileInvalid = -9,        // "The File Is Not Valid."
    kExitOutputFile = -10,        // "Output File Error."
    kExitVerifyFailed = -11,      // "Verification Failed."
    kExitNotServed = -12,         // an operation that cannot be served
    kExitWrongOutputType = -14,   // "Wrong Output File Type." (an output a legacy chain cannot give)
    kExitSvfBuild = -17,          // "Error Building SVF file"
    kExitTkeBuild = -18,          // "Error Building TKE file"
    kExitSyntax = -19,            // "Error Command Line Syntax"
    kExitStaplBuild = -21,
    kExitCpuBuild = -22,
};

} // namespace tarkon
