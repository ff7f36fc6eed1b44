// The floor of `spctool load-all` on a file of float Y values behind a common X array: the file's bytes read
// whole and every sub-file's Y values widened to doubles, nothing else, with huge pages asked for the same
// way as the load asks for them, and for the file's bytes as well. Run as a whole process beside spctool by
// bench/loadall_vs_spcparser.sh. Usage: bench_readfloor FILE POINTS
#include "platform/hugepageroom.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE POINTS\n", argv[0]);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    ::madvise(mapped, size, MADV_HUGEPAGE);
    auto* const bytes = static_cast<unsigned char*>(mapped);
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = ::read(fd, bytes + done, size - done);
        if (got <= 0) {
            std::perror(argv[1]);
            return 1;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    const std::size_t points = std::strtoul(argv[2], nullptr, 10);
    constexpr std::size_t c_mainHeader = 512;
    constexpr std::size_t c_subfileHeader = 32;
    const std::size_t first = c_mainHeader + 4 * points;
    const std::size_t subfileSize = c_subfileHeader + 4 * points;
    const std::size_t subfiles = (size - first) / subfileSize;
    // One vector of Y values per sub-file, as a load gives them.
    const Tavrin::Platform::HugePageRoom room(2 * size);
    std::vector<std::vector<double>> y(subfiles);
    double sum = 0;
    for (std::size_t s = 0; s < subfiles; ++s) {
        y[s].resize(points);
        const unsigned char* values = bytes + first + s * subfileSize + c_subfileHeader;
        for (std::size_t i = 0; i < points; ++i) {
            float value = 0;
            std::memcpy(&value, values + 4 * i, sizeof value);
            y[s][i] = value;
        }
        sum += y[s][points - 1];
    }
    std::printf("%zu sub-files, last values sum %g\n", subfiles, sum);
    return 0;
}
