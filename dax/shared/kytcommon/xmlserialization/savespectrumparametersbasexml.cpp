/*
 * Adds the common save-spectrum items to an archive and serializes the base parameters with them.
 */
#include "xmlserialization/savespectrumparametersbasexml.h"
#include "savespectrumparametersbase.h"

namespace Tavrin::Kyt::Common {

namespace {

// Only adds items and never calls Serialize, so a derived type can add its own items to the same
// archive and serialize once.
template <typename Stream, typename Parameters>
void AddItems(Archive<Stream>& archive, Parameters& parameters) {
    archive.Add(L"FileNameMode", parameters.FileNameMode)
        .Add(L"FolderMode", parameters.FolderMode)
        .Add(L"Name", parameters.Name)
        .Add(L"Folder", parameters.Folder)
        .Add(L"Append", parameters.Append)
        .Add(L"MaximumFileSize", parameters.MaximumFileSize);
}

} // namespace

// The two overloads tie the archive type to const-ness: a const object can only be written and a
// mutable one read.
void AddXmlItems(Archive<XmlWriter>& archive, const SaveSpectrumParametersBase& parameters) {
    AddItems(archive, parameters);
}

void AddXmlItems(Archive<XmlReader>& archive, SaveSpectrumParametersBase& parameters) {
    AddItems(archive, parameters);
}

void SaveSpectrumParametersBase::WriteXml(XmlWriter& writer) const {
    Archive archive(writer);
    AddXmlItems(archive, *this);
    archive.Serialize();
}

void SaveSpectrumParametersBase::ReadXml(XmlReader& reader) {
    Archive archive(reader);
    AddXmlItems(archive, *this);
    archive.Serialize();
}

} // namespace Tavrin::Kyt::Common
