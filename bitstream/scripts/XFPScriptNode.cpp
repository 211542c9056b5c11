#include "bitstream/scripts/XFPScriptNode.h"

XFPScriptNode::~XFPScriptNode()
{
    DeleteChild();
}

void XFPScriptNode::InsertNewStatement(const BCString& text)
{
    m_children.push_back(std::make_unique<XFPScriptNode>(text, eStatement));
}

XFPScriptNode* XFPScriptNode::InsertNewNode(const BCString& text)
{
    m_children.push_back(std::make_unique<XFPScriptNode>(text, eBlock));
    return m_children.back().get();
}

XFPScriptNode* XFPScriptNode::GetNextChild()
{
    if (m_cursor >= m_children.size())
        return nullptr;
    return m_children[m_cursor++].get();
}

void XFPScriptNode::DeleteChild()
{
    // Deep trees are taken apart from the last child, one level at a time.
    while (!m_children.empty())
        m_children.pop_back();
    m_cursor = 0;
}
