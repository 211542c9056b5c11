/*
 * Runs a PROM generation from command-line options, using the same setting objects that hold the
 * window's choices. RunCommandLine opens the inputs, settles size, sector placement, mirroring and
 * format in that order, then names the output and generates. A refused step reports its message
 * and exit code, and its bool result makes the caller stop at once, so nothing after it runs. With
 * -dual, RunDualBoot fills m_prom with the golden and primary data, and m_tempPrimary carries the
 * path of a converted primary to the clean-up at the end. The two text functions give the usage
 * text for these options.
 */
#include <cstdlib>
#include <memory>

#include "base/TextFormat.h"
#include "devicedb/DeviceInfo.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/CGeneratePROM.h"
#include "rules/CharFileUtil.h"

using namespace promwright;

// Records are taken in command-line order and the first refused one ends the loop. Sectors added
// before it stay in m_prom, which does no harm because RunCommandLine then gives up the run.
bool CGeneratePROM::PlaceSectorAddressInputs(const std::vector<CCommandLineFile>& records)
{
    // Inputs given with -sector_address are placed where they were asked
    // for, so a plain -prom run writes an image of them.
    for (const CCommandLineFile& r : records) {
        // A negative address stands for an input that asked for no place. 0 is a real address and
        // is placed.
        if (r.GetSectorAddress() < 0)
            continue;
        std::string error;
        // Only values of 0 or more get here, so the cast cannot turn a negative marker into a huge
        // address. An input given with -sector_address 0x020000 arrives as 0x20000.
        if (!m_prom.AddSectorCommand(CSectorCommand(static_cast<unsigned>(r.GetSectorAddress()), r.GetInputFile().c_str()),
                                     error))
            return CommandLineError(error, kExitWrongArgument);
    }
    return true;
}

