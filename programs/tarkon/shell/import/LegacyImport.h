#pragma once

#include <cstddef>
#include <string>

class DeviceInfo;
class DeviceList;
class XcfChainDev;
class XcfProject;

namespace tarkon {
struct ShellContext;
}

// Result codes of the legacy chain importers.
enum LegacyImportResult : int {
    kImportOk = 0,
    kImportUnknownDevice = -7,
    kImportCannotOpen = -8,
    kImportNoDevice = -9,
    kImportBadOperation = -26,
    kImportMixedInterfaces = -34,
    kImportNoDataFile = -45,
};

// The largest chain file either importer reads: a chain description or a
// chain window file of the most devices a chain holds is a few kilobytes.
// A larger file, or one that is no regular file (a FIFO, a device such as
// /dev/zero), is refused as one that cannot be opened, before it is read.
inline constexpr std::size_t kMaxLegacyChainFile = std::size_t(1) << 20;

// What a program's DLD import does in its own way; the defaults are the
// main program's.
struct DldFlavour {
    // Each device takes the programmer unit's setting of its package
    // ("00000000" when the package has none).
    bool programmerSetting = false;
    // The access mode of a "JTAG/BYTEWIDE" device is "JTAG".
    bool byteWideJtag = false;
    // The platform-manager family's two-bit bypass register ("00").
    bool wideBypassFamily = true;
    // A "Custom" family device takes its own bypass pattern.
    bool customBypassPattern = true;
    // A "JTAG" record is preset to "Bypass" when its code selects nothing.
    bool presetBypass = true;
    // A "JTAG" record's instruction is the text in its first parentheses,
    // "8(10110011)"; else the token after them, "8(0)101)".
    bool instructionInFirstParens = false;
};

// Reads a DLD chain description into the caller's empty project: one chain
// ("ZEV" or "JTAG"), or for a file with "CHAIN-M" a "ZEV" chain followed by
// one "JTAG" chain per separator. Every device is completed from the device
// database. Shows nothing; 0 or a LegacyImportResult code.
int ImportDldFile(tarkon::ShellContext& context, const std::string& path, XcfProject* project,
                  const DldFlavour& flavour = {});

// Reads a chain window file (.wch) into the caller's empty project as one
// "JTAG" chain. A file that cannot be opened or that ends inside a record is
// reported; 0, -8 or -26.
int ImportWchFile(tarkon::ShellContext& context, const std::string& path, XcfProject* project);

namespace tarkon {

// Device completion shared by both importers.
// The bypass register of a database device: the family's bypass instruction
// when familyInstruction is set and the database has one, a "Custom"
// family's own pattern, or else all ones over the instruction register.
void ApplyLegacyBypass(const DeviceList& db, XcfChainDev& device, const DeviceInfo& info, bool familyInstruction,
                       bool customPattern = true, bool wideFamily = true);
// The data file's time ("%m/%d/%y %H:%M:%S", local time) and JEDEC checksum
// ("0x%04X"); empty texts when the file or its checksum cannot be read.
void ApplyDataFileStamp(XcfChainDev& device, const std::string& file);
// A data file's last change in local time ("%m/%d/%y %H:%M:%S"); empty
// when it cannot be read.
std::string DataFileTimeText(const std::string& file);
// The option defaults of an imported device.
void ApplyLegacyOptionDefaults(const DeviceList* db, XcfChainDev& device, bool setReinitialize);

} // namespace tarkon
