#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/filewriter/AtomicFile.h"
#include "platform/xmlwalker/XmlWalker.h"

class XCFDomTree;
class XcfChain;
class XcfChainDev;
class XcfFPGADevice;
class XcfFPGALoader;
class XcfFlashChain;
class XcfFlashDevice;
class XcfProject;
class XMLNode;

// Reader and writer of XCF chain files. Reading builds a project (or, in DOM
// mode, a document tree) that the codec owns; callers keep deep copies.
// Writing composes the whole text in memory and replaces the target only
// when all of it was written.
class XcfCodec : public XmlWalker {
public:
    // Results of the codec's own failures; the walker's pass through as they are.
    enum : int {
        kErrSecondRoot = -1,   // a qorXCF element while a project is held
        kErrNewChain = -2,     // the project cannot add a chain
        kErrMisplaced = -3,    // an element its context does not allow
        kErrNewDevice = -4,    // a chain cannot add a device
        kErrOutput = -5,       // the output cannot be written
        kErrNoProject = -6,    // Write without a project
        kErrPinSetting = -7,   // a PinSetting text the project options refuse
        kErrNotChainFile = -8, // the document's root element is not qorXCF
        kErrBadValue = -9,     // a count no device can have
        kErrTooDeep = -10,     // elements nested deeper than any chain file
        kErrBadPos = -11,      // a Pos that is no position from 0 to 65535
        kErrSamePos = -12,     // two devices of one chain at the same Pos
        kErrBadIDCode = -13,   // an IDCode that is no 32-bit hexadecimal number
        kErrForbiddenText = -14, // Write: a text holds a byte no XML file can hold
        kErrControlText = -15, // a text or attribute names a control character XML forbids
        kErrInvalidItem = -29, // an invalid item that is neither start nor empty tag
        kErrUnknownName = -38, // an element name the codec does not know (skipped)
    };

    XcfCodec();
    XcfCodec(const XcfCodec&) = delete;
    XcfCodec& operator=(const XcfCodec&) = delete;
    ~XcfCodec() override;

    // Binds the file; in write mode ("write" or "WRITE") also prepares the
    // output, leaving an existing file untouched until Write succeeds.
    int InitXCFFile(const char* path, const char* directory, const char* mode);
    // 0, or a negative code; the texts are in the walker's error handler.
    int Read();
    // The project read or set (borrowed); null when none.
    XcfProject* GetXCF() const { return m_project.get(); }
    // The project handed over to the caller; the codec then holds none.
    std::unique_ptr<XcfProject> ReleaseXCF();
    void UseDOM(int on) { m_domMode = on; }

    // Holds a deep copy of the project to write (null: none).
    void SetXCF(const XcfProject* project);
    void SetEncrypted(int on) { m_cipherMode = on; }
    // Writes the held project to the prepared output: 0 or more on success.
    int Write();
    // The stored form of a key-file password; applying it twice gives the
    // text back. Valid until the next call; null gives "".
    const char* EncodeString(const char* text);

    XCFDomTree* GetXCFDomTree() const { return m_domTree.get(); }
    void SetXCFDomTree(const XCFDomTree* tree);

    int OnInitialize() override;
    int OnSetStartTag() override;
    int OnSetEndTag() override;

private:
    // The loader parts a read is filling.
    struct LoaderContext {
        XcfFPGALoader* loader = nullptr;
        XcfChainDev* cpld = nullptr;
        XcfFlashDevice* flash = nullptr;
        XcfFPGADevice* fpga = nullptr;
        XcfFlashChain* flashChain = nullptr;
        void ClearDevices() { cpld = nullptr; flash = nullptr; fpga = nullptr; }
        void ClearLoader() { loader = nullptr; ClearDevices(); }
        void ClearAll() { ClearLoader(); flashChain = nullptr; }
    };

    // The context of the root element's children.
    static constexpr uint32_t kProjectLevel = 1;

    int ReadXCF(uint32_t context);
    int ProcessStartTag(uint32_t context);
    int ProcessEndTag(uint32_t context);
    int ProcessInContext(uint32_t context, uint32_t element, const XMLNode& node, const char* text);
    int ProcessDeviceElement(uint32_t element, const XMLNode& node, const char* text);
    int ProcessOptionElement(uint32_t context, uint32_t element, const XMLNode& node, const char* text);
    // The device that Device, Bypass and Option elements fill; null when none.
    XcfChainDev* DeviceRecord() const;
    XcfChainDev* LastChainDevice() const;
    bool IsFlashRecord(const XcfChainDev* record) const;
    // Whether a device of the chain other than its last (the one being read)
    // stands at pos.
    bool PosTaken(const XcfChain& chain, uint16_t pos);
    // The text of the element just started, valid until the next one; null
    // when it has none.
    const char* ElementText();
    int Fail(int code, const char* detail);

    int SetOutputFile(const char* path);
    int WriteXCF(std::string& text);
    int WriteDOM() const { return 0; }
    // The enciphered output: the composed text goes through the file cipher
    // into the output path. Kept apart from the plain writer, beside the cipher.
    int WriteEnciphered(const std::string& text);

    std::unique_ptr<XcfProject> m_project;
    int m_domMode = 0;
    int m_cipherMode = 0;
    std::unique_ptr<XCFDomTree> m_domTree;
    std::unique_ptr<platform::AtomicFile> m_output;
    std::optional<std::string> m_outputPath;
    LoaderContext m_ctx;
    int m_depth = 0; // of the element being read
    std::string m_text;   // the text of the element being processed
    std::string m_encoded;
    // The positions of the chain's devices before its last: those devices
    // keep their place while the chain is read, so each is marked once.
    struct PlacedDevices {
        const XcfChain* chain = nullptr;
        int count = 0;
        std::vector<bool> taken;
    } m_placed;
};
