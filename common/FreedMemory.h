#pragma once

// How glibc keeps freed memory for the program rather than giving it back to the system, which would fault it in
// again page by page at its next use. The settings are the process's: they are made once and never taken back.

namespace cafe::freedmemory {

// From now on blocks of up to 32 MB come from the heap and up to 256 MB of freed memory stays there for the next
// use: a read of 100,000 rows on the counter's worker and Qt's PDF page buffers of 10 MB take the same memory
// again instead of mapping it anew. Calling it again changes nothing.
void keepFreedMemory();

// From now on every thread takes its memory from the one heap that keepFreedMemory's limits keep. A thread of its
// own arena gets heaps of 64 MB, and glibc unmaps each heap after the first as soon as it is empty, whatever the
// trim limit: a read on the counter's worker that outgrew its first heap faulted the rest in anew at every read.
// Call it first in main, before any thread starts: a thread keeps the arena it took, and a new thread is handed the
// arena of one that ended.
void allocateInOneArena();

// A large block of rows was freed, or a long read ended (the list it replaces goes now): once the program has
// rested for a moment (no other such call), the freed memory of every arena goes back to the system. Reads that
// follow each other take the memory of the one before without faulting it in; a program that rests holds what it
// shows, not what its reads once took, however the frees of many threads left the heap.
void returnWhenIdle();

} // namespace cafe::freedmemory
