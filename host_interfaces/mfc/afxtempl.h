// The framework's collection template CArray: a growable array of TYPE
// whose elements are passed in as ARG_TYPE. Indices are INT_PTR; an index
// outside [0, GetSize()) is a caller error (asserted).
#pragma once

#include <cassert>
#include <new>
#include <utility>

#include "mfc/afxwin.h"

// Keeps its elements in one raw memory block, of which the first m_nSize slots hold constructed
// objects and the rest, up to m_nMaxSize, are bare memory. Growing operations ask GrownCapacity
// for a new capacity and pass it through Reserve to Reallocate, which moves the elements to a new
// block. Pointers and references into the array are therefore invalid after any call that
// reallocates.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { Release(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // New elements are value-initialised. nGrowBy -1 keeps the standard
    // growth: an eighth of the size, at least 4 and at most 1024 elements.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        assert(nNewSize >= 0);
        if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
        // Room comes first, as the loop below constructs directly in the reserved slots. Shrinking
        // destroys the tail but keeps the capacity.
        if (nNewSize > m_nMaxSize) Reserve(GrownCapacity(nNewSize));
        for (INT_PTR i = m_nSize; i < nNewSize; ++i) new (&m_pData[i]) TYPE();
        for (INT_PTR i = nNewSize; i < m_nSize; ++i) m_pData[i].~TYPE();
        m_nSize = nNewSize;
    }
    void RemoveAll() { Release(); }
    void FreeExtra() {
        // Reallocating to the exact size gives back the spare slots; an empty array ends up with
        // no block at all.
        if (m_nSize != m_nMaxSize) Reallocate(m_nSize);
    }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[Checked(nIndex)] = newElement; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[Checked(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Answers the new element's index.
    INT_PTR Add(ARG_TYPE newElement) {
        INT_PTR nIndex = m_nSize;
        if (m_nSize == m_nMaxSize) {
            TYPE copy(newElement);  // newElement may live in this array
            Reserve(GrownCapacity(m_nSize + 1));
            new (&m_pData[nIndex]) TYPE(std::move(copy));
        } else {
            new (&m_pData[nIndex]) TYPE(newElement);
        }
        ++m_nSize;
        return nIndex;
    }
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        assert(nIndex >= 0);
        if (nIndex >= m_nSize) {
            // Copied first because SetSize may free the block newElement refers to. Storing at
            // index 5 of a 2-element array value-initialises slots 2 to 5, then assigns slot 5.
            TYPE copy(newElement);
            SetSize(nIndex + 1);
            m_pData[nIndex] = std::move(copy);
        } else {
            m_pData[nIndex] = newElement;
        }
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        assert(nIndex >= 0 && nCount >= 0 && nIndex + nCount <= m_nSize);
        // Closes the gap from the front, then destroys the leftover tail: removing 2 at index 1
        // from a b c d e moves d and e to slots 1 and 2 and destroys slots 3 and 4.
        for (INT_PTR i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
        for (INT_PTR i = m_nSize - nCount; i < m_nSize; ++i) m_pData[i].~TYPE();
        m_nSize -= nCount;
    }
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement) {
        assert(nIndex >= 0 && nIndex <= m_nSize);
        TYPE copy(newElement);
        Add(copy);
        // Add has opened a slot at the end; shifting from the back keeps each element from being
        // overwritten before it has moved.
        for (INT_PTR i = m_nSize - 1; i > nIndex; --i) m_pData[i] = std::move(m_pData[i - 1]);
        m_pData[nIndex] = std::move(copy);
    }
    // The capacity reserved; grows by the standard steps.
    INT_PTR GetAllocatedSize() const { return m_nMaxSize; }

private:
    INT_PTR Checked(INT_PTR nIndex) const {
        assert(nIndex >= 0 && nIndex < m_nSize);
        return nIndex;
    }
    INT_PTR GrownCapacity(INT_PTR nNeeded) const {
        INT_PTR nGrowBy = m_nGrowBy;
        // A step of 0 also selects the standard growth. An empty array gets 4 slots for its first
        // element; a full one of 100 grows by 100 / 8 = 12 to 112.
        if (nGrowBy <= 0) {
            nGrowBy = m_nSize / 8;
            nGrowBy = nGrowBy < 4 ? 4 : (nGrowBy > 1024 ? 1024 : nGrowBy);
        }
        INT_PTR nGrown = m_nMaxSize + nGrowBy;
        // A large request is met exactly: SetSize(100) on an empty array reserves 100, not 4.
        return nNeeded > nGrown ? nNeeded : nGrown;
    }
    void Reserve(INT_PTR nCapacity) {
        if (nCapacity > m_nMaxSize) Reallocate(nCapacity);
    }
    // nCapacity must be at least m_nSize, since every live element is moved across.
    void Reallocate(INT_PTR nCapacity) {
        TYPE* pNew = nCapacity > 0
                         ? static_cast<TYPE*>(::operator new(sizeof(TYPE) * static_cast<size_t>(nCapacity)))
                         : nullptr;
        for (INT_PTR i = 0; i < m_nSize; ++i) {
            new (&pNew[i]) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        ::operator delete(m_pData);
        m_pData = pNew;
        m_nMaxSize = nCapacity;
    }
    void Release() {
        for (INT_PTR i = 0; i < m_nSize; ++i) m_pData[i].~TYPE();
        ::operator delete(m_pData);
        // Resetting the fields leaves a valid empty array that can be filled again; m_nGrowBy is
        // kept.
        m_pData = nullptr;
        m_nSize = 0;
        m_nMaxSize = 0;
    }

    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = -1;
};
