#pragma once

#include <memory>

class BsDevice;
class BsMessageLog;
class BsHandleTable;
class BsRepository;
struct BsdlParseState;

// The error and warning counts of the current BSDL compilation; the parser's
// reports and the data consistency check raise them.
struct BsCompileStatus {
    int errors = 0;
    int warnings = 0;
};

// All process-wide state of the programming unit in one object: the message
// log, the context handles, the repository of parsed files and the BSDL
// reader's state. The unit is used from one thread at a time; tests start
// from a fresh state with Reset.
class BsUnit {
public:
    static BsUnit& Get();
    // Drops every context, cached model and message, and starts afresh.
    static void Reset();

    BsMessageLog& Log() { return *m_log; }
    BsHandleTable& Handles() { return *m_handles; }
    BsRepository& Repository() { return *m_repository; }
    BsdlParseState& Parse() { return *m_parse; }
    BsCompileStatus& CompileStatus() { return m_status; }
    // The description the BSDL reader fills.
    std::unique_ptr<BsDevice>& Current() { return m_current; }

    BsUnit();
    ~BsUnit();
    BsUnit(const BsUnit&) = delete;
    BsUnit& operator=(const BsUnit&) = delete;

private:
    // Declared so that the contexts (schedulers) go before the repository
    // entries they hold and the log they write to.
    std::unique_ptr<BsMessageLog> m_log;
    std::unique_ptr<BsdlParseState> m_parse;
    std::unique_ptr<BsDevice> m_current;
    std::unique_ptr<BsRepository> m_repository;
    std::unique_ptr<BsHandleTable> m_handles;
    BsCompileStatus m_status;
};
