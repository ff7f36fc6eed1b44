// The root of the objects that are created by type name and stored as XML.
#pragma once

#include <string>
#include <vector>

namespace Tavrin::Kyt::Common {

class XmlWriter;
class XmlReader;

class DynCreate {
public:
    virtual std::wstring GetTypeName() const = 0;
    virtual ~DynCreate() = default;
    virtual void WriteXml(XmlWriter& writer) const = 0;
    virtual void ReadXml(XmlReader& reader) = 0;

protected:
    DynCreate() = default;
    DynCreate(const DynCreate&) = default;
    DynCreate& operator=(const DynCreate&) = default;
};

// The root of parameter objects: they name the host's input variables that they read.
class ParametersBase : public DynCreate {
public:
    virtual std::vector<std::wstring> GetInputVariables() const { return {}; }
};

} // namespace Tavrin::Kyt::Common
