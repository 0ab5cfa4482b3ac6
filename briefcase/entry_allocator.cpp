/*
 * Inventory entries are allocated through a replaceable allocator, by default one over malloc and
 * free. Each entry is constructed in place in the allocator's block and destroyed before that
 * block is handed back.
 */
#include "briefcase/entry_allocator.h"

#include <cstdlib>
#include <new>

#include "briefcase/inventory.h"

namespace kwdll {

namespace {

class HeapAllocator final : public EntryAllocator {
  public:
    void* Allocate(std::size_t size) noexcept override { return std::malloc(size); }
    void Release(void* block) noexcept override { std::free(block); }
};

HeapAllocator heap;
EntryAllocator* current = &heap;

}  // namespace

EntryAllocator* SetEntryAllocator(EntryAllocator* allocator) noexcept {
    EntryAllocator* previous = current;
    current = allocator ? allocator : &heap;
    // Gives null when the heap allocator was in place, so passing the result back to
    // SetEntryAllocator restores the heap.
    return previous == &heap ? nullptr : previous;
}

InventoryEntry* NewInventoryEntry() noexcept {
    void* block = current->Allocate(sizeof(InventoryEntry));
    if (block == nullptr) return nullptr;
    return new (block) InventoryEntry{};
}

void DeleteInventoryEntry(InventoryEntry* entry) noexcept {
    if (entry == nullptr) return;
    entry->~InventoryEntry();
    // The block goes to whichever allocator is current now, so an entry should be deleted while
    // the allocator that made it is still current.
    current->Release(entry);
}

}  // namespace kwdll
