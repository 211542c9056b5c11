#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devicedb/DeviceList.h"
#include "platform/xmlwalker/XmlWalker.h"

namespace platform {
class AtomicFile;
}

// Reader and writer of XDF device database files (document type qorXDF).
// Reading: InitXDFFile in "READ" mode, Read, then copy GetDeviceList.
// Writing: InitXDFFile in "WRITE" mode, SetXDF, Write. The writer writes
// every element the reader knows, so a database survives a save and a load;
// the file is replaced only once it has been written completely.
class XdfCodec : public XmlWalker {
public:
    enum : int {
        kErrSecondRoot = -1,      // a qorXDF element when the database exists
        kErrMisplaced = -3,       // an element where it does not belong
        kErrOutputFile = -5,      // no output name, or the file cannot be created
        kErrNothingToWrite = -7,  // no database held
        kErrWrongRoot = -9,       // the document's root element is not qorXDF
        kErrBadMask = -11,        // a mask that is not a bit-stream expression (kept as text)
        kErrWriteFailed = -13,    // the file could not be written completely
        kErrTooDeep = -15,        // elements nested deeper than any database file
        kErrNoSkipNode = -29,     // an element to skip without its tag
        kErrUnknownElement = -38, // a name that is not an element of the format
    };
    static constexpr unsigned kErrorGroup = 4;
    // The widest USERCODE or UES mask: wider than the signature field of
    // any device.
    static constexpr int64_t kMaxMaskBits = 4096;

    XdfCodec();
    XdfCodec(const XdfCodec&) = delete;
    XdfCodec& operator=(const XdfCodec&) = delete;
    ~XdfCodec() override;

    // Mode "READ" or "WRITE" ("write" also); in write mode the output file is
    // prepared under the given name (not joined to the directory).
    int InitXDFFile(const char* file, const char* directory, const char* mode);
    // 0 after a complete qorXDF root element, else a negative code.
    int Read();
    // Owned by the codec; null before a root element was read.
    DeviceList* GetDeviceList() const { return m_db.get(); }
    // Holds a deep copy (none for null).
    void SetXDF(const DeviceList* db);
    int Write();

protected:
    int OnSetStartTag() override;
    int OnSetEndTag() override;
    int OnInitialize() override;

private:
    int ReadXDF(int context);
    int ProcessStartTag(int context, XMLNode& node);
    int FamilyElement(int code, XMLNode& node, const std::string& text);
    int DeviceElement(int code, XMLNode& node, const std::string& text, int context);
    int ContainerElement(int context, int code, XMLNode& node, const std::string& text);
    int Report(int code, const XMLNode* node);
    // The trimmed text of the element just started, valid until the next.
    const std::string& ContentText();
    std::string MaskText(const std::string& text, const XMLNode& node);

    std::unique_ptr<platform::AtomicFile> m_out;
    std::string m_outName;
    std::unique_ptr<DeviceList> m_db;
    int m_depth = 0; // elements open around the one being read
    std::string m_text;   // the text of the element being read
};
