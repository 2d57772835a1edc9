// NamedValueList: the engine's one container, an insertion-ordered list of named, typed values.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

inline constexpr char kTagFloat = '!', kTagString = '$', kTagInt = '%', kTagList = '*',
                      kTagRecord = '@';
inline constexpr size_t kMaxValueName = 242;

class NamedValueList;

struct NamedValue {
    std::string name;
    char tag = 0;  // any other tag than the five means "no value"
    int32_t i = 0;
    float f = 0;
    std::string s;
    std::unique_ptr<NamedValueList> list;  // for '*' and '@'

    void SetInt(int32_t v);
    void SetFloat(float v);
    void SetString(std::string_view v);
    // Takes the value and tag of another node (a nested list is deep-copied).
    void CopyValueFrom(const NamedValue& other);
};

class NamedValueList {
  public:
    using Nodes = std::list<NamedValue>;
    using iterator = Nodes::iterator;
    using const_iterator = Nodes::const_iterator;

    NamedValueList() = default;
    NamedValueList(const NamedValueList& other) { *this = other; }
    NamedValueList& operator=(const NamedValueList& other);
    NamedValueList(NamedValueList&&) = default;
    NamedValueList& operator=(NamedValueList&&) = default;

    NamedValue& Append(std::string_view name, char tag = 0);
    NamedValue& AppendInt(std::string_view name, int32_t v);
    NamedValue& AppendString(std::string_view name, std::string_view v);
    // The first node with exactly that name, or null.
    NamedValue* Find(std::string_view name);
    const NamedValue* Find(std::string_view name) const;
    iterator FindIt(std::string_view name);
    NamedValue* Last() { return m_nodes.empty() ? nullptr : &m_nodes.back(); }
    NamedValue* First() { return m_nodes.empty() ? nullptr : &m_nodes.front(); }
    void RemoveLast() { m_nodes.pop_back(); }
    void RemoveFirst() { m_nodes.pop_front(); }
    iterator Remove(iterator it) { return m_nodes.erase(it); }
    void Clear() { m_nodes.clear(); }
    // Removes nodes from the end until the last one carries the name (it stays); none left when no
    // node carries it.
    void PopBackTo(std::string_view name);

    bool empty() const { return m_nodes.empty(); }
    size_t size() const { return m_nodes.size(); }
    iterator begin() { return m_nodes.begin(); }
    iterator end() { return m_nodes.end(); }
    const_iterator begin() const { return m_nodes.begin(); }
    const_iterator end() const { return m_nodes.end(); }

  private:
    Nodes m_nodes;
};

}  // namespace qor
