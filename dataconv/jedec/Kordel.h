#pragma once

class DeviceInfo;
class SvpData;

// The KORDEL-type parts (vendor "Pelmor"), whose fuse maps only the fuse-map
// engine knows. Each call works in a private directory of its own, created
// for the call and removed with everything in it afterwards, which it hands
// to the engine as the working directory. The JDF directory is the base
// directory's "Kordel" folder (the base itself when it already is one).
namespace kordel {

int JedecToFuseData(const char* jedecPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                    const char* workDir, const char* packageName, const char* jdfBaseDir);
int IniToFuseData(const char* iniPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                  const char* workDir, const char* packageName, const char* jdfBaseDir);
// Read-back fuse data into a JEDEC file; with checksum given, only the file's
// fuse checksum is wanted and no file is kept.
int FuseDataToJedec(const char* jedecPath, const DeviceInfo& device, SvpData& data, const char* passThrough,
                    const char* packageName, const char* jdfBaseDir, const char* creator, unsigned long* checksum);
// A TDO row file (which stays where it is) into a JEDEC file.
int TdoToJedec(const char* jedecPath, const char* tdoPath, const DeviceInfo& device, const char* passThrough,
               const char* packageName, const char* jdfBaseDir);

// The verify data of the fuse data ("FuseArray_TDO", "Usercode_TDO",
// "EFuseArray_TDO") through the engine into a JEDEC file, which is read back
// as the part's fuse data in place of every field: -3 without
// "FuseArray_TDO", -13 when the engine's JEDEC file cannot be read.
int VerifyDataToFuseData(const DeviceInfo& device, SvpData& data, int jtag, const char* passThrough,
                         const char* workDir, const char* packageName, const char* jdfBaseDir);

} // namespace kordel

// The engine's result files "fmapData.tdi", ".tdo" and ".msk" of workDir
// into fuse data, then removed with "result.txt". FmapData2SVFPlus reads
// all three (programming data, verify data masked by the mask, mask);
// FmapTDI2SVFPlus the programming data only. Both add the "ID" field.
int FmapData2SVFPlus(const char* unused, const char* workDir, SvpData* data, DeviceInfo* device);
int FmapTDI2SVFPlus(const char* unused1, const char* unused2, const char* workDir, SvpData* data, DeviceInfo* device);
