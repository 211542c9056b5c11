#pragma once

#include "base/BTree.h"
#include "platform/xmlwalker/XmlWalker.h"

// A chain file as a document tree of the walker's nodes, not interpreted.
// Every node, payload and child of a tree this module builds is created
// here; the DOMTree destructor releases them.
class XCFDomTree : public DOMTree {
public:
    XCFDomTree() = default;
    // Deep copies: node for node, payloads copied, parents pointing into the
    // copy, each node at its source's position among its siblings.
    explicit XCFDomTree(const XCFDomTree* source);
    explicit XCFDomTree(const BTree* walkerRoot);
    XCFDomTree(const XCFDomTree& other);
    XCFDomTree& operator=(const XCFDomTree& other);
    ~XCFDomTree() override;

private:
    void CopyTree(const BTree* source);
};
