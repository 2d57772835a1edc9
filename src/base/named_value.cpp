// The named-value list.
#include "base/named_value.h"

namespace qor {

// Each setter drops the nested list and clears or replaces the text, but leaves number fields it
// does not set as they were. After SetString the old i and f are still there, so tag decides which
// field counts.
void NamedValue::SetInt(int32_t v) {
    tag = kTagInt;
    i = v;
    s.clear();
    list.reset();
}

void NamedValue::SetFloat(float v) {
    tag = kTagFloat;
    f = v;
    s.clear();
    list.reset();
}

void NamedValue::SetString(std::string_view v) {
    tag = kTagString;
    s.assign(v);
    list.reset();
}

// The name is left alone, so a node can take another's value and keep its own name.
void NamedValue::CopyValueFrom(const NamedValue& other) {
    if (&other == this) return;
    tag = other.tag;
    i = other.i;
    f = other.f;
    s = other.s;
    // The copy goes through NamedValueList's copy constructor and back here for each node, so
    // lists nested at whatever depth are duplicated. The old list is freed only once the new one
    // is complete.
    list = other.list ? std::make_unique<NamedValueList>(*other.list) : nullptr;
}

NamedValueList& NamedValueList::operator=(const NamedValueList& other) {
    // Without this check, clearing m_nodes would also empty the source.
    if (&other == this) return *this;
    m_nodes.clear();
    for (const NamedValue& n : other.m_nodes) {
        NamedValue& copy = Append(n.name);
        copy.CopyValueFrom(n);
    }
    return *this;
}

// The reference stays valid while other nodes are added or removed, as std::list does not move its
// nodes.
NamedValue& NamedValueList::Append(std::string_view name, char tag) {
    NamedValue& n = m_nodes.emplace_back();
    n.name.assign(name);
    n.tag = tag;
    return n;
}

NamedValue& NamedValueList::AppendInt(std::string_view name, int32_t v) {
    NamedValue& n = Append(name);
    n.SetInt(v);
    return n;
}

NamedValue& NamedValueList::AppendString(std::string_view name, std::string_view v) {
    NamedValue& n = Append(name);
    n.SetString(v);
    return n;
}

NamedValueList::iterator NamedValueList::FindIt(std::string_view name) {
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if (it->name == name) return it;
    return m_nodes.end();
}

NamedValue* NamedValueList::Find(std::string_view name) {
    auto it = FindIt(name);
    return it == m_nodes.end() ? nullptr : &*it;
}

const NamedValue* NamedValueList::Find(std::string_view name) const {
    for (const NamedValue& n : m_nodes)
        if (n.name == name) return &n;
    return nullptr;
}

void NamedValueList::PopBackTo(std::string_view name) {
    while (!m_nodes.empty() && m_nodes.back().name != name) m_nodes.pop_back();
}

}  // namespace qor
