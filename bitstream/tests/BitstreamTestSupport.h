#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bitstream/tests/TestStreams.h"
#include "devicedb/DeviceList.h"

class DeviceInfo;
class SvpData;
class XFPBitstreamModel;

namespace modeltest {

// The device records of the test database (bitstream/tests/data/Bitstream.xdf),
// read once.
DeviceList& Database();
DeviceInfo& Device(const char* name);

// A fresh directory under the test's temporary directory, removed with it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const;

private:
    std::string m_dir;
};

std::string ReadText(const std::string& path);
std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A field of rows of width bits, each given as its bytes (first byte most
// significant).
void AddField(SvpData& data, const char* name, int width, const std::vector<std::vector<unsigned char>>& rows);
// Rows of pseudo-random bytes (seeded), with the unused top bits of each
// row's first byte clear.
std::vector<std::vector<unsigned char>> RandomRows(int count, int width, unsigned seed);
// The rows of a field as byte vectors; empty when there is no such field.
std::vector<std::vector<unsigned char>> FieldRows(const SvpData& data, const char* name);
int FieldWidth(const SvpData& data, const char* name, int row = 1);

// All component bytes of the model, file header left out.
std::vector<unsigned char> ModelBytes(const XFPBitstreamModel& model);

// The byte vectors one after the other.
std::vector<unsigned char> Cat(std::initializer_list<std::vector<unsigned char>> parts);

} // namespace modeltest

namespace modeltest {

// Fuse data for a device of the test database: "FuseArray_TDI", "_TDO" and
// "_MASK" of address-length rows of the data length, control register 0
// (32 bits, the compression bits 16 and 20 clear) and usercode (32 bits) in
// their TDI and TDO forms; pseudo-random from the seed.
std::unique_ptr<SvpData> FuseDataFor(const DeviceInfo& device, unsigned seed);
// FuseDataFor the test device, its "FuseArray_TDI" of structured rows.
std::unique_ptr<SvpData> StructuredData(const char* device, unsigned seed);

// A log file in a temporary directory and its text.
class TestLog {
public:
    TestLog();
    const char* Name() const { return m_name.c_str(); }
    std::string Text() const;
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    void Clear() const;
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_name;
};

} // namespace modeltest
