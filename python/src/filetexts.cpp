/*
 * Reads an SPC file's memo from the main header and its log text from the log block. Each is cut
 * at its first NUL and converted from the 8-bit code page to UTF-8.
 */
#include "filetexts.h"

#include "platform/codepage.h"
#include "platform/unicode.h"
#include "records/spclayout.h"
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
    // When there is no NUL, find gives npos and substr keeps the whole text.
    return Tavrin::Platform::ToUtf8(Tavrin::Platform::FromAnsi(ansi.substr(0, ansi.find('\0'))));
}

FileTexts ReadFileTexts(const std::wstring& path) {
    const SpcFileReader file(path);
    const auto header = file.ReadRecordOrZeros<SpcMainHeader>(0);
    FileTexts texts;
    texts.memo = FileText(std::string_view(header.fcmnt.data(), header.fcmnt.size()));
    // A zero log offset means the file has no log block, and logText stays empty.
    if (header.flogoff != 0) {
        // A file may declare more text than it holds.
        if (const auto range =
                LogTextRange(header.flogoff, file.ReadRecordOrZeros<SpcLogBlockHeader>(header.flogoff))) {
            const std::vector<std::byte> bytes = file.ReadBytesUpToEnd(range->offset, range->length);
            texts.logText =
                FileText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
    }
    return texts;
}

} // namespace QuilletPython
