// Reading bytes in place through a standard input stream.
#pragma once

#include <cstddef>
#include <ios>
#include <span>
#include <streambuf>

namespace Tavrin::Kyt::QuilletSpc {

// A read-only stream buffer over bytes that it does not own, so that the stream reads them in place. It
// can seek, so that the stream reader checks counts against the bytes that remain before it allocates.
class ByteViewBuffer : public std::streambuf {
public:
    explicit ByteViewBuffer(std::span<const std::byte> bytes) {
        // The get area is never written through: std::streambuf only needs non-const pointers.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode which) override {
        const off_type base = direction == std::ios::beg   ? 0
                              : direction == std::ios::cur ? gptr() - eback()
                                                           : egptr() - eback();
        const off_type target = base + offset;
        if ((which & std::ios::in) == 0 || target < 0 || target > egptr() - eback()) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios::openmode which) override {
        return seekoff(off_type(position), std::ios::beg, which);
    }
};

} // namespace Tavrin::Kyt::QuilletSpc
