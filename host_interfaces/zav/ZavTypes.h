// The host engine's iterator and user-object types as they appear in the
// host framework's signatures. An iterator borrows the map it walks: it is
// valid while the map is alive and unchanged.
#pragma once

#include <map>

namespace ZAV {

// Walks a map of pointers in ascending key order.
template <class K, class V>
class MapIterator {
public:
    typedef std::map<K, V*> MapType;

    MapIterator(typename MapType::iterator begin, typename MapType::iterator end) : m_current(begin), m_end(end) {}

    bool hasMoreElements() const { return m_current != m_end; }
    // Precondition: hasMoreElements(). Returns the value and moves on.
    V* getNext() { return (m_current++)->second; }
    const K& peekNextKey() const { return m_current->first; }
    V* peekNextValue() const { return m_current->second; }
    void moveNext() { ++m_current; }

private:
    typename MapType::iterator m_current;
    typename MapType::iterator m_end;
};

template <class K, class V>
class ConstMapIterator {
public:
    typedef std::map<K, V*> MapType;

    ConstMapIterator(typename MapType::const_iterator begin, typename MapType::const_iterator end)
        : m_current(begin), m_end(end) {}

    bool hasMoreElements() const { return m_current != m_end; }
    const V* getNext() { return (m_current++)->second; }
    const K& peekNextKey() const { return m_current->first; }
    const V* peekNextValue() const { return m_current->second; }
    void moveNext() { ++m_current; }

private:
    typename MapType::const_iterator m_current;
    typename MapType::const_iterator m_end;
};

// Anything a host component hangs on a factory; the factory borrows it.
class UserDefinedObject {
public:
    virtual ~UserDefinedObject() = default;
};

}  // namespace ZAV
