#include "chain/XCFDomTree.h"

#include <utility>
#include <vector>

XCFDomTree::XCFDomTree(const XCFDomTree* source)
{
    if (source)
        CopyTree(source);
}

XCFDomTree::XCFDomTree(const BTree* walkerRoot)
{
    if (walkerRoot)
        CopyTree(walkerRoot);
}

XCFDomTree::XCFDomTree(const XCFDomTree& other) : DOMTree(other) {}

XCFDomTree& XCFDomTree::operator=(const XCFDomTree& other)
{
    DOMTree::operator=(other);
    return *this;
}

XCFDomTree::~XCFDomTree() = default;

void XCFDomTree::CopyTree(const BTree* source)
{
    // Iterative, so that the depth of a document never limits the copy.
    std::vector<std::pair<const BTree*, XCFDomTree*>> pending{{source, this}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        if (const auto* payload = dynamic_cast<const DOMNode*>(from->GetTreeNode()))
            to->SetTreeNode(new DOMNode(*payload));
        if (to == this)
            m_nPosition = from->GetPosition();
        for (int i = 0; i < from->GetChildNumber(); ++i) {
            const BTree* child = from->GetChildNode(i);
            if (!child)
                continue;
            auto* copy = new XCFDomTree();
            to->InsertChildNode(-1, copy); // numbered in order, as in the source
            pending.emplace_back(child, copy);
        }
    }
}
