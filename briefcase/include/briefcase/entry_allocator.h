// Where inventory records come from. The walks take every InventoryEntry from
// here, so a host (or a test) can put its own allocator in place and make any
// allocation fail, to show that a walk frees everything it built, once.
#pragma once

#include <cstddef>

namespace kwdll {

struct InventoryEntry;

class EntryAllocator {
  public:
    virtual ~EntryAllocator() = default;
    // Memory for one record, suitably aligned; nullptr when there is none.
    virtual void* Allocate(std::size_t size) noexcept = 0;
    virtual void Release(void* block) noexcept = 0;
};

// Installs an allocator (nullptr puts the heap back) and returns the previous
// one. The exports never change it.
EntryAllocator* SetEntryAllocator(EntryAllocator* allocator) noexcept;

// A cleared record (empty path, zero stamp and size, no next), or nullptr when
// the allocator has no memory.
InventoryEntry* NewInventoryEntry() noexcept;
// Returns one record to the allocator it came from. nullptr is ignored.
void DeleteInventoryEntry(InventoryEntry* entry) noexcept;

}  // namespace kwdll
