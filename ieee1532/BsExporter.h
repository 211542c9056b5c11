#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "ieee1532/BsBitString.h"
#include "ieee1532/BsOutputFile.h"
#include "ieee1532/BsState.h"

// The back end that gives the chain states their effect: executes them on
// the cable or writes them to a file.
class BsExporter {
public:
    virtual ~BsExporter() = default;
    virtual void Open() {}
    virtual void Close() {}
    virtual void Initialize(const BsState&) {}
    virtual void ShiftInstruction(const BsBitString&, const BsState&) {}
    virtual void ShiftData(const BsBitString&, const BsState&) {}
    virtual void ShiftDataCompare(const BsBitString&, const BsBitString&, const BsState&) {}
    virtual void Wait(const BsWaitTime&, const BsState&) {}
    virtual void IllegalState(const BsState&) {}

    void EnsureOpen();
    // Dispatches on the state's kind; BsErrorNoContext while closed.
    void Export(const BsState& state);
    void EnsureClosed();
    bool IsOpen() const { return m_opened; }

protected:
    // A Close that failed: the error, the log context ended and the exporter
    // counted as closed (so that no later close adds to a closed context),
    // then the log's error list thrown.
    [[noreturn]] void CloseFailed(int code, const char* text);

private:
    bool m_opened = false;
};

// Between a file exporter and its file: the stream to write the next piece
// to, and the end of writing.
class BsOutputWriter {
public:
    virtual ~BsOutputWriter() = default;
    virtual void Finish() {}
    virtual std::ostream& Stream() = 0;
};

// The exporters that write a text file.
class BsFileExporter : public BsExporter {
public:
    explicit BsFileExporter(std::string fileName) : m_fileName(std::move(fileName)) {}
    // Releases the file without a trailer; a derived exporter that needs one
    // closes itself first.
    ~BsFileExporter() override;

    void Open() override;
    void Close() override;
    virtual void WriteHeader() {}
    virtual void WriteTrailer() {}
    // Null: the plain writer.
    virtual std::unique_ptr<BsOutputWriter> CreateWriter(std::ostream& stream);

    std::ostream& Stream() { return m_writer->Stream(); }
    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
    std::unique_ptr<BsOutputFile> m_file;
    std::unique_ptr<BsOutputWriter> m_writer;
};

// Executes every state on the download cable and compares what the devices
// capture, device by device.
class BsJtagExporter : public BsExporter {
public:
    // BsErrorBadParameter for a fill bit other than '0' and '1'.
    explicit BsJtagExporter(char fillBit);
    ~BsJtagExporter() override;

    void SetStopOnError(bool stop) { m_stop = stop; }
    bool StopOnError() const { return m_stop; }

    void Open() override;
    void Close() override;
    void Initialize(const BsState& state) override;
    void ShiftInstruction(const BsBitString& bits, const BsState& state) override;
    void ShiftData(const BsBitString& bits, const BsState& state) override;
    void ShiftDataCompare(const BsBitString& expected, const BsBitString& mask, const BsState& state) override;
    void Wait(const BsWaitTime& wait, const BsState& state) override;
    void IllegalState(const BsState& state) override;

private:
    void JumpToIdle();
    void Shift(unsigned short selector, const BsBitString& bits, int code, const char* text);
    void ReportMismatch(BsStateMachine& machine, int position);

    char m_fill;
    bool m_stop = true;
};
