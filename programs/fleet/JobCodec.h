#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/filewriter/AtomicFile.h"
#include "platform/xmlwalker/XmlWalker.h"

class JOBProject;
class XMLNode;

// Reader and writer of JOB files (root element qorJOB, document type
// QorJOB.dtd). Reading builds a project that the codec owns; callers keep a
// deep copy. Writing composes the whole file in memory and replaces the
// target only when all of it was written.
class JobCodec : public XmlWalker {
public:
    enum : int {
        kErrSecondRoot = -1,   // a qorJOB element while a project is held
        kErrMisplaced = -3,    // a known element where it does not belong
        kErrOutput = -5,       // the output cannot be written (the old file stays)
        kErrNoProject = -6,    // Write without a project
        kErrForbiddenText = -14, // Write: a text no job file can hold (the old file stays)
        kErrInvalidItem = -29, // a rejected item that is neither start nor empty tag
        kErrUnknownName = -38, // an element name the table does not know (skipped)
    };

    // Element codes.
    enum Tag : uint32_t {
        kQorJOB = 1,
        kComment = 2,
        kChain = 4,
        kBoard = 5,
        kProcessCounter = 6,
        kSerialMode = 7,
        kLotNumber = 8,
        kPos = 9,
        kRef = 10,
        kFile = 11,
        kFileTime = 12,
        kActive = 13,
        kCable = 14,
        kPort = 15,
        kPassCounter = 16,
        kFailCounter = 17,
        kPortID = 18,
    };

    JobCodec();
    JobCodec(const JobCodec&) = delete;
    JobCodec& operator=(const JobCodec&) = delete;
    ~JobCodec() override;

    // Binds the file and the DTD directory; in write mode ("write" or
    // "WRITE") also prepares the output, leaving an existing file untouched
    // until Write succeeds.
    int InitJOBFile(const char* file, const char* dtdDir, const char* mode);
    // 0, or a negative code; the texts are in the walker's error handler.
    int Read();
    // The project read or set (borrowed); null when none.
    JOBProject* GetJOB() const { return m_project.get(); }
    // Holds a deep copy (null: none).
    void SetJOB(const JOBProject* project);
    // 0; -6 without a project; -5 when the file cannot be written or a text
    // is no UTF-8 or holds a byte XML forbids (the old file then stays).
    int Write();

    // The file's text for the held project (empty without one); false when
    // a text cannot stand in a JOB file.
    bool ComposeJOB(std::string& text) const;

protected:
    int OnInitialize() override;
    int OnSetStartTag() override;
    int OnSetEndTag() override;

private:
    int ReadJOB(uint32_t context);
    int ProcessStartTag(uint32_t context);
    int ProcessBoardElement(uint32_t element, const XMLNode& node, const char* text);
    int SetOutputFile(const char* path);
    const char* ElementText();
    int Fail(int code);

    std::unique_ptr<JOBProject> m_project;
    std::unique_ptr<platform::AtomicFile> m_output;
    std::string m_outputName;
    std::string m_text; // the text of the element being processed
};
