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
    // One "-oft" keyword a class accepts and the format it chooses.
    struct OftChoice {
        const char* keyword;
        const char* format;
        bool report;
    };
    // What a family offers: its menu, its "-oft" words, and which format
    // class serves the single formats. Cascade sizes of 0 mean no cascade.
    enum SingleKind { kRovipBitstream, kModelBitstream, kRubo1Hex, kNarvHex };
    struct Offer {
        const char* const* singles;
        int singleCount;
        bool promImages; // the merge, split and merge-split menu groups
        const char* fallback;
        const OftChoice* oft;
        int oftCount;
        SingleKind single;
        int cascadeSize;
        bool mergeCascade;
    };

    CBitstreamDevice(CGenerateBitstream* generator, const Offer& offer);
    ~CBitstreamDevice() override;

    void OnSettingChanged(CSettings* item) override;
    virtual const char* GetName() const = 0;
    virtual void ApplyCommandLine();
    // A new format for the name, or null for one the class does not know.
    virtual std::unique_ptr<CFormat> CreateFormat(const std::string& name);
    virtual bool OnDeviceChanged(CSettingDevice* setting);
    virtual int Generate();
    virtual bool CheckFiles();
    // Why an "-oft" value this family does not accept is refused.
    virtual std::string RefusedOftText(const std::string& value) const;

    CGenerateBitstream* GetGenerator() const { return m_generator; }
    CSettings* GetFormatItem() const { return m_formatItem; }
    CFormat* GetFormat() const { return m_format.get(); }
    // 8, 2 or 0: the largest "Cascade Size" handed to the cascade formats.
    int GetLargestCascadeSize() const { return m_offer.cascadeSize; }

protected:
    // The item, its groups of names, then the initial value: the given
    // name when the item offers it (any case), else the default.
    void BuildFormatItem(const char* initial);

    CGenerateBitstream* m_generator;
    const Offer& m_offer;
    CSettings* m_formatItem = nullptr;
    std::unique_ptr<CFormat> m_format;
};

// One class per bitstream template family; each differs only in its name
// and what it offers.
#define TARKON_FAMILY_HANDLER(Class, Name)                                                                            \
    class Class : public CBitstreamDevice {                                                                          \
    public:                                                                                                          \
        Class(CGenerateBitstream* generator, const char* formatName);                                                \
        const char* GetName() const override { return Name; }                                                        \
    };

TARKON_FAMILY_HANDLER(CBitstreamRovip, "Bitstream Rovip")
TARKON_FAMILY_HANDLER(CBitstreamRovip2, "Bitstream Rovip2")
TARKON_FAMILY_HANDLER(CBitstreamRubo1, "Bitstream Rubo1")
TARKON_FAMILY_HANDLER(CBitstreamFerrik, "Bitstream Ferrik")
TARKON_FAMILY_HANDLER(CBitstreamNARV, "Bitstream NARV")
TARKON_FAMILY_HANDLER(CBitstreamVondra, "Bitstream Vondra")
TARKON_FAMILY_HANDLER(CBitstreamGlimbo, "Bitstream Glimbo")
TARKON_FAMILY_HANDLER(CBitstreamJuvo2, "Bitstream Juvo2")

#undef TARKON_FAMILY_HANDLER

// The handler for a device of no known family, or none: single hex images
// of the raw bitstream bytes with their header comment.
class CBitstreamUnknown : public CBitstreamDevice {
public:
    CBitstreamUnknown(CGenerateBitstream* generator, const char* formatName);
    const char* GetName() const override { return "Bitstream Unknown"; }
    bool OnDeviceChanged(CSettingDevice* setting) override;
    std::string RefusedOftText(const std::string& value) const override;
};