// The steps depend on each other: the device must be settled before golden and primary can be
// compared with it, and golden is placed and logged before primary is looked at. A false result
// means the message and exit code are already set.
bool CGeneratePROM::RunDualBoot()
{
    PromwrightMainWindow& w = *m_owner;
    CTextDoc* first = GetInputFile(0);
    if (!m_dualBoot || !first)
        return CommandLineError("Device does not support Dual Boot.", kExitWrongArgument);
    m_dualBoot->SetValue("Yes");
    std::string deviceName;
    {
        // The setting lives only in this block, so the device name is copied out into deviceName
        // for the comparisons further down.
        CSettingDevice setting(first, first->GetName().c_str(), nullptr, w);
        // This value means that no device is chosen yet. Both refusals in this block set the exit
        // code themselves because they do not go through CommandLineError.
        if (setting.GetValue() == "??????") {
            WarnAndLog(("Please select device for input file " + first->GetName() + ".").c_str());
            w.SetExitCode(kExitDeviceUnsettled);
            return false;
        }
        if (!AcceptDevice(&setting)) {
            w.SetExitCode(kExitDeviceUnsettled);
            return false;
        }
        if (const DeviceInfo* device = setting.GetDevice())
            deviceName = device->GetName();
    }
    // The window picks golden and primary among its inputs, which are all of
    // one device type: a file of another device is refused here as there.
    const auto otherDevice = [&](const std::string& file) {
        // The file is opened just to learn its device, and the document is freed when the lambda
        // returns. Only a known difference refuses: a file without a document or device, or an
        // empty deviceName, counts as matching.
        std::unique_ptr<CTextDoc> doc = MakeDocument(this, file, true, false);
        const DeviceInfo* device = doc && doc->GetDeviceSetting() ? doc->GetDeviceSetting()->GetDevice() : nullptr;
        return device && !deviceName.empty() && deviceName != device->GetName();
    };
    // This test comes after AcceptDevice, so a device choice that cleared m_dualBoot ends here
    // with the same message as at the top.
    if (!m_dualBoot)
        return CommandLineError("Device does not support Dual Boot.", kExitWrongArgument);
    m_prom.SetDeviceSectorCount(m_deviceSectors);
    if (w.FindCommandLineOption("-protection") > 0) {
        if (!m_protect)
            CreateVerifyAndProtect();
        m_protect->SetValue("ON");
        InformAndLog("Protection: ON");
    }
    // Protection does not depend on the option alone: a setting that already exists and is on
    // counts too.
    const bool protection = m_protect && m_protect->IsOn();
    std::string golden;
    w.GetCommandLineValue(golden, "-golden", nullptr);
    if (golden.empty())
        return CommandLineError("Input Golden data file(s) were not specified.", kExitWrongArgument);
    InformAndLog(("Reading Golden Input File: " + golden).c_str());
    // Readability is tested before otherDevice, which lets a file it cannot open pass as matching.
    // A wrong path thus gets its own message and exit code.
    if (!IsFileReadable(golden.c_str()))
        return CommandLineError("File " + golden + " does not exists.", kExitFileMissing);
    if (otherDevice(golden))
        return CommandLineError("Only one device type allowed for Dual Boot.", kExitWrongArgument);
    std::string error;
    if (!PlaceGolden(golden, protection, error, true))
        return CommandLineError(error, kExitWrongArgument);
    LogGoldenSectors(protection);

    std::string primary;
    w.GetCommandLineValue(primary, "-primary", nullptr);
    if (primary.empty())
        return CommandLineError("Input Primary data file(s) were not specified.", kExitWrongArgument);
    InformAndLog(("Reading Primary Input File: " + primary).c_str());
    if (!IsFileReadable(primary.c_str()))
        return CommandLineError("File " + primary + " does not exists.", kExitFileMissing);
    if (otherDevice(primary))
        return CommandLineError("Only one device type allowed for Dual Boot.", kExitWrongArgument);
    CreateVerifyAndProtect();
    std::string temporary;
    int format = 0;
    // TemporaryPrimary fills in both the path and the format, so the write location is checked
    // only after it succeeded.
    if (!TemporaryPrimary(primary, temporary, format) || !CheckWriteLocation(temporary.c_str()))
        return CommandLineError("Failed to generate the PROM file.  Please see the log file for more information.\n",
                                kExitWrongArgument);
    // RunCommandLine's closing clean-up passes no path, so the path travels in this member.
    m_tempPrimary = temporary;
    const int r = WritePrimaryBitstream(primary, temporary, format);
    if (r < 0)
        return CommandLineError("Failed to generate the PROM file.  Please see the log file for more information.\n",
                                kExitWrongArgument);
    // The result of the write has three meanings: negative is a failure, 0 means the temporary
    // file now holds the data, and a positive value means the primary file is used as it stands.
    const std::string built = r == 0 ? temporary : primary;
    // The primary goes to 0x10000, one 64 KB sector above the jump, which the help text puts at
    // 0x000000. The user's own file name is passed along because built may be the temporary one.
    if (!m_prom.AddSectorCommand(CSectorCommand(0x10000, built.c_str()), error, primary))
        return CommandLineError(error, kExitWrongArgument);
    // The sector count times 0x10000 gives a byte address. With m_deviceSectors at 8 the line
    // reads Start 0x10000 End 0x80000.
    WriteLogLine(base::FormatText("  Primary Sectors: Start 0x%X End 0x%X\n\n", 0x010000u,
                                  static_cast<unsigned>(m_deviceSectors) * 0x10000)
                     .c_str());
    return true;
}

