#pragma once

#include <memory>
#include <string>

#include "programs/promwright/formats/CFGBase.h"

class CFormat;
class CGenerateBitstream;
class CSettingDevice;
class CSettings;

// A family handler of the bitstream generator: the "Output Format" item
// with the family's output formats, the current format object, the
// command-line choice of format, and the check of the generator's files
// against the rules the format sets.
class CBitstreamDevice : public CFGBase {
public:
    explicit CBitstreamDevice(CGenerateBitstream* generator);
    ~CBitstreamDevice() override;

    void OnSettingChanged(CSettings* item) override;
    virtual const char* GetName() const = 0;
    virtual void ApplyCommandLine() = 0;
    // A new format for the name, or null for one the class does not know.
    virtual std::unique_ptr<CFormat> CreateFormat(const std::string& name) = 0;
    virtual bool OnDeviceChanged(CSettingDevice* setting);
    virtual int Generate();
    virtual bool CheckFiles();

    CGenerateBitstream* GetGenerator() const { return m_generator; }
    CSettings* GetFormatItem() const { return m_formatItem; }
    CFormat* GetFormat() const { return m_format.get(); }

protected:
    // The item's groups of names, then the initial value: the given name
    // when the item offers it (any case), else the default.
    void BuildFormatItem(const char* const* singles, int count, const char* initial, const char* fallback);
    // "-int", "-mot", "-xtek" choose the single hex formats; false (exit
    // status -24 after the message) for a keyword the class does not serve.
    // With pcmFormat, "-pcm" chooses that format without a report.
    bool ApplySingleHexKeyword(const char* pcmFormat = nullptr);

    CGenerateBitstream* m_generator;
    CSettings* m_formatItem = nullptr;
    std::unique_ptr<CFormat> m_format;
};

// The handler of the NARV template families: single hex images of the raw
// bitstream bytes, their header comment blanked.
class CBitstreamNARV : public CBitstreamDevice {
public:
    CBitstreamNARV(CGenerateBitstream* generator, const char* formatName);
    const char* GetName() const override { return "Bitstream NARV"; }
    void ApplyCommandLine() override;
    std::unique_ptr<CFormat> CreateFormat(const std::string& name) override;
};

// The handler for a device of no known family, or none: single hex images
// of the raw bitstream bytes with their header comment.
class CBitstreamUnknown : public CBitstreamNARV {
public:
    CBitstreamUnknown(CGenerateBitstream* generator, const char* formatName);
    const char* GetName() const override { return "Bitstream Unknown"; }
    bool OnDeviceChanged(CSettingDevice* setting) override;
};

// The handler of the Rovip template families: the single bitstream formats.
class CBitstreamRovip : public CBitstreamDevice {
public:
    CBitstreamRovip(CGenerateBitstream* generator, const char* formatName);
    const char* GetName() const override { return "Bitstream Rovip"; }
    void ApplyCommandLine() override;
    std::unique_ptr<CFormat> CreateFormat(const std::string& name) override;
};
