#pragma once

// How much freed memory glibc keeps for the program rather than giving it back to the system, which would fault it
// in again page by page at its next use. The settings are the process's, so they have one owner: one user's end
// must not undo what another set.

namespace cafe::freedmemory {

// From now on up to 256 MB of freed memory stays for the next read of a large list.
void keepForReads();

// While one lives, blocks of up to 32 MB come from the heap as well and at least 64 MB of freed memory stays: Qt's PDF
// engine takes two buffers of 10 MB for each page. When the last one ends, the standing limits hold again.
class KeptForPages {
public:
    KeptForPages();
    ~KeptForPages();
    KeptForPages(const KeptForPages&) = delete;
    KeptForPages& operator=(const KeptForPages&) = delete;
};

} // namespace cafe::freedmemory
