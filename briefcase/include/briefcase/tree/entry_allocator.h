// Where inventory records come from. The walks take every InventoryEntry from
// here, so a host (or a test) can put its own allocator in place and make any
// allocation fail, to show that a walk frees everything it built, once.
#pragma once

#include <cstddef>
#include <string_view>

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

// A record holding path (up to 255 characters), zero stamp and size and no
// next, in one allocation sized to the path; nullptr when the allocator has no
// memory.
InventoryEntry* NewInventoryEntry(std::string_view path) noexcept;
// Returns one record to the allocator it came from. nullptr is ignored.
void DeleteInventoryEntry(InventoryEntry* entry) noexcept;

}  // namespace kwdll
