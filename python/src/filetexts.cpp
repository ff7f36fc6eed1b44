#include "filetexts.h"

#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/spcrecords.h"
#include "spcfilereader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace QuilletPython {

using namespace Tavrin::Kyt::QuilletSpc;

std::string FileText(std::string_view ansi) {
    return Tavrin::Platform::ToUtf8(Tavrin::Platform::FromAnsi(ansi.substr(0, ansi.find('\0'))));
}

FileTexts ReadFileTexts(const std::wstring& path) {
    const SpcFileReader file(path);
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    FileTexts texts;
    texts.memo = FileText(std::string_view(header.fcmnt.data(), header.fcmnt.size()));
    if (header.flogoff != 0) {
        const auto log = file.ReadRecordOrZeros<SpcLogBlockHeader>(header.flogoff);
        // The text runs logsizd − logbins − 64 bytes from logtxto; a file may declare more than it holds.
        const std::uint64_t used = std::uint64_t{log.logbins} + SpcLogBlockHeader::c_size;
        const std::uint64_t length = log.logsizd > used ? log.logsizd - used : 0;
        const std::vector<std::byte> bytes =
            file.ReadBytesUpToEnd(std::uint64_t{header.flogoff} + log.logtxto, length);
        texts.logText = FileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    return texts;
}

} // namespace QuilletPython
