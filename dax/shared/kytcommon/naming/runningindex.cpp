#include "runningindex.h"

#include "diagnostics/errorlog.h"
#include "diagnostics/tavrinexception.h"
#include "pathhelper.h"
#include "text/tavrintext.h"
#include "xmlserialization/archive.h"

#include <algorithm>
#include <limits>

namespace Tavrin::Kyt::Common {

namespace {

constexpr const wchar_t* c_indexElement = L"NextIndex";

bool Exists(const std::wstring& path) {
    return Platform::GetFileAttributes(path).has_value();
}

bool CanOpen(const std::wstring& path, Platform::FileAccess access) {
    std::error_code error;
    return Platform::OpenFile(path, access, Platform::FileDisposition::OpenExisting, error).IsOpen();
}

// The index that an index file's content holds; an empty file holds 0, and so does a damaged one (cut
// short by a crash, changed by hand): a new index passes over the names that files already take, so
// starting again from 0 replaces no earlier file. The damage is noted on the error log.
std::int32_t IndexOf(const std::string& content, const std::wstring& path) {
    std::int32_t index = 0;
    if (content.empty()) {
        return index;
    }
    try {
        auto reader = XmlReader::FromText(content);
        SerializeItem(reader, c_indexElement, index);
    } catch (const CTavrinException& error) {
        NoteOnErrorLog(Text::FormatString(L"The running-index file %1 is damaged and read as index 0: %2",
                                          path,
                                          error.GetText().empty() ? error.GetMessage() : error.GetText()));
        index = 0;
    }
    return index;
}

// Index files are only ever replaced whole, so what is read needs no lock.
std::int32_t ReadIndexFile(const std::wstring& path) {
    std::error_code error;
    const auto file =
        Platform::OpenFile(path, Platform::FileAccess::Read, Platform::FileDisposition::OpenExisting, error);
    if (error) {
        Platform::RaiseFileError(error, path, TAVRIN_LOCATION());
    }
    return IndexOf(Platform::ReadAll(file), path);
}

// The largest of index and the indices in the readable index files of the name in the folder.
std::int32_t LargestIndex(const std::wstring& name, const std::wstring& folder, std::int32_t index) {
    const std::wstring prefix = name + L"_Index";
    const std::wstring suffix = L".xml";
    std::error_code error;
    const auto systemFolder = folder.empty() ? std::filesystem::path(".") : Platform::ToSystemPath(folder);
    for (const auto& entry : std::filesystem::directory_iterator(systemFolder, error)) {
        const std::wstring fileName = Platform::FromSystemPath(entry.path().filename());
        if (fileName.size() < prefix.size() + suffix.size() || !fileName.starts_with(prefix) ||
            !fileName.ends_with(suffix) || !entry.is_regular_file(error)) {
            continue;
        }
        const std::wstring path = PathCombineW(folder, fileName);
        if (CanOpen(path, Platform::FileAccess::Read)) {
            index = std::max(index, ReadIndexFile(path));
        }
    }
    return index;
}

} // namespace

std::int32_t GetNextIndex(const std::wstring& name, const std::wstring& folder, std::wstring& indexPath) {
    indexPath = PathCombineW(folder, name + L"_Index.xml");
    if (!Exists(indexPath)) {
        return 0;
    }
    const bool indexFileReadable = CanOpen(indexPath, Platform::FileAccess::Read);
    const bool writable = CanOpen(indexPath, Platform::FileAccess::Write);
    CheckCondition(indexFileReadable);
    const std::int32_t index = LargestIndex(name, folder, ReadIndexFile(indexPath));
    if (writable) {
        return index;
    }
    for (std::int32_t i = 1;;) {
        const std::wstring candidate = PathCombineW(folder, name + Text::FormatPrintf(L"_Index%06d.xml", i));
        ++i;
        CheckCondition(i < c_IndexFileLimit);
        if (!Exists(candidate) || CanOpen(candidate, Platform::FileAccess::Write)) {
            indexPath = candidate;
            return index;
        }
    }
}

IndexReservation::IndexReservation(const std::wstring& name, const std::wstring& folder)
    : m_indexPath(PathCombineW(folder, name + L"_Index.xml")) {
    const bool existed = Exists(m_indexPath);
    std::error_code error;
    m_lock =
        Platform::FileLock::Open(m_indexPath, Platform::FileAccess::ReadWrite,
                                 Platform::FileDisposition::OpenAlways, Platform::LockKind::Exclusive, error);
    if (!m_lock) {
        if (!existed) {
            Platform::RaiseFileError(error, m_indexPath, TAVRIN_LOCATION());
        }
        // The index file cannot be written: an alternative one takes the update. It is locked before
        // the indices are read, so that whoever waited for it reads what the holder wrote.
        GetNextIndex(name, folder, m_indexPath);
        m_lock = Platform::FileLock::Open(m_indexPath, Platform::FileAccess::ReadWrite,
                                          Platform::FileDisposition::OpenAlways,
                                          Platform::LockKind::Exclusive, error);
        if (!m_lock) {
            Platform::RaiseFileError(error, m_indexPath, TAVRIN_LOCATION());
        }
    }
    const std::string content = Platform::ReadAll(m_lock->File());
    try {
        const std::wstring mainPath = PathCombineW(folder, name + L"_Index.xml");
        const std::int32_t own = IndexOf(content, m_indexPath);
        m_index = LargestIndex(name, folder,
                               mainPath == m_indexPath ? own : std::max(own, ReadIndexFile(mainPath)));
    } catch (...) {
        // An index file that this call made, still empty, goes again.
        if (content.empty()) {
            std::filesystem::remove(Platform::ToSystemPath(m_indexPath), error);
        }
        throw;
    }
}

void IndexReservation::Consume() {
    Consume(m_index, Platform::Flush::ToDisk);
}

void IndexReservation::Consume(std::int32_t taken, Platform::Flush flush) {
    CheckCondition(taken >= m_index);
    CheckConditionExplained(taken < std::numeric_limits<std::int32_t>::max(),
                            L"the running index has reached its largest value");
    CheckConditionExplained(m_lock.has_value(), L"an index is taken once");
    const std::int32_t next = taken + 1;
    XmlWriter writer(m_indexPath, *m_lock, flush);
    SerializeItem(writer, c_indexElement, next);
    writer.Close();
    m_lock.reset();
}

} // namespace Tavrin::Kyt::Common
