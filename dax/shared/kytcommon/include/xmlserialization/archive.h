// The named items of one object, written to or read from XML as one element each.
#pragma once

#include "dyncreate.h"
#include "xmlserialization/xmlreader.h"
#include "xmlserialization/xmlwriter.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Tavrin::Kyt::Common {

namespace XmlValue {

// The text of each value kind, and back. Integers are decimal and read as far as they are digits (text
// that is no number reads 0); doubles have 15 significant digits, or 17 where 15 would not read back to
// the same value; bools are "true" or "false" and read in any case ("TRUE or FALSE expected." otherwise).
void Write(XmlWriter& writer, const std::int32_t& value);
void Write(XmlWriter& writer, const std::int64_t& value);
void Write(XmlWriter& writer, const double& value);
void Write(XmlWriter& writer, const bool& value);
void Write(XmlWriter& writer, const std::wstring& value);
// One child element "string" or "int" per entry.
void Write(XmlWriter& writer, const std::vector<std::wstring>& value);
void Write(XmlWriter& writer, const std::vector<std::int32_t>& value);
// The attribute "type" with the object's type name, then its items; nothing for null.
void WriteObject(XmlWriter& writer, const DynCreate* object);

void Read(XmlReader& reader, std::int32_t& value);
void Read(XmlReader& reader, std::int64_t& value);
void Read(XmlReader& reader, double& value);
void Read(XmlReader& reader, bool& value);
void Read(XmlReader& reader, std::wstring& value);
void Read(XmlReader& reader, std::vector<std::wstring>& value);
void Read(XmlReader& reader, std::vector<std::int32_t>& value);
// Raises "Could not create object of type " and the name.
[[noreturn]] void RaiseCannotCreate(const std::wstring& typeName);

// The class's own name without namespaces ("StringFormatter").
std::wstring ClassName(const std::type_info& type);

template <typename E>
concept Enumeration32 = std::is_enum_v<E> && sizeof(E) == sizeof(std::int32_t);

template <Enumeration32 E> void Write(XmlWriter& writer, const E& value) {
    const auto number = static_cast<std::int32_t>(value);
    Write(writer, number);
}

template <Enumeration32 E> void Read(XmlReader& reader, E& value) {
    std::int32_t number = static_cast<std::int32_t>(value);
    Read(reader, number);
    value = static_cast<E>(number);
}

template <std::derived_from<DynCreate> T> void Write(XmlWriter& writer, const std::shared_ptr<T>& object) {
    WriteObject(writer, object.get());
}

// The object named by the attribute "type", else by the field's class name, made by the reader's
// factory and read from the element's children. An object that cannot be made, or that is not of the
// field's class, clears the field and raises.
template <std::derived_from<DynCreate> T> void Read(XmlReader& reader, std::shared_ptr<T>& object) {
    const std::wstring typeName = reader.TypeAttribute().value_or(ClassName(typeid(T)));
    auto created = std::dynamic_pointer_cast<T>(reader.CreateObject(typeName));
    if (created == nullptr) {
        object.reset();
        RaiseCannotCreate(typeName);
    }
    created->ReadXml(reader);
    object = std::move(created);
}

} // namespace XmlValue

// The items of one object on one stream. Items are added by name with a reference to their field, and
// the archive is run once; a name can be added only once.
template <typename Stream> class Archive {
public:
    explicit Archive(Stream& stream) : m_stream(stream) {}

    template <typename T> Archive& Add(const std::wstring& name, T& field) {
        Insert(name, [&stream = m_stream, &field] { Transfer(stream, field); });
        return *this;
    }

    // Writes or reads all items; the archive is empty afterwards.
    void Serialize() { m_stream.Serialize(m_items); }

private:
    void Insert(const std::wstring& name, std::function<void()> action);
    [[noreturn]] static void RaiseConstField();

    template <typename T> static void Transfer(Stream& stream, T& field) {
        if constexpr (std::is_same_v<Stream, XmlWriter>) {
            XmlValue::Write(stream, std::as_const(field));
        } else if constexpr (std::is_same_v<Stream, XmlReader>) {
            static_assert(!std::is_const_v<T>, "a reader needs a field it can change");
            XmlValue::Read(stream, field);
        } else if (auto* writer = dynamic_cast<XmlWriter*>(&stream)) {
            XmlValue::Write(*writer, std::as_const(field));
        } else if constexpr (!std::is_const_v<T>) {
            XmlValue::Read(dynamic_cast<XmlReader&>(stream), field);
        } else {
            RaiseConstField();
        }
    }

    Stream& m_stream;
    XmlItems m_items;
};

extern template class Archive<XmlWriter>;
extern template class Archive<XmlReader>;
extern template class Archive<XmlStream>;

// Writes or reads one named item on a stream: the root element of a document, or an entry of a list.
template <typename T> void SerializeItem(XmlStream& stream, const std::wstring& name, T& field) {
    Archive<XmlStream>(stream).Add(name, field).Serialize();
}

} // namespace Tavrin::Kyt::Common
