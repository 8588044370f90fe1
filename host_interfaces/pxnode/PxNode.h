// The host's node store: named stores (CPlexor) of hierarchical nodes. A
// node has a path within its store, an alias (the name shown to users),
// named text values and an ordered list of sub-nodes, each with a name unique
// among its siblings. CPxNode is a handle: copies name the same node, and
// destroying a handle never changes the store. Every text is code page 936
// bytes, stored and returned exactly.
//
// Results: a long greater than 0 is success, 0 or less failure (an unbound
// handle, a node or store that has gone, a name that is not there, a null
// text). On failure an output string is left as it was, except that the
// sub-node cursor calls empty it.
//
// A handle to a node that was removed, or whose store was unmounted, fails
// every call from then on; it never reaches another node, not even a new
// node of the same name at the same path.
//
// Stores are reached by name with AcquirePlexor/ReleasePlexor; the calls
// between an acquire and its release form one batch, which a persistent
// store commits as one transaction when the last release comes. Changes made
// outside any batch are committed one by one, before each call returns.
//
// Every function here is called on the host's user-interface thread.
#pragma once

#include <string>

#include "mfc/afxstr.h"

class CPlexor;

class CPxNode {
public:
    // A handle bound to no node.
    CPxNode();
    // The copy names the same node; it has a cursor of its own, starting
    // where the original's stood.
    CPxNode(const CPxNode& other);
    CPxNode& operator=(const CPxNode& other);
    // Leaves the node in the store untouched.
    virtual ~CPxNode();

    // Binds this handle to the sub-node `name` of `parent`. 1 when bound;
    // 0 when parent is null or unbound or has no sub-node of that name, and
    // the handle is then left unbound.
    long Open(CPxNode* parent, const char* name);
    // The node's URL: the one given with SetURL, or else "rpk://" followed
    // by the store name and the node's path ("rpk://_PxWorkSpace/Roads/Bridges").
    long GetURL(CString& url);
    // The node's path within its store, as CPlexor::Remove takes it: "/" for
    // the top node, else "/" before each name from the top ("/Roads/Bridges").
    long GetPxPath(CString& path);
    // The alias starts empty until somebody sets one.
    long GetAliasName(CString& alias);
    long SetAliasName(const char* alias);
    // Stores value under key; reserved is for the store and may be null.
    // 0 for an empty or null key or a null value.
    long SetValue(const char* key, const char* value, const char* reserved);
    // 0 when the node has no value under key; value is then left as it was.
    long GetValue(const char* key, CString& value);
    // 0 when the node has no value under key.
    long RemoveValue(const char* key);
    // The number of sub-nodes (0 on failure); flag is the store's and is not
    // examined.
    long GetSubNodeNum(long flag);
    // Sub-node names in their order. The cursor belongs to this handle and
    // stays correct when the sub-node it last returned is removed: the next
    // call returns the sub-node that followed it. At the end the name is
    // emptied and the result is 0. NextSubNode before any FirstSubNode starts
    // from the first sub-node; sub-nodes created during a walk come at its end.
    long FirstSubNode(CString& name);
    long NextSubNode(CString& name);

    // Host side.
    // Binds this handle to the node at path in the named store ("" or "/" is
    // the store's top node). On failure the handle is left unbound.
    long OpenPath(const char* storeName, const char* path);
    // Binds this handle to the node with that id in the named store, an id
    // the host has just read from the store's own rows: no lookup is made
    // (ids are never reused, so it names that node or, later, none). 0 when
    // no store of that name is mounted or the id is 0.
    long OpenReadNode(const char* storeName, long long nodeId);
    // Creates the sub-node `name` at the end of the sub-nodes of this node and
    // binds child to it; fails when the name is empty, contains '/', or is
    // taken already, and child is then left unbound. child may be this handle.
    long CreateSubNode(const char* name, CPxNode& child);
    // As CreateSubNode, but a name that a sub-node has already
    // gives the first free of "name#2", "name#3"... instead of failing (the
    // host's rule for taken names; GetName on child tells which). It costs
    // about what CreateSubNode costs, however many sub-nodes share the name.
    long CreateSubNodeUnderFreeName(const char* name, CPxNode& child);
    // Gives the node a URL of its own (any scheme), kept in the store; null
    // takes it away again, so the node answers its rpk URL once more.
    long SetURL(const char* url);
    // The value names of the node, in the order they were first set, each
    // followed by a NUL byte.
    long GetValueNames(CString& names);
    // True while the handle names a node that is still in its store.
    bool IsBound() const;
    // The node's own name: the last part of its path ("" for the top node).
    long GetName(CString& name);
    void Unbind();

private:
    // The mounted store this handle's node lives in, or null when the handle
    // is unbound or that mount has ended.
    CPlexor* BoundStore() const;
    // CreateSubNode, or with underFreeName CreateSubNodeUnderFreeName.
    long CreateChild(const char* name, CPxNode& child, bool underFreeName);
    void Bind(const std::string& store, long long serial, long long node);

    std::string m_strStore;
    // Which mount of m_strStore the node belongs to.
    long long m_nStoreSerial = 0;
    long long m_nNodeId = 0;
    // Order key of the sub-node the cursor returned last; 0 before the first.
    long long m_nCursorKey = 0;
};

// One store of nodes. The node-store library owns every CPlexor; callers
// borrow the pointer AcquirePlexor gives them until their ReleasePlexor.
class CPlexor {
public:
    CPlexor(const CPlexor&) = delete;
    CPlexor& operator=(const CPlexor&) = delete;
    virtual ~CPlexor();

    const std::string& GetName() const { return m_strName; }
    // Removes the node at path with everything beneath it; the top node
    // cannot be removed. 1 when removed; 0 when path is null, names no node
    // or names the top node, or the store failed.
    virtual long Remove(const char* path) = 0;

protected:
    explicit CPlexor(const std::string& name) : m_strName(name) {}

private:
    std::string m_strName;
};

// Null when no store of that name is mounted (or its batch can't be
// opened); every non-null result is answered by one ReleasePlexor with the
// same name. Acquisitions nest; the first opens the store's batch. The
// store stays owned by the node-store library.
CPlexor* AcquirePlexor(const char* name);
// Ends one use. The last release commits the batch: 1 when committed (or
// when an inner release only ended its use), 0 when the store is not mounted
// or was not acquired, or the commit failed (the batch's changes are then
// gone).
long ReleasePlexor(const char* name);
