// The host's node store: named stores (CPlexor) of hierarchical nodes. A
// node has a path within its store, an alias (the name shown to users),
// named text values and an ordered list of sub-nodes, each with a name unique
// among its siblings. CPxNode is a handle: copies name the same node, and
// destroying a handle never changes the store. Every text is code page 936
// bytes, stored and returned exactly.
//
// Results: a long greater than 0 is success, 0 or less failure (an unbound
// handle, a node or store that has gone, a name that is not there).
//
// Stores are reached by name with AcquirePlexor/ReleasePlexor; the calls
// between an acquire and its release form one batch, which a persistent
// store commits as one transaction when the last release comes.
#pragma once

#include <string>

#include "mfc/afxstr.h"

class CPlexor;

class CPxNode {
public:
    // A handle bound to no node.
    CPxNode();
    CPxNode(const CPxNode& other);
    CPxNode& operator=(const CPxNode& other);
    virtual ~CPxNode();

    // Binds this handle to the sub-node `name` of `parent`.
    long Open(CPxNode* parent, const char* name);
    // The node's URL: "rpk://" followed by the store name and the path for
    // nodes of the workspace store, or the URL given with SetURL.
    long GetURL(CString& url);
    // The node's path within its store, as CPlexor::Remove takes it.
    long GetPxPath(CString& path);
    long GetAliasName(CString& alias);
    long SetAliasName(const char* alias);
    // Stores value under key; reserved is for the store and may be null.
    long SetValue(const char* key, const char* value, const char* reserved);
    long GetValue(const char* key, CString& value);
    long RemoveValue(const char* key);
    // The number of sub-nodes; flag is the store's and is not examined.
    long GetSubNodeNum(long flag);
    // Sub-node names in their order. The cursor belongs to this handle and
    // stays correct when the sub-node it last returned is removed: the next
    // call returns the sub-node that followed it. At the end the name is
    // emptied and the result is 0.
    long FirstSubNode(CString& name);
    long NextSubNode(CString& name);

    // Host side.
    // Binds this handle to the node at path in the named store ("" or "/" is
    // the store's top node).
    long OpenPath(const char* storeName, const char* path);
    // Creates the sub-node `name` at the end of the sub-nodes of this node and
    // binds child to it; fails when the name is empty, contains '/', or is
    // taken already.
    long CreateSubNode(const char* name, CPxNode& child);
    // Gives the node a URL of its own (any scheme), kept in the store.
    long SetURL(const char* url);
    // The value names of the node, each followed by a NUL byte.
    long GetValueNames(CString& names);
    bool IsBound() const;
    // The node's own name: the last part of its path ("" for the top node).
    long GetName(CString& name);
    void Unbind();

private:
    std::string m_strStore;
    long long m_nNodeId = 0;
    long long m_nCursorKey = 0;
    bool m_bCursorStarted = false;
};

class CPlexor {
public:
    CPlexor(const CPlexor&) = delete;
    CPlexor& operator=(const CPlexor&) = delete;
    virtual ~CPlexor();

    const std::string& GetName() const { return m_strName; }
    // Removes the node at path with everything beneath it; the top node
    // cannot be removed.
    virtual long Remove(const char* path) = 0;

protected:
    explicit CPlexor(const std::string& name) : m_strName(name) {}

private:
    std::string m_strName;
};

// Null when no store of that name is mounted; every non-null result is
// answered by one ReleasePlexor with the same name.
CPlexor* AcquirePlexor(const char* name);
long ReleasePlexor(const char* name);
