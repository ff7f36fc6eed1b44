// An append done the unsafe way, for the kill tests to show that they catch it: the main header of the
// grown file goes first, then everything behind it, with no journal.
// Usage: naive_append GROWN TARGET, GROWN being the file that the append should give.
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string grown{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int fd = ::open(argv[2], O_WRONLY | O_CLOEXEC);
    constexpr std::size_t c_header = 512;
    if (fd < 0 || grown.size() < c_header ||
        ::pwrite(fd, grown.data(), c_header, 0) != static_cast<ssize_t>(c_header) ||
        ::pwrite(fd, grown.data() + c_header, grown.size() - c_header, c_header) !=
            static_cast<ssize_t>(grown.size() - c_header)) {
        return 1;
    }
    return ::close(fd) == 0 ? 0 : 1;
}
