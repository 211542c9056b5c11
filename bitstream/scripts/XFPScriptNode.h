#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/BCString.h"
#include "base/BObject.h"
#include "base/BVariable.h"

// The parameters of a script by name: the table owns its variables.
using XFPParameterTable = std::map<std::string, std::unique_ptr<BVariable>>;

// A node of a script's statement tree: a plain statement (its text with
// the closing ';'), a block (its head with the '{') owning its statements,
// or a function body (the function's name). A body or block also owns the
// local parameters declared in it.
class XFPScriptNode : public BObject {
public:
    enum t_enumNodeType : int { eStatement = 0, eBlock = 1 };

    XFPScriptNode() = default;
    XFPScriptNode(const BCString& statement, t_enumNodeType kind) : m_kind(kind), m_statement(statement) {}
    XFPScriptNode(const XFPScriptNode&) = delete;
    XFPScriptNode& operator=(const XFPScriptNode&) = delete;
    ~XFPScriptNode() override;

    void InsertNewStatement(const BCString& text);
    XFPScriptNode* InsertNewNode(const BCString& text);

    void SetStatement(const BCString& text) { m_statement = text; }
    const BCString& GetStatement() const { return m_statement; }
    t_enumNodeType GetKind() const { return m_kind; }

    void Reset() { m_cursor = 0; }
    // The child at the cursor, moving the cursor on; null past the last.
    XFPScriptNode* GetNextChild();
    // The child at index i (from 0); null outside the children.
    XFPScriptNode* GetChild(int i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < m_children.size() ? m_children[static_cast<std::size_t>(i)].get()
                                                                         : nullptr;
    }
    int GetNumberOfChildren() const { return static_cast<int>(m_children.size()); }
    bool IsLeafNode() const { return m_children.empty(); }
    void DeleteChild();

    XFPParameterTable& GetLocalParameters() { return m_locals; }
    const XFPParameterTable& GetLocalParameters() const { return m_locals; }

    bool operator==(const XFPScriptNode& other) const { return m_statement == other.m_statement; }
    bool operator==(const BCString& text) const { return m_statement == text; }
    bool operator<(const XFPScriptNode& other) const { return m_statement < other.m_statement; }

private:
    t_enumNodeType m_kind = eStatement;
    BCString m_statement;
    std::vector<std::unique_ptr<XFPScriptNode>> m_children;
    std::size_t m_cursor = 0;
    XFPParameterTable m_locals;
};