void CGeneratePROM::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    // A path left from an earlier run must not reach DeleteTemporaryPrimary at the end of this
    // one.
    m_tempPrimary.clear();
    InformAndLog("Generating PROM File.....");
    std::vector<CCommandLineFile> records;
    if (!CommandLineRecords(records))
        return;
    for (const CCommandLineFile& r : records)
        if (!OpenCommandLineInput(r.GetInputFile(), true))
            return;
    std::string size;
    w.GetCommandLineValue(size, "-prom_size", nullptr);
    if (size.empty()) {
        CommandLineError("Failed to locate the -prom_size parameter.", kExitWrongArgument);
        return;
    }
    std::string sizeText;
    // atoi gives 0 for text that does not begin with a number. GetPromSizeText decides whether the
    // number is a known size and supplies the spelling that the setting takes.
    if (!CPROM::GetPromSizeText(std::atoi(size.c_str()), sizeText)) {
        CommandLineError("PROM size " + size + " is invalid.  Possible values are 1, 2, 4, 8, 16, 32, 64, and 128.",
                         kExitWrongArgument);
        return;
    }
    InformAndLog(("PROM size: " + size).c_str());
    m_promSize->SetValue(sizeText.c_str());
    if (!PlaceSectorAddressInputs(records))
        return;

    // The first option found in this chain wins, so -multi is not looked at when -dual is given.
    // The other two modes are refused here whatever the device is.
    if (w.FindCommandLineOption("-dual") > 0) {
        if (!RunDualBoot())
            return;
    } else if (w.FindCommandLineOption("-burst_flash") > 0) {
        CommandLineError("Device does not support Burst Flash.", kExitWrongArgument);
        return;
    } else if (w.FindCommandLineOption("-multi") > 0) {
        CommandLineError("Device does not support Multi-boot.", kExitWrongArgument);
        return;
    }

    if (w.FindCommandLineOption("-mirror") > 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
    std::string format;
    w.GetCommandLineValue(format, "-format", nullptr);
    // Lower case lets "Intel" and "INTEL" match, while the message below quotes the user's own
    // spelling. Without -format the text is empty, no branch is taken and m_outputFormat keeps its
    // value.
    const std::string f = ToLower(format);
    if (f == "intel") {
        m_outputFormat->SetValue("Intel Hex");
        InformAndLog("Format: Intel Hex");
    } else if (f == "motorola") {
        m_outputFormat->SetValue("Motorola Hex");
        InformAndLog("Format: Motorola Hex");
    } else if (f == "xtek") {
        m_outputFormat->SetValue("Extended Tektronix Hex");
        InformAndLog("Format: Extended Tektronix Hex");
    } else if (!f.empty()) {
        CommandLineError(format + " is an unsupported format.", kExitWrongArgument);
        return;
    }

    // The output name comes from the first input's name, so the inputs must be open by now. A
    // missing extension rule falls back to ".mcs".
    const char* ext = m_outputRules.GetExtension(0);
    if (!AddCommandLineOutput(GetInputFile(0)->GetName(), ext ? ext : ".mcs"))
        return;
    GenerateForCommandLine();
    // This must stay last: the sector command added by RunDualBoot may name the temporary file, so
    // it is kept until the generation is over.
    DeleteTemporaryPrimary();
}

// The text is one alternative of a larger synopsis: it opens with "<" and ends with "> |", so
// another alternative has to follow it.
std::string GetPromUsageSynopsis()
{
    return "                          < -prom [ -of \"< Data File Path >\" ]\r\n"
           "                                 [ -format < intel | motorola | xtek > ]\r\n"
           "                                 [ -mirror ]\r\n"
           "                                 [ -protection ]\r\n"
           "                                 [ -prom_size < size > ]\r\n"
           "                                 [ -jump -from < address > -to < address > ]\r\n"
           "                                 [ -dual -golden < Golden file path > -primary < Primary file path > ]\r\n"
           "                          > |\r\n";
}

std::string GetPromOptionHelp()
{
    // Adjacent literals join into one string, so a printed line ends only at \r\n. The short
    // literal "spaces,\r\n", for instance, finishes the line begun above it.
    return "          -prom            Generate PROM file.\r\n"
           "               -of \"<Data File Path>\":  Indicates the output file path.  If the file path includes "
           "spaces,\r\n"
           "                           enclose the path in quotes. Optional. Default uses the input file name with "
           "*.mcs extension.\r\n"
           "               -format <intel | motorola | xtek>:  Specify the output format as Intel, Motorola, or "
           "Tektronix Extended Hex.\r\n"
           "                           The default format is Intel Hex. Optional.\r\n"
           "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
           "               -prom_size <size>:  Specify size in Mb.\r\n"
           "                           Possible PROM sizes are 1, 2, 4, 8, 16, 32, 64, and 128.\r\n"
           "                           Default: 1.\r\n"
           "               -jump -from <address> -to <address>: Insert a JUMP bitstream at 'from' address to "
           "instruct\r\n"
           "                           device to jump to 'to' address. Addresses must be in the form of 0xMM0000, "
           "where MM are hex.\r\n"
           "               -dual -golden \"<Golden File Path>\" -primary \"<Primary File Path>\":  Insert a JUMP "
           "bitstream at address 0x000000\r\n"
           "                           Insert the Primary File at the address 0x10000 to the Device's size "
           "address.\r\n"
           "                           Insert the Golden File at next the address to the Device's size address.\r\n"
           "               -protection: Dual boot and secure the PROM after programming. Optional.\r\n"
           "                           Insert the Primary File at the address 0x10000 to the Device's size "
           "address.\r\n"
           "                           Insert the Golden File at the beginning of the bottom half of the PROM to "
           "the Device's size address.\r\n";
}
