#include "algorithm/QorSvf.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/PrivateTempDir.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DatabaseLoader.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/filewriter/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const char* s)
{
    return s ? s : "";
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

struct OperationName {
    const char* code;
    const char* name;
};

// Prefixed checksum operations keep the algorithm files' own spelling.
constexpr OperationName kOperations[] = {
    {"PV", "Erase,Program,Verify"}, {"JPV", "Erase,Program,Verify"},
    {"PVS", "Erase,Program,Verify,Secure"}, {"JPVS", "Erase,Program,Verify,Secure"},
    {"V", "Verify Only"}, {"JV", "Verify Only"},
    {"C", "Calculate Checksum"}, {"JC", "Calculate Checksum"},
    {"RS", "Read and Save JEDEC"}, {"JRS", "Read and Save JEDEC"},
    {"E", "Erase Only"}, {"JE", "Erase Only"},
    {"NOP", "Bypass"}, {"JNOP", "Bypass"},
    {"JXEEPV", "XEE Erase,Program,Verify"}, {"JXEEPVS", "XEE Erase,Program,Verify,Secure"},
    {"JXEEV", "XEE Verify Only"}, {"JXEEC", "XEE Caculate Checksum"},
    {"JXEERS", "XEE Read and Save JEDEC"}, {"JXEEE", "XEE Erase Only"}, {"JXEENOP", "XEE Bypass"},
    {"JSRAMPV", "SRAM Erase,Program,Verify"}, {"JSRAMPVS", "SRAM Erase,Program,Verify,Secure"},
    {"JSRAMV", "SRAM Verify Only"}, {"JSRAMC", "SRAM Caculate Checksum"},
    {"JSRAMRS", "SRAM Read and Save JEDEC"}, {"JSRAME", "SRAM Erase Only"}, {"JSRAMNOP", "SRAM Bypass"},
    {"JXSRAMV", "XSRAM Verify Only"}, {"JXSRAMC", "XSRAM Caculate Checksum"},
    {"JXSRAMRS", "XSRAM Read and Save JEDEC"}, {"JXSRAMNOP", "XSRAM Bypass"},
    {"JPCMPV", "PCM Erase,Program,Verify"}, {"JPCMPVS", "PCM Erase,Program,Verify,Secure"},
    {"JPCMV", "PCM Verify Only"}, {"JPCMC", "PCM Caculate Checksum"},
};

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Operations that read no fuse data from the JEDEC file.
bool NeedsNoFuseData(const std::string& op)
{
    return EndsWith(op, "Read and Save JEDEC") || EndsWith(op, "Erase Only") || EndsWith(op, "Bypass");
}

// The template in the database folder itself wins over copies in its
// subfolders; among those, the first in name order.
std::string FindTemplate(const std::string& databaseDir, const std::string& name)
{
    if (name.empty())
        return "";
    if (fs::is_regular_file(databaseDir + "/" + name))
        return databaseDir + "/" + name;
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(databaseDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name)
            found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found.empty() ? "" : found.front();
}

std::string Header(const std::string& output, const std::string& codeName, const std::string& operation,
                   const std::string& dataFile, const std::string& checksum)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof date, "%a %b %d %H:%M:%S %Y\n", &local);
    const std::string sum = checksum.size() >= 2 ? checksum.substr(2) : "";
    return "! Brenvok\r\n! Serial Vector Format (.SVF) File.\r\n! For Programming Tevlo Devices On IEEE 1149.1 "
           "TAP.\r\n! User information:\r\n! File name: " +
           output + "\r\n! CREATED BY:    qorSVF Version 1.0\r\n! CREATION DATE: " + date + "\r\n! Device: " +
           codeName + "  " + operation + " " + dataFile + "\r\n\r\n!BRENVOK_NOTE \"Device\" \"" + codeName +
           "\"\r\n!BRENVOK_NOTE \"Checksum\" \"" + sum + "\"\r\n";
}

// The package type and the algorithm file's name of the device.
std::string PackageType(DeviceInfo& device, bool byJdf, const std::string& jdf)
{
    PackageList* packages = device.GetDevicePackage();
    if (packages->GetPackageCount() == 0)
        return "All";
    if (byJdf)
        return Text(packages->GetPackageTypeWithJDFFile(jdf.c_str()));
    return Text(packages->GetPackage(0) ? packages->GetPackage(0)->GetType() : nullptr);
}

} // namespace

