#pragma once

// How glibc keeps freed memory for the program rather than giving it back to the system, which would fault it in
// again page by page at its next use. The settings are the process's: they are made once and never taken back.

namespace cafe::freedmemory {

// From now on blocks of up to 32 MB come from the heap and up to 256 MB of freed memory stays there for the next
// use: a read of 100,000 rows on the counter's worker and Qt's PDF page buffers of 10 MB take the same memory
// again instead of mapping it anew. Calling it again changes nothing.
void keepFreedMemory();

} // namespace cafe::freedmemory
