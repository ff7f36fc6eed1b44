/*
 * Holds the out-of-line members of Archive: registering a named serialization action, refusing a
 * second item of the same name, and the failure raised when a read targets a field that cannot
 * change. Explicit instantiation for the writer, the reader and XmlStream lets other files use
 * Archive with those three stream types without seeing these definitions.
 */
#include "xmlserialization/archive.h"

#include "diagnostics/tavrinexception.h"

namespace Tavrin::Kyt::Common {

namespace {

// The function that a duplicate item names, as the module has always reported it.
template <typename Stream> constexpr std::string_view c_addFunction = "";
template <>
constexpr std::string_view c_addFunction<XmlWriter> =
    "Tavrin::Kyt::Common::Archive<class Tavrin::Kyt::Common::XmlWriter>::Add";
template <>
constexpr std::string_view c_addFunction<XmlReader> =
    "Tavrin::Kyt::Common::Archive<class Tavrin::Kyt::Common::XmlReader>::Add";
template <>
constexpr std::string_view c_addFunction<XmlStream> =
    "Tavrin::Kyt::Common::Archive<class Tavrin::Kyt::Common::XmlStream>::Add";

} // namespace

template <typename Stream>
void Archive<Stream>::Insert(const std::wstring& name, std::function<void()> action) {
    // The test comes before the emplace so that a repeated name fails the check, naming the Add
    // function, instead of being stored.
    if (m_items.find(name) != m_items.end()) {
        Tavrin::Detail::RaiseCheck(c_conditionTemplate, "m_items.find(name) == m_items.end()",
                                   c_addFunction<Stream>, __FILE__, __LINE__);
    }
    m_items.emplace(name, std::move(action));
}

// Always fails; it carries no condition of its own.
template <typename Stream> void Archive<Stream>::RaiseConstField() {
    CheckConditionExplained(false, L"an item read from XML needs a field that can change");
}

template class Archive<XmlWriter>;
template class Archive<XmlReader>;
template class Archive<XmlStream>;

} // namespace Tavrin::Kyt::Common