extern "C" int fnQorSVF(const char* programDir, const char* deviceName, const char* operationCode,
                        const char* jedecPath, const char* outputPath)
{
    if (!deviceName || !*deviceName)
        return -5;
    if (!operationCode || !*operationCode)
        return -8;
    if (!jedecPath || !*jedecPath)
        return -7;
    if (!outputPath || !*outputPath)
        return -11;
    if (!programDir || !*programDir)
        return -4;
    platform::AtomicFile out;
    if (!out.Open(outputPath))
        return -11;
    // The algorithm file and the SVF being written live in a folder of
    // their own: nothing is written into the program's folder.
    bkit::PrivateTempDir work("qorsvf");
    if (work.Path().empty())
        return -3;
    const std::string dir = programDir;
    for (const char* file : {"QorXCF.dtd", "QorXDF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt"})
        if (!Exists(dir + "/" + file))
            return -6;
    const std::string databaseDir = dir + "/DataBase";
    std::unique_ptr<DeviceList> db;
    devicedb::DatabaseLoadFailure failure;
    if (devicedb::LoadDeviceDatabase(dir, databaseDir, "", db, failure) < 0 || !db)
        return failure.step == devicedb::DatabaseLoadFailure::Step::kMissing ? -6 : -14;

    if (std::FILE* f = std::fopen(jedecPath, "rb"))
        std::fclose(f);
    else
        return -6;
    const unsigned long fuses = ues_edit_read_num(jedecPath);
    DeviceInfo* device = nullptr;
    bool byJdf = false;
    std::string name = deviceName;
    std::string jdf;
    if (fuses != static_cast<unsigned long>(-1) && fuses <= 0xFFFFFFFFul)
        device = db->GetDeviceWithFuseMapAndFullName(static_cast<uint32_t>(fuses), deviceName);
    if (!device) {
        jdf = Upper(name.substr(0, name.find(' ')) + ".JDF");
        device = db->GetDeviceWithJDFFileName(jdf.c_str());
        byJdf = device != nullptr;
    }
    if (!device)
        return 5;
    const std::string codeName = Text(device->GetCodeName());
    if (codeName == "JTAG-NOP" || codeName == "JTAG-SVF" || codeName == "JTAG-ISC" || Text(device->GetComm()) == "ZEV")
        return -4;
    const bool sizeMatches = fuses == device->GetFuseNumber() || (fuses == 5892 && device->GetFuseNumber() == 5828);
    if (fuses == 0 || fuses == static_cast<unsigned long>(-1) || !sizeMatches)
        return -10;
    std::string checksum;
    unsigned long sum = 0;
    if (Jedec_read_Checksum(jedecPath, sum) >= 0) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04lX", sum & 0xFFFF);
        checksum = text;
    }
    std::string ues;
    if (ReadUESInfo(jedecPath, device, 1, ues) < 0)
        return -10;
    std::string operation;
    for (const OperationName& o : kOperations)
        if (Upper(operationCode) == o.code)
            operation = o.name;
    if (operation.empty())
        return -12;

    const std::string packageType = PackageType(*device, byJdf, jdf);
    if (EndsWith(operation, "Bypass") || Text(device->GetFamily()) == "IEEE 1532" ||
        !db->GetDeviceWithCodeName(codeName.c_str()))
        return out.Commit() ? 0 : -11;

    std::string algoName = codeName + "0.svp";
    if (Text(device->GetVendor()) == "Pelmor") {
        PackageList* packages = device->GetDevicePackage();
        Package* package = packages->GetPackage(packageType.c_str());
        const std::string file = package ? Text(package->GetJDF()) : "";
        algoName = file.substr(0, file.rfind('.')) + "0.svp";
    }
    const std::string algorithm = work.Path() + "/" + algoName;
    const std::string templatePath = FindTemplate(databaseDir, Text(device->GetAlgTemplate()));
    if (templatePath.empty())
        return -15;
    {
        SvpReader reader;
        int rc = reader.InitSVPFile(device, algorithm.c_str(), programDir, "WRITE", 0, "", 0, "", 0, "", 0, "",
                                    device->GetComm(), nullptr, "PRELOAD", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
        if (rc >= 0)
            rc = reader.Write(templatePath.c_str());
        if (rc < 0)
            return -15;
    }
    std::unique_ptr<SvpData> data;
    if (!NeedsNoFuseData(operation)) {
        data = std::make_unique<SvpData>();
        if (JEDEC2SVFPlus(jedecPath, device, 1, data.get(), "", work.Path().c_str(), packageType.c_str(),
                          databaseDir.c_str()) < 0)
            return -16;
    }
    const std::string svf = work.Path() + "/out.svf";
    const std::string header = Header(outputPath, codeName, operation, jedecPath, checksum);
    SvpPort port;
    SvpRunner runner;
    runner.SetSvpPort(&port);
    if (runner.Initialize(programDir) < 0)
        return -17;
    // Loading sets the algorithm's pin levels, meant for a cable: they go
    // to a scratch file, not into the SVF.
    const std::string pins = work.Path() + "/pins.svf";
    runner.WriteSVF(1, false, false, pins.c_str(), nullptr, false);
    int rc = runner.LoadSVPFile(algorithm.c_str());
    runner.WriteSVF(0, false, false, nullptr, nullptr, false);
    if (rc < 0)
        return -17;
    runner.SetExternalSVPData(data.get());
    if (runner.WriteSVF(1, true, false, svf.c_str(), header.c_str(), true) < 0)
        return -11;
    runner.SetOperationGroupIndex(1);
    rc = runner.Execute(operation.c_str());
    runner.SetOperationGroupIndex(0);
    const int closed = runner.WriteSVF(0, false, false, nullptr, nullptr, false);
    if (rc < 0)
        return -17;
    if (closed < 0 || !out.CopyFrom(svf) || !out.Commit())
        return -11;
    return 0;
}
