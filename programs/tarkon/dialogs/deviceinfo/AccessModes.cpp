/*
 * Translates between three vocabularies by exact text: a family's mode codes, the entries of the
 * access list and the mode values that operation lists are sorted by. AccessModeName goes from
 * code to entry and ModeOfAccessEntry from entry to mode, so a code "XFLASH" shows as "Flash
 * Background Mode" and comes back as "XFLASH". The security functions sort operations into three
 * lists by parts of their names. Nothing here keeps state beyond constant tables, but the
 * spellings must agree between the tables and the functions.
 */
#include "programs/tarkon/dialogs/deviceinfo/AccessModes.h"

#include "programs/tarkon/chainview/ChainText.h"
#include "rules/OperationRules.h"

namespace dialogs {

namespace {

// An empty list of parts gives false, which is what lets an empty refuseAny refuse nothing in
// Passes.
bool HasAnyOf(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (chainview::Has(text, p))
            return true;
    return false;
}

struct EntryMode {
    const char* entry;
    const char* mode;
};

// Several entries may share one mode, as the two JTAG burst and fast modes share "BURST". The
// comparison is exact, so a changed spelling in kCodeNames or SecurityEntryName needs the same
// change here, or the entry loses its mode.
const EntryMode kEntryModes[] = {
    {"EE", "EE"},
    {"X-EE", "X-EE"},
    {"SRAM", "SRAM"},
    {"X-SRAM", "X-SRAM"},
    {"CPU", "CPU"},
    {"JTAG Mode", "JTAG"},
    {"Standard JTAG", "JTAG"},
    {"JTAG 1532 Mode", "JTAG"},
    {"Serial Mode", "SERIAL"},
    {"Adaptive JTAG", "Adaptive"},
    {"Byte-wide", "Byte-wide"},
    {"JTAG Background Mode", "X-SRAM"},
    {"Static RAM Cell Background Mode", "X-SRAM"},
    {"JTAG Burst Mode", "BURST"},
    {"JTAG Fast Mode", "BURST"},
    {"Flash Programming Mode", "FLASH"},
    {"Flash Background Mode", "XFLASH"},
    {"Static RAM Cell Mode", "SRAM"},
    {"SPI Flash Programming", "SPI Flash Programming"},
    {"SPI Flash Background Programming", "SPI Flash Programming"},
    {"SSPI Flash Programming", "SSPI Flash Programming"},
    {"SPI2 Flash Programming", "SPI2 Flash Programming"},
    {"SSPI2 Flash Programming", "SSPI2 Flash Programming"},
    {"Dual Boot SPI Flash Programming", "Dual Boot SPI Flash Programming"},
    {"Slave SPI Interface Programming", "Slave SPI Interface Programming"},
    {"I2C Interface Programming", "I2C Interface Programming"},
    {"ATDI Pin Selected Programming", "ATDI"},
    {"Advanced Security", "SECURITY"},
    {"Advanced Security Encryption File Programming", "SECURITY"},
    {"Advanced Security File Programming", "SECURITY"},
    {"Advanced Security Keys Programming", "SECKEYS"},
    {"Advanced Security Production Programming", "SECPRODUCT"},
};

struct CodeName {
    const char* code;
    const char* name;
};

// Codes whose name depends on the device ("XSRAM", "ATDI", "SECURITY") are absent, because
// AccessModeName settles them before it searches this table. Two codes may lead to one name, as
// "Advanced Flash" and "Parallel Flash" do.
const CodeName kCodeNames[] = {
    {"JTAG", "JTAG 1532 Mode"},
    {"SRAM", "Static RAM Cell Mode"},
    {"SERIAL", "Serial Mode"},
    {"FLASH", "Flash Programming Mode"},
    {"XFLASH", "Flash Background Mode"},
    {"SPI", "SPI Flash Programming"},
    {"SSPI Flash", "SSPI Flash Programming"},
    {"SPI Background", "SPI Flash Background Programming"},
    {"SPIm", "SPI2 Flash Programming"},
    {"Advanced Flash", "Advanced Flash Programming"},
    {"Parallel Flash", "Advanced Flash Programming"},
    {"FPGA Loader", "FPGA Loader Programming"},
    {"SECKEYS", "Advanced Security Keys Programming"},
    {"SECPRODUCT", "Advanced Security Production Programming"},
    {"DUAL_BOOT", "Dual Boot SPI Flash Programming"},
    {"SLAVESPI", "Slave SPI Interface Programming"},
    {"SSPI Background", "SSPI Flash Background Programming"},
    {"SSPIm", "SSPI2 Flash Programming"},
    {"I2C", "I2C Interface Programming"},
};

} // namespace

bool Passes(const OperationFilter& filter, const std::string& operation)
{
    // The size test is needed because HasAnyOf is false for an empty list, and an empty needAny
    // must let the operation through. A refused part wins over a needed one.
    if (filter.needAny.size() != 0 && !HasAnyOf(operation, filter.needAny))
        return false;
    return !HasAnyOf(operation, filter.refuseAny);
}

const std::vector<std::string>& DefaultOperations()
{
    static const std::vector<std::string> list = {"Erase,Program,Verify",
                                                  "Erase,Program,Verify,Secure",
                                                  "Display ID",
                                                  "Verify ID",
                                                  "Verify Only",
                                                  "Erase Only",
                                                  "Bypass",
                                                  "Calculate Checksum",
                                                  "Verify USERCODE",
                                                  "Display USERCODE",
                                                  "Read and Save JEDEC"};
    return list;
}

std::string ModeOfAccessEntry(const std::string& entry)
{
    for (const EntryMode& e : kEntryModes)
        if (entry == e.entry)
            return e.mode;
    return {};
}

std::string AccessModeName(const std::string& code, bool fpga, bool juvo2, bool jtagOnly)
{
    // The code is "XSRAM" but the mode value is "X-SRAM"; both names returned here map to that one
    // mode in kEntryModes.
    if (code == "XSRAM")
        return fpga ? "Static RAM Cell Background Mode" : "JTAG Background Mode";
    if (code == "ATDI")
        return jtagOnly ? "" : "ATDI Pin Selected Programming";
    if (code == "SECURITY")
        return SecurityEntryName("SECURITY", juvo2);
    for (const CodeName& c : kCodeNames)
        if (code == c.code)
            return c.name;
    return {};
}

bool IsSlavePortMode(const std::string& mode)
{
    return mode == "Slave SPI Interface Programming" || mode == "I2C Interface Programming";
}

// The lists overlap on purpose of the tests below: "Security Erase Feature Row" is offered by
// "SECKEYS" for its "Feature" and by "SECPRODUCT" through the exact comparison, while "SECURITY"
// refuses it.
bool OffersSecurityOperation(const std::string& mode, const std::string& op)
{
    if (!HasAnyOf(op, {"Manufacturing", "Security", "Hashing"})) {
        // The status reads belong to the key and production lists whatever their name.
        const bool statusRead = IsReadInst(op.c_str()) == 10;
        return statusRead && (mode == "SECKEYS" || mode == "SECPRODUCT");
    }
    // Past the first test the name holds "Manufacturing", "Security" or "Hashing". The file list
    // takes what the other two leave, so a name with just "Security" lands here, and one with
    // "Option" goes to "SECPRODUCT".
    if (mode == "SECURITY")
        return !HasAnyOf(op, {"Key", "Feature", "Option", "Manufacturing", "Hashing"});
    if (mode == "SECKEYS")
        return HasAnyOf(op, {"Key", "Feature", "Manufacturing", "Hashing"}) || IsReadInst(op.c_str()) == 10;
    if (mode == "SECPRODUCT")
        return chainview::Has(op, "Option") || IsReadInst(op.c_str()) == 10 || op == "Security Erase Feature Row";
    return false;
}

// A mode other than the two named ones gets the file programming entry, so the caller must pass a
// security mode. The first two texts repeat those in kCodeNames and have to stay equal to them.
std::string SecurityEntryName(const std::string& mode, bool juvo2)
{
    if (mode == "SECKEYS")
        return "Advanced Security Keys Programming";
    if (mode == "SECPRODUCT")
        return "Advanced Security Production Programming";
    return juvo2 ? "Advanced Security File Programming" : "Advanced Security Encryption File Programming";
}

// The key words are tested before "Option", so an operation holding both "Key" and "Option"
// belongs to "SECKEYS". Status reads are not looked up here; they are sorted by name like the
// rest.
std::string SecurityListOf(const std::string& operation)
{
    if (HasAnyOf(operation, {"Key", "Feature", "Manufacturing", "Hashing"}))
        return "SECKEYS";
    if (chainview::Has(operation, "Option"))
        return "SECPRODUCT";
    return {};
}

} // namespace dialogs
