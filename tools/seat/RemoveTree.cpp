// ZorvaneRemoveTree PATH...
//
// Removes each entry named whole, as the user who runs it (the home reset's desktop user): folders he shut to
// himself are opened, and nothing is followed through a link, at any depth (see seat::removeWhole). What stays is
// named on the standard error, and the exit status is then 1.
#include "tools/seat/TreeRemoval.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string path = argv[i];
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::string::size_type slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || name == "." || name == ".." || path == "/") {
            std::fprintf(stderr, "ZorvaneRemoveTree: %s: not an entry to remove\n", argv[i]);
            status = 1;
            continue;
        }
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::vector<std::string> failures;
        if (dir < 0) {
            std::fprintf(stderr, "ZorvaneRemoveTree: cannot open %s: %s\n", folder.c_str(), std::strerror(errno));
            status = 1;
            continue;
        }
        if (!cafe::seat::removeWhole(dir, name.c_str(), &failures)) {
            status = 1;
            for (const std::string& failure : failures)
                std::fprintf(stderr, "ZorvaneRemoveTree: cannot remove %s/%s\n", folder.c_str(), failure.c_str());
            if (failures.empty())
                std::fprintf(stderr, "ZorvaneRemoveTree: %s stays\n", path.c_str());
        }
        ::close(dir);
    }
    return status;
}
